/*
 * Holds functions until the scaled or unscaled clock reaches their due time. Finished, cancelled
 * and ownerless entries are only marked done; Update collects the due ones by index, sorts and
 * runs them, and erases the marked ones last. While it runs, the entry list may grow but never
 * shrinks, so the collected indices stay valid.
 */
#include "engine/loop/DelayedCall.h"

#include <algorithm>
#include <utility>

#include "engine/log/Log.h"

namespace engine {

namespace {
DelayedCalls* currentCalls = nullptr;
constexpr double kTimeEpsilon = 1e-6;  // see Task.cpp: float frame times summed
}  // namespace

DelayedCalls::DelayedCalls(const TimeState& time) : time_(time) {}

DelayedCalls::~DelayedCalls() {
    if (currentCalls == this) currentCalls = nullptr;
}

DelayedCalls* DelayedCalls::Current() { return currentCalls; }
void DelayedCalls::SetCurrent(DelayedCalls* calls) { currentCalls = calls; }

DelayedCalls::Id DelayedCalls::Call(LoopOwner owner, float seconds, std::function<void()> fn, bool unscaled) {
    if (!fn) {
        LogError("[DelayedCalls.Call] empty function; nothing scheduled");
        return 0;
    }
    if (!owner.alive()) {
        LogWarning("[DelayedCalls.Call] the owner is dead; the call is dropped");
        return 0;
    }
    const double delay = seconds > 0 ? seconds : 0.0;  // also NaN
    const double now = unscaled ? time_.unscaledTime : time_.time;
    const Id id = nextId_++;
    // The due time is absolute on the chosen clock: 0.5 s asked for at time 2 is due at 2.5,
    // however many updates lie between.
    entries_.push_back(Entry{id, std::move(owner), now + delay, unscaled, false, std::move(fn)});
    return id;
}

bool DelayedCalls::Cancel(Id id) {
    for (auto& e : entries_) {
        if (e.id != id) continue;
        if (e.done) return false;
        e.done = true;
        // The function may be the one running right now; it goes after the update.
        if (!updating_) e.fn = nullptr;
        return true;
    }
    return false;
}

// Entries stay in the list, marked, until the next update erases them, but outside an update their
// functions and captures are released here.
int DelayedCalls::CancelAll(const LoopOwner& owner) {
    int cancelled = 0;
    for (auto& e : entries_) {
        if (e.done || !e.owner.SameAs(owner)) continue;
        e.done = true;
        if (!updating_) e.fn = nullptr;
        ++cancelled;
    }
    return cancelled;
}

std::size_t DelayedCalls::pendingCount() const {
    return static_cast<std::size_t>(
        std::count_if(entries_.begin(), entries_.end(), [](const Entry& e) { return !e.done && e.owner.alive(); }));
}

void DelayedCalls::Update() {
    // A nested update would clear due_ while the outer one is still looping over it.
    if (updating_) return;
    updating_ = true;
    // Only calls that existed when the update began can fire in it.
    due_.clear();
    for (std::size_t i = 0; i < entries_.size(); ++i) {
        Entry& e = entries_[i];
        if (e.done) continue;
        if (!e.owner.alive()) {
            e.done = true;
            continue;
        }
        const double now = e.unscaled ? time_.unscaledTime : time_.time;
        // The tolerance lets a call due at 2.5 fire when summed frame times have only reached
        // 2.4999995, instead of a frame late.
        if (now + kTimeEpsilon >= e.due) due_.push_back(i);
    }
    // Indices were gathered in scheduling order, so a stable sort keeps that order for equal due
    // times.
    std::stable_sort(due_.begin(), due_.end(), [this](std::size_t a, std::size_t b) {
        return entries_[a].due < entries_[b].due;
    });
    for (std::size_t i : due_) {
        // Looked up again each time: an earlier call may have scheduled more and moved the vector.
        Entry& e = entries_[i];
        if (e.done) continue;
        // Marked before running, so a function that cancels its own id gets false.
        e.done = true;
        // Checked again because an earlier call in this update may have destroyed the owner.
        if (!e.owner.alive()) continue;
        // Moved to a local because the function may schedule more calls, and a reallocation of
        // entries_ would otherwise move it while it runs.
        auto fn = std::move(e.fn);
        fn();
    }
    std::erase_if(entries_, [](const Entry& e) { return e.done; });
    updating_ = false;
}

}  // namespace engine
