/*
 * Holds the installed pointer behind Time's accessors; while it is null they share one default
 * state, built on first use.
 */
#include "engine/loop/Time.h"

namespace engine {

namespace {
TimeState* installed = nullptr;

TimeState& DefaultState() {
    static TimeState state;
    return state;
}
}  // namespace

TimeState& Time::state() { return installed ? *installed : DefaultState(); }

void Time::Install(TimeState* state) { installed = state; }

TimeState* Time::Installed() { return installed; }

}  // namespace engine
