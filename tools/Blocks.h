#pragma once
// The shapes of the block templates (tools/Blocks.cpp): a recipe's template read into cells, a sub
// part's visible shell and the half cells its colliders are made of. Kept apart from the writing
// of the bundles so that the tests can build small shapes.
#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "engine/render/Mesh.h"

namespace assetgen::blocks {

inline constexpr float kCell = 0.03f;
// The half cells a sub part may hold, each under "meshes/half_<letter>" of the shared bundle.
inline constexpr const char* kHalfLetters = "LJ7F";
inline constexpr const char* kCellMeshRef = "share/runtime:meshes/cell";

// A template's cells: one letter a cell, x fastest, then y, then z: '#' a whole cell, '.' none,
// 'L' 'J' '7' 'F' the half of a cell cut along a diagonal of its +Z face through its whole depth
// that keeps the corner of that face at (-x, -y), (+x, -y), (+x, +y), (-x, +y).
struct Shape {
    std::string name;
    int nx = 0, ny = 0, nz = 0;
    std::string cells;
    bool sub = false;
    char At(int x, int y, int z) const {
        if (x < 0 || y < 0 || z < 0 || x >= nx || y >= ny || z >= nz) return '.';
        return cells[static_cast<std::size_t>(x + nx * (y + ny * z))];
    }
    engine::Vector3 Centre(int x, int y, int z) const;
};

// A recipe's template entry; false with `why` for a size outside 1..16, layers of another size or
// a letter that is no cell.
bool ReadShape(const nlohmann::ordered_json& entry, Shape& shape, std::string& why);

// The faces of the shape's cells that no neighbour covers whole, each laid out as the canonical
// cell's own face: a half cell shows its two whole side faces, the halves of its +Z and -Z faces
// and the face of its cut.
std::shared_ptr<engine::Mesh> Shell(const Shape& shape);

// One half cell, every face of it, centred on the origin: the collider of a sub part's half cell.
// None for a letter that is no half.
std::shared_ptr<engine::Mesh> HalfCell(char letter);

// The template's object tree: a main block's numbered cells, or a sub part's body and outline
// (both `bodyMeshRef`) and its cells "COL_<n>", each on the cell mesh or its half's.
nlohmann::ordered_json TemplateTree(const Shape& shape, const std::string& bodyMeshRef);

// A mesh as the bundles list it, its positions rounded to 4 decimals.
nlohmann::ordered_json MeshJson(const engine::Mesh& mesh);

}  // namespace assetgen::blocks
