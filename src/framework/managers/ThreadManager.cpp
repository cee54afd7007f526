#include "framework/managers/ThreadManager.h"

#include <utility>

#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/loop/Time.h"

namespace game {

std::atomic<int> ThreadManager::numThreads{0};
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
    if (time != 0) {
        std::lock_guard lock(delayedLock);
        _delayed.push_back(DelayedQueueItem{engine::Time::time() + time, std::move(owner), std::move(action)});
    } else {
        std::lock_guard lock(actionsLock);
        _actions.push_back(QueuedAction{std::move(owner), std::move(action)});
    }
}

void ThreadManager::RunAsync(engine::OwnerToken owner, std::function<void()> action) {
    ++numThreads;
    // Queued under the manager's own token so the slot is given back even when the owner died.
    auto run = [owner = std::move(owner), action = std::move(action)] {
        RunAction(owner.alive() ? action : std::function<void()>());
    };
    std::lock_guard lock(actionsLock);
    _actions.push_back(QueuedAction{engine::OwnerToken(*this), std::move(run)});
}

void ThreadManager::RunAction(const std::function<void()>& action) {
    try {
        if (action) action();
    } catch (...) {
        // A background action's failure is its own business, as it would be on a worker.
    }
    --numThreads;
}

std::size_t ThreadManager::pendingCount() {
    std::scoped_lock lock(actionsLock, delayedLock);
    return _actions.size() + _delayed.size();
}

void ThreadManager::Update() {
    {
        std::lock_guard lock(actionsLock);
        _currentActions.clear();
        _currentActions.swap(_actions);
    }
    for (auto& queued : _currentActions)
        if (queued.owner.alive()) queued.action();
    _currentActions.clear();

    double now = engine::Time::time();
    {
        std::lock_guard lock(delayedLock);
        _currentDelayed.clear();
        std::vector<DelayedQueueItem> later;
        for (auto& item : _delayed) (item.time > now ? later : _currentDelayed).push_back(std::move(item));
        _delayed.swap(later);
    }
    for (auto& item : _currentDelayed)
        if (item.owner.alive()) item.action();
    _currentDelayed.clear();
}

}  // namespace game
