// The solution plans of levels that need diagonal cuts. A plan's piece names are whatever the
// game's splitter and piece naming make of the cuts, so they are computed here by replaying each
// cut on the canonical cell, never written by hand.
//
// A recipe's "plans" maps a level to its plans in record order, each as layers of the main block
// (as a sub part's: one entry per z, rows from y = 0 up, each row a string along x):
//   '#' a whole cell kept, '.' a cell removed,
//   'L' 'J' '7' 'F' the half of a cell cut along a diagonal of its +Z face (the cut runs through
//   the whole depth of the cell) that keeps the corner at (-x, -y), (+x, -y), (+x, +y), (-x, +y).
// `joinery_assetgen --plans <assets root> <recipe>...` writes the names into the "ObjIndex" of
// each plan of the committed level record <assets root>/<bundle>/levelconfig/<level>.json.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "Generators.h"
#include "carving/CellComponents.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshSplitter.h"

namespace assetgen {

namespace {

using Json = nlohmann::ordered_json;
using engine::Vector3;

constexpr float kCell = 0.03f;

Vector3 Round4(const Vector3& v) {
    auto r = [](float c) { return std::round(c * 10000.f) / 10000.f; };
    return {r(v.x), r(v.y), r(v.z)};
}

// The corner index table the game reads from its sample cell: distinct corners in vertex order.
std::vector<Vector3> Corners(const engine::Mesh& cell) {
    std::vector<Vector3> corners;
    for (const Vector3& v : cell.vertices()) {
        const Vector3 p = Round4(v);
        bool seen = false;
        for (const Vector3& c : corners) seen |= c == p;
        if (!seen) corners.push_back(p);
    }
    return corners;
}

int CornerIndex(const std::vector<Vector3>& corners, const Vector3& p) {
    for (std::size_t i = 0; i < corners.size(); ++i)
        if (glm::length(corners[i] - Round4(p)) < 1e-5f) return static_cast<int>(i);
    return -1;
}

// The piece of cell `n` that a half-cell letter keeps, named as the game names it; none for a
// letter that is no half.
std::optional<std::string> HalfName(int n, char letter, const engine::Mesh& cell, const std::vector<Vector3>& corners) {
    float sx = 0, sy = 0;
    switch (letter) {
        case 'L': sx = -1, sy = -1; break;
        case 'J': sx = 1, sy = -1; break;
        case '7': sx = 1, sy = 1; break;
        case 'F': sx = -1, sy = 1; break;
        default: return std::nullopt;
    }
    const float h = kCell / 2;
    // The diagonal of the front (+Z) face that parts the kept corner from its opposite.
    const int i = CornerIndex(corners, {sx * h, -sy * h, h}), j = CornerIndex(corners, {-sx * h, sy * h, h});
    if (i < 0 || j < 0) return std::nullopt;
    const int first = std::max(i, j), second = std::min(i, j);
    const std::string label = fmt::format("{}{}", first, second);
    // The cut as the game makes it from its label: the plane through the cell's centre with the
    // normal (first corner - centre) x (second corner - centre); the positive part comes first.
    const Vector3 normal = glm::normalize(glm::cross(corners[static_cast<std::size_t>(first)], corners[static_cast<std::size_t>(second)]));
    const auto parts = engine::SplitConvexMesh(cell, normal, Vector3(0, 0, 0));
    if (parts.size() != 2) return std::nullopt;
    const Vector3 kept(sx * h, sy * h, h);
    for (std::size_t k = 0; k < parts.size(); ++k)
        for (const Vector3& v : parts[k]->vertices())
            if (glm::length(v - kept) < 1e-6f) return game::PlaneSplitter::AdjustName(fmt::format("{}_{}{}", n, label, k));
    return std::nullopt;
}

bool Fail(const std::string& why) {
    std::fprintf(stderr, "joinery_assetgen: %s\n", why.c_str());
    return false;
}

std::optional<Json> PlanNames(const Json& layers, int nx, int ny, int nz, const engine::Mesh& cell, const std::vector<Vector3>& corners,
                              std::string& why) {
    if (!layers.is_array() || static_cast<int>(layers.size()) != nz) return why = "a plan needs one layer per z of the block", std::nullopt;
    Json names = Json::array();
    for (int z = 0; z < nz; ++z) {
        const Json& rows = layers[static_cast<std::size_t>(z)];
        if (!rows.is_array() || static_cast<int>(rows.size()) != ny) return why = "a plan layer needs one row per y", std::nullopt;
        for (int y = 0; y < ny; ++y) {
            const std::string row = rows[static_cast<std::size_t>(y)].get<std::string>();
            if (static_cast<int>(row.size()) != nx) return why = "a plan row has the wrong length", std::nullopt;
            for (int x = 0; x < nx; ++x) {
                const int n = 1 + x + nx * (y + ny * z);
                const char c = row[static_cast<std::size_t>(x)];
                if (c == '.') continue;
                if (c == '#') {
                    names.push_back(std::to_string(n));
                    continue;
                }
                auto piece = HalfName(n, c, cell, corners);
                if (!piece) return why = fmt::format("cell {}: '{}' is no cell a plan knows", n, c), std::nullopt;
                names.push_back(*piece);
            }
        }
    }
    return names;
}

}  // namespace

bool WriteLevelPlans(const std::filesystem::path& recipeFile, const std::filesystem::path& assetsRoot) {
    std::ifstream in(recipeFile);
    const Json recipe = Json::parse(in, nullptr, false);
    if (recipe.is_discarded() || !recipe.is_object() || !recipe.contains("bundle")) return Fail(recipeFile.string() + " is no block recipe");
    const auto cell = engine::Mesh::CreateCube(kCell);
    const auto corners = Corners(*cell);
    const Json plans = recipe.value("plans", Json::object());
    for (auto it = plans.begin(); it != plans.end(); ++it) {
        const std::filesystem::path file = assetsRoot / recipe["bundle"].get<std::string>() / "levelconfig" / (it.key() + ".json");
        std::ifstream recordIn(file);
        Json record = Json::parse(recordIn, nullptr, false);
        if (record.is_discarded() || !record.contains("Config")) return Fail(file.string() + " is no level record");
        const Json& size = record["Config"].value("Subsection", Json());
        if (!size.is_array() || size.size() != 3) return Fail(file.string() + ": \"Subsection\" must be [nx, ny, nz]");
        Json& details = record["WinDetail"];
        if (!details.is_array() || details.size() != it.value().size())
            return Fail(fmt::format("level {}: the record and the recipe list different numbers of plans", it.key()));
        for (std::size_t p = 0; p < details.size(); ++p) {
            std::string why;
            auto names = PlanNames(it.value()[p].value("layers", Json()), size[0].get<int>(), size[1].get<int>(), size[2].get<int>(), *cell,
                                   corners, why);
            if (!names) return Fail(fmt::format("level {}, plan {}: {}", it.key(), p, why));
            details[p]["ObjIndex"] = *names;
        }
        std::ofstream out(file, std::ios::binary | std::ios::trunc);
        out << record.dump(2) << '\n';
        if (!out) return Fail("cannot write " + file.string());
    }
    return true;
}

}  // namespace assetgen
