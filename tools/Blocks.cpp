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
// list of rows from y = 0 up, each row a string along x, '#' for a cell, 'L' 'J' '7' 'F' for a
// half cell (Blocks.h). A sub part gets its visible body (named as the template: its outer faces
// as one mesh), its cells ("COL_<n>", shown by nobody, hit by ray casts and, in physics mode,
// the shapes of its rigid body; a half cell's is the half) and its outline mesh ("Outline", the
// same shell, whose fold edges the game draws). Cells are centred on the template's origin.
#include "Blocks.h"

#include <cmath>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "Generators.h"

namespace assetgen {

namespace {

using Json = nlohmann::ordered_json;
using blocks::kCell;

constexpr int kMaxCells = 16;  // per axis, as the game's level check allows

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


// A cell seen on its +Z face is four triangles about the centre, one toward each side; a whole
// cell holds all four, a half cell the two on the sides of its kept corner. Whether two cells
// touch or cover one another across a face is then a question of these quarters.
enum Quarter : unsigned { kBottom = 1, kRight = 2, kTop = 4, kLeft = 8, kWhole = 15 };

unsigned QuartersOf(char letter) {
    switch (letter) {
        case '#': return kWhole;
        case 'L': return kBottom | kLeft;
        case 'J': return kBottom | kRight;
        case '7': return kTop | kRight;
        case 'F': return kTop | kLeft;
        default: return 0;
    }
}

bool IsHalf(char letter) { return letter != '#' && QuartersOf(letter) != 0; }

// The corner a half keeps, as signs of x and y.
engine::Vector2 KeptCorner(char letter) {
    const unsigned q = QuartersOf(letter);
    return {q & kRight ? 1.f : -1.f, q & kTop ? 1.f : -1.f};
}

// The cube's faces in its own order, with the step to the neighbour each one faces.
constexpr int kStep[6][3] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
// The quarter a side face stands on; the +Z and -Z faces hold every quarter the cell has.
constexpr unsigned kFaceQuarter[6] = {kRight, kLeft, kTop, kBottom, 0, 0};
constexpr unsigned kFacingQuarter[6] = {kLeft, kRight, kBottom, kTop, 0, 0};

struct MeshBuilder {
    std::vector<engine::Vector3> vertices, normals;
    std::vector<engine::Vector2> uv;
    std::vector<int> triangles;
    void Add(const std::vector<engine::Vector3>& corners, const engine::Vector3& normal, const std::vector<engine::Vector2>& uvs,
             const engine::Vector3& at) {
        const int base = static_cast<int>(vertices.size());
        for (std::size_t c = 0; c < corners.size(); ++c) {
            vertices.push_back(corners[c] + at);
            normals.push_back(normal);
            uv.push_back(uvs[c]);
        }
        for (int i = 1; i + 1 < static_cast<int>(corners.size()); ++i) triangles.insert(triangles.end(), {base, base + i, base + i + 1});
    }
    std::shared_ptr<engine::Mesh> Make() {
        auto mesh = std::make_shared<engine::Mesh>();
        mesh->SetVertices(std::move(vertices));
        mesh->SetNormals(std::move(normals));
        mesh->SetUV(std::move(uv));
        mesh->SetTriangles(std::move(triangles));
        return mesh;
    }
};

const engine::Mesh& CanonicalCell() {
    static const std::shared_ptr<engine::Mesh> cell = engine::Mesh::CreateCube(kCell);
    return *cell;
}

// The faces of one cell that its neighbours (`neighbour(face)`, '.' for none) do not cover whole.
// A side face stands whole or not at all, and the neighbour covers it when it stands on the
// facing quarter; a +Z or -Z face is covered by a neighbour holding all of its quarters; the cut
// of a half is never covered, since its other half is not in the shape.
template <typename Neighbour>
void AddCellFaces(MeshBuilder& out, char letter, const engine::Vector3& at, Neighbour neighbour) {
    const engine::Mesh& cell = CanonicalCell();
    const unsigned own = QuartersOf(letter);
    const engine::Vector2 kept = KeptCorner(letter);
    for (int face = 0; face < 6; ++face) {
        const unsigned other = QuartersOf(neighbour(face));
        const bool side = kFaceQuarter[face] != 0;
        if (side && (!(own & kFaceQuarter[face]) || (other & kFacingQuarter[face]))) continue;
        if (!side && (other & own) == own) continue;
        std::vector<engine::Vector3> corners;
        std::vector<engine::Vector2> uvs;
        for (int c = 0; c < 4; ++c) {
            const auto i = static_cast<std::size_t>(face * 4 + c);
            corners.push_back(cell.vertices()[i]);
            uvs.push_back(cell.uv()[i]);
        }
        if (!side && IsHalf(letter)) {
            // The corner across the cut goes; the other three keep the quad's turn.
            std::size_t away = 0;
            for (std::size_t c = 0; c < 4; ++c)
                if (corners[c].x * kept.x < 0 && corners[c].y * kept.y < 0) away = c;
            std::vector<engine::Vector3> tri;
            std::vector<engine::Vector2> triUv;
            for (std::size_t c = 1; c < 4; ++c) {
                tri.push_back(corners[(away + c) % 4]);
                triUv.push_back(uvs[(away + c) % 4]);
            }
            corners = std::move(tri);
            uvs = std::move(triUv);
        }
        out.Add(corners, cell.normals()[static_cast<std::size_t>(face * 4)], uvs, at);
    }
    if (!IsHalf(letter)) return;
    // The cut: the diagonal plane through the centre, facing away from the kept corner, laid out
    // as the cube lays out a face (right as seen from outside, then up along z).
    const float h = kCell / 2;
    const engine::Vector3 normal = glm::normalize(engine::Vector3(-kept.x, -kept.y, 0));
    const engine::Vector3 up(0, 0, 1);
    const engine::Vector3 right = glm::cross(up, -normal);
    std::vector<engine::Vector3> corners;
    for (const auto& [r, u] : {std::pair{-1.f, -1.f}, {-1.f, 1.f}, {1.f, 1.f}, {1.f, -1.f}}) {
        const engine::Vector3 p = r * right + u * up;
        // Exactly the cube's corners, so that the faces of the shell meet edge to edge.
        corners.push_back({p.x < 0 ? -h : h, p.y < 0 ? -h : h, p.z < 0 ? -h : h});
    }
    out.Add(corners, normal, {{0, 0}, {0, 1}, {1, 1}, {1, 0}}, at);
}

Json CellObject(const std::string& name, const engine::Vector3& at, const char* layer, const std::string& mesh = blocks::kCellMeshRef) {
    return {{"name", name},
            {"layer", layer},
            {"transform", {{"position", {Round4(at.x), Round4(at.y), Round4(at.z)}}}},
            {"components", Json::array({{{"type", "MeshFilter"}, {"props", {{"mesh", mesh}}}}, {{"type", "MeshRenderer"}}})}};
}

}  // namespace

namespace blocks {

nlohmann::ordered_json MeshJson(const engine::Mesh& mesh) {
    return assetgen::MeshJson(mesh.vertices(), mesh.normals(), mesh.uv(), mesh.triangles());
}

engine::Vector3 Shape::Centre(int x, int y, int z) const {
    return {(static_cast<float>(x) - 0.5f * static_cast<float>(nx - 1)) * kCell,
            (static_cast<float>(y) - 0.5f * static_cast<float>(ny - 1)) * kCell,
            (static_cast<float>(z) - 0.5f * static_cast<float>(nz - 1)) * kCell};
}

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
    shape.cells.assign(static_cast<std::size_t>(shape.nx * shape.ny * shape.nz), '#');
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
            for (int x = 0; x < shape.nx; ++x) {
                const char letter = row[static_cast<std::size_t>(x)];
                if (letter != '.' && !QuartersOf(letter))
                    return why = shape.name + ": '" + std::string(1, letter) + "' is no cell (# . L J 7 F)", false;
                shape.cells[static_cast<std::size_t>(x + shape.nx * (y + shape.ny * z))] = letter;
            }
        }
    }
    return true;
}

