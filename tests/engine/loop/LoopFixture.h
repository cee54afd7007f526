#pragma once
// A world with one scene, a player loop over it (installed as the current loop), and an owner
// object for tasks and calls. Tests step the loop by hand; a trace records what ran, tagged with
// the frame it ran in.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <fmt/format.h>

#include "engine/core/GameObject.h"
#include "engine/core/ScopedCurrent.h"
#include "engine/core/World.h"
#include "engine/loop/DelayedCall.h"
#include "engine/loop/PlayerLoop.h"
#include "engine/loop/Task.h"
#include "engine/loop/Time.h"

namespace loop_test {

using Trace = std::vector<std::string>;

// "what@frame", frame being the index of the frame it happened in (the upcoming one between steps).
inline void Note(Trace* trace, const std::string& what) {
    trace->push_back(fmt::format("{}@{}", what, engine::Time::frameCount()));
}

// Put in a coroutine's body: counts when the frame holding it is destroyed.
struct FrameProbe {
    int* freed;
    ~FrameProbe() { ++*freed; }
};

class LoopFixture : public ::testing::Test {
protected:
    LoopFixture() {
        world.CreateScene("Test");
        owner = engine::GameObject::Create("Owner");
    }

    std::string Take() {
        std::string out;
        for (auto& t : trace) out += (out.empty() ? "" : " ") + t;
        trace.clear();
        return out;
    }

    engine::TaskScheduler& tasks() { return loop.tasks(); }

    engine::World world;
    engine::ScopedCurrent<engine::World> worldCurrent_{&world};
    engine::PlayerLoop loop{world};
    engine::Ref<engine::GameObject> owner;
    Trace trace;
};

}  // namespace loop_test
