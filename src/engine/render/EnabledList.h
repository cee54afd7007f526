#pragma once
// The live, enabled components of one class, in the order they were enabled: what the renderer
// walks each frame instead of the whole object tree. A component joins in OnEnable and leaves
// in OnDisable (and, as a safety net, in its destructor), so a listed pointer is always a live
// component: memory is freed only after OnDisable. Walk a Snapshot when the walk may enable or
// disable components.
#include <algorithm>
#include <vector>

#include "engine/core/Object.h"

namespace engine {

template <class T>
class EnabledList {
public:
    static void Add(T* c) {
        auto& v = items();
        if (std::find(v.begin(), v.end(), c) == v.end()) v.push_back(c);
    }
    static void Remove(T* c) {
        auto& v = items();
        v.erase(std::remove(v.begin(), v.end(), c), v.end());
    }
    static const std::vector<T*>& Items() { return items(); }
    static std::vector<Ref<T>> Snapshot() {
        std::vector<Ref<T>> out;
        out.reserve(items().size());
        for (T* c : items()) out.emplace_back(c);
        return out;
    }

private:
    static std::vector<T*>& items() {
        static std::vector<T*> list;
        return list;
    }
};

}  // namespace engine
