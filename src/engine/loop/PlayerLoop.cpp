/*
 * Drives one frame at a time: it advances the clocks, catches up the fixed steps, then runs the
 * world, tasks, delayed calls and registered systems in a set order. Systems are kept per phase
 * and tied to an owner. One removed while its phase runs is only marked, and is erased when the
 * pass ends. RunFor and RunFrames merely repeat Step.
 */
#include "engine/loop/PlayerLoop.h"

#include <algorithm>
#include <cassert>
#include <cmath>

#include "engine/core/World.h"
#include "engine/log/Log.h"

namespace engine {

namespace {
PlayerLoop* currentLoop = nullptr;
constexpr double kTimeEpsilon = 1e-6;  // see Task.cpp: float frame times summed
}  // namespace

PlayerLoop::PlayerLoop(World& world) : world_(world), delayedCalls_(time_), tasks_(time_) {}

PlayerLoop::~PlayerLoop() {
    // Task frames go first: their locals' destructors may still read the clock or the world.
    tasks_.StopAll();
    tasks_.Collect(true);
}

PlayerLoop* PlayerLoop::Current() { return currentLoop; }
void CurrentSlot<PlayerLoop>::Set(PlayerLoop* loop) { currentLoop = loop; }

void PlayerLoop::Step(float dt) {
    if (stepping_) {
        LogError("[PlayerLoop.Step] called from inside a frame; ignored");
        return;
    }
    stepping_ = true;
    // Written as a negated comparison so that NaN is caught as well.
    if (!(dt >= 0) || !std::isfinite(dt)) {
        LogWarning("[PlayerLoop.Step] a negative or non-finite frame time is stepped as 0");
        dt = 0;
    }
    time_.unscaledDeltaTime = dt;
    time_.unscaledTime += dt;
    // Only the scaled clock is clamped. With a maximum of 0.1 and a timeScale of 2, a 0.5 s frame
    // moves unscaled time by 0.5 and scaled time by 0.2.
    const float clamped = std::min(dt, time_.maximumDeltaTime);
    time_.deltaTime = clamped * time_.timeScale;
    time_.time += time_.deltaTime;

    tasks_.BeginFrame();

    // Fixed steps catch the fixed clock up with the scaled one; a long frame brings at most
    // maximumDeltaTime of them, and under timeScale 0 there are none.
    if (time_.fixedDeltaTime > 0) {
        // With a 0.02 step, a fixed clock at 0 and scaled time 0.05, two steps run, to 0.02 and
        // 0.04; the remaining 0.01 carries over to later frames.
        while (time_.fixedTime + time_.fixedDeltaTime <= time_.time + kTimeEpsilon) {
            time_.fixedTime += time_.fixedDeltaTime;
            time_.inFixedStep = true;
            world_.FixedUpdate();
            RunSystems(LoopPhase::FixedUpdate);
            time_.inFixedStep = false;
        }
    }

    world_.Update();
    tasks_.ResumeFramePass();
    delayedCalls_.Update();
    RunSystems(LoopPhase::Update);
    world_.LateUpdate();
    RunSystems(LoopPhase::LateUpdate);
    tasks_.ResumeEndOfFramePass();
    RunSystems(LoopPhase::EndOfFrame);
    tasks_.EndFrame();
    world_.EndOfFrame();
    // Counted last, so everything run within the frame sees the same number.
    ++time_.frameCount;
    stepping_ = false;
}

// The last step is shortened to fit: 0.25 s at 0.1 runs 0.1, 0.1 and 0.05. The tolerance stops
// rounding residue from causing an extra, tiny frame. Zero or negative seconds run nothing.
void PlayerLoop::RunFor(double seconds, float dt) {
    if (!(dt > 0)) {
        LogError("[PlayerLoop.RunFor] the step must be positive");
        return;
    }
    double left = seconds;
    while (left > kTimeEpsilon) {
        const float step = left < dt ? static_cast<float>(left) : dt;
        Step(step);
        left -= step;
    }
}

void PlayerLoop::RunFrames(int frames, float dt) {
    for (int i = 0; i < frames; ++i) Step(dt);
}

PlayerLoop::SystemId PlayerLoop::AddSystem(LoopPhase phase, LoopOwner owner, std::function<void()> fn) {
    if (!fn) {
        LogError("[PlayerLoop.AddSystem] empty function; nothing added");
        return 0;
    }
    if (!owner.alive()) {
        LogWarning("[PlayerLoop.AddSystem] the owner is dead; the system is dropped");
        return 0;
    }
    const SystemId id = nextSystemId_++;
    // Each system is allocated separately, so its address holds when a running system adds others
    // and the vector reallocates.
    phases_[static_cast<int>(phase)].systems.push_back(
        std::make_unique<System>(System{id, std::move(owner), std::move(fn)}));
    return id;
}

bool PlayerLoop::RemoveSystem(SystemId id) {
    for (auto& phase : phases_) {
        for (auto& s : phase.systems) {
            if (s->id != id || s->removed) continue;
            s->removed = true;
            phase.dirty = true;
            // While the phase runs, erasing would shift the indices RunSystems is using and could
            // destroy the function being executed, so the cleanup is left to the end of that pass.
            if (phase.running == 0) Compact(phase);
            return true;
        }
    }
    return false;
}

void PlayerLoop::RunSystems(LoopPhase which) {
    PhaseSystems& phase = phases_[static_cast<int>(which)];
    ++phase.running;
    // The count is fixed up front: a system added to this phase during the pass first runs in the
    // next pass.
    const std::size_t count = phase.systems.size();
    for (std::size_t i = 0; i < count; ++i) {
        System* s = phase.systems[i].get();
        if (s->removed) continue;
        if (!s->owner.alive()) {
            s->removed = true;
            phase.dirty = true;
            continue;
        }
        s->fn();
    }
    if (--phase.running == 0) Compact(phase);
}

// Call only when the phase is not running. The dirty flag spares the scan when nothing was
// removed.
void PlayerLoop::Compact(PhaseSystems& phase) {
    if (!phase.dirty) return;
    phase.dirty = false;
    std::erase_if(phase.systems, [](const std::unique_ptr<System>& s) { return s->removed; });
}

}  // namespace engine
