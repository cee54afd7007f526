#pragma once
// The listener kinds of the event manager: a callback of zero to four arguments, tied to an
// owner and dropped without a call once the owner is dead. A kind is the exact list of argument
// types, so Callback<int> and Callback<long> are different kinds.
//
// Removing a listener needs to recognise it again, as delegates are recognised: a callback is
// the same handler as its copies, and two callbacks made from the same member function of the
// same object are the same handler even when made apart.
#include <array>
#include <atomic>
#include <concepts>
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <type_traits>
#include <utility>

#include "engine/core/Object.h"

namespace game {

namespace detail {
struct CallbackIdentity {
    std::uint64_t serial = 0;                               // a callback made from a function: unique per making
    const void* target = nullptr;                           // a member callback: the object's life state ...
    std::array<unsigned char, 2 * sizeof(void*)> method{};  // ... and the member function's bytes
    bool operator==(const CallbackIdentity&) const = default;

    static std::uint64_t NextSerial() {
        static std::atomic<std::uint64_t> next{1};
        return next++;
    }
};
}  // namespace detail

template <class... Args>
class Callback {
public:
    static_assert(sizeof...(Args) <= 4, "callbacks take at most four arguments");
    using Function = std::function<void(const Args&...)>;

    Callback() = default;
    // A handler of its own: equal only to its copies.
    Callback(engine::OwnerToken owner, Function fn) : owner_(std::move(owner)), fn_(std::move(fn)) {
        id_.serial = detail::CallbackIdentity::NextSerial();
    }
    // `method` of `object`, which is also the owner.
    template <class C, class F>
        requires std::derived_from<C, engine::Object> && std::is_function_v<F> &&
                 std::is_invocable_v<F C::*, C&, const Args&...>
    Callback(C& object, F C::*method) : owner_(object) {
        static_assert(sizeof(method) <= sizeof(id_.method), "member function pointer too large");
        id_.target = object.lifeState().get();
        std::memcpy(id_.method.data(), &method, sizeof(method));
        // The raw pointer is read only while the owner lives, which the call checks first.
        C* self = &object;
        fn_ = [self, method](const Args&... args) { std::invoke(method, *self, args...); };
    }

    explicit operator bool() const { return static_cast<bool>(fn_); }
    bool ownerAlive() const { return owner_.alive(); }
    // Calls when the owner lives; returns whether it was called.
    bool Invoke(const Args&... args) const {
        if (!fn_ || !owner_.alive()) return false;
        fn_(args...);
        return true;
    }
    bool SameHandler(const Callback& other) const { return fn_ && other.fn_ && id_ == other.id_; }
    bool operator==(const Callback& other) const { return SameHandler(other); }

private:
    engine::OwnerToken owner_;
    Function fn_;
    detail::CallbackIdentity id_;
};

}  // namespace game
