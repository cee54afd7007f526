#pragma once
// Resumable tasks for code that has no page of its own to run them on. They run on the runner
// component InnerRoutine of the persistent object "[Singleton]", so they survive scene changes
// and the removal of whoever started them; only StopRoutineTask and StopAllRoutineTask end them
// early.
#include <functional>
#include <memory>
#include <string_view>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/loop/Task.h"
#include "engine/mvc/Value.h"

namespace game {

class InnerRoutine : public engine::Component {
public:
    static constexpr std::string_view kTypeName = "InnerRoutine";
};

class RoutineMgr {
public:
    // A task that reports a result writes it here as it goes; the callback of StartRoutineTask
    // gets what was written last (null when nothing was).
    using RoutineValue = std::shared_ptr<engine::Value>;
    using RoutineCallback = std::function<void(const engine::Value&)>;

    // The runner, made on first use (and again should it ever have been destroyed). Empty, with
    // an error line, when no app context runs.
    static engine::Ref<InnerRoutine> Runner();

    static void StartRoutine(engine::Task task);
    static engine::TaskHandle StartRoutineTask(engine::Task task);
    // Runs `task` as a task of its own and, on the step after it has finished, calls `callback`
    // once with the value last written to `current` — unless `owner` has died by then. The handle
    // is the waiting wrapper's: stopping it drops the callback, the task itself runs on.
    static engine::TaskHandle StartRoutineTask(engine::Task task, engine::OwnerToken owner, RoutineCallback callback,
                                               RoutineValue current = nullptr);
    static void StopRoutineTask(engine::TaskHandle task);
    // Stops every task on the runner; tasks run by pages are not touched.
    static void StopAllRoutineTask();
};

}  // namespace game
