/*
 * Gathers the meshes under a holder, drops cells enclosed on all six sides, and bakes the rest
 * into one mesh in the holder's frame. ReCombineMesh first collects the candidates, then settles
 * whether culling may run, then indexes whole cells by number so that IsInterior can look up
 * neighbours, and only then builds the instance list. The index must be complete before the first
 * lookup, since a neighbour may come later in the hierarchy than the cell that asks for it.
 */
#include "carving/CombineMeshes.h"

#include <map>

#include "carving/ToolProxyRecords.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"
#include "framework/managers/GlobalMgr.h"

namespace game {

namespace {

struct Grid {
    int nx = 0, ny = 0, nz = 0;
    bool Valid() const { return nx > 0 && ny > 0 && nz > 0; }
};

// Whether the whole cell `number` has all six face neighbours present and in place. Neighbours
// are looked for by grid coordinates inside the bounds, so no neighbour wraps across a row or
// layer end, and only among the active whole cells, so a removed or split neighbour leaves the
// cell on the surface.
bool IsInterior(int number, const engine::GameObject& cell, const Grid& grid,
                const std::map<int, const engine::GameObject*>& wholeCells) {
    const int index = number - 1;
    // Numbers start at 1 and run along x, then y, then z. In a 4 x 3 x 5 grid, number 18 gives
    // index 17, so k = 1, j = 4 % 3 = 1 and i = 17 / 12 = 1; its +x neighbour is 1 + 2 + 4 + 12 =
    // 19.
    const int k = index % grid.nx, j = (index / grid.nx) % grid.ny, i = index / (grid.nx * grid.ny);
    // The remainders keep k and j in range, but i has no such bound, so a number past the last
    // layer is turned away here.
    if (i >= grid.nz) return false;
    const int steps[6][3] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
    const engine::Vector3 at = cell.transform().position();
    for (const auto& s : steps) {
        const int nk = k + s[0], nj = j + s[1], ni = i + s[2];
        if (nk < 0 || nk >= grid.nx || nj < 0 || nj >= grid.ny || ni < 0 || ni >= grid.nz) return false;
        auto it = wholeCells.find(1 + nk + grid.nx * nj + grid.nx * grid.ny * ni);
        if (it == wholeCells.end()) return false;
        if (glm::length(it->second->transform().position() - at) >= CombineMeshes::kNeighbourDistance) return false;
    }
    return true;
}

}  // namespace

int CombineMeshes::ReCombineMesh(const std::shared_ptr<engine::Material>& combineMat, const std::vector<int>& subsection) {
    engine::GameObject& holder = gameObject();
    struct Part {
        const engine::GameObject* object;
        engine::Ref<engine::MeshFilter> filter;
        engine::Ref<engine::MeshRenderer> renderer;
    };
    std::vector<Part> parts;
    holder.VisitHierarchy(false, [&](const engine::GameObject& go) {
        // The holder carries the result of an earlier run, which must not be combined into itself.
        if (&go == &holder) return true;
        auto filter = go.GetComponent<engine::MeshFilter>();
        auto renderer = go.GetComponent<engine::MeshRenderer>();
        // A renderer's enabled state is not asked, because an earlier run switched off the cells
        // it combined and they must be gathered again.
        if (filter && renderer && filter->mesh) parts.push_back({&go, filter, renderer});
        return true;
    });
    auto holderFilter = holder.GetComponent<engine::MeshFilter>();
    auto holderRenderer = holder.GetComponent<engine::MeshRenderer>();
    if (!holderFilter) holderFilter = holder.AddComponent<engine::MeshFilter>();
    if (!holderRenderer) holderRenderer = holder.AddComponent<engine::MeshRenderer>();

    Grid grid;
    if (subsection.size() == 3) grid = {subsection[0], subsection[1], subsection[2]};
    auto* global = GlobalMgr::Instance();
    bool optimize = global && global->optimizeEnable;
    // With two cells or fewer along an axis, each cell lies on the surface, so there is nothing to
    // cull. The shared flag is cleared too and stays off after this call.
    for (int cells : subsection)
        if (cells <= 2) {
            if (global) global->optimizeEnable = false;
            optimize = false;
        }
    // Also guards IsInterior's divisions: a subsection without exactly three entries leaves the
    // grid at zero.
    if (!grid.Valid()) optimize = false;

    std::map<int, const engine::GameObject*> wholeCells;
    if (optimize)
        for (const Part& part : parts)
            if (ToolProxyRecords::IsWholeCellName(part.object->name()))
                if (auto number = ToolProxyRecords::CellNumberOfName(part.object->name())) wholeCells[*number] = part.object;

    const engine::Matrix4x4 toHolder = holder.transform().worldToLocalMatrix();
    std::vector<engine::CombineInstance> instances;
    instances.reserve(parts.size());
    for (const Part& part : parts) {
        if (optimize && ToolProxyRecords::IsWholeCellName(part.object->name()))
            if (auto number = ToolProxyRecords::CellNumberOfName(part.object->name());
                number && IsInterior(*number, *part.object, grid, wholeCells))
                continue;
        // Cell frame to world, then world to holder, so the combined mesh follows the holder when
        // it moves.
        instances.push_back({part.filter->mesh, toHolder * part.object->transform().localToWorldMatrix(), 0});
        part.renderer->SetEnabled(false);
    }
    auto combined = std::make_shared<engine::Mesh>();
    combined->SetName(holder.name());
    combined->CombineMeshes(instances, true, true);
    holderFilter->mesh = std::move(combined);
    holderRenderer->SetSharedMaterial(combineMat);
    return static_cast<int>(instances.size());
}

}  // namespace game
