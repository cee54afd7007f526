/*
 * Holds three independent pieces of state: a stack of back-key actions, the shown and hidden
 * pieces of each grid, and a bounded store of level pictures. Update turns an Escape press into at
 * most one step down the stack, whose bottom entry stands for the native hook. The piece methods
 * move pieces between a grid's two lists and change their layer and parent to match; `gridIndex`
 * picks the grid, with -1 for the main one.
 */
#include "framework/managers/GlobalMgr.h"

#include <algorithm>

#include <fmt/format.h>

#include "engine/core/Transform.h"
#include "engine/input/Input.h"
#include "engine/log/Log.h"
#include "engine/render/Texture2D.h"

namespace game {

std::shared_ptr<engine::Texture2D> LevelTextureCache::Find(int levelId) const {
    // A hit does not move the entry, so looking a picture up does not protect it from being
    // dropped as the oldest.
    for (const auto& [id, picture] : entries_)
        if (id == levelId) return picture;
    return nullptr;
}

std::vector<int> LevelTextureCache::Ids() const {
    std::vector<int> ids;
    ids.reserve(entries_.size());
    for (const auto& entry : entries_) ids.push_back(entry.first);
    return ids;
}

GlobalMgr::GlobalMgr() {
    exitSequence_.push_back(EscapeEntry{std::string(kNativeEscape), {}});
    // One place above the limit, because AddTexttureCache appends the new picture before it drops
    // the oldest.
    texture2DCaches.entries_.reserve(textureCacheMax + 1);
}

void GlobalMgr::Update() {
    if (engine::Input::GetKeyDown(engine::KeyCode::Escape)) BroadEscapeKey();
}

// Back key ----------------------------------------------------------------------------------------

void GlobalMgr::BindEscapeKey(std::string name, engine::OwnerToken owner, std::function<void()> action) {
    // A name already on the stack keeps its place and its first action; the new action is ignored.
    for (const auto& entry : exitSequence_)
        if (entry.name == name) return;
    exitSequence_.push_back(EscapeEntry{std::move(name), {std::move(owner), std::move(action)}});
}

// Takes off the named entry and everything bound after it: with native, A, B, C on the stack,
// unbinding B leaves native and A, while unbinding the native entry leaves just that one.
void GlobalMgr::UnBindEscapeKey(std::string_view name) {
    auto it = std::find_if(exitSequence_.begin(), exitSequence_.end(),
                           [&](const EscapeEntry& entry) { return entry.name == name; });
    if (it == exitSequence_.end()) return;
    // Without its bottom entry the stack would have no top to take at the next press.
    if (it == exitSequence_.begin()) ++it;
    exitSequence_.erase(it, exitSequence_.end());
}

void GlobalMgr::BroadEscapeKey() {
    if (!esckeyEnable) return;
    // An open dialog ends the press here, with the stack unchanged.
    if (dialogOpen_.InvokeOr(false)) return;
    // The stack is never empty: the constructor puts the native entry in and UnBindEscapeKey keeps
    // the bottom one.
    const EscapeEntry& top = exitSequence_.back();
    if (top.name != kNativeEscape) {
        // Removed before it runs: one press pops one entry, and an action that wants to stay
        // bound binds itself again.
        EscapeEntry popped = top;
        // This erases the entry `top` refers to, so the action has to run from the copy.
        UnBindEscapeKey(popped.name);
        popped.action.Invoke();
        return;
    }
    nativeEscape_.Invoke();
}

void GlobalMgr::SetDialogOpenHook(engine::OwnerToken owner, std::function<bool()> isDialogOpen) {
    dialogOpen_ = {std::move(owner), std::move(isDialogOpen)};
}

void GlobalMgr::SetNativeEscapeHook(engine::OwnerToken owner, std::function<void()> onNativeEscape) {
    nativeEscape_ = {std::move(owner), std::move(onNativeEscape)};
}

// Piece lists -------------------------------------------------------------------------------------

GlobalMgr::PieceList& GlobalMgr::GridAt(PieceList& main, std::vector<PieceList>& subs, std::string_view what) {
    if (gridIndex == -1) return main;
    if (gridIndex >= 0 && static_cast<std::size_t>(gridIndex) < subs.size()) return subs[gridIndex];
    engine::LogError(fmt::format("[GlobalMgr.{}] grid index {} names no grid ({} sub grids)", what, gridIndex,
                                 subs.size()));
    // Emptied at each bad lookup, so pieces put in through an earlier one do not turn up again.
    badGrid_.clear();
    return badGrid_;
}

GlobalMgr::PieceList& GlobalMgr::gridList() { return GridAt(_gridList, subGridList, "gridList"); }

GlobalMgr::PieceList& GlobalMgr::gridHideList() { return GridAt(_gridHideList, _subGridHideList, "gridHideList"); }

void GlobalMgr::ZeroData() {
    _gridList = {};
    _gridHideList = {};
    subGridList = {};
    _subGridHideList = {};
    noEditorList = {};
    subNoEditorList = {};
    // With the sub grids gone, an old index would name no grid.
    gridIndex = -1;
}

namespace {
// Without a parent the piece still changes layer and stays where it is in the hierarchy.
void MoveUnder(const engine::Ref<engine::GameObject>& piece, engine::Transform* parent, int layer) {
    if (!piece) return;
    piece->SetLayer(layer);
    if (parent) piece->transform().SetParent(parent);
}

// Null, with an error line, when the target or its child is missing; the callers then still move
// the pieces between lists and layers.
engine::Transform* ChildOf(const engine::Ref<engine::GameObject>& target, std::string_view child,
                           std::string_view method) {
    engine::Transform* found = target ? target->transform().Find(child) : nullptr;
    if (!found)
        engine::LogError(fmt::format("[GlobalMgr.{}] no \"{}\" under \"{}\"", method, child,
                                     target ? target->name() : std::string("(none)")));
    return found;
}
}  // namespace

// The pieces come by value, so a caller may pass the grid's own list even though the loop erases
// from it.
void GlobalMgr::SetHideGrid(PieceList pieces, const engine::Ref<engine::GameObject>& target) {
    PieceList& grid = gridList();
    PieceList& hidden = gridHideList();
    engine::Transform* parent = ChildOf(target, "CombineMeshHide", "SetHideGrid");
    const int layer = engine::LayerFromName("Default");
    for (const auto& piece : pieces) {
        std::erase(grid, piece);
        hidden.push_back(piece);
        MoveUnder(piece, parent, layer);
    }
}

// The two lists must be distinct, since the loop appends to one while walking the other. Pieces
// return at the end of the grid's list in the order they were hidden, not at their old positions.
void GlobalMgr::Restore(PieceList& grid, PieceList& hidden, const engine::Ref<engine::GameObject>& target) {
    if (&grid == &hidden) return;  // both stand-ins for a grid index that names no grid
    engine::Transform* parent = ChildOf(target, "CombineMesh", "RestHideGrid");
    const int layer = engine::LayerFromName("Wood");
    for (const auto& piece : hidden) {
        grid.push_back(piece);
        MoveUnder(piece, parent, layer);
    }
    hidden.clear();
}

void GlobalMgr::RestHideGrid(const engine::Ref<engine::GameObject>& target) {
    PieceList& hidden = gridHideList();
    Restore(gridList(), hidden, target);
}

// Works on the main grid and the sub grids whatever `gridIndex` says. Sub targets pair with hidden
// lists by position, so a hidden list without a target keeps its pieces.
void GlobalMgr::RestAllHideGrid(const engine::Ref<engine::GameObject>& mainTarget,
                                const std::vector<engine::Ref<engine::GameObject>>& subTargets) {
    Restore(_gridList, _gridHideList, mainTarget);
    for (std::size_t i = 0; i < subTargets.size() && i < _subGridHideList.size(); ++i) {
        // Skipping an empty list also avoids an error line for a target that has nothing to
        // restore.
        if (_subGridHideList[i].empty()) continue;
        // Hidden pieces of a sub grid the list no longer reaches still have to come back.
        if (subGridList.size() <= i) subGridList.resize(i + 1);
        Restore(subGridList[i], _subGridHideList[i], subTargets[i]);
    }
}

// Level pictures ----------------------------------------------------------------------------------

bool GlobalMgr::AddTexttureCache(int levelId, std::shared_ptr<engine::Texture2D> picture) {
    if (!picture) {
        engine::LogWarning(fmt::format("[GlobalMgr.AddTexttureCache] no picture for level {}", levelId));
        return false;
    }
    // A level already stored keeps its first picture and its age.
    if (texture2DCaches.Contains(levelId)) return false;
    auto& entries = texture2DCaches.entries_;
    entries.emplace_back(levelId, std::move(picture));
    // The front entry is the oldest by insertion: with a limit of 2, adding levels 7, 8 and 9
    // leaves 8 and 9.
    if (entries.size() > static_cast<std::size_t>(textureCacheMax)) entries.erase(entries.begin());
    return true;
}

}  // namespace game
