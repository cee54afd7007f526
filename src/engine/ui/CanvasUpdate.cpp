#include "engine/ui/CanvasUpdate.h"

#include <cstddef>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/LayoutRebuilder.h"
#include "engine/ui/RectTransform.h"

namespace engine::ui {

namespace {
// A walk reads the list by index. While any walk runs, a component unwatched leaves an empty
// slot instead of closing the gap, so no walk skips or repeats an entry; the slots are dropped
// once the last walk ends.
struct WatchList {
    std::vector<Ref<Component>> entries;
    int walks = 0;
    bool holes = false;
};

// Per world.
struct CanvasUpdateState {
    WatchList watched;
    bool running = false;
    // Kept from call to call (the update never runs inside itself), so a steady frame allocates
    // nothing.
    LayoutSignature now;
};

CanvasUpdateState& StateOf(World& world) { return world.State<CanvasUpdateState>(); }

void DropEmpty(WatchList& list) {
    std::erase_if(list.entries, [](const Ref<Component>& c) { return !c; });
    list.holes = false;
}

// Calls visit(Component&, ILayoutWatch&) for every watched component that is active and enabled,
// in the order they were watched, without copying the list. One watched during the walk is not
// visited; one unwatched or destroyed before the walk reaches it is skipped.
template <class Visit>
void ForEachWatched(World& world, Visit&& visit) {
    struct Walk {
        WatchList& list;
        explicit Walk(WatchList& l) : list(l) {
            if (list.walks++ == 0) DropEmpty(list);
        }
        ~Walk() {
            if (--list.walks == 0 && list.holes) DropEmpty(list);
        }
    } walk(StateOf(world).watched);
    WatchList& list = walk.list;
    // Entries appended during the walk lie past `n`; the list may reallocate, so index it anew.
    for (std::size_t i = 0, n = list.entries.size(); i < n; ++i) {
        Component* c = list.entries[i].get();
        if (!c || !c->isActiveAndEnabled()) continue;
        if (auto* w = dynamic_cast<ILayoutWatch*>(c)) visit(*c, *w);
    }
}
}  // namespace

void WatchLayout(Component& component) {
    auto& entries = StateOf(component.gameObject().world()).watched.entries;
    for (auto& c : entries)
        if (c.get() == &component) return;
    entries.emplace_back(&component);
}

void UnwatchLayout(Component& component) {
    WatchList& list = StateOf(component.gameObject().world()).watched;
    const Ref<Component> self(&component);
    if (list.walks == 0) {
        std::erase_if(list.entries, [&](const Ref<Component>& c) { return !c || c == self; });
        return;
    }
    for (Ref<Component>& c : list.entries)
        if (c == self) {
            c.reset();
            list.holes = true;
        }
}

bool CanvasUpdateRegistry::IsPerformingUpdate(World& world) { return StateOf(world).running; }

void CanvasUpdateRegistry::PerformUpdate(World& world) {
    CanvasUpdateState& state = StateOf(world);
    if (state.running) return;
    state.running = true;
    Canvas::FitRootCanvases(world);
    ForEachWatched(world, [&state](Component& c, ILayoutWatch& w) {
        LayoutSignature& now = state.now;
        now.Clear();
        w.ComputeLayoutSignature(now);
        if (w.seen_ && now == w.lastSignature_) return;
        w.lastSignature_ = now;
        w.seen_ = true;
        if (auto* rt = AsRectTransform(&c.transform())) LayoutRebuilder::MarkLayoutForRebuild(*rt);
    });
    if (LayoutRebuilder::HasPending(world)) {
        LayoutRebuilder::RebuildPending(world);
        RememberLayoutSignatures(world);
    }
    state.running = false;
}

void CanvasUpdateRegistry::RebuildMarkedLayouts(World& world) {
    CanvasUpdateState& state = StateOf(world);
    if (state.running || !LayoutRebuilder::HasPending(world)) return;
    state.running = true;
    LayoutRebuilder::RebuildPending(world);
    RememberLayoutSignatures(world);
    state.running = false;
}

void CanvasUpdateRegistry::RememberLayoutSignatures(World& world) {
    ForEachWatched(world, [](Component&, ILayoutWatch& w) {
        w.lastSignature_.Clear();
        w.ComputeLayoutSignature(w.lastSignature_);
        w.seen_ = true;
    });
}

bool CanvasUpdateRegistry::IsPerformingUpdate() {
    World* world = World::Current();
    return world && IsPerformingUpdate(*world);
}

void CanvasUpdateRegistry::PerformUpdate() {
    if (World* world = World::Current()) PerformUpdate(*world);
}

void CanvasUpdateRegistry::RebuildMarkedLayouts() {
    if (World* world = World::Current()) RebuildMarkedLayouts(*world);
}

void CanvasUpdateRegistry::RememberLayoutSignatures() {
    if (World* world = World::Current()) RememberLayoutSignatures(*world);
}

}  // namespace engine::ui
