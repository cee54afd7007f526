#include "engine/ui/CanvasUpdate.h"

#include <cstddef>
#include <vector>

#include "engine/core/Component.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/LayoutRebuilder.h"
#include "engine/ui/RectTransform.h"

namespace engine::ui {

namespace {
bool gRunning = false;

// A walk reads the list by index. While any walk runs, a component unwatched leaves an empty
// slot instead of closing the gap, so no walk skips or repeats an entry; the slots are dropped
// once the last walk ends.
struct WatchList {
    std::vector<Ref<Component>> entries;
    int walks = 0;
    bool holes = false;
};

WatchList& Watched() {
    static WatchList list;
    return list;
}

void DropEmpty(WatchList& list) {
    std::erase_if(list.entries, [](const Ref<Component>& c) { return !c; });
    list.holes = false;
}

// Calls visit(Component&, ILayoutWatch&) for every watched component that is active and enabled,
// in the order they were watched, without copying the list. One watched during the walk is not
// visited; one unwatched or destroyed before the walk reaches it is skipped.
template <class Visit>
void ForEachWatched(Visit&& visit) {
    struct Walk {
        WatchList& list = Watched();
        Walk() {
            if (list.walks++ == 0) DropEmpty(list);
        }
        ~Walk() {
            if (--list.walks == 0 && list.holes) DropEmpty(list);
        }
    } walk;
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
    auto& entries = Watched().entries;
    for (auto& c : entries)
        if (c.get() == &component) return;
    entries.emplace_back(&component);
}

void UnwatchLayout(Component& component) {
    WatchList& list = Watched();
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

bool CanvasUpdateRegistry::IsPerformingUpdate() { return gRunning; }

void CanvasUpdateRegistry::PerformUpdate() {
    if (gRunning) return;
    gRunning = true;
    Canvas::FitRootCanvases();
    // Kept from call to call (the update never runs inside itself), so a steady frame allocates
    // nothing.
    static LayoutSignature now;
    ForEachWatched([](Component& c, ILayoutWatch& w) {
        now.Clear();
        w.ComputeLayoutSignature(now);
        if (w.seen_ && now == w.lastSignature_) return;
        w.lastSignature_ = now;
        w.seen_ = true;
        if (auto* rt = AsRectTransform(&c.transform())) LayoutRebuilder::MarkLayoutForRebuild(*rt);
    });
    if (LayoutRebuilder::HasPending()) {
        LayoutRebuilder::RebuildPending();
        RememberLayoutSignatures();
    }
    gRunning = false;
}

void CanvasUpdateRegistry::RebuildMarkedLayouts() {
    if (gRunning || !LayoutRebuilder::HasPending()) return;
    gRunning = true;
    LayoutRebuilder::RebuildPending();
    RememberLayoutSignatures();
    gRunning = false;
}

void CanvasUpdateRegistry::RememberLayoutSignatures() {
    ForEachWatched([](Component&, ILayoutWatch& w) {
        w.lastSignature_.Clear();
        w.ComputeLayoutSignature(w.lastSignature_);
        w.seen_ = true;
    });
}

}  // namespace engine::ui
