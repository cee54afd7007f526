/*
 * The parts of the event table that need no argument types: cleaning up, printing, counting and
 * dropping names left without listeners. The typed templates in the header call in here after
 * adding, removing or broadcasting.
 */
#include "framework/managers/EventMgr.h"

#include <algorithm>

#include "engine/mvc/TypeName.h"

namespace game {

std::string EventMgr::KindName(std::type_index kind) { return engine::ReadableTypeName(kind); }

void EventMgr::LogKindMismatch(std::string_view method, std::string_view name, const Entry& entry,
                               std::type_index wanted) const {
    engine::LogError(fmt::format("[EventMgr.{}] event \"{}\" holds listeners of kind {}, not {}", method, name,
                                 entry.kindName, KindName(wanted)));
}

void EventMgr::MarkAsPermanent(std::string_view name) { permanentMessages.emplace_back(name); }

void EventMgr::Cleanup() {
    // Names are gathered first, since erasing an entry inside the loop over the map would
    // invalidate the iterator the loop stands on.
    std::vector<std::string> doomed;
    for (const auto& [name, entry] : eventTable)
        if (std::find(permanentMessages.begin(), permanentMessages.end(), name) == permanentMessages.end())
            doomed.push_back(name);
    for (const auto& name : doomed) {
        auto it = eventTable.find(name);
        // A broadcast in progress must not call what was cleaned up under it.
        it->second.listeners->Clear();
        eventTable.erase(it);
    }
}

void EventMgr::PrintEventTable() const {
    for (const auto& [name, entry] : eventTable) engine::Log(fmt::format("\t\t\t{}\t\t{}", name, entry.kindName));
}

std::size_t EventMgr::ListenerCount(std::string_view name) const {
    auto it = eventTable.find(name);
    return it == eventTable.end() ? 0 : it->second.listeners->size();
}

void EventMgr::ForgetIfEmpty(std::string_view name, const AnyList& listeners) {
    auto it = eventTable.find(name);
    // The list is compared by address because a listener may have cleaned the name up and added it
    // anew during the broadcast; the new list must then stay.
    if (it != eventTable.end() && it->second.listeners.get() == &listeners && listeners.size() == 0)
        eventTable.erase(it);
}

}  // namespace game
