/*
 * Runs small coroutines as tasks on the loop's scheduler and checks when they resume, how they
 * nest, and how they end. StartTask runs a task up to its first await before it returns; later
 * segments run from inside Step, and the coroutines write to a shared trace tagged with the frame.
 * Whether a coroutine frame was really freed is read from FrameProbe counters, shared_ptr use
 * counts and liveFrameCount. Stopping a task does not free its frame on the spot, so the tests
 * step the loop before checking. The coroutines hold raw pointers to the trace and counters, which
 * must outlive them.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "LoopFixture.h"
#include "engine/loop/AsyncOperation.h"
#include "support/LogCapture.h"

namespace loop_test {
namespace {

using engine::AsyncOperation;
using engine::Ref;
using engine::Task;
using engine::TaskHandle;
using engine::Time;

// The name is taken by value because a coroutine copies its parameters into its frame. A reference
// to the caller's temporary string would dangle after the first await.
Task Frames(Trace* trace, std::string name, int count) {
    Note(trace, name + ":start");
    for (int i = 1; i <= count; ++i) {
        co_await engine::NextFrame();
        Note(trace, name + ":" + std::to_string(i));
    }
}

// Order within a frame --------------------------------------------------------------------------------

TEST_F(LoopFixture, FirstSegmentRunsAtOnceAndNextFrameResumesOnTheNextStep) {
    TaskHandle a = tasks().StartTask(*owner, Frames(&trace, "a", 2));
    EXPECT_EQ(Take(), "a:start@0");  // before StartTask returned
    EXPECT_TRUE(a.IsRunning());
    loop.Step(0.02f);
    EXPECT_EQ(Take(), "a:1@0");
    loop.Step(0.02f);
    EXPECT_EQ(Take(), "a:2@1");
    // The second resume runs past the end of the loop, so the task is finished within that same
    // step and needs no further one.
    EXPECT_FALSE(a.IsRunning());
    loop.Step(0.02f);
    EXPECT_EQ(Take(), "");
    EXPECT_EQ(tasks().liveFrameCount(), 0u);
}

TEST_F(LoopFixture, TasksStartedDuringAFrameWaitForTheNextOne) {
    // Started before the task pass (from Update) and from inside the pass (by another task): neither
    // is resumed by this frame's pass.
    tasks().StartTask(*owner, Frames(&trace, "first", 2));
    EXPECT_EQ(Take(), "first:start@0");
    loop.AddSystem(engine::LoopPhase::FixedUpdate, *owner, [&] {
        if (Time::frameCount() == 0) tasks().StartTask(*owner, Frames(&trace, "fixed", 1));
    });
    loop.AddSystem(engine::LoopPhase::Update, *owner, [&] {
        if (Time::frameCount() == 0) tasks().StartTask(*owner, Frames(&trace, "late", 1));
    });
    loop.Step(0.02f);
    // "first" is resumed once by the pass, not again after its own NextFrame in that pass.
    EXPECT_EQ(Take(), "fixed:start@0 first:1@0 late:start@0");
    loop.Step(0.02f);
    // Resumption follows the order the tasks were started in, not the order they began waiting:
    // "fixed" was already waiting in frame 0 before "first" reached its second await, yet "first"
    // still goes ahead of it.
    EXPECT_EQ(Take(), "first:2@1 fixed:1@1 late:1@1");
}

Task EndOfFrames(Trace* trace, int count) {
    for (int i = 0; i < count; ++i) {
        co_await engine::WaitEndOfFrame();
        Note(trace, "eof");
    }
}

// Shows that a task resumed by the frame pass can still catch the end of that same frame, so this
// pair of waits takes one frame and not two.
Task NextFrameThenEndOfFrame(Trace* trace) {
    co_await engine::NextFrame();
    Note(trace, "frame");
    co_await engine::WaitEndOfFrame();
    Note(trace, "eof");  // the same frame: its end has not come yet
}

TEST_F(LoopFixture, EndOfFrameComesOncePerFrame) {
    tasks().StartTask(*owner, EndOfFrames(&trace, 3));
    tasks().StartTask(*owner, NextFrameThenEndOfFrame(&trace));
    loop.Step(0.02f);
    EXPECT_EQ(Take(), "frame@0 eof@0 eof@0");
    // The first task has used one of its three waits, so it writes in frames 1 and 2 and is
    // finished before frame 3.
    loop.RunFrames(3);
    EXPECT_EQ(Take(), "eof@1 eof@2");
}

// Waiting for time --------------------------------------------------------------------------------------

struct SecondsCase {
    const char* name;
    float seconds;
    // Selects WaitSecondsRealtime, which counts unscaled time, instead of WaitSeconds.
    bool realtime;
    float timeScale;
    float dt;
    int resumedOnStep;  // 1-based; 0: not within 40 steps
};

class WaitSecondsTest : public LoopFixture, public ::testing::WithParamInterface<SecondsCase> {};

Task WaitThenNote(Trace* trace, float seconds, bool realtime) {
    if (realtime) {
        co_await engine::WaitSecondsRealtime(seconds);
    } else {
        co_await engine::WaitSeconds(seconds);
    }
    Note(trace, "resumed");
}

TEST_P(WaitSecondsTest, ResumesOnTheFirstFrameThatReachesTheTime) {
    const SecondsCase& c = GetParam();
    Time::SetTimeScale(c.timeScale);
    loop.Step(c.dt);  // start mid-run, not at time 0
    trace.clear();
    tasks().StartTask(*owner, WaitThenNote(&trace, c.seconds, c.realtime));
    int resumedOn = 0;
    for (int step = 1; step <= 40 && resumedOn == 0; ++step) {
        loop.Step(c.dt);
        // The coroutine writes only once its wait is over, so the first non-empty trace marks the
        // step it resumed on.
        if (!trace.empty()) resumedOn = step;
    }
    EXPECT_EQ(resumedOn, c.resumedOnStep);
}

INSTANTIATE_TEST_SUITE_P(
    Waits, WaitSecondsTest,
    ::testing::Values(SecondsCase{"one_second", 1, false, 1, 0.25f, 4},
                      SecondsCase{"half_a_second_at_60fps", 0.5f, false, 1, 1 / 60.f, 30},
                      SecondsCase{"not_a_multiple_of_the_step", 0.3f, false, 1, 0.25f, 2},
                      SecondsCase{"half_speed_takes_twice_the_frames", 1, false, 0.5f, 0.25f, 8},
                      SecondsCase{"double_speed", 1, false, 2, 0.25f, 2},
                      SecondsCase{"time_scale_zero_never_ends", 1, false, 0, 0.25f, 0},
                      SecondsCase{"realtime_ignores_time_scale_zero", 1, true, 0, 0.25f, 4},
                      SecondsCase{"realtime_ignores_half_speed", 0.5f, true, 0.5f, 0.25f, 2},
                      SecondsCase{"zero_waits_one_frame", 0, false, 1, 0.25f, 1},
                      SecondsCase{"negative_waits_one_frame", -3, false, 1, 0.25f, 1}),
    [](const auto& info) { return std::string(info.param.name); });

// Waiting for conditions and operations -------------------------------------------------------------

Task WaitFor(Trace* trace, bool until, std::function<bool()> predicate) {
    if (until) {
        co_await engine::WaitUntil(std::move(predicate));
    } else {
        co_await engine::WaitWhile(std::move(predicate));
    }
    Note(trace, "resumed");
}

TEST_F(LoopFixture, WaitUntilAndWaitWhileAskOncePerFrame) {
    for (bool until : {true, false}) {
        SCOPED_TRACE(until ? "WaitUntil" : "WaitWhile");
        bool flag = false;
        int asked = 0;
        // Counts the questions and reads flag by reference, so the test can change the answer
        // between steps.
        auto done = [&] {
            ++asked;
            return flag;
        };
        // The condition that ends the wait: `flag` for WaitUntil, `!flag` for WaitWhile.
        auto predicate = until ? std::function<bool()>(done) : std::function<bool()>([&] { return !done(); });
        tasks().StartTask(*owner, WaitFor(&trace, until, predicate));
        // The condition is asked once at the await itself, before any frame has passed. Two frames
        // then bring the count to 3, the deciding one to 4, and after that it is not asked again.
        EXPECT_EQ(asked, 1);
        loop.RunFrames(2);
        EXPECT_EQ(asked, 3);
        EXPECT_EQ(Take(), "");
        flag = true;
        loop.Step(0.02f);
        EXPECT_EQ(asked, 4);
        // Step has already advanced the frame count when it returns, so the frame the task resumed
        // in is one less.
        EXPECT_EQ(Take(), fmt::format("resumed@{}", Time::frameCount() - 1));
        loop.Step(0.02f);
        EXPECT_EQ(asked, 4);

        // Already met: no wait at all.
        tasks().StartTask(*owner, WaitFor(&trace, until, [&] { return until ? flag : !flag; }));
        EXPECT_EQ(Take(), fmt::format("resumed@{}", Time::frameCount()));
    }
}

// The shared pointer parameter keeps the operation alive while the task waits, whatever the caller
// does with its own.
Task AwaitOperation(Trace* trace, engine::AsyncOperationPtr op) {
    co_await engine::Await(op);
    Note(trace, fmt::format("done {}", op->progress()));
}

TEST_F(LoopFixture, AwaitResumesOnTheFramePassAfterTheOperationFinished) {
    auto op = std::make_shared<AsyncOperation>();
    std::weak_ptr<AsyncOperation> weakOp = op;
    tasks().StartTask(*owner, AwaitOperation(&trace, op));
    loop.RunFrames(2);
    // Progress alone must not end the wait; only Finish does.
    op->SetProgress(0.5f);
    loop.Step(0.02f);
    EXPECT_EQ(Take(), "");
    // Finishing between steps does not resume the task from inside Finish. It goes on in the next
    // pass, which is frame 3 after the three steps so far, and progress then reads 1 rather than
    // the 0.5 set before.
    op->Finish();
    loop.Step(0.02f);
    EXPECT_EQ(Take(), "done 1@3");

    // Already done: goes on at once.
    tasks().StartTask(*owner, AwaitOperation(&trace, op));
    EXPECT_EQ(Take(), "done 1@4");
    // Drops the test's own reference, so the weak pointer expires only if neither finished task
    // still holds one.
    op.reset();
    loop.Step(0.02f);
    EXPECT_TRUE(weakOp.expired());  // the finished tasks let go of it
}

// Sub-tasks -----------------------------------------------------------------------------------------

Task Child(Trace* trace, std::string name, int frames) {
    Note(trace, name + ":start");
    for (int i = 0; i < frames; ++i) {
        co_await engine::NextFrame();
    }
    Note(trace, name + ":end");
}

// Awaits the child either directly or through SubTask; the tests expect the same behaviour from
// both forms.
Task Parent(Trace* trace, int childFrames, bool viaSubTask) {
    Note(trace, "parent:start");
    if (viaSubTask) {
        co_await engine::SubTask(Child(trace, "child", childFrames));
    } else {
        co_await Child(trace, "child", childFrames);
    }
    Note(trace, "parent:after");
    co_await engine::NextFrame();
    Note(trace, "parent:end");
}

TEST_F(LoopFixture, ASubTaskRunsAtOnceAndItsParentGoesOnWhenItEnds) {
    for (bool viaSubTask : {false, true}) {
        SCOPED_TRACE(viaSubTask ? "co_await SubTask(task)" : "co_await task");
        // The second round reuses the same loop, so the frame numbers are taken relative to the
        // current count.
        const std::int64_t f = Time::frameCount();
        TaskHandle h = tasks().StartTask(*owner, Parent(&trace, 2, viaSubTask));
        EXPECT_EQ(Take(), fmt::format("parent:start@{0} child:start@{0}", f));
        // Parent and child each have a coroutine frame of their own, and both count as live while
        // the parent waits.
        EXPECT_EQ(tasks().liveFrameCount(), 2u);
        loop.Step(0.02f);
        EXPECT_EQ(Take(), "");
        loop.Step(0.02f);
        // The parent goes on in the very pass the child ended in.
        EXPECT_EQ(Take(), fmt::format("child:end@{0} parent:after@{0}", f + 1));
        loop.Step(0.02f);
        EXPECT_EQ(Take(), fmt::format("parent:end@{}", f + 2));
        EXPECT_FALSE(h.IsRunning());
        EXPECT_EQ(tasks().liveFrameCount(), 0u);
    }
}

TEST_F(LoopFixture, ASubTaskThatNeverWaitsReturnsWithinTheSameSegment) {
    // With no waits the child ends inside the parent's first segment, so the parent also passes
    // its co_await before StartTask returns and stops only at its own NextFrame.
    tasks().StartTask(*owner, Parent(&trace, 0, false));
    EXPECT_EQ(Take(), "parent:start@0 child:start@0 child:end@0 parent:after@0");
}

Task Grandparent(Trace* trace) {
    co_await Parent(trace, 1, true);
    Note(trace, "grandparent:end");
}

TEST_F(LoopFixture, SubTasksNest) {
    tasks().StartTask(*owner, Grandparent(&trace));
    EXPECT_EQ(tasks().liveFrameCount(), 3u);
    // The single wait of the child ends in frame 0, which lets the parent go on to its own wait.
    // That one ends in frame 1, and the grandparent finishes in the same pass.
    loop.RunFrames(2);
    EXPECT_EQ(Take(),
              "parent:start@0 child:start@0 child:end@0 parent:after@0 parent:end@1 grandparent:end@1");
    EXPECT_EQ(tasks().liveFrameCount(), 0u);
}

// The co_await makes this a coroutine even when waitFirst is false, so the exception is caught by
// the task machinery and does not escape straight into the caller.
Task Throwing(Trace* trace, bool waitFirst) {
    if (waitFirst) {
        co_await engine::NextFrame();
    }
    Note(trace, "throwing");
    throw std::runtime_error("bad plank");
}

Task CatchingParent(Trace* trace) {
    try {
        // The child's exception comes out of this expression once the parent resumes, so an
        // ordinary try block around the await is enough to handle it.
        co_await Throwing(trace, true);
        Note(trace, "not reached");
    } catch (const std::exception& e) {
        Note(trace, std::string("caught ") + e.what());
    }
    // This wait stands after the try block because the language does not allow co_await inside a
    // catch handler.
    co_await engine::NextFrame();
    Note(trace, "parent:end");
}

TEST_F(LoopFixture, ASubTasksExceptionIsRethrownInItsParent) {
    tasks().StartTask(*owner, CatchingParent(&trace));
    loop.RunFrames(2);
    EXPECT_EQ(Take(), "throwing@0 caught bad plank@0 parent:end@1");
}

TEST_F(LoopFixture, AnUncaughtExceptionIsLoggedAndEndsOnlyThatTask) {
    for (bool waitFirst : {false, true}) {
        SCOPED_TRACE(waitFirst ? "after a wait" : "in the first segment");
        TaskHandle other = tasks().StartTask(*owner, Frames(&trace, "other", 3));
        TaskHandle h;
        {
            // The guard spans both calls because the throw happens inside StartTask in the first
            // round and inside Step in the second.
            testing_support::ExpectLog guard(engine::LogLevel::Error, "[Task] uncaught exception ended the task: bad plank");
            h = tasks().StartTask(*owner, Throwing(&trace, waitFirst));
            loop.Step(0.02f);
        }
        EXPECT_FALSE(h.IsRunning());
        EXPECT_TRUE(other.IsRunning());
        // The other task has had one of its three resumes; it must get the remaining two despite
        // the failure beside it, after which no frames may be left.
        loop.RunFrames(3);
        EXPECT_EQ(tasks().liveFrameCount(), 0u);
        trace.clear();
    }
}

// Stopping ------------------------------------------------------------------------------------------

Task ProbedWait(Trace* trace, int* freed, std::string name) {
    FrameProbe probe{freed};
    co_await engine::NextFrame();
    Note(trace, name + ":resumed");
    co_await engine::WaitSeconds(100);
    Note(trace, name + ":never");
}

TEST_F(LoopFixture, AStoppedTaskIsNeverResumedAndItsFrameIsFreedAtTheNextSafePoint) {
    int freed = 0;
    TaskHandle h = tasks().StartTask(*owner, ProbedWait(&trace, &freed, "t"));
    loop.Step(0.02f);
    EXPECT_EQ(Take(), "t:resumed@0");
    h.Stop();
    EXPECT_FALSE(h.IsRunning());
    EXPECT_EQ(freed, 0);  // marked only; freed when the scheduler next runs
    loop.Step(0.02f);
    EXPECT_EQ(freed, 1);
    // Runs past the 100 s the task was waiting for, so a stopped task that was still queued would
    // show up in the trace.
    loop.RunFor(200);
    EXPECT_EQ(Take(), "");
    h.Stop();  // a no-op on a stopped task
    TaskHandle empty;
    // A default-made handle refers to no task; stopping it does nothing and it reports not
    // running.
    empty.Stop();
    EXPECT_FALSE(empty.IsRunning());
}

// Parent and child share one counter, so freeing both frames raises it to 2.
Task WaitingParent(Trace* trace, int* freed) {
    FrameProbe probe{freed};
    co_await ProbedWait(trace, freed, "child");
    Note(trace, "parent:never");
}

TEST_F(LoopFixture, StoppingAParentStopsItsSubTask) {
    int freed = 0;
    TaskHandle h = tasks().StartTask(*owner, WaitingParent(&trace, &freed));
    loop.Step(0.02f);
    EXPECT_EQ(Take(), "child:resumed@0");
    // The child is the one actually suspended in a timed wait at this point. Stopping through the
    // parent's handle has to reach it, since the test has no handle of its own for it.
    h.Stop();
    loop.RunFrames(2);
    EXPECT_EQ(freed, 2);
    EXPECT_EQ(tasks().liveFrameCount(), 0u);
    loop.RunFor(200);
    EXPECT_EQ(Take(), "");
}

// The first await is needed for self: the caller assigns the handle only after StartTask returns,
// so in the first segment it would still be empty.
Task StopsItself(Trace* trace, TaskHandle* self, int* freed) {
    FrameProbe probe{freed};
    co_await engine::NextFrame();
    self->Stop();
    Note(trace, "stopped myself");  // the segment still runs to its next await
    std::function<bool()> met = [] { return true; };
    co_await engine::WaitUntil(std::move(met));  // stays suspended even though already met
    Note(trace, "never");
}

// Does its work entirely in the first segment; the co_return is what makes the function a
// coroutine.
Task StopsTasksOf(Trace* trace, Ref<engine::GameObject> victimOwner) {
    Note(trace, fmt::format("stopped {}", engine::StopAllTasks(victimOwner)));
    co_return;
}

Task StartsItsOwnStopper(Trace* trace, int* freed, Ref<engine::GameObject> self, Ref<engine::GameObject> stopperOwner) {
    FrameProbe probe{freed};
    // The stopper's first segment runs inside this one, so this frame is on the stack when it stops.
    engine::StartTask(stopperOwner, StopsTasksOf(trace, self));
    Note(trace, "victim goes on");
    co_await engine::NextFrame();
    Note(trace, "never");
}

TEST_F(LoopFixture, ATaskStoppedWhileItRunsEndsAtItsNextAwait) {
    int freed = 0;
    TaskHandle self;
    // The handle lives in the test, and the coroutine reads it through the pointer one frame
    // later.
    self = tasks().StartTask(*owner, StopsItself(&trace, &self, &freed));
    loop.RunFrames(3);
    EXPECT_EQ(Take(), "stopped myself@0");
    EXPECT_EQ(freed, 1);

    auto victim = engine::GameObject::Create("Victim");
    auto stopper = engine::GameObject::Create("Stopper");
    TaskHandle h = tasks().StartTask(victim, StartsItsOwnStopper(&trace, &freed, victim, stopper));
    // The task was stopped during its first segment, so the handle is already dead when StartTask
    // hands it back.
    EXPECT_FALSE(h.IsRunning());
    EXPECT_EQ(Take(), "stopped 1@3 victim goes on@3");
    loop.RunFrames(2);
    EXPECT_EQ(Take(), "");
    // One probe from the task that stopped itself and one from the victim.
    EXPECT_EQ(freed, 2);
}

TEST_F(LoopFixture, StopAllTasksStopsOnlyThatOwnersTasks) {
    auto other = engine::GameObject::Create("Other");
    // Five frames are more than the test steps through, so a task missing below was stopped and
    // did not simply finish.
    tasks().StartTask(*owner, Frames(&trace, "mine1", 5));
    tasks().StartTask(owner, Frames(&trace, "mine2", 5));  // by Ref: the same owner
    tasks().StartTask(*other, Frames(&trace, "theirs", 5));
    trace.clear();
    EXPECT_EQ(tasks().StopAllTasks(*owner), 2);
    // Tasks already marked as stopped are not counted again, even though no step has run since.
    EXPECT_EQ(tasks().StopAllTasks(*owner), 0);
    loop.Step(0.02f);
    EXPECT_EQ(Take(), "theirs:1@0");
    EXPECT_EQ(tasks().runningCount(), 1u);
    tasks().StopAll();
    loop.Step(0.02f);
    EXPECT_EQ(Take(), "");
    EXPECT_EQ(tasks().liveFrameCount(), 0u);
}

// The parameter is copied into the coroutine frame, so the use count shows whether the frame still
// exists, and the value shows whether the body ever ran.
Task HoldsParameter(std::shared_ptr<int> held) {
    ++*held;
    co_await engine::NextFrame();
}

TEST_F(LoopFixture, StartTaskRefusesAnEmptyTaskAndADeadOwner) {
    auto held = std::make_shared<int>(0);
    auto dead = engine::GameObject::Create("Dead");
    engine::Destroy(dead);
    {
        testing_support::ExpectLog guard(engine::LogLevel::Warning, "[TaskScheduler.StartTask] the owner is dead");
        // Creating the task does not run its body; StartTask does. A refused start therefore
        // leaves the value at 0, and the frame is released without waiting for a step.
        TaskHandle h = tasks().StartTask(dead, HoldsParameter(held));
        EXPECT_FALSE(h.IsRunning());
    }
    EXPECT_EQ(*held, 0);  // never ran
    EXPECT_EQ(held.use_count(), 1);  // and its frame is gone
    {
        testing_support::ExpectLog guard(engine::LogLevel::Error, "[TaskScheduler.StartTask] empty task");
        EXPECT_FALSE(tasks().StartTask(*owner, Task()).IsRunning());
    }
}

// Owners that die ------------------------------------------------------------------------------------

enum class WaitKind { NextFrame, Seconds, Until, EndOfFrame, Operation, SubTask };

// One coroutine covers the different kinds of wait, so the same checks apply to all of them. The
// probe, asked and op reveal whether the frame, the condition or the operation still holds on to
// anything.
Task WaitOfKind(Trace* trace, int* freed, WaitKind kind, std::shared_ptr<int> asked, engine::AsyncOperationPtr op) {
    FrameProbe probe{freed};
    switch (kind) {
        case WaitKind::NextFrame:
            co_await engine::NextFrame();
            break;
        case WaitKind::Seconds:
            co_await engine::WaitSeconds(0.05f);
            break;
        case WaitKind::Until: {
            // False for the first two questions and true from the third on. The await asks once,
            // so with a living owner the wait would end on the second frame.
            std::function<bool()> third = [asked] { return ++*asked > 2; };
            co_await engine::WaitUntil(std::move(third));
            break;
        }
        case WaitKind::EndOfFrame:
            co_await engine::WaitEndOfFrame();
            break;
        case WaitKind::Operation:
            co_await engine::Await(op);
            break;
        case WaitKind::SubTask:
            // The child adds a second probe on the same counter, which is why this kind expects 2
            // freed frames.
            co_await ProbedWait(trace, freed, "child");
            break;
    }
    Note(trace, "resumed after the owner died");
}

TEST_F(LoopFixture, ATaskWhoseOwnerDiesMidWaitIsNeverResumedAndItsFrameIsFreed) {
    const std::pair<WaitKind, const char*> kinds[] = {
        {WaitKind::NextFrame, "NextFrame"}, {WaitKind::Seconds, "WaitSeconds"}, {WaitKind::Until, "WaitUntil"},
        {WaitKind::EndOfFrame, "WaitEndOfFrame"}, {WaitKind::Operation, "Await"}, {WaitKind::SubTask, "sub-task"}};
    for (auto [kind, name] : kinds) {
        SCOPED_TRACE(name);
        int freed = 0;
        auto asked = std::make_shared<int>(0);
        auto op = std::make_shared<AsyncOperation>();
        auto go = engine::GameObject::Create("Carver");
        TaskHandle h = tasks().StartTask(go, WaitOfKind(&trace, &freed, kind, asked, op));
        ASSERT_TRUE(h.IsRunning());
        // Already 1 for the WaitUntil case, since the condition is asked at the await, and 0 for
        // the other kinds.
        const int askedBefore = *asked;
        engine::Destroy(go);
        // The handle reports the death at once, before the scheduler has run.
        EXPECT_FALSE(h.IsRunning());
        // Finishing the operation after the owner died must not bring the waiting task back.
        op->Finish();
        // Three frames of 0.05 s would be enough for each kind of wait to leave a trace entry if
        // the owner were alive, so the empty trace below is a real result.
        loop.RunFrames(3, 0.05f);
        EXPECT_EQ(Take(), "");
        EXPECT_EQ(freed, kind == WaitKind::SubTask ? 2 : 1);
        EXPECT_EQ(*asked, askedBefore);  // the condition is not asked for a dead owner
        // Back to the test's own reference: the coroutine's parameter and the copy inside the
        // predicate are both gone.
        EXPECT_EQ(asked.use_count(), 1);  // nor kept
        EXPECT_EQ(tasks().liveFrameCount(), 0u);
        EXPECT_EQ(world.objectCount(), 1u);  // only the fixture's owner is left
    }
}

// Holds its owner only through a Ref copied into its frame, and goes on running after Destroy
// until the next await, so the frame must survive that stretch.
Task DestroysItsOwner(Trace* trace, int* freed, Ref<engine::GameObject> self, bool waitFirst) {
    FrameProbe probe{freed};
    if (waitFirst) {
        co_await engine::NextFrame();
    }
    engine::Destroy(self);
    Note(trace, "destroyed my owner");
    co_await engine::NextFrame();
    Note(trace, "never");
}

TEST_F(LoopFixture, ATaskThatDestroysItsOwnerEndsAtItsNextAwait) {
    for (bool waitFirst : {false, true}) {
        SCOPED_TRACE(waitFirst ? "from a resume" : "in the first segment");
        int freed = 0;
        auto go = engine::GameObject::Create("SelfDestructing");
        TaskHandle h = tasks().StartTask(go, DestroysItsOwner(&trace, &freed, go, waitFirst));
        // Without the wait, the owner is destroyed before StartTask returns, so the handle is
        // never seen running.
        EXPECT_EQ(h.IsRunning(), waitFirst);
        loop.RunFrames(3);
        // In both rounds the note carries the frame count from before RunFrames: the first segment
        // is tagged with the upcoming frame, and a resume happens in that same frame.
        EXPECT_EQ(Take(), fmt::format("destroyed my owner@{}", Time::frameCount() - 3));
        EXPECT_EQ(freed, 1);
        EXPECT_EQ(world.objectCount(), 1u);
    }
}

// Loops forever, so only a stop or the death of its owner can free the frame and raise the
// counter.
Task OwnedByComponent(Trace* trace, int* freed) {
    FrameProbe probe{freed};
    for (;;) {
        co_await engine::NextFrame();
        Note(trace, "tick");
    }
}

class Spawner : public engine::Component {
public:
    static constexpr std::string_view kTypeName = "LoopTestSpawner";
    Trace* trace = nullptr;
    int* freed = nullptr;

protected:
    // The component itself is the owner of the task, so no explicit stop is needed when its object
    // is destroyed.
    void Start() override { engine::StartTask(*this, OwnedByComponent(trace, freed)); }
    void Update() override {
        // Update runs before the task pass of the same frame, so the task gets no tick in frame 2.
        if (Time::frameCount() == 2) engine::Destroy(&gameObject());  // from its own callback
    }
};

TEST_F(LoopFixture, AComponentsTasksDieWithItsObject) {
    int freed = 0;
    auto go = engine::GameObject::Create("Spawner");
    auto spawner = go->AddComponent<Spawner>();
    // Both pointers are set after AddComponent and before the first frame. This is early enough
    // because Start, which passes them on to the task, runs only in frame 0.
    spawner->trace = &trace;
    spawner->freed = &freed;
    loop.RunFrames(5);
    // Started in frame 0's Update (Start), so first resumed in frame 1; dead from frame 2's Update.
    EXPECT_EQ(Take(), "tick@1");
    EXPECT_EQ(freed, 1);
}

}  // namespace
}  // namespace loop_test
