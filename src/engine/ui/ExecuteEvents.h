#pragma once
// Delivery of one event to the handlers of an object, and the search for the object that handles
// it. Delivery works on a snapshot of the handlers and skips any destroyed or disabled
// meanwhile, so a handler may destroy its own object, another handler, or the whole tree.
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/ui/EventHandlers.h"

namespace engine::ui::ExecuteEvents {

template <class H>
bool CanHandle(const GameObject& go) {
    for (const auto& c : go.components())
        if (c->isActiveAndEnabled() && dynamic_cast<H*>(c.get())) return true;
    return false;
}

// Calls `fn` on every enabled handler H of `target`; true when there was at least one.
template <class H, class D>
bool Execute(const Ref<GameObject>& target, D& data, void (H::*fn)(D&)) {
    if (!target || !target->activeInHierarchy()) return false;
    std::vector<Ref<Component>> handlers;
    for (const auto& c : target->components())
        if (c->isActiveAndEnabled() && dynamic_cast<H*>(c.get())) handlers.emplace_back(c.get());
    for (auto& c : handlers) {
        if (!c || !c->isActiveAndEnabled()) continue;
        (dynamic_cast<H*>(c.get())->*fn)(data);
    }
    return !handlers.empty();
}

// The nearest object at or above `root` with an enabled handler H.
template <class H>
Ref<GameObject> GetEventHandler(const Ref<GameObject>& root) {
    if (!root) return {};
    for (const Transform* t = &root->transform(); t; t = t->parent())
        if (CanHandle<H>(t->gameObject())) return Ref<GameObject>(&t->gameObject());
    return {};
}

// Delivers to the nearest object at or above `root` that handles it; returns that object.
template <class H, class D>
Ref<GameObject> ExecuteHierarchy(const Ref<GameObject>& root, D& data, void (H::*fn)(D&)) {
    Ref<GameObject> handler = GetEventHandler<H>(root);
    if (handler) Execute(handler, data, fn);
    return handler;
}

}  // namespace engine::ui::ExecuteEvents
