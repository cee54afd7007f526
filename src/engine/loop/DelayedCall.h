#pragma once
// Calls made later by the loop, once a delay has passed (after the frame's task pass).
#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

#include "engine/core/ScopedCurrent.h"
#include "engine/loop/LoopOwner.h"
#include "engine/loop/Time.h"

namespace engine {

class PlayerLoop;

class DelayedCalls {
public:
    using Id = std::uint64_t;  // 0 is never a call

    explicit DelayedCalls(const TimeState& time);
    DelayedCalls(const DelayedCalls&) = delete;
    DelayedCalls& operator=(const DelayedCalls&) = delete;
    ~DelayedCalls();

    // The live loop's instance (nullptr without a loop).
    static DelayedCalls* Current();

    // Fires on the first update at which the scaled (or unscaled) clock has moved on by `seconds`;
    // never inside the call that scheduled it, so a 0 s delay fires on the next update. Calls due
    // in the same update fire by due time, then in scheduling order. Dropped without a call once
    // the owner is dead.
    Id Call(LoopOwner owner, float seconds, std::function<void()> fn, bool unscaled = false);
    bool Cancel(Id id);  // false when it already fired, was cancelled or never existed
    int CancelAll(const LoopOwner& owner);
    std::size_t pendingCount() const;

private:
    friend class PlayerLoop;
    friend struct CurrentSlot<DelayedCalls>;
    static void SetCurrent(DelayedCalls* calls);
    void Update();

    struct Entry {
        Id id;
        LoopOwner owner;
        double due;
        bool unscaled;
        bool done;  // fired, cancelled or dropped; removed after the update
        std::function<void()> fn;
    };

    const TimeState& time_;
    std::vector<Entry> entries_;
    std::vector<std::size_t> due_;  // scratch, kept to avoid allocating each frame
    Id nextId_ = 1;
    bool updating_ = false;
};

}  // namespace engine
