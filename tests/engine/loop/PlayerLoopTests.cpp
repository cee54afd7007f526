/*
 * Steps a player loop by hand and checks its clock, its phase order and its registry of systems.
 * The fixed-step cases feed frame times into Step and count how many FixedUpdate runs come out.
 * The phase tests let a component, two tasks, a delayed call and several systems write to one
 * shared trace, which Take empties after a step. AddSystem returns an id, and the system runs in
 * its phase until it is removed by that id or its owner dies. Callbacks capture test locals by
 * reference, so the loop must not be stepped once those locals are gone.
 */
#include <gtest/gtest.h>

#include <numeric>
#include <string>
#include <vector>

#include "LoopFixture.h"
#include "engine/loop/AsyncOperation.h"
#include "support/LogCapture.h"

namespace loop_test {
namespace {

using engine::LoopPhase;
using engine::Task;
using engine::Time;

// Fixed steps ---------------------------------------------------------------------------------------

struct FixedStepCase {
    const char* name;
    float timeScale;
    // Real frame times in seconds, before clamping and scaling.
    std::vector<float> frames;
    // Parallel to frames and read with the same index, so it needs at least as many entries.
    std::vector<int> stepsPerFrame;
};

class FixedStepTest : public LoopFixture, public ::testing::WithParamInterface<FixedStepCase> {};

TEST_P(FixedStepTest, RunsAsManyStepsAsTheScaledClockAllows) {
    const FixedStepCase& c = GetParam();
    Time::SetTimeScale(c.timeScale);
    int steps = 0;
    loop.AddSystem(LoopPhase::FixedUpdate, *owner, [&] {
        ++steps;
        EXPECT_TRUE(loop.time().inFixedStep);
        // While a fixed step runs, deltaTime reads as the fixed delta; after the frame it reads as
        // the frame's own scaled delta again, which is checked below.
        EXPECT_FLOAT_EQ(Time::deltaTime(), Time::fixedDeltaTime());
    });
    double scaled = 0;
    for (std::size_t i = 0; i < c.frames.size(); ++i) {
        SCOPED_TRACE(testing::Message() << "frame " << i);
        steps = 0;
        loop.Step(c.frames[i]);
        EXPECT_EQ(steps, c.stepsPerFrame[i]);
        EXPECT_FALSE(loop.time().inFixedStep);
        // The frame time is clamped first and scaled afterwards. A 1 s frame at scale 1 gives 1/3
        // s here, while unscaledDeltaTime still reports the full second.
        const float expectedDelta = std::min(c.frames[i], loop.time().maximumDeltaTime) * c.timeScale;
        EXPECT_FLOAT_EQ(Time::deltaTime(), expectedDelta);
        EXPECT_FLOAT_EQ(Time::unscaledDeltaTime(), c.frames[i]);
        scaled += expectedDelta;
    }
    EXPECT_NEAR(Time::time(), scaled, 1e-6);
    EXPECT_NEAR(Time::unscaledTime(), std::accumulate(c.frames.begin(), c.frames.end(), 0.0), 1e-6);
    // Together these two checks pin the fixed clock: it never runs ahead of scaled time, and it
    // trails by less than one fixed step, so no step that is due is left unrun.
    EXPECT_LE(Time::fixedTime(), Time::time() + 1e-6);
    EXPECT_GT(Time::fixedTime() + Time::fixedDeltaTime(), Time::time());
    EXPECT_EQ(Time::frameCount(), static_cast<std::int64_t>(c.frames.size()));
}

// Time that does not fill a 0.02 s step carries over. At 60 fps the first frame brings 0.0167 s
// and no step; the second brings the total to 0.033 and one step. At 30 fps the totals 0.033,
// 0.067 and 0.1 allow 1, 3 and 5 steps, hence 1, 2, 2. The clamped 1/3 s holds 16 whole steps with
// about 0.013 left over, so the next 0.02 s frame runs one.
INSTANTIATE_TEST_SUITE_P(
    Frames, FixedStepTest,
    ::testing::Values(
        FixedStepCase{"sixty_fps", 1, {1 / 60.f, 1 / 60.f, 1 / 60.f, 1 / 60.f, 1 / 60.f, 1 / 60.f}, {0, 1, 1, 1, 1, 1}},
        FixedStepCase{"exactly_fixed_delta", 1, {0.02f, 0.02f, 0.02f}, {1, 1, 1}},
        FixedStepCase{"thirty_fps", 1, {1 / 30.f, 1 / 30.f, 1 / 30.f}, {1, 2, 2}},
        // A one-second hitch runs only maximumDeltaTime (1/3 s) of fixed steps; the rest is lost.
        FixedStepCase{"long_frame_clamped", 1, {1.f, 0.02f}, {16, 1}},
        FixedStepCase{"time_scale_zero", 0, {0.1f, 0.1f, 0.5f}, {0, 0, 0}},
        FixedStepCase{"half_speed", 0.5f, {0.04f, 0.04f, 0.04f, 0.04f}, {1, 1, 1, 1}},
        FixedStepCase{"double_speed", 2, {0.02f, 0.02f}, {2, 2}},
        FixedStepCase{"zero_frame_time", 1, {0.f, 0.f}, {0, 0}}),
    [](const auto& info) { return std::string(info.param.name); });

// One frame, every phase ---------------------------------------------------------------------------

class PhaseRecorder : public engine::Component {
public:
    static constexpr std::string_view kTypeName = "LoopTestPhaseRecorder";
    // The callbacks use this without a check, so it has to be set before the first step.
    Trace* trace = nullptr;

protected:
    void FixedUpdate() override { trace->push_back("World.FixedUpdate"); }
    void Update() override { trace->push_back("World.Update"); }
    void LateUpdate() override { trace->push_back("World.LateUpdate"); }
};

// Writes nothing in its first segment, which ends at the first await, so starting it leaves the
// trace empty. It never finishes by itself.
Task NoteEachFrame(Trace* trace) {
    for (;;) {
        co_await engine::NextFrame();
        trace->push_back("task.NextFrame");
    }
}

Task NoteEachEndOfFrame(Trace* trace) {
    for (;;) {
        co_await engine::WaitEndOfFrame();
        trace->push_back("task.EndOfFrame");
    }
}

// Tasks waiting for the next frame resume after the components' Update and before the delayed
// calls and Update systems. Code that relies on one seeing the other's result within a frame
// depends on this order.
TEST_F(LoopFixture, OneFrameRunsThePhasesInOrder) {
    owner->AddComponent<PhaseRecorder>()->trace = &trace;
    tasks().StartTask(*owner, NoteEachFrame(&trace));
    tasks().StartTask(*owner, NoteEachEndOfFrame(&trace));
    loop.AddSystem(LoopPhase::FixedUpdate, *owner, [&] { trace.push_back("system.FixedUpdate"); });
    loop.AddSystem(LoopPhase::Update, *owner, [&] { trace.push_back("system.Update"); });
    loop.AddSystem(LoopPhase::LateUpdate, *owner, [&] { trace.push_back("system.LateUpdate"); });
    loop.AddSystem(LoopPhase::EndOfFrame, *owner, [&] { trace.push_back("system.EndOfFrame"); });
    // The second round shows that the order holds when both tasks have already been resumed and
    // are waiting again.
    for (int frame = 0; frame < 2; ++frame) {
        SCOPED_TRACE(frame);
        // A delayed call fires once, so it is scheduled anew for each frame.
        loop.delayedCalls().Call(*owner, 0, [&] { trace.push_back("delayed"); });
        // 0.02 s is exactly one fixed step, so the FixedUpdate entries appear once per frame.
        loop.Step(0.02f);
        EXPECT_EQ(Take(),
                  "World.FixedUpdate system.FixedUpdate World.Update task.NextFrame delayed system.Update "
                  "World.LateUpdate system.LateUpdate task.EndOfFrame system.EndOfFrame");
    }
}

class FreedFlag : public engine::Component {
public:
    static constexpr std::string_view kTypeName = "LoopTestFreedFlag";
    bool* freed = nullptr;
    // Writes through the pointer unconditionally, so it must be set and its bool must outlive the
    // component.
    ~FreedFlag() override { *freed = true; }
};

TEST_F(LoopFixture, DestroyedObjectsAreFreedAfterTheEndOfFrameSystems) {
    // The second flag starts as true so that the test also fails if the EndOfFrame system never
    // runs.
    bool freed = false, freedBeforeEndOfFrame = true;
    auto doomed = engine::GameObject::Create("Doomed");
    doomed->AddComponent<FreedFlag>()->freed = &freed;
    loop.AddSystem(LoopPhase::Update, *owner, [&] { engine::Destroy(doomed); });
    loop.AddSystem(LoopPhase::EndOfFrame, *owner, [&] { freedBeforeEndOfFrame = freed; });
    loop.Step(0.02f);
    EXPECT_FALSE(freedBeforeEndOfFrame);  // dead since Update, still in memory for the whole frame
    EXPECT_TRUE(freed);
}

TEST_F(LoopFixture, RunForStepsUntilTheTimeIsUsedUp) {
    // Steps of 0.3, 0.3, 0.3 and a last one cut to 0.1 make up the second in 4 frames without
    // overshooting.
    loop.RunFor(1.0, 0.3f);
    EXPECT_EQ(Time::frameCount(), 4);
    EXPECT_NEAR(Time::unscaledTime(), 1.0, 1e-6);
    EXPECT_NEAR(Time::unscaledDeltaTime(), 0.1f, 1e-6);
    loop.RunFrames(3, 0.5f);
    EXPECT_EQ(Time::frameCount(), 7);
    // The three 0.5 s frames add 1.5 s in full, because unscaled time is not limited by
    // maximumDeltaTime.
    EXPECT_NEAR(Time::unscaledTime(), 2.5, 1e-6);
}

// A negative, NaN or infinite frame time is replaced by zero with a warning, but the frame still
// runs and is counted. Letting NaN or infinity into the accumulated clock would spoil every later
// time.
TEST_F(LoopFixture, BadFrameTimesStepAsZero) {
    for (float dt : {-0.5f, std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity()}) {
        SCOPED_TRACE(dt);
        testing_support::ExpectLog guard(engine::LogLevel::Warning, "[PlayerLoop.Step]");
        loop.Step(dt);
        EXPECT_EQ(Time::unscaledDeltaTime(), 0.f);
    }
    EXPECT_EQ(Time::time(), 0.0);
    EXPECT_EQ(Time::frameCount(), 3);
}

TEST_F(LoopFixture, AStepFromInsideAFrameIsRefused) {
    loop.AddSystem(LoopPhase::Update, *owner, [&] {
        testing_support::ExpectLog guard(engine::LogLevel::Error, "[PlayerLoop.Step] called from inside a frame");
        // The nested call must return without advancing anything: afterwards one frame is counted
        // and unscaled time is 0.02, not 1.02.
        loop.Step(1);
    });
    loop.Step(0.02f);
    EXPECT_EQ(Time::frameCount(), 1);
    EXPECT_FLOAT_EQ(static_cast<float>(Time::unscaledTime()), 0.02f);
}

TEST_F(LoopFixture, TheLoopInstallsItsStateAndPutsThePreviousBack) {
    EXPECT_EQ(Time::Installed(), &loop.time());
    EXPECT_EQ(engine::TaskScheduler::Current(), &loop.tasks());
    EXPECT_EQ(engine::DelayedCalls::Current(), &loop.delayedCalls());
    EXPECT_EQ(engine::PlayerLoop::Current(), &loop);
    // Gives the outer clock a frame and 0.25 s, so that it can be told apart from the inner loop's
    // fresh one and its return can be verified.
    loop.Step(0.25f);
    {
        // Constructing a loop makes it current together with its clock and scheduler; leaving the
        // block destroys it and puts the outer ones back with their values intact.
        engine::PlayerLoop inner(world);
        EXPECT_EQ(engine::PlayerLoop::Current(), &inner);
        EXPECT_EQ(Time::frameCount(), 0);
        EXPECT_EQ(engine::TaskScheduler::Current(), &inner.tasks());
    }
    EXPECT_EQ(engine::PlayerLoop::Current(), &loop);
    EXPECT_EQ(engine::TaskScheduler::Current(), &loop.tasks());
    EXPECT_EQ(engine::DelayedCalls::Current(), &loop.delayedCalls());
    EXPECT_EQ(Time::frameCount(), 1);
    EXPECT_EQ(Time::time(), 0.25);
}

// Systems: the registry group -----------------------------------------------------------------------

TEST_F(LoopFixture, SystemsChangedDuringTheirPhase) {
    // The ids are captured by reference, since the lambdas need values that AddSystem returns only
    // after they are built.
    engine::PlayerLoop::SystemId a = 0, b = 0, c = 0, added = 0;
    a = loop.AddSystem(LoopPhase::Update, *owner, [&] {
        trace.push_back("a");
        if (Time::frameCount() == 0) {
            // Add during delivery: first runs on the next frame.
            added = loop.AddSystem(LoopPhase::Update, *owner, [&] { trace.push_back("added"); });
        }
    });
    b = loop.AddSystem(LoopPhase::Update, *owner, [&] {
        trace.push_back("b");
        if (Time::frameCount() == 1) {
            // The next line still reads captured variables, so the running function has to stay
            // alive after its own removal.
            EXPECT_TRUE(loop.RemoveSystem(b));  // self, while running
            EXPECT_TRUE(loop.RemoveSystem(c));  // another, not yet run this phase
        }
    });
    c = loop.AddSystem(LoopPhase::Update, *owner, [&] { trace.push_back("c"); });
    loop.Step(0.02f);
    EXPECT_EQ(Take(), "a b c");
    loop.Step(0.02f);
    // In frame 1, c is removed before its turn and stays silent, while the system added in frame 0
    // has its first run.
    EXPECT_EQ(Take(), "a b added");
    loop.Step(0.02f);
    EXPECT_EQ(Take(), "a added");
    EXPECT_FALSE(loop.RemoveSystem(b));  // already removed
    EXPECT_FALSE(loop.RemoveSystem(0));
    EXPECT_TRUE(loop.RemoveSystem(added));
    EXPECT_TRUE(loop.RemoveSystem(a));
    loop.Step(0.02f);
    EXPECT_EQ(Take(), "");
}

TEST_F(LoopFixture, ASystemIsDroppedOnceItsOwnerDies) {
    auto shortLived = engine::GameObject::Create("ShortLived");
    auto counter = std::make_shared<int>(0);
    loop.AddSystem(LoopPhase::LateUpdate, *shortLived, [counter] { ++*counter; });
    loop.AddSystem(LoopPhase::Update, *owner, [&] {
        // The Update phase of frame 1 comes before LateUpdate, so the counter is raised in frame 0
        // only and ends at 1.
        if (Time::frameCount() == 1) engine::Destroy(shortLived);  // dies before its phase comes
    });
    loop.RunFrames(3);
    EXPECT_EQ(*counter, 1);
    EXPECT_EQ(counter.use_count(), 1);  // the function was freed too
    {
        testing_support::ExpectLog guard(engine::LogLevel::Warning, "[PlayerLoop.AddSystem]");
        EXPECT_EQ(loop.AddSystem(LoopPhase::Update, shortLived, [counter] { ++*counter; }), 0u);
    }
}

}  // namespace
}  // namespace loop_test
