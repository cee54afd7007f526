/*
 * Builds sequences out of tweens, gaps and callbacks, steps them by hand and compares both the
 * animated values and the ordered log of callbacks that fired. A sequence is laid out first and
 * then played: once it has started or been nested its timeline is fixed, and its nested tweens
 * answer to it and no longer to the manager. The log belongs to the fixture and accumulates over a
 * test, so each expected string holds everything since the last clear.
 */
#include <gtest/gtest.h>

#include "TweenFixture.h"
#include "support/LogCapture.h"

namespace tween_test {
namespace {

using engine::Ease;
using engine::LoopType;
using engine::Sequence;
using engine::Tween;
using engine::Vector3;

class SequenceTest : public TweenFixture {
protected:
    Sequence NewSequence() { return tweens.CreateSequence(*owner); }
};

TEST_F(SequenceTest, AppendJoinInsertIntervalsAndCallbacksPlaceOnOneTimeline) {
    float a = 0, b = 0, c = 0, d = 0;
    Sequence s = NewSequence()
                     .Append(FloatTo(a, 1, 1))     // [0, 1]
                     .Join(FloatTo(b, 1, 0.5f))    // [0, 0.5], with a
                     .AppendInterval(0.5f)          // [1, 1.5]
                     .AppendCallback(Note("cb"))    // 1.5
                     .Append(FloatTo(c, 1, 1))     // [1.5, 2.5]
                     .InsertCallback(0.25f, Note("early"))
                     .Insert(2.f, FloatTo(d, 1, 1).SetDelay(0.5f))  // its delay moves it to [2.5, 3.5]
                     .PrependInterval(1.f);         // everything one second later
    // The inserted tween ends last, at 2 + 0.5 + 1 = 3.5, and the prepended second shifts that to
    // 4.5.
    EXPECT_FLOAT_EQ(s.Duration(), 4.5f);
    struct Sample {
        float at, a, b, c, d;
        const char* events;
    };
    // Times include the prepended second, so the callback placed at 1.5 is due at 2.5. They are
    // multiples of a quarter second, exact in a float, so a step can land right on a callback's
    // time.
    const Sample samples[] = {
        {1.00f, 0, 0, 0, 0, ""},
        {1.25f, 0.25f, 0.5f, 0, 0, "early"},
        {2.25f, 1, 1, 0, 0, "early"},
        {2.50f, 1, 1, 0, 0, "early cb"},
        {3.50f, 1, 1, 1, 0, "early cb"},
        {4.00f, 1, 1, 1, 0.5f, "early cb"},
        {4.50f, 1, 1, 1, 1, "early cb done"},
    };
    s.OnComplete(Note("done"));
    float played = 0;
    for (const Sample& sample : samples) {
        SCOPED_TRACE(sample.at);
        // Steps take elapsed time, so each sample advances by its distance from the one before.
        Step(sample.at - played);
        played = sample.at;
        EXPECT_NEAR(a, sample.a, 1e-5f);
        EXPECT_NEAR(b, sample.b, 1e-5f);
        EXPECT_NEAR(c, sample.c, 1e-5f);
        EXPECT_NEAR(d, sample.d, 1e-5f);
        EXPECT_EQ(Events(), sample.events);
    }
    // A sequence that completes is killed automatically unless told otherwise.
    EXPECT_FALSE(s.IsActive());
}

// Two sequences with ids under a tween time scale of 0.3: "s" is killed where it stands, "t" is
// killed with completion, "u" is completed before it even started.
TEST_F(SequenceTest, KilledByIdWithAndWithoutCompletionUnderAGlobalTimeScale) {
    // The tweens keep references to these floats, so the values have to outlive the sequences that
    // write them.
    struct Values {
        float a = 0, b = 0;
    } s, t, u;
    auto make = [&](const std::string& id, Values& v) {
        return NewSequence()
            .Append(FloatTo(v.a, 10, 1).OnComplete(Note(id + ".a")))
            .AppendCallback(Note(id + ".mid"))
            .Append(FloatTo(v.b, 20, 1).OnStart(Note(id + ".b")))
            .SetId(id)
            .OnStart(Note(id + ".start"))
            .OnComplete(Note(id + ".complete"))
            .OnKill(Note(id + ".kill"));
    };
    // Each one-second step now advances tweens by 0.3 s.
    tweens.SetTimeScale(0.3f);
    make("s", s);
    make("t", t);
    // Four such steps come to 1.2 s, far short of this delay, so the sequence is still waiting
    // when it is killed.
    make("u", u).SetDelay(10.f);

    Step(1.f);
    Step(1.f);  // 0.6 s of tween time
    EXPECT_NEAR(s.a, 6.f, 1e-4f);
    EXPECT_NEAR(t.a, 6.f, 1e-4f);
    EXPECT_EQ(Events(), "s.start t.start");
    // Kill returns how many tweens matched. Without completion the values stay where they stand
    // and only OnKill fires.
    EXPECT_EQ(tweens.Kill("s"), 1);
    EXPECT_EQ(Events(), "s.start t.start s.kill");
    EXPECT_FALSE(tweens.IsTweening("s"));
    EXPECT_TRUE(tweens.IsTweening("u"));  // still waiting its delay

    Step(1.f);
    Step(1.f);  // 1.2 s: t's first tween is done, its second has played 0.2 s
    EXPECT_NEAR(s.a, 6.f, 1e-4f);
    EXPECT_EQ(s.b, 0.f);
    EXPECT_EQ(t.a, 10.f);
    // The second tween has run 0.2 of its one second towards 20, which is 4.
    EXPECT_NEAR(t.b, 4.f, 1e-4f);
    EXPECT_EQ(Events(), "s.start t.start s.kill t.a t.mid t.b");

    // Completing jumps to the end values; only the sequence's own OnComplete fires, not the
    // callbacks placed inside it or those of its nested tweens.
    EXPECT_EQ(tweens.Kill("t", true), 1);
    EXPECT_EQ(t.b, 20.f);
    // Completing a sequence that never started still writes both end values, yet logs no u.start.
    EXPECT_EQ(tweens.Kill("u", true), 1);
    EXPECT_EQ(u.a, 10.f);
    EXPECT_EQ(u.b, 20.f);
    EXPECT_EQ(Events(), "s.start t.start s.kill t.a t.mid t.b t.complete t.kill u.complete u.kill");
    EXPECT_EQ(tweens.TotalPlaying(), 0);
    // One more step shows that nothing killed above is still queued to play or call back.
    Step(1.f);
    EXPECT_EQ(Events(), "s.start t.start s.kill t.a t.mid t.b t.complete t.kill u.complete u.kill");
}

TEST_F(SequenceTest, LoopsReplayTheTimelineAndItsCallbacks) {
    struct Case {
        const char* name;
        LoopType type;
        // After one second Restart reads 0, not 1, because the end of the first loop is already
        // the start of the second. Yoyo reads 1 there and turns back.
        float values[4];  // a after each half second
        const char* events;
    };
    // Yoyo logs "end" once, at the turning point, and "begin" again when it arrives back at time
    // 0. Restart passes both callbacks in each loop.
    const Case cases[] = {
        {"restart", LoopType::Restart, {0.5f, 0.f, 0.5f, 1.f}, "begin end begin end done"},
        {"yoyo plays back through its callbacks", LoopType::Yoyo, {0.5f, 1.f, 0.5f, 0.f}, "begin end begin done"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        events.clear();
        float a = 0;
        NewSequence()
            .Append(FloatTo(a, 1, 1))
            .AppendCallback(Note("end"))
            .InsertCallback(0, Note("begin"))
            .SetLoops(2, c.type)
            .OnComplete(Note("done"));
        for (float expected : c.values) {
            Step(0.5f);
            EXPECT_NEAR(a, expected, 1e-5f);
        }
        EXPECT_EQ(Events(), c.events);
    }
}

TEST_F(SequenceTest, NestedTweensStartWhenReachedSoRelativeMovesChain) {
    auto go = Make("Box");
    Sequence s = NewSequence()
                     .Append(engine::DOMoveRelative(go->transform(), Vector3(1, 0, 0), 1).SetEase(Ease::Linear))
                     .Append(engine::DOMoveRelative(go->transform(), Vector3(0, 2, 0), 1).SetEase(Ease::Linear));
    Step(1.5f);
    // The second move took its start from (1, 0, 0) when it was reached. Had it read the position
    // when it was created, it would be heading for (0, 2, 0).
    EXPECT_TRUE(Near(go->transform().position(), Vector3(1, 1, 0)));
    s.Complete();
    EXPECT_TRUE(Near(go->transform().position(), Vector3(1, 2, 0)));

    // Restart puts every nested tween back to its start values and plays again.
    auto box = Make("Box2");
    Sequence r = NewSequence()
                     .Append(engine::DOMoveRelative(box->transform(), Vector3(1, 0, 0), 1).SetEase(Ease::Linear))
                     .Append(engine::DOMoveRelative(box->transform(), Vector3(0, 2, 0), 1).SetEase(Ease::Linear))
                     .InsertCallback(0, Note("zero"))
                     .SetAutoKill(false);
    Step(2.f);
    EXPECT_TRUE(Near(box->transform().position(), Vector3(1, 2, 0)));
    // Possible only because auto-kill is off; otherwise the sequence would have been gone once it
    // completed. The position goes back at once, before any further step.
    r.Restart();
    EXPECT_TRUE(Near(box->transform().position(), Vector3(0, 0, 0)));
    Step(0.5f);
    EXPECT_TRUE(Near(box->transform().position(), Vector3(0.5f, 0, 0)));
    // The callback at time 0 fires once in the first run and once more after the restart.
    EXPECT_EQ(Events(), "zero zero");
}

TEST_F(SequenceTest, SequencesNestAndOwnTheirTweens) {
    float a = 0, b = 0;
    Tween inner1 = FloatTo(a, 1, 1).OnComplete(Note("a"));
    Sequence inner = NewSequence().Append(inner1).AppendCallback(Note("inner end")).SetLoops(2).SetId("inner");
    Sequence outer = NewSequence().AppendInterval(0.5f).Append(inner).Append(FloatTo(b, 1, 1)).SetId("outer");
    // The gap of 0.5, two loops of the one-second inner sequence and the last tween of 1 add up to
    // 3.5.
    EXPECT_FLOAT_EQ(outer.Duration(), 3.5f);
    EXPECT_FALSE(tweens.IsTweening("inner"));  // nested ids are the sequence's business
    Step(1.f);
    EXPECT_FLOAT_EQ(a, 0.5f);
    {
        testing_support::ExpectLog error(engine::LogLevel::Error, "[Tween.Kill] the tween belongs to a sequence");
        // A nested tween cannot be killed on its own: the call logs an error and leaves it active.
        inner1.Kill();
    }
    EXPECT_TRUE(inner1.IsActive());
    // Outer time is now 2, so the inner sequence is at 1.5, halfway through its second loop.
    Step(1.f);
    EXPECT_FLOAT_EQ(a, 0.5f);  // second loop of the inner sequence
    EXPECT_EQ(Events(), "a inner end");
    // Only the outer sequence counts as playing, not what is nested in it.
    EXPECT_EQ(tweens.TotalPlaying(), 1);
    // Killing the outer sequence takes everything nested with it, at any depth, and the values
    // stay as they are.
    tweens.Kill("outer");
    EXPECT_FALSE(inner.IsActive());
    EXPECT_FALSE(inner1.IsActive());
    Step(5.f);
    EXPECT_FLOAT_EQ(a, 0.5f);
    EXPECT_EQ(b, 0.f);
}

TEST_F(SequenceTest, ATimelineCannotChangeOnceStartedOrNested) {
    float a = 0;
    Sequence s = NewSequence().Append(FloatTo(a, 1, 1));
    Tween started = FloatTo(a, 2, 1);
    // This step starts both the sequence and the loose tween, which is what makes the first two
    // calls below illegal.
    Step(0.1f);
    {
        testing_support::ExpectLog error(engine::LogLevel::Error, "[Sequence.Append] the sequence has started");
        s.Append(FloatTo(a, 3, 1));
    }
    Sequence fresh = NewSequence();
    {
        testing_support::ExpectLog error(engine::LogLevel::Error, "[Sequence.Join] the tween has started");
        fresh.Join(started);
    }
    {
        testing_support::ExpectLog error(engine::LogLevel::Error, "a sequence cannot contain itself");
        fresh.Append(fresh);
    }
    {
        testing_support::ExpectLog warn(engine::LogLevel::Warning, "infinite loops inside a sequence play once");
        // Endless loops would give the sequence no finite length, so the tween is accepted with a
        // warning and counted as one pass.
        fresh.Append(FloatTo(a, 1, 1).SetLoops(-1));
    }
    // The refused Join and the refused self-append added nothing, so the duration is that of the
    // one accepted tween.
    EXPECT_FLOAT_EQ(fresh.Duration(), 1.f);
}

TEST_F(SequenceTest, ACallbackThatKillsItsSequenceStopsTheWalk) {
    float a = 0;
    Sequence s = NewSequence()
                     .AppendCallback([&] { tweens.Kill("self"); })
                     .AppendCallback(Note("same time, after the kill"))
                     .Append(FloatTo(a, 1, 1))
                     .SetId("self")
                     .OnKill(Note("kill"));
    // Without the kill this step would also log the second callback, due at the same time 0, and
    // bring the value to 0.5.
    Step(0.5f);
    EXPECT_EQ(Events(), "kill");
    EXPECT_EQ(a, 0.f);
    EXPECT_FALSE(s.IsActive());
}

}  // namespace
}  // namespace tween_test
