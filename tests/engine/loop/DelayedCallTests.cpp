/*
 * Schedules functions on the loop's delayed call queue, advances the loop by hand and checks when
 * they run, in what order, and when they are dropped instead. Call only queues the function and
 * returns an id; the function runs during a later Step, after the FixedUpdate systems of that
 * frame. A call leaves the queue by firing, by being cancelled through its id or its owner, or by
 * its owner dying. The lambdas report through captured locals or the fixture's trace, which Take
 * empties between checks.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "LoopFixture.h"
#include "support/LogCapture.h"

namespace loop_test {
namespace {

using engine::DelayedCalls;
using engine::Time;

struct DelayCase {
    const char* name;
    float seconds;
    bool unscaled;
    float timeScale;
    // The count starts with the first step after Call, so the warm-up step in the test body is not
    // included.
    int firesOnStep;  // 1-based, steps of 0.25 s; 0: not within 40 steps
};

class DelayTest : public LoopFixture, public ::testing::WithParamInterface<DelayCase> {};

TEST_P(DelayTest, FiresOnTheFirstUpdateThatReachesTheDelay) {
    const DelayCase& c = GetParam();
    Time::SetTimeScale(c.timeScale);
    // Moves the clock off zero before scheduling. A due time counted from 0 instead of from now
    // would make the half-second case fire on step 1 rather than step 2.
    loop.Step(0.25f);
    int firedOn = 0, calls = 0;
    int step = 0;
    loop.delayedCalls().Call(
        *owner, c.seconds,
        [&] {
            ++calls;
            firedOn = step;
        },
        c.unscaled);
    EXPECT_EQ(calls, 0);  // never inside Call
    for (step = 1; step <= 40; ++step) loop.Step(0.25f);
    EXPECT_EQ(firedOn, c.firesOnStep);
    EXPECT_EQ(calls, c.firesOnStep ? 1 : 0);
    // A call that has not come due must still be queued, not lost, after the 40 steps.
    EXPECT_EQ(loop.delayedCalls().pendingCount(), c.firesOnStep ? 0u : 1u);
}

// With steps of 0.25 s, a delay of 0.6 s is still short at 0.5 and is reached at 0.75, so it fires
// on step 3. At half speed a step adds only 0.125 s of scaled time, so 0.5 s takes four steps.
INSTANTIATE_TEST_SUITE_P(Delays, DelayTest,
                         ::testing::Values(DelayCase{"zero_fires_on_the_next_update", 0, false, 1, 1},
                                           DelayCase{"negative_fires_on_the_next_update", -1, false, 1, 1},
                                           DelayCase{"half_a_second", 0.5f, false, 1, 2},
                                           DelayCase{"between_two_steps", 0.6f, false, 1, 3},
                                           DelayCase{"half_speed", 0.5f, false, 0.5f, 4},
                                           DelayCase{"time_scale_zero_never_fires", 0.5f, false, 0, 0},
                                           DelayCase{"unscaled_ignores_time_scale_zero", 0.5f, true, 0, 2}),
                         [](const auto& info) { return std::string(info.param.name); });

// A zero delay scheduled while the queue is being run must not join that same run; otherwise a
// function that reschedules itself with 0 would keep the update from ending.
TEST_F(LoopFixture, AZeroDelayScheduledFromADelayedCallFiresOnTheFollowingUpdate) {
    auto& calls = loop.delayedCalls();
    calls.Call(*owner, 0, [&] {
        Note(&trace, "outer");
        calls.Call(*owner, 0, [&] { Note(&trace, "inner"); });
    });
    loop.Step(0.02f);
    EXPECT_EQ(Take(), "outer@0");
    loop.Step(0.02f);
    EXPECT_EQ(Take(), "inner@1");
}

TEST_F(LoopFixture, CallsDueTogetherFireByDueTimeThenInOrder) {
    auto& calls = loop.delayedCalls();
    calls.Call(*owner, 0.2f, [&] { trace.push_back("b"); });
    calls.Call(*owner, 0.1f, [&] { trace.push_back("a1"); });
    calls.Call(*owner, 0.1f, [&] { trace.push_back("a2"); });
    calls.Call(*owner, 0.9f, [&] { trace.push_back("later"); });
    // One step passes both 0.1 and 0.2, so three calls are due at once. The two with equal due
    // times keep the order they were scheduled in, and the 0.9 s one stays queued.
    loop.Step(0.5f);
    EXPECT_EQ(Take(), "a1 a2 b");
}

TEST_F(LoopFixture, ACallIsDroppedUncalledOnceItsOwnerDied) {
    auto& calls = loop.delayedCalls();
    auto captured = std::make_shared<int>(0);
    auto go = engine::GameObject::Create("Board");
    calls.Call(go, 0.1f, [captured] { ++*captured; });
    // Dies during the very frame the call falls due, before the delayed calls run.
    loop.AddSystem(engine::LoopPhase::FixedUpdate, *owner, [&] { engine::Destroy(go); });
    loop.Step(0.2f);
    EXPECT_EQ(*captured, 0);
    EXPECT_EQ(captured.use_count(), 1);  // the function went with it
    EXPECT_EQ(calls.pendingCount(), 0u);
    testing_support::ExpectLog guard(engine::LogLevel::Warning, "[DelayedCalls.Call] the owner is dead");
    // A refused call returns id 0, which Cancel also rejects.
    EXPECT_EQ(calls.Call(go, 0, [captured] { ++*captured; }), 0u);
}

TEST_F(LoopFixture, CancelledCallsNeverFire) {
    auto& calls = loop.delayedCalls();
    auto other = engine::GameObject::Create("Other");
    // Both ids are captured by reference because they are assigned only after Call returns. That
    // works because the functions cannot run before the first step.
    DelayedCalls::Id self = 0, victim = 0;
    self = calls.Call(*owner, 0, [&] {
        trace.push_back("self");
        EXPECT_FALSE(calls.Cancel(self));  // already firing
        EXPECT_TRUE(calls.Cancel(victim));  // due in this same update, not run yet
    });
    victim = calls.Call(*owner, 0, [&] { trace.push_back("victim"); });
    const auto kept = calls.Call(*other, 0.5f, [&] { trace.push_back("other's"); });
    calls.Call(*owner, 0.5f, [&] { trace.push_back("mine"); });
    calls.Call(*owner, 0.5f, [&] { trace.push_back("mine too"); });
    loop.Step(0.02f);
    EXPECT_EQ(Take(), "self");
    EXPECT_FALSE(calls.Cancel(victim));
    // Counts just the two calls still pending for this owner; the one belonging to the other
    // object survives and fires below.
    EXPECT_EQ(calls.CancelAll(*owner), 2);
    EXPECT_EQ(calls.CancelAll(*owner), 0);
    EXPECT_EQ(calls.pendingCount(), 1u);
    loop.RunFor(1);
    EXPECT_EQ(Take(), "other's");
    EXPECT_FALSE(calls.Cancel(kept));
    EXPECT_FALSE(calls.Cancel(0));
}

}  // namespace
}  // namespace loop_test
