#pragma once
// The player loop: the one place that advances Time and drives a frame.
//
// Step(dt), in order:
//   1. time: unscaled += dt; scaled delta = min(dt, maximumDeltaTime) * timeScale
//   2. fixed steps of fixedDeltaTime while the scaled clock allows (World::FixedUpdate, then
//      FixedUpdate systems; Time::inFixedStep meanwhile)
//   3. World::Update
//   4. tasks waiting for the next frame, seconds, conditions and operations
//   5. delayed calls
//   6. Update systems (tweens)
//   7. World::LateUpdate, then LateUpdate systems
//   8. tasks waiting for the end of the frame, then EndOfFrame systems
//   9. frames of finished and stopped tasks freed, then World::EndOfFrame (destroyed objects
//      freed); frameCount + 1
// Tests drive it directly as a stepped clock; the app feeds it from a RealtimeClock.
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "engine/core/ScopedCurrent.h"
#include "engine/loop/DelayedCall.h"
#include "engine/loop/LoopOwner.h"
#include "engine/loop/Task.h"
#include "engine/loop/Time.h"

namespace engine {

class World;

enum class LoopPhase { FixedUpdate, Update, LateUpdate, EndOfFrame };

class PlayerLoop {
public:
    using SystemId = std::uint64_t;  // 0 is never a system

    // Installs its time state, task scheduler and delayed calls as the current ones while it lives
    // (the previous ones come back when it goes).
    explicit PlayerLoop(World& world);
    ~PlayerLoop();
    PlayerLoop(const PlayerLoop&) = delete;
    PlayerLoop& operator=(const PlayerLoop&) = delete;

    static PlayerLoop* Current();

    void Step(float dt);
    // Steps of dt until `seconds` have been stepped (the last step is shorter when they do not
    // divide evenly).
    void RunFor(double seconds, float dt = 1.f / 60.f);
    void RunFrames(int frames, float dt = 1.f / 60.f);

    // Runs fn each time the phase runs, while the owner lives. Added during that phase, it first
    // runs the next time; removed during it, it does not run again (its function is freed after
    // the phase).
    SystemId AddSystem(LoopPhase phase, LoopOwner owner, std::function<void()> fn);
    bool RemoveSystem(SystemId id);

    TimeState& time() { return time_; }
    World& world() { return world_; }
    TaskScheduler& tasks() { return tasks_; }
    DelayedCalls& delayedCalls() { return delayedCalls_; }

private:
    struct System {
        SystemId id;
        LoopOwner owner;
        std::function<void()> fn;
        bool removed = false;
    };
    struct PhaseSystems {
        // Owned one by one so that adding during the phase never moves a running function.
        std::vector<std::unique_ptr<System>> systems;
        int running = 0;
        bool dirty = false;
    };
    void RunSystems(LoopPhase phase);
    void Compact(PhaseSystems& phase);

    TimeState time_;
    World& world_;
    PhaseSystems phases_[4];
    SystemId nextSystemId_ = 1;
    bool stepping_ = false;
    // Destroyed right after the guards below, while the time state and the world are still there.
    DelayedCalls delayedCalls_;
    TaskScheduler tasks_;
    // Last, so that they stop being current before anything of the loop goes.
    ScopedCurrent<TimeState> timeCurrent_{&time_};
    ScopedCurrent<TaskScheduler> tasksCurrent_{&tasks_};
    ScopedCurrent<DelayedCalls> callsCurrent_{&delayedCalls_};
    ScopedCurrent<PlayerLoop> loopCurrent_{this};
};

template <>
struct CurrentSlot<PlayerLoop> {
    static PlayerLoop* Get() { return PlayerLoop::Current(); }
    static void Set(PlayerLoop* loop);
};

}  // namespace engine
