/*
 * Holds actions until the component's Update runs them. QueueOnMainThread puts an action in
 * _actions, or in _delayed together with its due time; RunAsync adds a wrapper to _actions that
 * ends in RunAction, which lowers the numThreads count RunAsync raised. Update runs the immediate
 * batch first, then the delayed items that have come due.
 */
#include "framework/managers/ThreadManager.h"

#include <utility>

#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/loop/Time.h"

namespace game {

int ThreadManager::numThreads = 0;
engine::Ref<ThreadManager> ThreadManager::_instance;

ThreadManager* ThreadManager::Instance() {
    if (!_instance) {
        engine::World* world = engine::World::Current();
        if (!world) return nullptr;
        engine::Ref<engine::GameObject> holder = world->Find("GlobalObject");
        if (!holder) holder = engine::GameObject::Create("GlobalObject");
        if (!holder) return nullptr;
        _instance = holder->AddComponent<ThreadManager>();
    }
    return _instance.get();
}

void ThreadManager::QueueOnMainThread(engine::OwnerToken owner, std::function<void()> action, float time) {
    if (time != 0)
        _delayed.push_back(DelayedQueueItem{engine::Time::time() + time, {std::move(owner), std::move(action)}});
    else
        _actions.emplace_back(std::move(owner), std::move(action));
}

void ThreadManager::RunAsync(engine::OwnerToken owner, std::function<void()> action) {
    ++numThreads;
    // Queued under the manager's own token so the slot is given back even when the owner died.
    auto run = [job = engine::OwnedSlot<void()>(std::move(owner), std::move(action))] {
        RunAction([&job] { job.Invoke(); });
    };
    _actions.emplace_back(engine::OwnerToken(*this), std::move(run));
}

void ThreadManager::RunAction(const std::function<void()>& action) {
    try {
        if (action) action();
    } catch (...) {
        // A background action's failure is its own business, as it would be on a worker.
    }
    // Reached whether the action returned, threw or was empty, so the count drops in each case.
    --numThreads;
}

void ThreadManager::Update() {
    _currentActions.clear();
    // The batch is swapped out before it runs, so an action that queues another appends to the
    // emptied _actions without disturbing the loop; the new one waits for the next Update.
    _currentActions.swap(_actions);
    for (const auto& queued : _currentActions) queued.Invoke();
    _currentActions.clear();

    double now = engine::Time::time();
    _currentDelayed.clear();
    std::vector<DelayedQueueItem> later;
    // With now at 10, an item due at 10 runs in this pass and one due at 10.5 moves to later. Due
    // items run in the order they were queued, not by due time.
    for (auto& item : _delayed) (item.time > now ? later : _currentDelayed).push_back(std::move(item));
    _delayed.swap(later);
    for (const auto& item : _currentDelayed) item.action.Invoke();
    _currentDelayed.clear();
}

}  // namespace game
