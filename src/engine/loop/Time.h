#pragma once
// The one clock of the game. Only the player loop advances it; everything else reads it.
#include <cstdint>

#include "engine/core/ScopedCurrent.h"

namespace engine {

struct TimeState {
    float deltaTime = 0;          // scaled, of the current frame (or fixedDeltaTime inside a fixed step)
    float unscaledDeltaTime = 0;  // as stepped
    double time = 0;              // scaled seconds since start
    double unscaledTime = 0;
    double fixedTime = 0;
    float timeScale = 1;
    float fixedDeltaTime = 0.02f;
    float maximumDeltaTime = 1.f / 3.f;  // a long frame runs at most this many seconds of fixed steps
    std::int64_t frameCount = 0;
    int targetFrameRate = -1;  // -1: as fast as the platform allows
    bool inFixedStep = false;
};

// Static accessors over the live loop's state (the app context installs it).
class Time {
public:
    // Inside a fixed step the step itself is the delta: each step consumes fixedDeltaTime of scaled
    // time, so physics stays in step with Time::time() whatever the time scale.
    static float deltaTime() { return state().inFixedStep ? state().fixedDeltaTime : state().deltaTime; }
    static float unscaledDeltaTime() { return state().unscaledDeltaTime; }
    static double time() { return state().time; }
    static double unscaledTime() { return state().unscaledTime; }
    static double fixedTime() { return state().fixedTime; }
    static float timeScale() { return state().timeScale; }
    static void SetTimeScale(float scale) { state().timeScale = scale < 0 ? 0 : scale; }
    static float fixedDeltaTime() { return state().fixedDeltaTime; }
    static std::int64_t frameCount() { return state().frameCount; }
    static int targetFrameRate() { return state().targetFrameRate; }
    static void SetTargetFrameRate(int fps) { state().targetFrameRate = fps; }

    static TimeState& state();
    // The loop installs its own state; nullptr restores a private default one.
    static void Install(TimeState* state);
    static TimeState* Installed();  // nullptr while the default state is in use
};

template <>
struct CurrentSlot<TimeState> {
    static TimeState* Get() { return Time::Installed(); }
    static void Set(TimeState* state) { Time::Install(state); }
};

}  // namespace engine
