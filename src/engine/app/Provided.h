#pragma once
// Interfaces that a lower layer declares and a higher layer implements, one implementation of
// each per app context. The lower layer calls through Provided<I>() and copes with none; the
// higher layer provides its object while it is there and withdraws it when it goes. This is the
// one way code reaches up past its layer (a language-switch component to the menu's lists, the
// save record to the audio manager's volumes): everything else calls down directly.
//
// An implementation tied to an owner object reads as withdrawn once that owner is destroyed, so
// nothing calls into a dead object even if the withdrawal was missed.
#include <optional>

#include "engine/app/AppContext.h"
#include "engine/core/Object.h"

namespace engine {

namespace provided_detail {
template <class I>
struct Slot {
    I* impl = nullptr;
    std::optional<OwnerToken> owner;  // none: lives until withdrawn
};
}  // namespace provided_detail

// Replaces the current implementation of I.
template <class I>
void Provide(I* impl) {
    if (auto* context = AppContext::Current()) context->Service<provided_detail::Slot<I>>() = {impl, std::nullopt};
}
template <class I>
void Provide(I* impl, OwnerToken owner) {
    if (auto* context = AppContext::Current()) context->Service<provided_detail::Slot<I>>() = {impl, std::move(owner)};
}

// Withdraws `impl` when it is the current implementation (a later provider stays).
template <class I>
void Withdraw(const I* impl) {
    auto* context = AppContext::Current();
    auto* slot = context ? context->FindService<provided_detail::Slot<I>>() : nullptr;
    if (slot && slot->impl == impl) *slot = {};
}

// The current implementation of I, or nullptr.
template <class I>
I* Provided() {
    auto* context = AppContext::Current();
    auto* slot = context ? context->FindService<provided_detail::Slot<I>>() : nullptr;
    if (!slot || !slot->impl) return nullptr;
    if (slot->owner && !slot->owner->alive()) return nullptr;
    return slot->impl;
}

}  // namespace engine
