#pragma once
// An event whose listeners are tied to their owners (a widget's click, a scene loaded, a camera
// about to cull). Invoke calls the listeners present when it began, each only if it was not
// removed meanwhile and its owner still lives; a listener added during delivery first hears the
// next one. Listeners of dead owners are dropped without being called. A copy (an object cloned
// with Instantiate) starts with no listeners: they belong to whoever added them.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "engine/core/Object.h"

namespace engine {

template <class... Args>
class OwnedEvent {
public:
    using ListenerId = std::uint64_t;  // 0 is never a listener
    using Function = std::function<void(Args...)>;

    OwnedEvent() = default;
    OwnedEvent(const OwnedEvent&) {}
    OwnedEvent& operator=(const OwnedEvent&) { return *this; }

    // 0, storing nothing, for an empty function or an owner that is dead already.
    ListenerId Add(OwnerToken owner, Function fn) {
        if (!fn || !owner.alive()) return 0;
        Prune();
        auto entry = std::make_shared<Entry>();
        entry->id = nextId_++;
        entry->owner = std::move(owner);
        entry->fn = std::move(fn);
        listeners_.push_back(entry);
        return entry->id;
    }
    bool Remove(ListenerId id) {
        for (auto it = listeners_.begin(); it != listeners_.end(); ++it) {
            if ((*it)->id != id) continue;
            (*it)->removed = true;
            listeners_.erase(it);
            return true;
        }
        return false;
    }
    void RemoveAll() {
        for (auto& e : listeners_) e->removed = true;
        listeners_.clear();
    }
    // Listeners whose owners still live.
    std::size_t size() const {
        std::size_t n = 0;
        for (auto& e : listeners_)
            if (e->owner.alive()) ++n;
        return n;
    }

    // Returns how many listeners were called.
    std::size_t Invoke(const Args&... args) const {
        return InvokeWhile([] { return true; }, args...);
    }
    // Stops before the next listener once `goOn()` is false: for a sender that a listener may
    // destroy (a camera, an animation), whose later listeners must not hear from a dead one.
    template <class GoOn>
    std::size_t InvokeWhile(GoOn&& goOn, const Args&... args) const {
        // The entries are shared, so a listener that clears this event (or destroys the object
        // holding it) leaves the snapshot intact.
        const std::vector<std::shared_ptr<Entry>> snapshot = listeners_;
        std::size_t called = 0;
        for (const auto& e : snapshot) {
            if (!goOn()) break;
            if (e->removed || !e->owner.alive()) continue;
            e->fn(args...);
            ++called;
        }
        return called;
    }

private:
    struct Entry {
        ListenerId id = 0;
        OwnerToken owner;
        Function fn;
        bool removed = false;
    };
    void Prune() {
        std::erase_if(listeners_, [](const std::shared_ptr<Entry>& e) {
            if (e->owner.alive()) return false;
            e->removed = true;
            return true;
        });
    }

    std::vector<std::shared_ptr<Entry>> listeners_;
    ListenerId nextId_ = 1;
};

}  // namespace engine
