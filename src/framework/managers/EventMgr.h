#pragma once
// String-keyed events whose listeners take zero to three arguments. Each name holds listeners of
// one kind only (the exact argument types); a broadcast reaches them only when it is of that
// same kind, and is silently lost otherwise. Nothing in the game listens: the start-up version
// check broadcasts "DoTask" into the void.
//
// Delivery (the engine's OwnedEvent) goes over a snapshot of the name's listeners in the order
// they were added: one added during a broadcast is not called by it, one removed during it (or by
// Cleanup) is not called after its removal, and one whose owner died is dropped uncalled. An
// exception thrown by a listener reaches the broadcaster, and the listeners after it are not
// called.
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeindex>
#include <vector>

#include "engine/log/Log.h"
#include "framework/util/Callback.h"
#include "framework/managers/Singleton.h"

namespace game {

class EventMgr : public Singleton<EventMgr> {
public:
    static constexpr std::string_view kTypeName = "EventMgr";

    // False (with an error line) when the name holds listeners of another kind; the table is
    // then unchanged. Adding a handler twice makes it called twice.
    template <class... Args>
        requires(sizeof...(Args) <= 3)
    bool AddListener(std::string_view name, const Callback<Args...>& handler);

    // Removes the handler's last occurrence; the name goes once nothing is left under it. False
    // when there was nothing to remove, with an error line when the kind differs.
    template <class... Args>
        requires(sizeof...(Args) <= 3)
    bool RemoveListener(std::string_view name, const Callback<Args...>& handler);

    // The kind is spelled out by the caller (Broadcast<int, std::string>("Name", 1, "a")), so it
    // is never guessed from the arguments: Broadcast("Name", "a") would be a kind of its own.
    template <class... Args>
        requires(sizeof...(Args) <= 3)
    void Broadcast(std::string_view name, const std::type_identity_t<Args>&... args);

    // Names that Cleanup keeps.
    void MarkAsPermanent(std::string_view name);
    void Cleanup();
    // One line per name: three tabs, the name, two tabs, the listeners' kind.
    void PrintEventTable() const;

    bool HasEvent(std::string_view name) const { return eventTable.contains(name); }
    // Listeners under the name whose owners live.
    std::size_t ListenerCount(std::string_view name) const;

private:
    // A name's listeners, whatever their kind.
    struct AnyList {
        virtual ~AnyList() = default;
        virtual std::size_t size() const = 0;
        virtual void Clear() = 0;
    };
    template <class... Args>
    struct ListOf final : AnyList {
        CallbackList<Args...> list;
        std::size_t size() const override { return list.size(); }
        void Clear() override { list.Clear(); }
    };
    struct Entry {
        std::type_index kind;
        std::string kindName;
        // Shared, so that a broadcast keeps its list while a listener cleans the table up.
        std::shared_ptr<AnyList> listeners;
    };

    template <class... Args>
    static std::type_index KindOf() {
        return typeid(Callback<Args...>);
    }
    static std::string KindName(std::type_index kind);
    void LogKindMismatch(std::string_view method, std::string_view name, const Entry& entry,
                         std::type_index wanted) const;
    // The name goes once its listeners are all gone (removed, or their owners dead).
    void ForgetIfEmpty(std::string_view name, const AnyList& listeners);

    std::map<std::string, Entry, std::less<>> eventTable;
    std::vector<std::string> permanentMessages;
};

template <class... Args>
    requires(sizeof...(Args) <= 3)
bool EventMgr::AddListener(std::string_view name, const Callback<Args...>& handler) {
    if (!handler) {
        engine::LogWarning(fmt::format("[EventMgr.AddListener] empty handler for \"{}\"", name));
        return false;
    }
    const std::type_index kind = KindOf<Args...>();
    auto it = eventTable.find(name);
    if (it == eventTable.end())
        it = eventTable.emplace(std::string(name), Entry{kind, KindName(kind), std::make_shared<ListOf<Args...>>()})
                 .first;
    else if (it->second.kind != kind) {
        LogKindMismatch("AddListener", name, it->second, kind);
        return false;
    }
    auto& listeners = static_cast<ListOf<Args...>&>(*it->second.listeners);
    // A handler whose owner is dead already is taken and forgotten at once, as it would be at the
    // next broadcast.
    if (!listeners.list.Add(handler)) ForgetIfEmpty(name, listeners);
    return true;
}

template <class... Args>
    requires(sizeof...(Args) <= 3)
bool EventMgr::RemoveListener(std::string_view name, const Callback<Args...>& handler) {
    const std::type_index kind = KindOf<Args...>();
    auto it = eventTable.find(name);
    if (it == eventTable.end()) return false;
    if (it->second.kind != kind) {
        LogKindMismatch("RemoveListener", name, it->second, kind);
        return false;
    }
    auto& listeners = static_cast<ListOf<Args...>&>(*it->second.listeners);
    const bool removed = listeners.list.RemoveLast(handler);
    ForgetIfEmpty(name, listeners);
    return removed;
}

template <class... Args>
    requires(sizeof...(Args) <= 3)
void EventMgr::Broadcast(std::string_view name, const std::type_identity_t<Args>&... args) {
    auto it = eventTable.find(name);
    if (it == eventTable.end() || it->second.kind != KindOf<Args...>()) return;
    const std::shared_ptr<AnyList> keep = it->second.listeners;
    // Our own copy of the name: the caller's text may not outlive what the listeners do.
    const std::string key(name);
    static_cast<const ListOf<Args...>&>(*keep).list.Invoke(args...);
    ForgetIfEmpty(key, *keep);
}

}  // namespace game
