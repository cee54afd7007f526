#pragma once
// The listener kinds of the event manager and the SDK's answers: a callback of zero to four
// arguments, tied to an owner and dropped without a call once the owner is dead (an
// engine::OwnedSlot). A kind is the exact list of argument types, so Callback<int> and
// Callback<long> are different kinds.
//
// Removing a listener needs to recognise it again, as delegates are recognised: a callback is
// the same handler as its copies, and two callbacks made from the same member function of the
// same object are the same handler even when made apart.
#include <array>
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <functional>
#include <iterator>
#include <type_traits>
#include <utility>
#include <vector>

#include "engine/core/Object.h"
#include "engine/core/OwnedEvent.h"
#include "engine/core/OwnedSlot.h"

namespace game {

namespace detail {
struct CallbackIdentity {
    std::uint64_t serial = 0;                               // a callback made from a function: unique per making
    const void* target = nullptr;                           // a member callback: the object's life state ...
    std::array<unsigned char, 2 * sizeof(void*)> method{};  // ... and the member function's bytes
    bool operator==(const CallbackIdentity&) const = default;

    static std::uint64_t NextSerial() {
        static std::uint64_t next = 1;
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
    Callback(engine::OwnerToken owner, Function fn) : slot_(std::move(owner), std::move(fn)) {
        id_.serial = detail::CallbackIdentity::NextSerial();
    }
    // `method` of `object`, which is also the owner.
    template <class C, class F>
        requires std::derived_from<C, engine::Object> && std::is_function_v<F> &&
                 std::is_invocable_v<F C::*, C&, const Args&...>
    Callback(C& object, F C::*method) {
        static_assert(sizeof(method) <= sizeof(id_.method), "member function pointer too large");
        id_.target = object.lifeState().get();
        std::memcpy(id_.method.data(), &method, sizeof(method));
        // The raw pointer is read only while the owner lives, which the call checks first.
        C* self = &object;
        slot_ = Slot(engine::OwnerToken(object),
                     [self, method](const Args&... args) { std::invoke(method, *self, args...); });
    }

    explicit operator bool() const { return static_cast<bool>(slot_); }
    bool ownerAlive() const { return slot_.ownerAlive(); }
    const engine::OwnerToken& owner() const { return slot_.owner(); }
    // Calls when the owner lives; returns whether it was called.
    bool Invoke(const Args&... args) const { return slot_.Invoke(args...); }
    bool SameHandler(const Callback& other) const { return slot_ && other.slot_ && id_ == other.id_; }
    bool operator==(const Callback& other) const { return SameHandler(other); }

private:
    using Slot = engine::OwnedSlot<void(const Args&...)>;
    Slot slot_;
    detail::CallbackIdentity id_;
};

// Callbacks of one kind, heard in the order they were added (delivery is the engine's
// OwnedEvent), each of which can be taken off again by naming its handler.
template <class... Args>
class CallbackList {
public:
    // False, adding nothing, for an empty callback or one whose owner is dead.
    bool Add(const Callback<Args...>& callback) {
        const auto id = event_.Add(callback.owner(), [callback](const Args&... args) { callback.Invoke(args...); });
        if (id == 0) return false;
        // The event forgets dead owners' listeners when one is added; so does the index.
        std::erase_if(handlers_, [](const Handler& h) { return !h.callback.ownerAlive(); });
        handlers_.push_back({id, callback});
        return true;
    }
    // The handler's latest subscription.
    bool RemoveLast(const Callback<Args...>& callback) {
        for (auto it = handlers_.rbegin(); it != handlers_.rend(); ++it) {
            if (!it->callback.SameHandler(callback)) continue;
            event_.Remove(it->id);
            handlers_.erase(std::next(it).base());
            return true;
        }
        return false;
    }
    // Every subscription of the handler.
    void RemoveEvery(const Callback<Args...>& callback) {
        std::erase_if(handlers_, [&](const Handler& h) {
            if (!h.callback.SameHandler(callback)) return false;
            event_.Remove(h.id);
            return true;
        });
    }
    void Clear() {
        event_.RemoveAll();
        handlers_.clear();
    }
    // Subscriptions whose owners live.
    std::size_t size() const { return event_.size(); }
    // Returns how many were called.
    std::size_t Invoke(const Args&... args) const { return event_.Invoke(args...); }

private:
    using Event = engine::OwnedEvent<const Args&...>;
    struct Handler {
        typename Event::ListenerId id;
        Callback<Args...> callback;
    };
    Event event_;
    std::vector<Handler> handlers_;
};

}  // namespace game
