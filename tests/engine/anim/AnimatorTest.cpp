/*
 * Drives an animator frame by frame and compares the states and times it reports with the pose of
 * an animated child. The fixture loads a controller from JSON; the tests then call Play or
 * CrossFade or set parameters, and Step advances the clock and runs the world's updates. Play and
 * CrossFade show in the reported info at once, while transitions that depend on parameters wait
 * for the next Step. Tests of triggers and int parameters replace the fixture's controller with
 * one of their own. The final test parses a controller alone, without a world.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "AnimFixture.h"
#include "engine/anim/Animator.h"
#include "support/LogCapture.h"

namespace {

using engine::Animator;
using engine::Json;

// "Box" moves from x 0 to 2 over clip "a" (2 s) and from 10 to 11 over "b" (1 s); "spin" loops
// the scale over 1 s. Layer "Overlay" has a state that pins the box at y 5.
const char* kController = R"({
  "clips": [
    {"name": "a", "length": 2, "tracks": [{"path": "Box", "property": "position", "keys": [{"t": 0, "v": [0, 0, 0]}, {"t": 2, "v": [2, 0, 0]}]}]},
    {"name": "b", "length": 1, "tracks": [{"path": "Box", "property": "position", "keys": [{"t": 0, "v": [10, 0, 0]}, {"t": 1, "v": [11, 0, 0]}]}]},
    {"name": "spin", "length": 1, "loop": true, "tracks": [{"path": "Box", "property": "scale", "keys": [{"t": 0, "v": [1, 1, 1]}, {"t": 1, "v": [2, 2, 2]}]}]},
    {"name": "pin", "length": 1, "tracks": [{"path": "Box", "property": "position", "keys": [{"t": 0, "v": [0, 5, 0]}]}]}
  ],
  "layers": [
    {"name": "Base", "defaultState": "A", "states": [{"name": "A", "clip": "a"}, {"name": "B", "clip": "b"}, {"name": "Spin", "clip": "spin"}, {"name": "Null"}]},
    {"name": "Overlay", "weight": 0.5, "defaultState": "Empty", "states": [{"name": "Empty"}, {"name": "Pin", "clip": "pin"}]}
  ]
})";

// A root "Panel" with an animator and its animated child "Box".
class AnimatorFixture : public anim_test::AnimFixture {
protected:
    // The base SetUp comes first because it creates the scene the objects are made in. No Play is
    // needed afterwards: the base layer starts in its default state A at time 0.
    void SetUp() override {
        AnimFixture::SetUp();
        panel = Make("Panel");
        box = Make("Box", panel);
        animator = panel->AddComponent<Animator>();
        animator->SetController(Json::parse(kController));
    }
    float BoxX() const { return box->transform().localPosition().x; }

    engine::Ref<engine::GameObject> panel, box;
    engine::Ref<Animator> animator;
};

TEST_F(AnimatorFixture, ReportsStatesAndNormalizedTimesAcrossACrossFade) {
    struct Row {
        const char* when;
        const char* current;
        float currentTime;
        bool inTransition;
        const char* next;
        float nextTime;
        float boxX;
    };
    // Outside a transition the next state is reported with an empty name and time 0. The current
    // name is checked both directly and through IsName.
    auto check = [&](const Row& r) {
        SCOPED_TRACE(r.when);
        auto cur = animator->GetCurrentAnimatorStateInfo(0);
        auto next = animator->GetNextAnimatorStateInfo(0);
        EXPECT_EQ(cur.name, r.current);
        EXPECT_TRUE(cur.IsName(r.current));
        EXPECT_FLOAT_EQ(cur.normalizedTime, r.currentTime);
        EXPECT_EQ(animator->IsInTransition(0), r.inTransition);
        EXPECT_EQ(next.name, r.next);
        EXPECT_FLOAT_EQ(next.normalizedTime, r.nextTime);
        EXPECT_FLOAT_EQ(BoxX(), r.boxX);
    };
    // Normalized time is a fraction of the clip: 0.5 s of A's 2 s is 0.25, and x has moved 0.5 of
    // its 2 units.
    Step(0.5f);
    check({"A played a quarter", "A", 0.25f, false, "", 0.f, 0.5f});
    // Half of A's 2 s length: a fade of 1 s.
    animator->CrossFade("B", 0.5f, 0);
    // No time has passed since the fade began, so B has no weight yet and the box stays at A's x,
    // although B alone would put it at 10.
    check({"fade started", "A", 0.25f, true, "B", 0.f, 0.5f});
    // Both states keep advancing during the fade. After 0.5 s of the 1 s fade the weights are
    // equal, which gives (1 + 10.5) / 2 = 5.75.
    Step(0.5f);
    check({"half way: A at x 1, B at x 10.5, blended half and half", "A", 0.5f, true, "B", 0.5f, 5.75f});
    // When the fade ends B becomes the current state and keeps the time it gained while fading in:
    // 1 s of its 1 s clip.
    Step(0.5f);
    check({"fade done", "B", 1.f, false, "", 0.f, 11.f});
    // B does not loop, so its time counts on past 1 while the pose holds the last key at x 11.
    Step(0.5f);
    check({"B past its end", "B", 1.5f, false, "", 0.f, 11.f});
    // Fading into the state already playing, at its end: the time offset is taken.
    animator->CrossFade("B", 0.1f, 0, 1.f);
    // The same state is now both current and next, each with its own time. Both times pose the box
    // at 11, so the blend does not move it.
    check({"fade into itself", "B", 1.5f, true, "B", 1.f, 11.f});
}

TEST_F(AnimatorFixture, PlayTakesANormalizedTimeOrKeepsTheCurrentOne) {
    // The third argument is a normalized time, so 1 is the end of the 2 s clip.
    animator->Play("A", 0, 1.f);
    EXPECT_FLOAT_EQ(BoxX(), 2.f);  // posed at once
    Step(0.5f);
    // The step before added 0.5 s of 2 s, so the time kept is 1 + 0.25 = 1.25. A NaN is taken the
    // same way below.
    animator->Play("A", 0, Animator::kKeepTime);
    EXPECT_FLOAT_EQ(animator->GetCurrentAnimatorStateInfo(0).normalizedTime, 1.25f);
    animator->Play("A", 0, std::numeric_limits<float>::quiet_NaN());
    EXPECT_FLOAT_EQ(animator->GetCurrentAnimatorStateInfo(0).normalizedTime, 1.25f);
    // Without a time argument Play restarts the state, even when it is already playing.
    animator->Play("A");
    EXPECT_FLOAT_EQ(animator->GetCurrentAnimatorStateInfo(0).normalizedTime, 0.f);
    // Layer -1 leaves the layer to be found by the state's name. Keeping the time applies only to
    // the state already playing, so B does not inherit A's.
    animator->Play("B", -1, Animator::kKeepTime);  // another state starts at its beginning
    EXPECT_FLOAT_EQ(animator->GetCurrentAnimatorStateInfo(0).normalizedTime, 0.f);
    EXPECT_FLOAT_EQ(BoxX(), 10.f);

    // A looping state counts its loops in the integer part; speed scales time.
    animator->Play("Spin");
    animator->speed = 2;
    // Five steps of 0.25 s at speed 2 make 2.5 s over a 1 s clip: two full loops and a half, hence
    // time 2.5 and a scale half way between 1 and 2.
    for (int i = 0; i < 5; ++i) Step(0.25f);
    auto info = animator->GetCurrentAnimatorStateInfo(0);
    EXPECT_FLOAT_EQ(info.normalizedTime, 2.5f);
    EXPECT_TRUE(info.loop);
    EXPECT_FLOAT_EQ(info.length, 1.f);
    EXPECT_FLOAT_EQ(box->transform().localScale().x, 1.5f);

    // A state without a clip is finished at once.
    animator->Play("Null");
    // Code that waits for the normalized time to reach 1 therefore does not hang on a state
    // without a clip.
    EXPECT_FLOAT_EQ(animator->GetCurrentAnimatorStateInfo(0).normalizedTime, 1.f);
}

TEST_F(AnimatorFixture, AMissingStateIsReportedFinishedAtOnce) {
    struct Case {
        const char* name;
        int layer;      // as passed to Play
        // The layer on which the missing state must show up. It is 0 when any layer was asked for
        // and otherwise the index as given, even 3, where the controller has only two layers.
        int reportedOn;
        bool controller;
    };
    for (const Case& c : {Case{"any layer", -1, 0, true}, Case{"layer 1", 1, 1, true}, Case{"a layer the controller lacks", 3, 3, true},
                          Case{"no controller at all", -1, 0, false}}) {
        SCOPED_TRACE(c.name);
        // Each case gets its own animator, so no state is left over from the one before. The
        // holder has no Box child, and the clips' tracks then find nothing to pose.
        auto go = Make(std::string("Holder ") + c.name);
        auto a = go->AddComponent<Animator>();
        if (c.controller) a->SetController(Json::parse(kController));
        {
            testing_support::ExpectLog warn(engine::LogLevel::Warning, "no state \"Gone\"");
            a->Play("Gone", c.layer, 0.f);
        }
        // The first pass reads the report straight after Play, the second after a frame: the time
        // must stay at 1 and not grow with the clock.
        for (int frame = 0; frame < 2; ++frame) {
            auto info = a->GetCurrentAnimatorStateInfo(c.reportedOn);
            EXPECT_TRUE(info.IsName("Gone"));
            EXPECT_FLOAT_EQ(info.normalizedTime, 1.f);
            EXPECT_FALSE(a->IsInTransition(c.reportedOn));
            Step(0.1f);
        }
        // And from there a real state plays normally.
        if (c.controller && c.layer < 2) {
            a->Play("A");
            EXPECT_TRUE(a->GetCurrentAnimatorStateInfo(0).IsName("A"));
        }
    }
    // Fading to a missing state reports it the same way; fading to no name changes nothing.
    {
        testing_support::ExpectLog warn(engine::LogLevel::Warning, "no state \"Gone\"");
        // The missing state takes over as the current one in place of a fade into it.
        animator->CrossFade("Gone", 0.5f, 0);
    }
    EXPECT_TRUE(animator->GetCurrentAnimatorStateInfo(0).IsName("Gone"));
    animator->Play("B");
    {
        testing_support::ExpectLog warn(engine::LogLevel::Warning, "no state named");
        // Without a name there is nothing to report, so B stays current and no transition begins.
        animator->CrossFade("", 0.1f, 0, 1.f);
    }
    EXPECT_TRUE(animator->GetCurrentAnimatorStateInfo(0).IsName("B"));
    EXPECT_FALSE(animator->IsInTransition(0));
}

// Idle loops until "open" fires; Open plays once and returns by exit time; any state goes to
// High (fading over 0.5 s) while "level" is above 2.
const char* kTriggerController = R"({
  "clips": [{"name": "idle", "length": 1, "loop": true}, {"name": "open", "length": 1}],
  "parameters": [{"name": "open", "type": "trigger"}, {"name": "level", "type": "int"}, {"name": "lit", "type": "bool", "default": true}],
  "layers": [{"name": "Base", "states": [
      {"name": "Idle", "clip": "idle", "transitions": [{"to": "Open", "conditions": [{"param": "open"}]}]},
      {"name": "Open", "clip": "open", "transitions": [{"to": "Idle", "exitTime": 1}]},
      {"name": "High", "clip": "open"}],
    "anyState": [{"to": "High", "duration": 0.5, "conditions": [{"param": "level", "mode": "greater", "value": 2}]}]}]
})";

TEST_F(AnimatorFixture, ATriggerFiresItsTransitionOnceAndIsUsedUp) {
    // This controller names no default state, so its layer starts in the first one listed, Idle.
    // Its clips have lengths but no tracks: only states and times matter here.
    animator->SetController(Json::parse(kTriggerController));
    auto current = [&] { return animator->GetCurrentAnimatorStateInfo(0); };
    EXPECT_TRUE(animator->GetBool("lit"));  // defaults apply
    Step(0.25f);
    EXPECT_TRUE(current().IsName("Idle"));

    animator->SetTrigger("open");
    animator->ResetTrigger("open");
    Step(0.25f);
    EXPECT_TRUE(current().IsName("Idle")) << "a reset trigger fires nothing";

    animator->SetTrigger("open");
    EXPECT_TRUE(current().IsName("Idle")) << "transitions are taken when the animator updates";
    // This transition has no duration, so Open replaces Idle within the update. Open starts at 0
    // and is not credited with the 0.25 s of the step that switched to it.
    Step(0.25f);
    EXPECT_TRUE(current().IsName("Open"));
    EXPECT_FLOAT_EQ(current().normalizedTime, 0.f);
    Step(0.5f);
    EXPECT_TRUE(current().IsName("Open"));
    // Open reaches normalized time 1 in this step, which meets its exit time, and the change to
    // Idle happens in the same update.
    Step(0.5f);
    EXPECT_TRUE(current().IsName("Idle")) << "back by exit time";
    // Two steps are needed to see this: a trigger still set would switch to Open in the first and
    // leave it at 0.25 in the second.
    Step(0.25f);
    Step(0.25f);
    EXPECT_TRUE(current().IsName("Idle")) << "the trigger was used up";

    // The greater mode is strict, so a level of 2 does not pass a condition with the value 2.
    animator->SetInteger("level", 2);
    Step(0.25f);
    EXPECT_FALSE(animator->IsInTransition(0));
    animator->SetInteger("level", 3);
    Step(0.25f);
    EXPECT_TRUE(animator->IsInTransition(0));
    EXPECT_TRUE(animator->GetNextAnimatorStateInfo(0).IsName("High"));
    // The fade began in the step before with nothing of it elapsed, so this step covers its whole
    // 0.5 s.
    Step(0.5f);
    EXPECT_FALSE(animator->IsInTransition(0));
    EXPECT_TRUE(current().IsName("High"));
    // The level is still 3 and the condition still holds, because an int parameter is not used up
    // as a trigger is. Without the check on its own target, High would restart again and again.
    Step(0.25f);
    EXPECT_FALSE(animator->IsInTransition(0)) << "an any-state transition does not restart its own target";
    EXPECT_EQ(animator->GetInteger("level"), 3);
}

// Int parameters are kept as floats, where INT_MAX becomes 2^31: reading one back must not cast
// that unchecked, and a condition's value beyond int's range (a controller file may write 1e30)
// stands for the end of the range.
TEST_F(AnimatorFixture, IntParametersKeepTheEndsOfIntsRange) {
    animator->SetController(Json::parse(kTriggerController));
    // The minimum is a negative power of two, which a float holds exactly, so of the two ends only
    // the maximum is rounded. The small negative value covers the ordinary path.
    for (int value : {std::numeric_limits<int>::max(), std::numeric_limits<int>::min(), -5}) {
        SCOPED_TRACE(value);
        animator->SetInteger("level", value);
        EXPECT_EQ(animator->GetInteger("level"), value);
    }

    // The value 1e30 is held to the largest int, so equals can be met by INT_MAX and by nothing as
    // small as 5. The states need no clips for this.
    animator->SetController(Json::parse(R"({
      "parameters": [{"name": "n", "type": "int"}],
      "layers": [{"name": "Base", "states": [{"name": "Low"}, {"name": "Top"}],
        "anyState": [{"to": "Top", "conditions": [{"param": "n", "mode": "equals", "value": 1e30}]}]}]
    })"));
    animator->SetInteger("n", 5);
    Step(0.25f);
    EXPECT_TRUE(animator->GetCurrentAnimatorStateInfo(0).IsName("Low"));
    animator->SetInteger("n", std::numeric_limits<int>::max());
    Step(0.25f);
    EXPECT_TRUE(animator->GetCurrentAnimatorStateInfo(0).IsName("Top"));
}

// A setter checks both the name and the declared type. The controller has no "speedy", and "lit"
// is a bool, which SetTrigger does not accept.
TEST_F(AnimatorFixture, ParametersOfAnotherNameOrTypeAreRefused) {
    animator->SetController(Json::parse(kTriggerController));
    {
        testing_support::ExpectLog warn(engine::LogLevel::Warning, "has no parameter \"speedy\"");
        animator->SetFloat("speedy", 1);
    }
    {
        testing_support::ExpectLog warn(engine::LogLevel::Warning, "parameter \"lit\" of \"Panel\" is of another type");
        animator->SetTrigger("lit");
    }
    EXPECT_TRUE(animator->GetBool("lit"));
}

// The overlay layer rests in Empty, which has no clip, so the base layer's pose stays unmixed
// until Pin is played here.
TEST_F(AnimatorFixture, LaterLayersBlendOverEarlierOnesByTheirWeight) {
    animator->Play("A", 0, 0.5f);  // x 1, y 0
    animator->Play("Pin", 1);      // x 0, y 5 at weight 0.5
    // Both Play calls pose at once, so no Step is needed. At weight 0.5 the overlay pulls x half
    // way from 1 to 0 and y half way from 0 to 5.
    EXPECT_FLOAT_EQ(BoxX(), 0.5f);
    EXPECT_FLOAT_EQ(box->transform().localPosition().y, 2.5f);
    // IsName also accepts the state's name qualified by its layer.
    EXPECT_TRUE(animator->GetCurrentAnimatorStateInfo(1).IsName("Overlay.Pin"));
}

TEST_F(AnimatorFixture, ADisabledAnimatorKeepsItsStateAndPosesNothing) {
    Step(0.5f);
    animator->SetEnabled(false);
    // A disabled animator still records the state and time asked for, but it neither advances nor
    // poses: the step below leaves the time at 0.5 and the box where A had put it.
    animator->Play("B", 0, 0.5f);
    Step(0.5f);
    EXPECT_TRUE(animator->GetCurrentAnimatorStateInfo(0).IsName("B"));
    EXPECT_FLOAT_EQ(animator->GetCurrentAnimatorStateInfo(0).normalizedTime, 0.5f);
    EXPECT_FLOAT_EQ(BoxX(), 0.5f);
    animator->SetEnabled(true);
    // Enabled again, B goes on from the recorded time: 0.5 + 0.25 of a 1 s clip is x 10.75.
    Step(0.25f);
    EXPECT_FLOAT_EQ(BoxX(), 10.75f);
}

TEST_F(AnimatorFixture, AnswersAboutClipsAndStates) {
    EXPECT_FLOAT_EQ(animator->GetClipLength("a"), 2.f);
    {
        testing_support::ExpectLog warn(engine::LogLevel::Warning, "has no clip \"zzz\"");
        EXPECT_FLOAT_EQ(animator->GetClipLength("zzz"), 0.f);
    }
    EXPECT_TRUE(animator->HasState(0, "B"));
    // Only the layer asked about is searched, and an index past the last layer answers false
    // without a warning being expected.
    EXPECT_FALSE(animator->HasState(1, "B"));
    EXPECT_FALSE(animator->HasState(7, "B"));
    EXPECT_EQ(animator->layerCount(), 2);
}

// The controller as a template gives it: a JSON property read before the component wakes, and
// copied with the object.
TEST_F(AnimatorFixture, TheControllerComesFromItsPropertyAndTravelsWithClones) {
    auto holder = Make("Holder");
    auto door = Make("Box", holder);
    // The holder is switched off before the component is added, so the animator wakes only at
    // SetActive(true), with the controller and speed already set.
    holder->SetActive(false);
    auto a = holder->AddComponent<Animator>();
    SetProperty(*a, "controller", Json::parse(kController));
    SetProperty(*a, "speed", 0.5);
    holder->SetActive(true);
    EXPECT_TRUE(a->GetCurrentAnimatorStateInfo(0).IsName("A"));
    // At speed 0.5 one second of clock is half a second of A's 2 s clip.
    Step(1.f);
    EXPECT_FLOAT_EQ(a->GetCurrentAnimatorStateInfo(0).normalizedTime, 0.25f);
    EXPECT_FLOAT_EQ(door->transform().localPosition().x, 0.5f);

    // The copy must bind to its own Box: playing B on it moves that child to 11 and leaves the
    // original's at 0.5.
    auto copy = engine::Instantiate(*holder);
    auto b = copy->GetComponent<Animator>();
    ASSERT_TRUE(b);
    b->Play("B", 0, 1.f);
    EXPECT_FLOAT_EQ(copy->transform().Find("Box")->localPosition().x, 11.f);
    EXPECT_FLOAT_EQ(door->transform().localPosition().x, 0.5f);
}

TEST(AnimatorController, BadPartsAreDroppedWithAWarning) {
    // One warning each for the unknown clip "nowhere", the transition to the unknown state "T",
    // and the greater mode on a trigger, which has no value to compare.
    testing_support::ExpectLog warn(engine::LogLevel::Warning, "[AnimatorController.FromJson]", 3);
    auto c = engine::AnimatorController::FromJson(Json::parse(R"({
      "parameters": [{"name": "go", "type": "trigger"}],
      "layers": [{"name": "L", "states": [
        {"name": "S", "clip": "nowhere", "transitions": [
          {"to": "T"}, {"to": "S", "conditions": [{"param": "go", "mode": "greater"}]}, {"to": "S", "conditions": [{"param": "go"}]}]}]}]
    })"));
    ASSERT_NE(c, nullptr);
    const auto& s = c->layers.at(0).states.at(0);
    // An unknown clip does not cost the state itself: it stays as one without a clip, marked by
    // -1. Of its three transitions only the last is kept.
    EXPECT_EQ(s.clip, -1);
    EXPECT_EQ(s.transitions.size(), 1u);
    EXPECT_EQ(c->layers[0].defaultState, 0);
}

}  // namespace
