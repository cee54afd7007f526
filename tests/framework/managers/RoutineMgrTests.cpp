/*
 * Checks how long tasks started through RoutineMgr live, what ends them and when their completion
 * callbacks arrive. A test hands the manager a Counting task, which notes its steps in the
 * fixture's trace together with the frame number. Comparing one joined string then checks both
 * order and timing. Time moves only when a test calls Step, so the frame numbers are exact.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "framework/ManagerFixture.h"
#include "engine/loop/Task.h"
#include "engine/loop/Time.h"
#include "framework/managers/EventMgr.h"
#include "framework/managers/RoutineMgr.h"

namespace manager_test {
namespace {

using game::RoutineMgr;

struct Trace {
    std::vector<std::string> lines;
    void Note(const std::string& what) { lines.push_back(what + "@" + std::to_string(engine::Time::frameCount())); }
    // Empties the list as it joins it, so a second call reports only what was noted after the
    // first.
    std::string Take() {
        std::string joined;
        for (const auto& l : lines) joined += (joined.empty() ? "" : " ") + l;
        lines.clear();
        return joined;
    }
};

// Writes 10, 20, ... as its result, one per frame, and notes each step.
engine::Task Counting(Trace* trace, RoutineMgr::RoutineValue out, int steps) {
    for (int i = 1; i <= steps; ++i) {
        // A null out is allowed and writes nothing. Otherwise the value left at the end is steps *
        // 10, so 3 steps leave 30.
        if (out) *out = engine::Value(i * 10);
        trace->Note("step" + std::to_string(i));
        co_await engine::NextFrame();
    }
    // The last step awaits a frame too, so "done" is noted one resume after it.
    trace->Note("done");
}

class RoutineMgrTest : public ManagerFixture {
protected:
    Trace trace;
};

TEST_F(RoutineMgrTest, TheRunnerLivesOnTheSingletonObjectBesideTheManagers) {
    game::EventMgr* events = game::EventMgr::Instance();
    engine::Ref<game::InnerRoutine> runner = RoutineMgr::Runner();
    ASSERT_TRUE(runner);
    EXPECT_EQ(&runner->gameObject(), &events->gameObject());
    EXPECT_EQ(runner, RoutineMgr::Runner());
}

TEST_F(RoutineMgrTest, TasksSurviveTheSceneThatStartedThem) {
    RoutineMgr::StartRoutine(Counting(&trace, nullptr, 2));
    // The task runs to its first co_await inside StartRoutine, so step1 is there before any Step.
    EXPECT_EQ(trace.Take(), "step1@0");
    world().DestroyScene(level);
    Step(3);
    EXPECT_EQ(trace.Take(), "step2@0 done@1");
}

TEST_F(RoutineMgrTest, TheCallbackComesOnceAfterTheLastStepWithTheLastResult) {
    auto result = std::make_shared<engine::Value>();
    engine::Object owner;
    std::vector<int> got;
    // The result is passed twice: the task writes to it, and the manager reads it for the
    // callback.
    RoutineMgr::StartRoutineTask(
        Counting(&trace, result, 3), owner,
        [&](const engine::Value& v) {
            got.push_back(v.AsInt());
            trace.Note("callback");
        },
        result);
    Step(6);
    // The first four of the six Steps give step2, step3, done and callback; the other two would
    // show a repeated callback.
    EXPECT_EQ(trace.Take(), "step1@0 step2@0 step3@1 done@2 callback@3");
    EXPECT_EQ(got, std::vector<int>{30});
}

TEST_F(RoutineMgrTest, WithoutAResultTheCallbackGetsNull) {
    engine::Object owner;
    int calls = 0;
    bool wasNull = false;
    RoutineMgr::StartRoutineTask(Counting(&trace, nullptr, 1), owner, [&](const engine::Value& v) {
        ++calls;
        wasNull = v.IsNull();
    });
    Step(4);
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(wasNull);
}

TEST_F(RoutineMgrTest, TheCallbackOfADeadOwnerIsDropped) {
    auto owner = std::make_unique<engine::Object>();
    int calls = 0;
    RoutineMgr::StartRoutineTask(Counting(&trace, nullptr, 1), *owner, [&](const engine::Value&) { ++calls; });
    // The owner goes while the task is suspended after step1.
    owner.reset();
    Step(4);
    EXPECT_EQ(calls, 0);
    EXPECT_NE(trace.Take().find("done"), std::string::npos);  // the task itself ran to its end
}

TEST_F(RoutineMgrTest, StoppingEndsTheRunnersTasksButNotAPagesOwn) {
    engine::TaskHandle one = RoutineMgr::StartRoutineTask(Counting(&trace, nullptr, 5));
    engine::TaskHandle two = RoutineMgr::StartRoutineTask(Counting(&trace, nullptr, 5));
    engine::Ref<engine::GameObject> page = engine::GameObject::Create("Page");
    // Started on the page object, not through RoutineMgr, so StopAllRoutineTask must not reach it.
    engine::TaskHandle pageTask = engine::StartTask(page, Counting(&trace, nullptr, 5));
    RoutineMgr::StopRoutineTask(one);
    // No frame is stepped in this test, so only the stop calls can have ended a task.
    EXPECT_FALSE(one.IsRunning());
    EXPECT_TRUE(two.IsRunning());
    RoutineMgr::StopAllRoutineTask();
    EXPECT_FALSE(two.IsRunning());
    EXPECT_TRUE(pageTask.IsRunning());
}

}  // namespace
}  // namespace manager_test
