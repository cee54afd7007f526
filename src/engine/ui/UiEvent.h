#pragma once
// A widget's event (a button's click, a toggle's value, a field's end of edit): the engine's
// owner-tied event under the names widget code uses.
#include <utility>

#include "engine/core/OwnedEvent.h"

namespace engine::ui {

template <class... Args>
class UiEvent : public OwnedEvent<Args...> {
public:
    using ListenerId = typename OwnedEvent<Args...>::ListenerId;
    using Function = typename OwnedEvent<Args...>::Function;

    // The names the widgets' users know.
    ListenerId AddListener(OwnerToken owner, Function fn) { return this->Add(std::move(owner), std::move(fn)); }
    bool RemoveListener(ListenerId id) { return this->Remove(id); }
    void RemoveAllListeners() { this->RemoveAll(); }
    int listenerCount() const { return static_cast<int>(this->size()); }
};

}  // namespace engine::ui