std::shared_ptr<engine::Mesh> Shell(const Shape& shape) {
    MeshBuilder out;
    for (int z = 0; z < shape.nz; ++z)
        for (int y = 0; y < shape.ny; ++y)
            for (int x = 0; x < shape.nx; ++x) {
                const char letter = shape.At(x, y, z);
                if (letter == '.') continue;
                AddCellFaces(out, letter, shape.Centre(x, y, z),
                             [&](int face) { return shape.At(x + kStep[face][0], y + kStep[face][1], z + kStep[face][2]); });
            }
    return out.Make();
}

std::shared_ptr<engine::Mesh> HalfCell(char letter) {
    if (!IsHalf(letter)) return nullptr;
    MeshBuilder out;
    AddCellFaces(out, letter, {0, 0, 0}, [](int) { return '.'; });
    return out.Make();
}

Json TemplateTree(const Shape& shape, const std::string& bodyMeshRef) {
    Json children = Json::array();
    auto meshObject = [&](const std::string& name) {
        return Json{{"name", name},
                    {"layer", "Wood"},
                    {"components", Json::array({{{"type", "MeshFilter"}, {"props", {{"mesh", bodyMeshRef}}}}, {{"type", "MeshRenderer"}}})}};
    };
    if (shape.sub) children.push_back(meshObject(shape.name));
    for (int z = 0; z < shape.nz; ++z)
        for (int y = 0; y < shape.ny; ++y)
            for (int x = 0; x < shape.nx; ++x) {
                const std::string number = std::to_string(1 + x + shape.nx * (y + shape.ny * z));
                const char letter = shape.At(x, y, z);
                if (!shape.sub)
                    children.push_back(CellObject(number, shape.Centre(x, y, z), "Wood"));
                else if (letter != '.')
                    children.push_back(CellObject("COL_" + number, shape.Centre(x, y, z), "Wood",
                                                  IsHalf(letter) ? "share/runtime:meshes/half_" + std::string(1, letter)
                                                                 : std::string(kCellMeshRef)));
            }
    if (shape.sub) children.push_back(meshObject("Outline"));
    return {{"name", shape.name}, {"layer", "Wood"}, {"children", children}};
}

}  // namespace blocks

