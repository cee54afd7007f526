#include "engine/ui/CanvasUpdate.h"

#include <vector>

#include "engine/core/Component.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/LayoutRebuilder.h"
#include "engine/ui/RectTransform.h"

namespace engine::ui {

namespace {
bool gRunning = false;

std::vector<Ref<Component>>& Watched() {
    static std::vector<Ref<Component>> watched;
    return watched;
}

ILayoutWatch* WatchOf(const Ref<Component>& c) { return c ? dynamic_cast<ILayoutWatch*>(c.get()) : nullptr; }
}  // namespace

void WatchLayout(Component& component) {
    auto& list = Watched();
    for (auto& c : list)
        if (c.get() == &component) return;
    list.emplace_back(&component);
}

void UnwatchLayout(Component& component) {
    Ref<Component> self(&component);
    std::erase_if(Watched(), [&](const Ref<Component>& c) { return !c || c == self; });
}

bool CanvasUpdateRegistry::IsPerformingUpdate() { return gRunning; }

void CanvasUpdateRegistry::PerformUpdate() {
    if (gRunning) return;
    gRunning = true;
    Canvas::FitRootCanvases();
    std::erase_if(Watched(), [](const Ref<Component>& c) { return !c; });
    const std::vector<Ref<Component>> watched = Watched();
    LayoutSignature now;
    for (auto& c : watched) {
        ILayoutWatch* w = WatchOf(c);
        if (!w || !c->isActiveAndEnabled()) continue;
        now.Clear();
        w->ComputeLayoutSignature(now);
        if (w->seen_ && now == w->lastSignature_) continue;
        w->lastSignature_ = now;
        w->seen_ = true;
        if (auto* rt = AsRectTransform(&c->transform())) LayoutRebuilder::MarkLayoutForRebuild(*rt);
    }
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
    for (auto& c : Watched()) {
        ILayoutWatch* w = WatchOf(c);
        if (!w || !c->isActiveAndEnabled()) continue;
        w->lastSignature_.Clear();
        w->ComputeLayoutSignature(w->lastSignature_);
        w->seen_ = true;
    }
}

}  // namespace engine::ui
