// The carving page's box selection over the current grid and the removal of the selection, with
// the merge of split cells of which no half went.
#include <algorithm>
#include <cmath>
#include <limits>

#include "carving/CellComponents.h"
#include "carving/ToolPageMediator.h"
#include "engine/core/Transform.h"
#include "engine/mvc/Facade.h"
#include "framework/managers/PoolMgr.h"
#include "framework/screens/AudioMgr.h"
#include "framework/screens/UtilPopup.h"

namespace game {

using engine::GameObject;
using engine::Ref;
using engine::Vector3;

namespace {

// Equal within a millionth of the larger magnitude (or a few of the smallest floats near 0).
bool Approximately(float a, float b) {
    // The floor of a few denormals keeps the tolerance above zero, so 0 and 0 still pass the
    // strict comparison below. For 2 and 1 the tolerance is 0.000002.
    const float tolerance = std::max(1e-6f * std::max(std::abs(a), std::abs(b)), std::numeric_limits<float>::denorm_min() * 8);
    return std::abs(a - b) < tolerance;
}

// Both ends count as inside. It needs lo no greater than hi, apart from the tolerance, which is
// why CalcSelectCube sorts its corners first.
bool Within(float lo, float hi, float v) { return (lo <= v || Approximately(lo, v)) && (v <= hi || Approximately(v, hi)); }

void PlaySound(std::string_view id) {
    if (auto* audio = AudioMgr::Instance()) audio->PlaySound(id);
}

// A null object and an object without the component both give an empty Ref, so callers test only
// the result.
Ref<DrawOnModel> DrawOf(const Ref<GameObject>& object) { return object ? object->GetComponent<DrawOnModel>() : Ref<DrawOnModel>(); }

}  // namespace

// Takes start and end as opposite corners of an axis-aligned box and selects the grid cells inside
// it that share start's isPositive. Positions come from virtualVecList by cell name, not from the
// transforms. Outside box mode, or with either corner null, the old selection is left as it was.
void ToolPageMediator::CalcSelectCube(const Ref<GameObject>& start, const Ref<GameObject>& end) {
    ToolProxy& p = *proxy_;
    if (!p.boxMode || !start || !end) return;
    auto position = [&](const Ref<GameObject>& cell) {
        // A cell whose name is not in the list is treated as standing at the origin.
        const auto it = p.virtualVecList.find(cell->name());
        return it == p.virtualVecList.end() ? Vector3(0, 0, 0) : it->second;
    };
    Vector3 a = position(start), b = position(end);
    // Taken before the clear below, because the end of the method compares the new count with it.
    const std::size_t oldSize = p.selectGrid.size();
    auto startDraw = DrawOf(start);
    const bool positive = startDraw && startDraw->isPositive;
    p.selectGrid.clear();
    const auto& grid = GlobalMgr::Instance()->gridList();
    if (start == end) {
        p.selectGrid.push_back(start);
        for (const auto& cell : grid)
            if (auto draw = DrawOf(cell)) draw->selectMode = cell == start;
        // The loop above reaches only cells in the grid, so start gets its flag here even when it
        // is not one of them.
        if (startDraw) startDraw->selectMode = true;
        FastLineChange();
        // Repeated calls on the same single cell stay silent; the sound needs another cell or
        // another count, such as a shrink from four cells to one.
        if (p.oldSelectCube != start || static_cast<int>(p.selectGrid.size()) != p.oldSelecCount) {
            p.oldSelectCube = start;
            p.oldSelecCount = static_cast<int>(p.selectGrid.size());
            PlaySound(kSelectSound);
        }
        return;
    }
    // Sorts the corners axis by axis: (3, 0, 2) and (1, 4, 2) become (1, 0, 2) and (3, 4, 2).
    // Nearly equal values may stay unsorted, since Within allows for them.
    for (int axis = 0; axis < 3; ++axis)
        if (!Approximately(a[axis], b[axis]) && a[axis] > b[axis]) std::swap(a[axis], b[axis]);
    for (const auto& cell : grid) {
        auto draw = DrawOf(cell);
        if (!draw) continue;
        const Vector3 v = position(cell);
        const bool inside = Within(a.x, b.x, v.x) && Within(a.y, b.y, v.y) && Within(a.z, b.z, v.z) && draw->isPositive == positive;
        draw->selectMode = inside;
        if (inside) p.selectGrid.push_back(cell);
    }
    // This count outlives the call, whereas oldSize below covers only the selection found on
    // entry.
    if (static_cast<int>(p.selectGrid.size()) != p.oldSelecCount) {
        p.oldSelecCount = static_cast<int>(p.selectGrid.size());
        PlaySound(kSelectSound);
    }
    if (p.selectGrid.size() != oldSize) {
        FastLineChange();
        std::vector<engine::Value> list;
        for (const auto& cell : p.selectGrid) list.emplace_back(cell);
        if (engine::mvc::Facade* facade = this->facade())
            facade->SendNotification(kCheckSelectCubeNotification, engine::Value::List(std::move(list)));
    }
}

// Hides the selected cells instead of destroying them, so that an undo can show them again by
// name.
void ToolPageMediator::SelectCubeRemove(bool changeClick) {
    ToolProxy& p = *proxy_;
    PlaySound(p.selectGrid.size() == 1 ? kRemoveOneSound : kRemoveManySound);
    SetCutMode(false);
    // Read before the work starts, since spliteTempObj is emptied near the end. A removal recorded
    // as Remove belongs to the cut recorded before it, and OnRevokeClick takes both back together.
    const bool cutPending = !p.spliteTempObj.empty();
    // The record lists the names in the grid, so it has to be made before the loop below takes
    // cells out.
    RecordSceneCube(cutPending ? ToolProxy::CutLineMode::Remove : ToolProxy::CutLineMode::Normal);
    if (cutPending) {
        DrawOnModel::ClearLinePoint();
        if (engine::mvc::Facade* facade = this->facade()) facade->SendNotification(kLineUiGreyNotification, engine::Value(false));
    }
    auto& grid = GlobalMgr::Instance()->gridList();
    auto* pool = PoolMgr::Instance();
    for (const auto& cell : p.selectGrid) {
        if (!cell) continue;
        grid.erase(std::remove(grid.begin(), grid.end(), cell), grid.end());
        cell->SetActive(false);
        // Chips are optional: without a pool or a prefab the cell is still removed.
        if (!pool || !p.woodChipp) continue;
        if (auto chip = pool->SpawnObject(p.woodChipp)) {
            engine::Transform* parent = cell->transform().parent();
            // The chip hangs one level above the cell's own parent and reuses the cell's local
            // position there unchanged.
            chip->transform().SetParent(parent ? parent->parent() : nullptr, false);
            chip->transform().SetLocalScale({1, 1, 1});
            chip->transform().SetLocalPosition(cell->transform().localPosition());
        }
    }
    // A split cell whose two pieces both stayed is whole again.
    const auto split = p.spliteTempObj;
    for (const auto& [cell, pieces] : split) {
        // The selected pieces have just left the grid, so being in the grid means that a piece was
        // kept. If one half went, the other stays a piece and the cell stays hidden.
        auto live = [&](const Ref<GameObject>& piece) { return piece && std::find(grid.begin(), grid.end(), piece) != grid.end(); };
        if (!cell || pieces.size() != 2 || !live(pieces[0]) || !live(pieces[1])) continue;
        for (const auto& piece : pieces) {
            // Taken out of the grid before it is destroyed, so the grid keeps no reference to a
            // dead object.
            grid.erase(std::remove(grid.begin(), grid.end(), piece), grid.end());
            engine::DestroyImmediate(piece.get());
        }
        cell->SetActive(true);
        grid.push_back(cell);
    }
    ClearAllPositive();
    p.spliteTempObj.clear();
    FastLineSetup(false);
    p.selectGrid.clear();
    SetEditMode(true);
    if (changeClick) {
        p.canClickDown = false;
        // The weak pointer keeps the delayed call from holding the proxy alive; if the proxy is
        // gone after 0.3 seconds, nothing happens.
        std::weak_ptr<ToolProxy> weak = proxy_;
        Util::DelayInvoke(engine::TweenOwner(*lifetime_), 0.3f, [weak] {
            if (auto proxy = weak.lock()) proxy->canClickDown = true;
        });
        p.canRaycast = true;
    }
}

// Selects the first child of the holder that bears each name and skips names without a match.
// Flags already set on other cells stay set; ClearSelectMode resets those in the grid.
void ToolPageMediator::SetSelectMode(const std::vector<std::string>& names) {
    ToolProxy& p = *proxy_;
    p.selectGrid.clear();
    auto holder = p.combineMesh();
    if (holder)
        for (const std::string& name : names)
            for (int i = 0; i < holder->transform().childCount(); ++i) {
                GameObject& child = holder->transform().GetChild(i)->gameObject();
                if (child.name() != name) continue;
                if (auto draw = child.GetComponent<DrawOnModel>()) draw->selectMode = true;
                p.selectGrid.emplace_back(&child);
                break;
            }
    FastLineChange();
}

void ToolPageMediator::ClearSelectMode() {
    proxy_->selectGrid.clear();
    for (const auto& cell : GlobalMgr::Instance()->gridList())
        if (auto draw = DrawOf(cell)) draw->selectMode = false;
    FastLineChange();
}

// Needs exactly two names, the corners of the box; the same name twice selects that single cell.
// CalcSelectCube still ignores the request outside box mode.
void ToolPageMediator::SetCalcCube(const std::vector<std::string>& names) {
    auto holder = proxy_->combineMesh();
    if (!holder || names.size() != 2) return;
    engine::Transform* a = holder->transform().Find(names[0]);
    engine::Transform* b = holder->transform().Find(names[1]);
    if (!a || !b) return;
    CalcSelectCube(Ref<GameObject>(&a->gameObject()), Ref<GameObject>(&b->gameObject()));
}

}  // namespace game
