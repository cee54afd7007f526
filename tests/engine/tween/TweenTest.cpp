/*
 * Drives value and transform tweens with hand-fed time and checks the values, callback order and
 * handle states that follow. A test creates tweens through the shortcuts, To or FloatTo, chains
 * settings on the returned handle, then advances time with Step; between steps a value moves only
 * through direct calls such as Restart or Complete. Callbacks made by Note add a word to a shared
 * event list, and Events reads that list without clearing it, so later expectations repeat the
 * earlier words. Setters and callbacks write to test locals by reference, so those locals must
 * stay alive as long as a tween can still run.
 */
#include <gtest/gtest.h>

#include "TweenFixture.h"
#include "engine/core/ScopedCurrent.h"
#include "support/LogCapture.h"

namespace tween_test {
namespace {

using engine::Color;
using engine::Ease;
using engine::LoopType;
using engine::Tween;
using engine::Vector2;
using engine::Vector3;

class TweenTest : public TweenFixture {};

// With no SetEase call the curve is 1 - (1 - t)², so half the time gives 0.75 of the way (7.5) and
// t = 0.9 gives 0.99 (9.9). The end value is compared exactly, not approximately: the last step
// must write the target itself, not an eased result close to it.
TEST_F(TweenTest, FloatTweenPlaysItsEaseAndEndsExactly) {
    float value = 0;
    engine::DOFloat(*owner, [&] { return value; }, [&](float v) { value = v; }, 10.f, 1.f)
        .OnComplete(Note("done"));  // OutQuad by default
    Step(0.5f);
    EXPECT_FLOAT_EQ(value, 7.5f);
    Step(0.4f);
    EXPECT_FLOAT_EQ(value, 9.9f);
    EXPECT_EQ(Events(), "");
    Step(0.5f);  // overshooting the end lands on it
    EXPECT_EQ(value, 10.f);
    EXPECT_EQ(Events(), "done");
    // A further step must not fire the callback again; by now the finished tween has left the
    // playing count.
    Step(0.5f);
    EXPECT_EQ(Events(), "done");
    EXPECT_EQ(tweens.TotalPlaying(), 0);
}

// At a quarter of the way each component moves by a quarter of its own difference: y goes 0 to -4
// and reads -1, red and alpha fall from 1 to 0.75 while green rises to 0.25, and z goes 1 to -1
// and reads 0.5. Alpha is interpolated like the colour channels.
TEST_F(TweenTest, OtherValueTypesInterpolateEachComponent) {
    Vector2 v2(0, 0);
    Color colour(1, 0, 0, 1);
    Vector3 v3(1, 1, 1);
    auto ease = Ease::Linear;
    engine::To(*owner, [&] { return v2; }, [&](Vector2 v) { v2 = v; }, Vector2(2, -4), 1.f).SetEase(ease);
    engine::To(*owner, [&] { return colour; }, [&](Color c) { colour = c; }, Color(0, 1, 0, 0), 1.f).SetEase(ease);
    engine::To(*owner, [&] { return v3; }, [&](Vector3 v) { v3 = v; }, Vector3(3, 1, -1), 1.f).SetEase(ease);
    Step(0.25f);
    EXPECT_FLOAT_EQ(v2.x, 0.5f);
    EXPECT_FLOAT_EQ(v2.y, -1.f);
    EXPECT_FLOAT_EQ(colour.r, 0.75f);
    EXPECT_FLOAT_EQ(colour.g, 0.25f);
    EXPECT_FLOAT_EQ(colour.a, 0.75f);
    EXPECT_TRUE(Near(v3, Vector3(1.5f, 1, 0.5f)));
}

TEST_F(TweenTest, LoopTypes) {
    struct Case {
        const char* name;
        int loops;
        LoopType type;
        float at;
        float expected;
    };
    // 0 → 10 over 1 s, linear.
    const Case cases[] = {
        {"restart, second loop", 3, LoopType::Restart, 1.25f, 2.5f},
        {"restart ends at the end", 3, LoopType::Restart, 5.f, 10.f},
        {"yoyo comes back", 2, LoopType::Yoyo, 1.25f, 7.5f},
        {"yoyo even loops end at the start", 2, LoopType::Yoyo, 5.f, 0.f},
        {"yoyo odd loops end at the end", 3, LoopType::Yoyo, 5.f, 10.f},
        {"incremental carries on", 3, LoopType::Incremental, 1.25f, 12.5f},
        {"incremental ends at loops times the change", 3, LoopType::Incremental, 5.f, 30.f},
        {"infinite restart", -1, LoopType::Restart, 7.75f, 7.5f},
        {"infinite yoyo", -1, LoopType::Yoyo, 7.75f, 2.5f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        float value = 0;
        int completed = 0;
        Tween t = FloatTo(value, 10.f, 1.f).SetLoops(c.loops, c.type).OnComplete([&] { ++completed; });
        // Time is fed in quarter seconds, so loop boundaries are crossed in small steps: 1.25 s
        // takes five steps, and 5 s keeps stepping well after a three-loop tween has ended. The
        // small tolerance keeps rounding from dropping the last step.
        for (float played = 0; played + 0.25f <= c.at + 1e-4f; played += 0.25f) Step(0.25f);
        EXPECT_NEAR(value, c.expected, 1e-4f);
        // An infinite tween has loops = -1 and must not count as finished however long it plays;
        // the finite ones last one second per loop, so the loop count can be compared with the
        // time directly.
        const bool finished = c.loops > 0 && c.at >= c.loops;
        EXPECT_EQ(completed, finished ? 1 : 0);
        EXPECT_EQ(t.IsActive(), !finished);
        // Infinite and unfinished tweens are still running here, and their callbacks refer to
        // locals of this loop body. They have to be killed before those locals go out of scope and
        // the next case steps time.
        tweens.KillAll();
        Step(0);
    }
}

// The two steps add up to 0.75 s, of which 0.5 is delay. The start value is read when the delay
// ends, not at creation, so the result is 4 + 0.25 × (10 - 4) = 5.5; a start from 0 would read
// 2.5. Elapsed leaves the delay out.
TEST_F(TweenTest, DelayWaitsThenStartsFromTheValueAtThatMoment) {
    float value = 0;
    Tween t = FloatTo(value, 10.f, 1.f).SetDelay(0.5f).SetId("late").OnStart(Note("start"));
    Step(0.3f);
    EXPECT_EQ(Events(), "");
    EXPECT_TRUE(t.IsPlaying());
    value = 4;  // changed while the tween waits: it starts from here
    Step(0.45f);  // 0.25 s past the delay
    EXPECT_EQ(Events(), "start");
    EXPECT_FLOAT_EQ(value, 5.5f);
    EXPECT_FLOAT_EQ(t.Elapsed(), 0.25f);
}

// Being known under an id and being counted as playing are separate: a waiting tween is both, a
// paused one keeps its id but leaves the playing count.
TEST_F(TweenTest, IsTweeningCountsADelayedTween) {
    float value = 0;
    FloatTo(value, 1.f, 0.5f).SetDelay(2.f).SetId("intro");
    EXPECT_TRUE(tweens.IsTweening("intro"));
    EXPECT_FALSE(tweens.IsTweening("other"));
    EXPECT_EQ(tweens.TotalPlaying(), 1);
    Step(1.f);
    EXPECT_TRUE(tweens.IsTweening("intro"));
    EXPECT_EQ(value, 0.f);
    tweens.Pause("intro");
    EXPECT_TRUE(tweens.IsTweening("intro"));
    EXPECT_EQ(tweens.TotalPlaying(), 0);
    // Five seconds would outlast the rest of the delay and the whole tween, but a paused tween
    // does not use up its delay either. After Play one second of delay is still left, then the
    // half second of movement.
    Step(5.f);
    EXPECT_EQ(value, 0.f);
    tweens.Play("intro");
    Step(1.f);
    Step(0.5f);
    EXPECT_EQ(value, 1.f);
    EXPECT_FALSE(tweens.IsTweening("intro"));
}

TEST_F(TweenTest, ZeroDelayAndZeroDurationFireOnTheNextUpdateNotBefore) {
    float value = 0;
    FloatTo(value, 5.f, 0.f).SetDelay(0.f).OnStart(Note("start")).OnUpdate(Note("update")).OnComplete(Note("done"));
    EXPECT_EQ(value, 0.f);
    EXPECT_EQ(Events(), "");
    Step(0);  // even a frame of no time plays it
    EXPECT_EQ(value, 5.f);
    EXPECT_EQ(Events(), "start update done");

    // Created from a callback during an update: it waits for the next one.
    float other = 0;
    // The inner tween has no duration, so it would finish at once if the running update picked it
    // up. That it stays at 0 until the following Step shows that tweens added during an update are
    // left out of that pass.
    FloatTo(value, 1.f, 1.f).OnComplete([&] { FloatTo(other, 3.f, 0.f).OnComplete(Note("inner")); });
    Step(1.f);
    EXPECT_EQ(other, 0.f);
    EXPECT_EQ(Events(), "start update done");
    Step(0);
    EXPECT_EQ(other, 3.f);
    EXPECT_EQ(Events(), "start update done inner");
}

// The end point is fixed when the delay runs out: (5, 0, 0) plus (0, 10, 0), not the creation
// position plus the delta. The first half second is used up by the delay, so the second one brings
// the box halfway, to y = 5.
TEST_F(TweenTest, RelativeMoveIsByADeltaFromWhereTheObjectIsWhenItStarts) {
    auto go = Make("Box");
    go->transform().SetPosition(Vector3(1, 2, 3));
    engine::DOMoveRelative(go->transform(), Vector3(0, 10, 0), 1.f).SetEase(Ease::Linear).SetDelay(0.5f);
    go->transform().SetPosition(Vector3(5, 0, 0));  // moved after creation, before the start
    Step(0.5f);
    Step(0.5f);
    EXPECT_TRUE(Near(go->transform().position(), Vector3(5, 5, 0)));
    Step(1.f);
    EXPECT_TRUE(Near(go->transform().position(), Vector3(5, 10, 0)));

    // SetRelative on any value tween; the local move of a child is relative to its parent.
    auto child = engine::GameObject::Create("Child", &go->transform());
    child->transform().SetLocalPosition(Vector3(1, 0, 0));
    engine::DOLocalMove(child->transform(), Vector3(0, 0, 2), 1.f).SetRelative().SetEase(Ease::Linear);
    float value = 3;
    FloatTo(value, 2.f, 1.f).SetRelative();
    // The child ends at local (1, 0, 0) + (0, 0, 2); with the parent resting at (5, 10, 0) that is
    // (6, 10, 2) in the world. The float goes from 3 to 3 + 2.
    Step(1.f);
    EXPECT_TRUE(Near(child->transform().localPosition(), Vector3(1, 0, 2)));
    EXPECT_TRUE(Near(child->transform().position(), Vector3(6, 10, 2)));
    EXPECT_EQ(value, 5.f);
}

// Scale and position tweens run side by side on one transform without disturbing each other. The
// scalar DOScale fills all three axes, and the later vector version starts from that (3, 3, 3), so
// halfway to (1, 2, 1) it reads (2, 2.5, 2).
TEST_F(TweenTest, ScaleAndMoveShortcuts) {
    auto go = Make("Box");
    auto& tr = go->transform();
    engine::DOScale(tr, 3.f, 1.f).SetEase(Ease::Linear);
    engine::DOMove(tr, Vector3(4, 0, 0), 2.f).SetEase(Ease::Linear);
    Step(1.f);
    EXPECT_TRUE(Near(tr.localScale(), Vector3(3, 3, 3)));
    EXPECT_TRUE(Near(tr.position(), Vector3(2, 0, 0)));
    engine::DOLocalScale(tr, Vector3(1, 2, 1), 1.f).SetEase(Ease::Linear);
    Step(0.5f);
    EXPECT_TRUE(Near(tr.localScale(), Vector3(2, 2.5f, 2)));
}

// Step takes the scaled delta first and the unscaled one second. SetUpdate(true) switches a tween
// to the unscaled delta, but the manager's own time scale still multiplies it.
TEST_F(TweenTest, GlobalTimeScaleAppliesToAllAndIgnoringTweensUseTheUnscaledDelta) {
    float scaled = 0, unscaled = 0;
    FloatTo(scaled, 10.f, 1.f);
    FloatTo(unscaled, 10.f, 1.f).SetUpdate(true);
    tweens.SetTimeScale(0.5f);
    EXPECT_EQ(tweens.timeScale(), 0.5f);
    Step(0.2f, 1.f);  // the game runs at 0.2 × real time
    EXPECT_FLOAT_EQ(scaled, 1.f);   // 0.2 × 0.5
    EXPECT_FLOAT_EQ(unscaled, 5.f);  // 1.0 × 0.5
    {
        testing_support::ExpectLog warn(engine::LogLevel::Warning, "[TweenManager.SetTimeScale]");
        tweens.SetTimeScale(-1.f);
    }
    // After the negative value a full second moves nothing, so it acts as a scale of zero. Had the
    // old 0.5 stayed in force, the value would have gone on to 6.
    Step(1.f);
    EXPECT_FLOAT_EQ(scaled, 1.f);
}

// Auto-kill is off so that one handle can be paused, completed and restarted through the whole
// test. The paused half second does not count: 0.2 s before and 0.3 s after it give 5.
TEST_F(TweenTest, PausePlayRestartAndComplete) {
    float value = 0;
    Tween t = FloatTo(value, 10.f, 1.f).SetAutoKill(false).OnStart(Note("start")).OnComplete(Note("done"));
    Step(0.2f);
    t.Pause();
    EXPECT_FALSE(t.IsPlaying());
    Step(0.5f);
    EXPECT_FLOAT_EQ(value, 2.f);
    t.Play();
    Step(0.3f);
    EXPECT_FLOAT_EQ(value, 5.f);

    t.Restart();  // back to the start at once; OnStart does not fire again
    EXPECT_EQ(value, 0.f);
    Step(0.1f);
    EXPECT_FLOAT_EQ(value, 1.f);

    t.Complete();
    EXPECT_EQ(value, 10.f);
    EXPECT_EQ(Events(), "start done");
    EXPECT_TRUE(t.IsComplete());
    EXPECT_TRUE(t.IsActive());  // kept: auto-kill is off
    // Completing an already complete tween must not fire OnComplete twice; only a Restart makes it
    // able to finish, and report, again.
    t.Complete();
    EXPECT_EQ(Events(), "start done");

    t.Restart();
    Step(1.f);
    EXPECT_EQ(Events(), "start done done");
    EXPECT_FLOAT_EQ(t.Duration(), 1.f);
    EXPECT_FLOAT_EQ(t.Elapsed(), 1.f);
}

// No Step is needed: Complete skips the remaining delay, reads the start value as a normal start
// would, and jumps to 2 + 10 = 12. Auto-kill then follows within the same call, so the kill event
// comes after the completion event.
TEST_F(TweenTest, CompleteOnAWaitingTweenStartsItAndJumpsToTheEnd) {
    float value = 2;
    Tween t = FloatTo(value, 10.f, 1.f).SetDelay(5.f).SetRelative().OnComplete(Note("done")).OnKill(Note("kill"));
    EXPECT_EQ(tweens.Complete("nothing"), 0);
    t.Complete();
    EXPECT_EQ(value, 12.f);
    EXPECT_EQ(Events(), "done kill");
    EXPECT_FALSE(t.IsActive());
}

// An endless tween has no end to jump to, so Complete by id reports 0 tweens and leaves the value
// alone. The total duration is infinite, while Duration(false) gives the length of a single loop.
// Kill with its complete flag set still removes the tween but fires no completion.
TEST_F(TweenTest, CompleteHasNoEffectOnInfiniteLoops) {
    float value = 0;
    Tween t = FloatTo(value, 10.f, 1.f).SetLoops(-1).SetId("spin").OnComplete(Note("done")).OnKill(Note("kill"));
    Step(0.5f);
    EXPECT_EQ(tweens.Complete("spin"), 0);
    EXPECT_FLOAT_EQ(value, 5.f);
    EXPECT_TRUE(std::isinf(t.Duration()));
    EXPECT_FLOAT_EQ(t.Duration(false), 1.f);
    tweens.Kill("spin", true);  // still killed, where it stands
    EXPECT_FLOAT_EQ(value, 5.f);
    EXPECT_EQ(Events(), "kill");
}

// The kill calls return how many tweens they hit. A shortcut's target is the transform it moves,
// while SetTarget(a) names the object, so the two KillByTarget calls each find a different tween.
TEST_F(TweenTest, KillByIdTargetAndAll) {
    auto a = Make("A"), b = Make("B");
    float x = 0, y = 0, z = 0;
    engine::DOMove(a->transform(), Vector3(1, 0, 0), 1.f).OnKill(Note("a"));
    engine::DOScale(b->transform(), 2.f, 1.f).OnKill(Note("b")).SetId("pulse");
    FloatTo(x, 1.f, 1.f).SetTarget(a).OnKill(Note("x"));
    FloatTo(y, 1.f, 1.f).SetId("pulse").OnComplete(Note("y done")).OnKill(Note("y"));
    FloatTo(z, 1.f, 1.f).OnKill(Note("z"));
    EXPECT_EQ(tweens.KillByTarget(a), 1);  // the move targets the transform, not the object
    EXPECT_EQ(Events(), "x");
    EXPECT_EQ(tweens.KillByTarget(a->transform()), 1);
    EXPECT_EQ(Events(), "x a");
    // The id matches tweens of different kinds and targets. With the complete flag each one jumps
    // to its end and is killed before the next is handled, in creation order, which is why "y
    // done" stands between "b" and "y".
    EXPECT_EQ(tweens.Kill("pulse", true), 2);
    EXPECT_EQ(y, 1.f);
    EXPECT_EQ(b->transform().localScale(), Vector3(2, 2, 2));
    EXPECT_EQ(Events(), "x a b y done y");
    EXPECT_EQ(tweens.KillAll(), 1);
    EXPECT_EQ(Events(), "x a b y done y z");
    EXPECT_EQ(tweens.TotalPlaying(), 0);
}

TEST_F(TweenTest, HandlesOutliveTheirTweensAndManager) {
    float value = 0;
    Tween t = FloatTo(value, 1.f, 0.1f);
    Step(0.2f);
    EXPECT_FALSE(t.IsActive());
    // Every call on a dead handle is a no-op, also once its slot is reused by another tween.
    Tween reuse = FloatTo(value, 5.f, 1.f);
    t.SetEase(Ease::InQuad).Pause().Kill();
    EXPECT_TRUE(reuse.IsPlaying());
    EXPECT_EQ(t.Elapsed(), 0.f);

    // The default handle refers to no tween until it is assigned. The manager then dies at the end
    // of the inner block while the handle lives on, so the handle must notice that the manager is
    // gone before using it.
    Tween orphan;
    {
        engine::TweenManager local;
        orphan = local.To(*owner, [&] { return value; }, [&](float v) { value = v; }, 3.f, 1.f);
        EXPECT_TRUE(orphan.IsActive());
    }
    EXPECT_FALSE(orphan.IsActive());
    orphan.Restart().Complete().Kill(true);
}

// Refused calls log and hand back an inactive handle or leave the tween as it was, so chained code
// keeps working. Clearing the current manager is limited to its block; the later cases need it
// again.
TEST_F(TweenTest, MisuseIsRefusedWithALogLine) {
    {
        testing_support::ExpectLog error(engine::LogLevel::Error, "the getter and the setter are both required");
        Tween t = engine::DOFloat(*owner, nullptr, [](float) {}, 1.f, 1.f);
        EXPECT_FALSE(t.IsActive());
    }
    {
        engine::ScopedCurrent<engine::TweenManager> none(nullptr);
        testing_support::ExpectLog error(engine::LogLevel::Error, "[DOMove] no TweenManager is current");
        EXPECT_FALSE(engine::DOMove(owner->transform(), Vector3(1), 1.f).IsActive());
    }
    float value = 0;
    Tween t = FloatTo(value, 1.f, 1.f);
    // One step is needed first: SetDelay is refused only once the tween has started.
    Step(0.1f);
    {
        testing_support::ExpectLog warn(engine::LogLevel::Warning, "[Tween.SetDelay] the tween has already started");
        t.SetDelay(1.f);
    }
    {
        testing_support::ExpectLog error(engine::LogLevel::Error, "[TweenManager.Update] called from inside");
        FloatTo(value, 2.f, 1.f).OnUpdate([&] { tweens.Update(1.f, 1.f); });
        Step(0.1f);
    }
}

}  // namespace
}  // namespace tween_test
