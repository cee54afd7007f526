#pragma once
// String-keyed events whose listeners take zero to three arguments. Each name holds listeners of
// one kind only (the exact argument types); a broadcast reaches them only when it is of that
// same kind, and is silently lost otherwise. Nothing in the game listens: the start-up version
// check broadcasts "DoTask" into the void.
//
// Delivery goes over a snapshot of the name's listeners in the order they were added: one added
// during a broadcast is not called by it, one removed during it (or by Cleanup) is not called
// after its removal, and one whose owner died is dropped uncalled. An exception thrown by a
// listener reaches the broadcaster, and the listeners after it are not called.
#include <map>
#include <memory>
#include <mutex>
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
    // Listeners under the name, owners alive or not.
    std::size_t ListenerCount(std::string_view name) const;

private:
    struct Slot {
        std::shared_ptr<const void> callback;  // a Callback of the entry's kind
        bool removed = false;
    };
    struct Entry {
        std::type_index kind;
        std::string kindName;
        std::vector<std::shared_ptr<Slot>> list;
    };

    template <class... Args>
    static const Callback<Args...>& CallbackOf(const Slot& slot) {
        return *static_cast<const Callback<Args...>*>(slot.callback.get());
    }
    static std::string KindName(std::type_index kind);
    void LogKindMismatch(std::string_view method, std::string_view name, const Entry& entry,
                         std::type_index wanted) const;
    // After a broadcast: forgets the listeners whose owner died.
    template <class... Args>
    void DropDead(std::string_view name);

    std::map<std::string, Entry, std::less<>> eventTable;
    std::vector<std::string> permanentMessages;
    std::mutex eventTableLock;  // held while listeners are added or removed
};

template <class... Args>
    requires(sizeof...(Args) <= 3)
bool EventMgr::AddListener(std::string_view name, const Callback<Args...>& handler) {
    if (!handler) {
        engine::LogWarning(fmt::format("[EventMgr.AddListener] empty handler for \"{}\"", name));
        return false;
    }
    std::type_index kind = typeid(Callback<Args...>);
    std::lock_guard lock(eventTableLock);
    auto it = eventTable.find(name);
    if (it == eventTable.end())
        it = eventTable.emplace(std::string(name), Entry{kind, KindName(kind), {}}).first;
    else if (it->second.kind != kind) {
        LogKindMismatch("AddListener", name, it->second, kind);
        return false;
    }
    auto slot = std::make_shared<Slot>();
    slot->callback = std::make_shared<const Callback<Args...>>(handler);
    it->second.list.push_back(std::move(slot));
    return true;
}

template <class... Args>
    requires(sizeof...(Args) <= 3)
bool EventMgr::RemoveListener(std::string_view name, const Callback<Args...>& handler) {
    std::type_index kind = typeid(Callback<Args...>);
    std::lock_guard lock(eventTableLock);
    auto it = eventTable.find(name);
    if (it == eventTable.end()) return false;
    Entry& entry = it->second;
    if (entry.kind != kind) {
        LogKindMismatch("RemoveListener", name, entry, kind);
        return false;
    }
    bool removed = false;
    for (auto s = entry.list.rbegin(); s != entry.list.rend(); ++s) {
        if (CallbackOf<Args...>(**s).SameHandler(handler)) {
            (*s)->removed = true;
            entry.list.erase(std::next(s).base());
            removed = true;
            break;
        }
    }
    if (entry.list.empty()) eventTable.erase(it);
    return removed;
}

template <class... Args>
    requires(sizeof...(Args) <= 3)
void EventMgr::Broadcast(std::string_view name, const std::type_identity_t<Args>&... args) {
    auto it = eventTable.find(name);
    if (it == eventTable.end() || it->second.kind != std::type_index(typeid(Callback<Args...>))) return;
    std::vector<std::shared_ptr<Slot>> snapshot = it->second.list;
    bool sawDead = false;
    for (const auto& slot : snapshot) {
        if (slot->removed) continue;
        if (!CallbackOf<Args...>(*slot).Invoke(args...)) sawDead = true;
    }
    if (sawDead) DropDead<Args...>(name);
}

template <class... Args>
void EventMgr::DropDead(std::string_view name) {
    std::lock_guard lock(eventTableLock);
    auto it = eventTable.find(name);
    if (it == eventTable.end() || it->second.kind != std::type_index(typeid(Callback<Args...>))) return;
    std::erase_if(it->second.list, [](const std::shared_ptr<Slot>& slot) {
        if (CallbackOf<Args...>(*slot).ownerAlive()) return false;
        slot->removed = true;
        return true;
    });
    if (it->second.list.empty()) eventTable.erase(it);
}

}  // namespace game
