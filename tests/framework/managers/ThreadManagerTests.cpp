/*
 * Tests ThreadManager's queue of actions, which run on later frames of the main loop, either at
 * the next frame or after a delay. Actions append to the ran list, so its content shows what ran
 * and in which order. Each action is tied to an owner object and is dropped if that owner is gone
 * when its turn comes.
 */
#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "framework/ManagerFixture.h"
#include "engine/loop/Time.h"
#include "framework/managers/ThreadManager.h"

namespace manager_test {
namespace {

using game::ThreadManager;

class ThreadManagerTest : public ManagerFixture {
protected:
    // Asks for the instance on each call, because the component goes with its scene and a kept
    // reference could dangle.
    ThreadManager& threads() { return *ThreadManager::Instance(); }
    engine::Object owner;
    std::vector<std::string> ran;
};

TEST_F(ThreadManagerTest, LivesOnGlobalObjectInTheActiveScene) {
    ThreadManager* first = ThreadManager::Instance();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first, ThreadManager::Instance());
    EXPECT_EQ(first->gameObject().name(), "GlobalObject");
    EXPECT_EQ(first->gameObject().scene(), level);  // not kept across scene changes
    world().DestroyScene(level);
    world().SetActiveScene(world().CreateScene("Next"));
    ThreadManager* second = ThreadManager::Instance();
    ASSERT_NE(second, nullptr);
    // Checked by liveness, not by comparing addresses, since a new component may land where the
    // old one was.
    EXPECT_TRUE(second->IsAlive());
}

TEST_F(ThreadManagerTest, QueuedActionsRunAtTheNextFrameInOrder) {
    Step();  // the component has started
    threads().QueueOnMainThread(owner, [&] { ran.push_back("a"); });
    threads().QueueOnMainThread(owner, [&] {
        ran.push_back("b");
        threads().QueueOnMainThread(owner, [&] { ran.push_back("c"); });  // the frame after
    });
    EXPECT_TRUE(ran.empty());
    Step();
    EXPECT_EQ(ran, (std::vector<std::string>{"a", "b"}));
    Step();
    EXPECT_EQ(ran, (std::vector<std::string>{"a", "b", "c"}));
}

TEST_F(ThreadManagerTest, DelayedActionsWaitForTheGameClock) {
    Step();
    // The two runs below stop on either side of this moment: 0.45 is short of it, and 0.45 + 0.1 =
    // 0.55 is past it.
    double due = engine::Time::time() + 0.5;
    threads().QueueOnMainThread(
        owner, [&] { ran.push_back(engine::Time::time() >= due ? "on time" : "early"); }, 0.5f);
    context->RunFor(0.45);
    EXPECT_TRUE(ran.empty());
    context->RunFor(0.1);
    EXPECT_EQ(ran, std::vector<std::string>{"on time"});
    EXPECT_EQ(threads().pendingCount(), 0u);
}

TEST_F(ThreadManagerTest, AnActionOfADeadOwnerIsDropped) {
    auto shortLived = std::make_unique<engine::Object>();
    // One immediate and one delayed action, so both kinds are checked against the dead owner; the
    // 0.3 run below covers the 0.1 delay.
    threads().QueueOnMainThread(*shortLived, [&] { ran.push_back("dead"); });
    threads().QueueOnMainThread(
        *shortLived, [&] { ran.push_back("dead later"); }, 0.1f);
    shortLived.reset();
    context->RunFor(0.3);
    EXPECT_TRUE(ran.empty());
}

TEST_F(ThreadManagerTest, RunAsyncRunsOffTheCallersStackAndSwallowsFailures) {
    Step();
    auto shortLived = std::make_unique<engine::Object>();
    // The exception must neither reach the frame loop nor keep the next action from running.
    threads().RunAsync(owner, [&] { throw std::runtime_error("lost"); });
    threads().RunAsync(owner, [&] { ran.push_back("async"); });
    threads().RunAsync(*shortLived, [&] { ran.push_back("dead"); });
    shortLived.reset();
    // The slots are counted at the RunAsync call, including the one whose owner is already dead.
    EXPECT_EQ(ThreadManager::numThreads, 3);
    EXPECT_TRUE(ran.empty());
    Step();
    EXPECT_EQ(ran, std::vector<std::string>{"async"});
    EXPECT_EQ(ThreadManager::numThreads, 0);  // every slot given back, the dropped one too
}

}  // namespace
}  // namespace manager_test
