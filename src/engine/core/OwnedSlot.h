#pragma once
// One callback tied to its owner: the single-slot form of OwnedEvent, for a hook that one party
// sets at a time, a delegate handed to an operation, an action waiting in a queue. It runs only
// while its owner lives; once the owner is dead the slot is as good as empty.
#include <functional>
#include <type_traits>
#include <utility>

#include "engine/core/Object.h"

namespace engine {

template <class Signature>
class OwnedSlot;

template <class R, class... Args>
class OwnedSlot<R(Args...)> {
public:
    using Function = std::function<R(Args...)>;

    OwnedSlot() = default;
    OwnedSlot(OwnerToken owner, Function fn) : owner_(std::move(owner)), fn_(std::move(fn)) {}

    // Whether a function is set, its owner alive or not.
    explicit operator bool() const { return static_cast<bool>(fn_); }
    // A function is set and its owner lives: a call would run it.
    bool live() const { return fn_ && owner_.alive(); }
    bool ownerAlive() const { return owner_.alive(); }
    const OwnerToken& owner() const { return owner_; }
    void Reset() { *this = {}; }

    // Runs a copy of the function, so the call may replace or clear the slot; returns whether it
    // ran.
    bool Invoke(Args... args) const
        requires std::is_void_v<R>
    {
        if (!live()) return false;
        Function keep = fn_;
        keep(std::forward<Args>(args)...);
        return true;
    }
    // The function's answer, or `otherwise` when it cannot run.
    template <class Otherwise>
        requires(!std::is_void_v<R> && std::is_convertible_v<Otherwise, R>)
    R InvokeOr(Otherwise&& otherwise, Args... args) const {
        if (!live()) return std::forward<Otherwise>(otherwise);
        Function keep = fn_;
        return keep(std::forward<Args>(args)...);
    }

private:
    OwnerToken owner_;
    Function fn_;
};

}  // namespace engine
