/*
 * Every interval starts at last_, which construction, Reset and each Tick move to the present.
 */
#include "engine/loop/RealtimeClock.h"

#include <thread>

#include "engine/loop/Time.h"

namespace engine {

RealtimeClock::RealtimeClock() : last_(Clock::now()) {}

void RealtimeClock::Reset() { last_ = Clock::now(); }

float RealtimeClock::Tick() {
    auto now = Clock::now();
    const int fps = Time::targetFrameRate();
    if (fps > 0) {
        const auto frame = std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(1.0 / fps));
        if (now - last_ < frame) {
            std::this_thread::sleep_until(last_ + frame);
            // Read again so that oversleep counts: at 50 fps, waking 21 ms after last_ returns
            // 0.021, not 0.020.
            now = Clock::now();
        }
    }
    const float seconds = std::chrono::duration<float>(now - last_).count();
    last_ = now;
    return seconds;
}

}  // namespace engine
