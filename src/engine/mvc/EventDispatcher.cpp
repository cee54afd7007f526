/*
 * Keeps listeners in lists keyed by event name and calls them with a broadcast's values. Add makes
 * a shared Listener record, and a broadcast walks a copy of the event's list, so the record's
 * removed flag is how a removal reaches a broadcast already under way. A list that becomes empty
 * is erased with its name, so a name found in the map has at least one listener.
 */
#include "engine/mvc/EventDispatcher.h"

#include <algorithm>

namespace engine {

namespace {
const Value kMissingArg;

// Compares control blocks rather than pointers, so it still matches an owner whose state has
// expired, when lock() would give null.
bool SameOwner(const std::weak_ptr<detail::LifeState>& a, const std::shared_ptr<detail::LifeState>& b) {
    return !a.owner_before(b) && !b.owner_before(a);
}
}  // namespace

// An owner counts as dead when its life state is gone, and also when the state still exists with
// alive cleared.
bool EventDispatcher::Listener::OwnerAlive() const {
    auto life = owner.lock();
    return life && life->alive;
}

// With two values broadcast, index 2 fails 2 < 2 and yields kMissingArg, which outlives the call
// and so can be returned by reference.
const Value& EventDispatcher::Arg(const std::vector<Value>& args, std::size_t i) {
    return i < args.size() ? args[i] : kMissingArg;
}

EventDispatcher::ListenerId EventDispatcher::Add(std::string_view name, const Object& owner, Handler handler) {
    auto listener = std::make_shared<Listener>();
    listener->id = nextId_++;
    listener->owner = owner.lifeState();
    listener->handler = std::move(handler);
    auto it = listeners_.find(name);
    if (it == listeners_.end()) it = listeners_.try_emplace(std::string(name)).first;
    it->second.push_back(listener);
    return listener->id;
}

void EventDispatcher::Drop(std::string_view name, const std::shared_ptr<Listener>& listener) {
    // An outer broadcast of the same event may still hold this record in its snapshot; the flag
    // makes it skip the listener.
    listener->removed = true;
    auto it = listeners_.find(name);
    if (it == listeners_.end()) return;
    std::erase(it->second, listener);
    if (it->second.empty()) listeners_.erase(it);
}

bool EventDispatcher::RemoveListener(std::string_view name, ListenerId id) {
    auto it = listeners_.find(name);
    if (it == listeners_.end()) return false;
    auto found = std::find_if(it->second.begin(), it->second.end(), [id](const auto& l) { return l->id == id; });
    if (found == it->second.end()) return false;
    (*found)->removed = true;
    it->second.erase(found);
    if (it->second.empty()) listeners_.erase(it);
    return true;
}

void EventDispatcher::RemoveAll(const Object& owner) {
    const auto& life = owner.lifeState();
    for (auto it = listeners_.begin(); it != listeners_.end();) {
        std::erase_if(it->second, [&](const std::shared_ptr<Listener>& l) {
            if (!SameOwner(l->owner, life)) return false;
            l->removed = true;
            return true;
        });
        it = it->second.empty() ? listeners_.erase(it) : std::next(it);
    }
}

std::size_t EventDispatcher::ListenerCount(std::string_view name) const {
    auto it = listeners_.find(name);
    if (it == listeners_.end()) return 0;
    return static_cast<std::size_t>(
        std::count_if(it->second.begin(), it->second.end(), [](const auto& l) { return l->OwnerAlive(); }));
}

void EventDispatcher::BroadcastArgs(std::string_view eventName, const std::vector<Value>& args) {
    // Our own copy: the caller's text may not outlive what the listeners do.
    const std::string name(eventName);
    auto it = listeners_.find(name);
    if (it == listeners_.end()) return;
    // The copied shared_ptrs also keep a handler alive while it runs, even if it removes its own
    // listener.
    const std::vector<std::shared_ptr<Listener>> snapshot = it->second;
    for (const auto& listener : snapshot) {
        if (listener->removed) continue;
        if (!listener->OwnerAlive()) {
            Drop(name, listener);
            continue;
        }
        listener->handler(args);
    }
}

}  // namespace engine
