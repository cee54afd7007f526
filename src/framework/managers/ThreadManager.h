#pragma once
// A queue of actions run on the main thread at the next frame, or once a given game time has
// passed. No code of the game creates it.
//
// The game logic runs on the main thread alone, so nothing here is locked, and RunAsync does not
// start a worker: it runs the action off the caller's stack, at the next frame, swallowing what
// it throws, and counts it in numThreads while it is pending. (The wait for a free worker slot is
// gone with the workers: on the main thread it would wait for work that only the main thread can
// do.)
#include <functional>
#include <string_view>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/core/OwnedSlot.h"

namespace game {

struct DelayedQueueItem {
    double time = 0;  // the game time at which the action is due
    engine::OwnedSlot<void()> action;
};

class ThreadManager : public engine::Component {
public:
    static constexpr std::string_view kTypeName = "ThreadManager";

    static constexpr int maxThreads = 8;
    static int numThreads;

    // The live instance, made on the scene object "GlobalObject" (found or made; it does not
    // survive scene changes) when there is none. Nullptr without a world.
    static ThreadManager* Instance();

    // Runs `action` on the main thread at the next frame, or with `time` > 0 on the first frame
    // at which the game clock has moved on by `time` seconds; dropped once the owner is dead.
    void QueueOnMainThread(engine::OwnerToken owner, std::function<void()> action, float time = 0);
    void RunAsync(engine::OwnerToken owner, std::function<void()> action);
    // Runs the action, swallowing what it throws, and gives its slot back.
    static void RunAction(const std::function<void()>& action);

    std::size_t pendingCount() const { return _actions.size() + _delayed.size(); }

protected:
    void Update() override;

private:
    static engine::Ref<ThreadManager> _instance;

    std::vector<engine::OwnedSlot<void()>> _actions;
    std::vector<engine::OwnedSlot<void()>> _currentActions;
    std::vector<DelayedQueueItem> _delayed;
    std::vector<DelayedQueueItem> _currentDelayed;
};

}  // namespace game
