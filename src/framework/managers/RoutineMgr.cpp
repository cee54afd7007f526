/*
 * Hosts engine tasks on one shared InnerRoutine component and hands back handles to them. Both
 * StartRoutineTask overloads go through Runner, which finds or builds that component and keeps a
 * reference to it in the app context's RoutineMgrState; without a runner they return an empty
 * handle and the task is not started. The overload with a callback wraps the task in
 * StartInnerRoutine, which waits for it to end and then reports the value.
 */
#include "framework/managers/RoutineMgr.h"

#include <utility>

#include "engine/app/AppContext.h"
#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/core/OwnedSlot.h"
#include "engine/log/Log.h"
#include "framework/managers/Singleton.h"

namespace game {
namespace {

struct RoutineMgrState {
    engine::Ref<InnerRoutine> runner;
};

// The parameters are taken by value because the coroutine still uses them after the starting call
// has returned; references to the caller's objects would dangle across the wait.
engine::Task StartInnerRoutine(engine::Ref<InnerRoutine> runner, engine::Task inner,
                               engine::OwnedSlot<void(const engine::Value&)> callback,
                               RoutineMgr::RoutineValue current) {
    engine::TaskHandle running = engine::StartTask(runner, std::move(inner));
    std::function<bool()> busy = [running] { return running.IsRunning(); };
    co_await engine::WaitWhile(std::move(busy));
    callback.Invoke(current ? *current : engine::Value());
}

}  // namespace

engine::Ref<InnerRoutine> RoutineMgr::Runner() {
    auto* context = engine::AppContext::Current();
    if (!context) {
        engine::LogError("[RoutineMgr] no app context");
        return {};
    }
    auto& state = context->Service<RoutineMgrState>();
    if (!state.runner) {
        engine::World& world = context->world();
        engine::Ref<engine::GameObject> holder = world.Find(kSingletonObjectName);
        if (!holder) {
            holder = engine::GameObject::Create(kSingletonObjectName);
            if (!holder) return {};
            engine::DontDestroyOnLoad(*holder);
        }
        // A runner already sitting on the holder is adopted before a new one is added, so the
        // object does not collect a second InnerRoutine.
        state.runner = holder->GetComponent<InnerRoutine>();
        if (!state.runner) state.runner = holder->AddComponent<InnerRoutine>();
    }
    return state.runner;
}

void RoutineMgr::StartRoutine(engine::Task task) { StartRoutineTask(std::move(task)); }

engine::TaskHandle RoutineMgr::StartRoutineTask(engine::Task task) {
    engine::Ref<InnerRoutine> runner = Runner();
    if (!runner) return {};
    return engine::StartTask(runner, std::move(task));
}

engine::TaskHandle RoutineMgr::StartRoutineTask(engine::Task task, engine::OwnerToken owner, RoutineCallback callback,
                                                RoutineValue current) {
    engine::Ref<InnerRoutine> runner = Runner();
    if (!runner) return {};
    return engine::StartTask(
        runner, StartInnerRoutine(runner, std::move(task), {std::move(owner), std::move(callback)}, std::move(current)));
}

void RoutineMgr::StopRoutineTask(engine::TaskHandle task) { task.Stop(); }

void RoutineMgr::StopAllRoutineTask() {
    auto* context = engine::AppContext::Current();
    if (!context) return;
    // Looks the state up without going through Runner, so a stop before any start does not create
    // the holder object.
    if (auto* state = context->FindService<RoutineMgrState>(); state && state->runner)
        engine::StopAllTasks(state->runner);
}

}  // namespace game
