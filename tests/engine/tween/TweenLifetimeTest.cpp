// Owners and targets that die, and callbacks that change the manager while it delivers.
#include <gtest/gtest.h>

#include "TweenFixture.h"

namespace tween_test {
namespace {

using engine::Ease;
using engine::Sequence;
using engine::Tween;
using engine::Vector3;

class TweenLifetimeTest : public TweenFixture {
protected:
    // A linear 0 → 10 tween over 1 s owned by `by`, noting every callback under `name`.
    Tween Watched(const std::string& name, float& value, engine::Ref<engine::GameObject> by) {
        return engine::DOFloat(*by, [&value] { return value; }, [&value](float v) { value = v; }, 10.f, 1.f)
            .SetEase(Ease::Linear)
            .SetId(name)
            .OnStart(Note(name + ".start"))
            .OnComplete(Note(name + ".complete"))
            .OnKill(Note(name + ".kill"));
    }
};

TEST_F(TweenLifetimeTest, DeadOwnerOrTargetDropsTheTweenWithoutAnyCallback) {
    auto mover = Make("Mover"), holder = Make("Holder"), target = Make("Target"), waiting = Make("Waiting");
    float a = 0, b = 0, c = 0;
    Tween byOwner = Watched("owner", a, holder).OnUpdate(Note("owner.update"));
    Tween byTarget = Watched("target", b, owner).SetTarget(target);
    Tween delayed = Watched("delayed", c, waiting).SetDelay(5.f);
    Tween move = engine::DOMove(mover->transform(), Vector3(10, 0, 0), 1.f).OnKill(Note("move.kill"));
    Step(0.5f);
    EXPECT_EQ(Events(), "owner.start owner.update target.start");
    events.clear();

    auto pauser = Make("Pauser");
    float p = 0;
    Tween paused = Watched("paused", p, pauser).Pause();
    engine::Destroy(holder);
    engine::Destroy(target);
    engine::Destroy(waiting);
    engine::Destroy(mover);
    engine::Destroy(pauser);
    EXPECT_FALSE(tweens.IsTweening("delayed"));  // dead owners count as gone at once
    EXPECT_FALSE(byOwner.IsActive());
    EXPECT_EQ(tweens.TotalPlaying(), 0);
    paused.Play();  // too late: it is never played again
    Step(0.25f);
    EXPECT_EQ(Events(), "");
    EXPECT_FLOAT_EQ(a, 5.f);
    EXPECT_FLOAT_EQ(b, 5.f);
    EXPECT_FALSE(byOwner.IsActive());
    EXPECT_FALSE(byTarget.IsActive());
    EXPECT_FALSE(delayed.IsActive());
    EXPECT_FALSE(move.IsActive());
    EXPECT_FALSE(paused.IsActive());
    EXPECT_EQ(p, 0.f);
    EXPECT_FALSE(tweens.IsTweening("delayed"));
    EXPECT_EQ(tweens.TotalPlaying(), 0);
    // Killing by the dead target is silent too.
    EXPECT_EQ(tweens.KillByTarget(target), 0);
}

TEST_F(TweenLifetimeTest, OwnerDestroyedByItsOwnCallbackGetsNoMore) {
    auto holder = Make("Holder");
    float a = 0;
    Watched("a", a, holder).OnUpdate([&] {
        events.push_back("update");
        engine::Destroy(holder);
    });
    Step(2.f);  // the same step reaches the end: OnComplete would be next
    EXPECT_EQ(Events(), "a.start update");
    EXPECT_EQ(a, 10.f);
    EXPECT_EQ(tweens.TotalPlaying(), 0);
}

TEST_F(TweenLifetimeTest, NestedTweenWithADeadTargetKillsItsSequenceSilently) {
    auto box = Make("Box");
    float a = 0;
    Sequence s = tweens.CreateSequence(*owner)
                     .Append(FloatTo(a, 1, 1))
                     .Append(engine::DOMove(box->transform(), Vector3(1, 0, 0), 1.f))
                     .AppendCallback(Note("after"))
                     .OnComplete(Note("complete"))
                     .OnKill(Note("kill"));
    Step(0.5f);
    engine::Destroy(box);
    Step(0.25f);
    EXPECT_TRUE(s.IsActive());  // the dead tween is not reached yet
    Step(0.5f);
    EXPECT_FALSE(s.IsActive());
    EXPECT_EQ(a, 1.f);
    Step(2.f);
    EXPECT_EQ(Events(), "");
}

// The registry group: remove self, remove another (before and after it in the order), add, and
// re-use a name, all from inside delivery.
TEST_F(TweenLifetimeTest, CallbacksMayKillThemselvesAndOthersAndAddTweens) {
    float early = 0, self = 0, later = 0, added = 0;
    Tween first = Watched("early", early, owner).OnUpdate(Note("early.update"));
    Tween second = Watched("self", self, owner);
    Tween third = Watched("later", later, owner).OnUpdate(Note("later.update"));
    second.OnUpdate([&] {
        events.push_back("self.update");
        tweens.Kill("self");      // itself
        third.Kill();              // one not yet played this update
        tweens.Kill("early");     // one already played
        tweens.To(*owner, [&] { return added; }, [&](float v) { added = v; }, 1.f, 0.f)
            .SetId("self")  // the name is free again
            .OnComplete(Note("added.complete"));
    });
    Step(0.1f);
    EXPECT_EQ(Events(), "early.start early.update self.start self.update self.kill later.kill early.kill");
    EXPECT_FLOAT_EQ(self, 1.f);
    EXPECT_EQ(later, 0.f);
    EXPECT_EQ(added, 0.f);
    EXPECT_TRUE(tweens.IsTweening("self"));
    EXPECT_EQ(tweens.TotalPlaying(), 1);
    events.clear();
    Step(0.1f);
    EXPECT_EQ(Events(), "added.complete");
    EXPECT_FLOAT_EQ(early, 1.f);
    EXPECT_EQ(later, 0.f);
    EXPECT_EQ(added, 1.f);
    EXPECT_FALSE(first.IsActive());
    EXPECT_FALSE(second.IsActive());
    EXPECT_FALSE(third.IsActive());
}

TEST_F(TweenLifetimeTest, CallbacksMayCompleteRestartAndKillAll) {
    float a = 0, b = 0, c = 0;
    int restarts = 0;
    // Completes itself from its first update: OnComplete once, at the end value.
    Watched("a", a, owner).OnUpdate([&] { tweens.Complete("a"); });
    // Restarts itself from OnComplete twice, then lets auto-kill take it.
    Tween bt = Watched("b", b, owner);
    bt.OnComplete([&] {
        events.push_back("b.complete");
        if (restarts++ < 2) bt.Restart();
    });
    Step(0.5f);
    EXPECT_EQ(a, 10.f);
    EXPECT_EQ(Events(), "a.start a.complete a.kill b.start");
    events.clear();
    for (int i = 0; i < 6; ++i) Step(0.5f);
    EXPECT_EQ(Events(), "b.complete b.complete b.complete b.kill");
    EXPECT_FALSE(bt.IsActive());
    events.clear();

    // Everything killed from inside one tween's callback, with completion, the caller included.
    Watched("c", c, owner).OnUpdate([&] { tweens.KillAll(true); });
    float d = 0;
    Watched("d", d, owner);
    Step(0.1f);
    EXPECT_EQ(Events(), "c.start c.complete c.kill d.complete d.kill");
    EXPECT_EQ(c, 10.f);
    EXPECT_EQ(d, 10.f);
}

TEST_F(TweenLifetimeTest, ACallbackMayDestroyTheManagerItself) {
    auto manager = std::make_unique<engine::TweenManager>();
    float a = 0, b = 0;
    auto to = [&](float& v) {
        return manager->To(*owner, [&v] { return v; }, [&v](float x) { v = x; }, 1.f, 1.f);
    };
    engine::Tween first = to(a).OnComplete([&] { manager.reset(); });
    engine::Tween second = to(b).OnUpdate(Note("b.update")).OnKill(Note("b.kill"));
    to(b).SetId("killer").SetDelay(5.f).OnComplete([&] { manager.reset(); });
    engine::TweenManager* raw = manager.get();
    raw->Update(0.5f, 0.5f);
    EXPECT_EQ(Events(), "b.update");
    raw->Update(0.5f, 0.5f);  // the first tween completes and destroys the manager
    EXPECT_EQ(manager, nullptr);
    EXPECT_EQ(Events(), "b.update");  // the rest is dropped without a call
    EXPECT_FALSE(first.IsActive());
    EXPECT_FALSE(second.IsActive());

    manager = std::make_unique<engine::TweenManager>();
    to(a).SetId("x").OnComplete([&] { manager.reset(); });
    to(b).SetId("x").OnComplete(Note("second x"));
    manager->Kill("x", true);  // stops at the first: nothing of the dead manager runs
    EXPECT_EQ(manager, nullptr);
    EXPECT_EQ(Events(), "b.update");
}

TEST_F(TweenLifetimeTest, ACallbackMayReplaceItselfWhileRunning) {
    float a = 0;
    Tween t = FloatTo(a, 1, 1);
    int calls = 0;
    t.OnUpdate([&, big = std::string(64, 'x')] {
        ++calls;
        t.OnUpdate(Note("replacement"));
        EXPECT_EQ(big.size(), 64u);  // this lambda's own state is still there
    });
    Step(0.1f);
    Step(0.1f);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(Events(), "replacement");
}

}  // namespace
}  // namespace tween_test
