#pragma once
// The live, enabled components of one class in one world, in the order they were enabled: what
// the renderer walks each frame instead of the whole object tree. A component joins its world's
// list in OnEnable and leaves it in OnDisable (and, as a safety net, in its destructor), so a
// listed pointer is always a live component: memory is freed only after OnDisable. Walk a
// Snapshot when the walk may enable or disable components.
#include <algorithm>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/World.h"

namespace engine {

template <class T>
class EnabledList {
public:
    static EnabledList& Of(World& world) { return world.State<EnabledList>(); }
    static EnabledList& Of(const Component& component) { return Of(component.gameObject().world()); }

    void Add(T* c) {
        if (std::find(items_.begin(), items_.end(), c) == items_.end()) items_.push_back(c);
    }
    void Remove(T* c) { items_.erase(std::remove(items_.begin(), items_.end(), c), items_.end()); }
    const std::vector<T*>& Items() const { return items_; }
    std::vector<Ref<T>> Snapshot() const {
        std::vector<Ref<T>> out;
        out.reserve(items_.size());
        for (T* c : items_) out.emplace_back(c);
        return out;
    }

private:
    std::vector<T*> items_;
};

}  // namespace engine
