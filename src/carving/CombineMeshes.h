#pragma once
// One mesh for all visible cells of a grid holder, so a block draws in one call instead of one
// per cell. Re-run after every change of the grid.
#include <memory>
#include <string_view>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Properties.h"
#include "engine/render/Material.h"

namespace game {

class CombineMeshes : public engine::Component {
public:
    static constexpr std::string_view kTypeName = "CombineMeshes";
    // Neighbouring cell centres are closer than this (a cell is 0.03 on a side).
    static constexpr float kNeighbourDistance = 0.04f;

    // Combines the meshes of the holder's active descendants into one mesh on the holder, drawn
    // with `combineMat`, and switches the combined ones' own display off. `subsection` is the
    // grid's [nx, ny, nz]: an entry of 2 or less switches GlobalMgr.optimizeEnable off; while it
    // is on, an active whole cell whose six face neighbours are active whole cells in place (grid
    // neighbours inside the bounds, centres closer than kNeighbourDistance) is interior and left
    // out, its own display unchanged. Vertices are in the holder's frame. Returns the number of
    // cells and pieces combined.
    int ReCombineMesh(const std::shared_ptr<engine::Material>& combineMat, const std::vector<int>& subsection);

    static void Describe(engine::Properties<CombineMeshes>&) {}
};

}  // namespace game
