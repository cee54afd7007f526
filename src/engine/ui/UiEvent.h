#pragma once
// A widget's event (a button's click, a toggle's value, a field's end of edit): listeners tied to
// their owners. Invoke calls the listeners present when it began, each only if it was not
// removed meanwhile and its owner still lives; a listener added during delivery first hears the
// next one. Listeners of dead owners are dropped without being called.
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "engine/core/Object.h"

namespace engine::ui {

template <class... Args>
class UiEvent {
public:
    using ListenerId = std::uint64_t;  // 0 is never a listener
    using Function = std::function<void(Args...)>;

    UiEvent() = default;
    // A widget's copy (Instantiate) starts with no listeners: they belong to whoever added them.
    UiEvent(const UiEvent&) {}
    UiEvent& operator=(const UiEvent&) { return *this; }

    ListenerId AddListener(OwnerToken owner, Function fn) {
        Prune();
        auto entry = std::make_shared<Entry>();
        entry->id = nextId_++;
        entry->owner = std::move(owner);
        entry->fn = std::move(fn);
        listeners_.push_back(entry);
        return entry->id;
    }
    bool RemoveListener(ListenerId id) {
        for (auto it = listeners_.begin(); it != listeners_.end(); ++it) {
            if ((*it)->id != id) continue;
            (*it)->removed = true;
            listeners_.erase(it);
            return true;
        }
        return false;
    }
    void RemoveAllListeners() {
        for (auto& e : listeners_) e->removed = true;
        listeners_.clear();
    }
    // Listeners whose owners still live.
    int listenerCount() const {
        int n = 0;
        for (auto& e : listeners_)
            if (e->owner.alive()) ++n;
        return n;
    }

    void Invoke(Args... args) const {
        // The entries are shared, so a listener that clears this event (or destroys the widget
        // holding it) leaves the snapshot intact.
        const std::vector<std::shared_ptr<Entry>> snapshot = listeners_;
        for (const auto& e : snapshot) {
            if (e->removed || !e->owner.alive()) continue;
            e->fn(args...);
        }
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

}  // namespace engine::ui
