// Block templates of the carving levels, made from the canonical cell: the engine's cube of side
// 0.03 (24 vertices, four per face, faces +X, -X, +Y, -Y, +Z, -Z). Its vertex order fixes the
// corner indices every cut label and stored piece name is made of, so the cell is written from
// the engine's own cube and never edited by hand.
//
// A recipe (tools/blocks/dlc<n>.json, written from the level descriptions by `--levels`) lists a
// content set's templates and levels:
//   {"bundle": "dlc0/runtime", "levelBundles": "dlc0/craft",
//    "templates": [{"name": "plank_6x2x2", "size": [6, 2, 2]},
//                  {"name": "mate_halflap", "size": [2, 2, 6], "layers": [["..", "##"], ...]}],
//    "levels": [101, 102]}
// A template without "layers" is a main block: every cell of nx x ny x nz, named by its number
// (x fastest, then y, then z, from 1). One with "layers" is a sub part: one entry per z, each a
// list of rows from y = 0 up, each row a string along x, '#' for a cell. A sub part gets its
// visible body (named as the template: its outer faces as one mesh), its cells ("COL_<n>",
// shown by nobody, hit by ray casts) and its outline mesh ("Outline", the same shell, whose fold
// edges the game draws). Cells are centred on the template's origin.
#include <cmath>
#include <cstdio>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "Generators.h"
#include "engine/render/Mesh.h"

