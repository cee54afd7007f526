#pragma once
// String-keyed events carrying zero to three values, for listeners that are not mediators (the
// game's event manager wraps one of these). Every listener is tied to an owner object: once the
// owner is destroyed the listener is dropped without being called.
//
// Delivery goes to a snapshot of the event's listeners, in the order they were added; a listener
// removed during a broadcast is not called after its removal, and one added during a broadcast
// is not called for it. A listener taking fewer values than were broadcast ignores the rest; one
// taking more reads the missing ones as null.
#include <concepts>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "engine/core/Object.h"
#include "engine/mvc/Value.h"

namespace engine {

class EventDispatcher {
public:
    using ListenerId = std::uint64_t;  // 0 is never a listener
    using Handler = std::function<void(const std::vector<Value>& args)>;

    EventDispatcher() = default;
    EventDispatcher(const EventDispatcher&) = delete;
    EventDispatcher& operator=(const EventDispatcher&) = delete;

    // `fn` takes the whole argument list (const std::vector<Value>&) or zero to three
    // `const Value&` parameters.
    template <class F>
    ListenerId AddListener(std::string_view name, const Object& owner, F&& fn) {
        using Fn = std::decay_t<F>;
        if constexpr (std::is_invocable_v<Fn&>) {
            return Add(name, owner, [f = Fn(std::forward<F>(fn))](const std::vector<Value>&) mutable { f(); });
        } else if constexpr (std::is_invocable_v<Fn&, const Value&>) {
            return Add(name, owner,
                       [f = Fn(std::forward<F>(fn))](const std::vector<Value>& a) mutable { f(Arg(a, 0)); });
        } else if constexpr (std::is_invocable_v<Fn&, const Value&, const Value&>) {
            return Add(name, owner, [f = Fn(std::forward<F>(fn))](const std::vector<Value>& a) mutable {
                f(Arg(a, 0), Arg(a, 1));
            });
        } else if constexpr (std::is_invocable_v<Fn&, const Value&, const Value&, const Value&>) {
            return Add(name, owner, [f = Fn(std::forward<F>(fn))](const std::vector<Value>& a) mutable {
                f(Arg(a, 0), Arg(a, 1), Arg(a, 2));
            });
        } else {
            static_assert(std::is_invocable_v<Fn&, const std::vector<Value>&>,
                          "a listener takes the argument list or zero to three const Value&");
            return Add(name, owner, Handler(std::forward<F>(fn)));
        }
    }

    // False when no such listener is registered under that name.
    bool RemoveListener(std::string_view name, ListenerId id);
    // Every listener of that owner, under any name (also from the owner's own OnDestroy).
    void RemoveAll(const Object& owner);
    // Listeners whose owner is still alive.
    std::size_t ListenerCount(std::string_view name) const;

    template <class... Args>
        requires(sizeof...(Args) <= 3 && (std::constructible_from<Value, Args> && ...))
    void Broadcast(std::string_view name, Args&&... args) {
        BroadcastArgs(name, std::vector<Value>{Value(std::forward<Args>(args))...});
    }
    void BroadcastArgs(std::string_view name, const std::vector<Value>& args);

private:
    struct Listener {
        ListenerId id = 0;
        std::weak_ptr<detail::LifeState> owner;
        Handler handler;
        bool removed = false;
        bool OwnerAlive() const;
    };
    static const Value& Arg(const std::vector<Value>& args, std::size_t i);
    ListenerId Add(std::string_view name, const Object& owner, Handler handler);
    void Drop(std::string_view name, const std::shared_ptr<Listener>& listener);

    std::map<std::string, std::vector<std::shared_ptr<Listener>>, std::less<>> listeners_;
    ListenerId nextId_ = 1;
};

}  // namespace engine