bool GenerateCellMesh(const std::filesystem::path& bundleDir, BundleListing& listing) {
    if (!WriteJsonFile(bundleDir / "meshes/cell.json", blocks::MeshJson(CanonicalCell()))) return false;
    listing.Add("meshes/cell", "Mesh", "meshes/cell.json");
    for (const char* letter = blocks::kHalfLetters; *letter; ++letter) {
        const std::string path = std::string("meshes/half_") + *letter;
        if (!WriteJsonFile(bundleDir / (path + ".json"), blocks::MeshJson(*blocks::HalfCell(*letter)))) return false;
        listing.Add(path, "Mesh", path + ".json");
    }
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
    for (const Json& entry : recipe.value("templates", Json::array())) {
        blocks::Shape shape;
        std::string why;
        if (!blocks::ReadShape(entry, shape, why)) {
            std::fprintf(stderr, "joinery_assetgen: %s: %s\n", recipeFile.string().c_str(), why.c_str());
            return false;
        }
        const std::string meshPath = "meshes/" + shape.name;
        if (shape.sub) {
            if (!WriteJsonFile(dir / (meshPath + ".json"), blocks::MeshJson(*blocks::Shell(shape)))) return false;
            listing.Add(meshPath, "Mesh", meshPath + ".json");
        }
        const std::string file = "templates/" + shape.name + ".json";
        if (!WriteJsonFile(dir / file, blocks::TemplateTree(shape, bundle + ":" + meshPath))) return false;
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