namespace assetgen {

namespace {

using Json = nlohmann::ordered_json;

constexpr float kCell = 0.03f;
constexpr int kMaxCells = 16;  // per axis, as the game's level check allows
constexpr const char* kCellMeshRef = "share/runtime:meshes/cell";

double Round4(double v) {
    const double r = std::round(v * 10000.0) / 10000.0;
    return r == 0 ? 0.0 : r;
}

Json MeshJson(const std::vector<engine::Vector3>& vertices, const std::vector<engine::Vector3>& normals,
              const std::vector<engine::Vector2>& uv, const std::vector<int>& triangles) {
    Json v = Json::array(), n = Json::array(), t = Json::array(), tri = Json::array();
    for (const auto& p : vertices) v.insert(v.end(), {Round4(p.x), Round4(p.y), Round4(p.z)});
    for (const auto& p : normals) n.insert(n.end(), {p.x, p.y, p.z});
    for (const auto& p : uv) t.insert(t.end(), {p.x, p.y});
    for (int i : triangles) tri.push_back(i);
    return {{"vertices", v}, {"normals", n}, {"uv", t}, {"triangles", tri}};
}

bool WriteJson(const std::filesystem::path& file, const Json& j) {
    std::filesystem::create_directories(file.parent_path());
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out << j.dump() << '\n';
    if (!out) std::fprintf(stderr, "joinery_assetgen: cannot write %s\n", file.string().c_str());
    return static_cast<bool>(out);
}

struct Shape {
    std::string name;
    int nx = 0, ny = 0, nz = 0;
    std::vector<bool> cells;  // x fastest
    bool sub = false;
    bool Has(int x, int y, int z) const {
        return x >= 0 && y >= 0 && z >= 0 && x < nx && y < ny && z < nz && cells[static_cast<std::size_t>(x + nx * (y + ny * z))];
    }
    engine::Vector3 Centre(int x, int y, int z) const {
        return {(static_cast<float>(x) - 0.5f * static_cast<float>(nx - 1)) * kCell,
                (static_cast<float>(y) - 0.5f * static_cast<float>(ny - 1)) * kCell,
                (static_cast<float>(z) - 0.5f * static_cast<float>(nz - 1)) * kCell};
    }
};

bool ReadShape(const Json& entry, Shape& shape, std::string& why) {
    if (!entry.is_object() || !entry.contains("name") || !entry["name"].is_string()) return why = "a template needs a name", false;
    shape.name = entry["name"];
    const Json& size = entry.value("size", Json());
    if (!size.is_array() || size.size() != 3) return why = shape.name + ": \"size\" must be [nx, ny, nz]", false;
    shape.nx = size[0].get<int>();
    shape.ny = size[1].get<int>();
    shape.nz = size[2].get<int>();
    for (int n : {shape.nx, shape.ny, shape.nz})
        if (n < 1 || n > kMaxCells) return why = shape.name + ": a size is outside 1..16", false;
    shape.cells.assign(static_cast<std::size_t>(shape.nx * shape.ny * shape.nz), true);
    if (!entry.contains("layers")) return true;
    shape.sub = true;
    const Json& layers = entry["layers"];
    if (!layers.is_array() || static_cast<int>(layers.size()) != shape.nz) return why = shape.name + ": one layer per z", false;
    for (int z = 0; z < shape.nz; ++z) {
        const Json& rows = layers[static_cast<std::size_t>(z)];
        if (!rows.is_array() || static_cast<int>(rows.size()) != shape.ny) return why = shape.name + ": one row per y", false;
        for (int y = 0; y < shape.ny; ++y) {
            const std::string row = rows[static_cast<std::size_t>(y)].get<std::string>();
            if (static_cast<int>(row.size()) != shape.nx) return why = shape.name + ": a row has the wrong length", false;
            for (int x = 0; x < shape.nx; ++x) shape.cells[static_cast<std::size_t>(x + shape.nx * (y + shape.ny * z))] = row[static_cast<std::size_t>(x)] == '#';
        }
    }
    return true;
}

Json CellObject(const std::string& name, const engine::Vector3& at, const char* layer) {
    return {{"name", name},
            {"layer", layer},
            {"transform", {{"position", {Round4(at.x), Round4(at.y), Round4(at.z)}}}},
            {"components", Json::array({{{"type", "MeshFilter"}, {"props", {{"mesh", kCellMeshRef}}}}, {{"type", "MeshRenderer"}}})}};
}

// The faces of the shape's cells that face no other cell, each laid out as the cell's own face.
std::shared_ptr<engine::Mesh> Shell(const Shape& shape, const engine::Mesh& cell) {
    static constexpr int kStep[6][3] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
    std::vector<engine::Vector3> vertices, normals;
    std::vector<engine::Vector2> uv;
    std::vector<int> triangles;
    for (int z = 0; z < shape.nz; ++z)
        for (int y = 0; y < shape.ny; ++y)
            for (int x = 0; x < shape.nx; ++x) {
                if (!shape.Has(x, y, z)) continue;
                for (int face = 0; face < 6; ++face) {
                    if (shape.Has(x + kStep[face][0], y + kStep[face][1], z + kStep[face][2])) continue;
                    const int base = static_cast<int>(vertices.size());
                    for (int c = 0; c < 4; ++c) {
                        const auto i = static_cast<std::size_t>(face * 4 + c);
                        vertices.push_back(cell.vertices()[i] + shape.Centre(x, y, z));
                        normals.push_back(cell.normals()[i]);
                        uv.push_back(cell.uv()[i]);
                    }
                    for (int i : {0, 1, 2, 0, 2, 3}) triangles.push_back(base + i);
                }
            }
    auto shell = std::make_shared<engine::Mesh>();
    shell->SetVertices(std::move(vertices));
    shell->SetNormals(std::move(normals));
    shell->SetUV(std::move(uv));
    shell->SetTriangles(std::move(triangles));
    return shell;
}

Json MeshJson(const engine::Mesh& mesh) { return MeshJson(mesh.vertices(), mesh.normals(), mesh.uv(), mesh.triangles()); }

}  // namespace

bool GenerateCellMesh(const std::filesystem::path& bundleDir, BundleListing& listing) {
    const auto cell = engine::Mesh::CreateCube(kCell);
    if (!WriteJson(bundleDir / "meshes/cell.json", MeshJson(*cell))) return false;
    listing.Add("meshes/cell", "Mesh", "meshes/cell.json");
    return true;
}

bool GenerateBlockTemplates(const std::filesystem::path& recipeFile, const std::filesystem::path& root,
                            std::vector<std::pair<std::filesystem::path, BundleListing>>& listings) {
    std::ifstream in(recipeFile);
    const Json recipe = Json::parse(in, nullptr, false);
    if (recipe.is_discarded() || !recipe.is_object() || !recipe.contains("bundle")) {
        std::fprintf(stderr, "joinery_assetgen: %s is no block recipe\n", recipeFile.string().c_str());
        return false;
    }
    const std::string bundle = recipe["bundle"];
    const std::filesystem::path dir = root / bundle;
    std::error_code ec;
    std::filesystem::remove(dir / "bundle.json", ec);
    BundleListing listing{bundle};
    const auto cell = engine::Mesh::CreateCube(kCell);
    for (const Json& entry : recipe.value("templates", Json::array())) {
        Shape shape;
        std::string why;
        if (!ReadShape(entry, shape, why)) {
            std::fprintf(stderr, "joinery_assetgen: %s: %s\n", recipeFile.string().c_str(), why.c_str());
            return false;
        }
        Json children = Json::array();
        if (shape.sub) {
            const std::string meshPath = "meshes/" + shape.name;
            if (!WriteJson(dir / (meshPath + ".json"), MeshJson(*Shell(shape, *cell)))) return false;
            listing.Add(meshPath, "Mesh", meshPath + ".json");
            const std::string meshRef = bundle + ":" + meshPath;
            auto meshObject = [&](const std::string& name) {
                return Json{{"name", name},
                            {"layer", "Wood"},
                            {"components", Json::array({{{"type", "MeshFilter"}, {"props", {{"mesh", meshRef}}}}, {{"type", "MeshRenderer"}}})}};
            };
            children.push_back(meshObject(shape.name));
            for (int z = 0; z < shape.nz; ++z)
                for (int y = 0; y < shape.ny; ++y)
                    for (int x = 0; x < shape.nx; ++x)
                        if (shape.Has(x, y, z))
                            children.push_back(CellObject("COL_" + std::to_string(1 + x + shape.nx * (y + shape.ny * z)),
                                                          shape.Centre(x, y, z), "Wood"));
            children.push_back(meshObject("Outline"));
        } else {
            for (int z = 0; z < shape.nz; ++z)
                for (int y = 0; y < shape.ny; ++y)
                    for (int x = 0; x < shape.nx; ++x)
                        children.push_back(CellObject(std::to_string(1 + x + shape.nx * (y + shape.ny * z)), shape.Centre(x, y, z), "Wood"));
        }
        const Json tree = {{"name", shape.name}, {"layer", "Wood"}, {"children", children}};
        const std::string file = "templates/" + shape.name + ".json";
        if (!WriteJson(dir / file, tree)) return false;
        listing.Add(shape.name, "Template", file);
    }
    listings.emplace_back(dir, std::move(listing));
    // Each level's own bundle, loaded while the level is played.
    const std::string levelBundles = recipe.value("levelBundles", std::string());
    for (const Json& level : recipe.value("levels", Json::array())) {
        const std::string name = levelBundles + "/" + std::to_string(level.get<int>());
        listings.emplace_back(root / name, BundleListing{name});
    }
    return true;
}

}  // namespace assetgen
