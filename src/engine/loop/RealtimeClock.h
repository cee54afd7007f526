#pragma once
// Wall time between frames, for the app's real loop only (tests step the loop themselves). This
// is the one place the loop reads the wall clock.
#include <chrono>

namespace engine {

class RealtimeClock {
public:
    RealtimeClock();

    // Seconds since the previous Tick (or since construction / Reset). With Time::targetFrameRate
    // above 0 it first sleeps away what is left of that frame's share.
    float Tick();
    // Forgets the time spent since the last Tick (after a blocking load, say).
    void Reset();

private:
    using Clock = std::chrono::steady_clock;
    Clock::time_point last_;
};

}  // namespace engine
