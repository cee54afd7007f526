/*
 * Plays named clips and skeleton animations on a hand-stepped clock and checks poses, playing
 * flags and completion calls. Both fixtures add their component to an inactive object, fill its
 * JSON property and only then activate it, so that it wakes with its data in place. The clip
 * player is judged by the transform of a child object, the skeleton by its track names, times and
 * completions. Completions are collected as "track:name" strings, so their order is checked as
 * well.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "AnimFixture.h"
#include "engine/anim/ClipPlayer.h"
#include "engine/anim/SkeletonAnimation.h"
#include "support/LogCapture.h"

namespace {

using engine::ClipPlayer;
using engine::Json;
using engine::SkeletonAnimation;

// "Lock" slides x from 0 to 1 over "slide" (1 s, once); "pulse" loops its scale over 0.5 s.
class ClipPlayerFixture : public anim_test::AnimFixture {
protected:
    void SetUp() override {
        AnimFixture::SetUp();
        holder = Make("Holder");
        lock = Make("Lock", holder);
        holder->SetActive(false);
        player = holder->AddComponent<ClipPlayer>();
        SetProperty(*player, "clips", Json::parse(R"([
          {"name": "slide", "length": 1, "tracks": [{"path": "Lock", "property": "position", "keys": [{"t": 0, "v": [0, 0, 0]}, {"t": 1, "v": [1, 0, 0]}]}]},
          {"name": "pulse", "length": 0.5, "loop": true, "tracks": [{"path": "Lock", "property": "scale", "keys": [{"t": 0, "v": [1, 1, 1]}, {"t": 0.5, "v": [2, 2, 2]}]}]}
        ])"));
        holder->SetActive(true);
    }
    float LockX() const { return lock->transform().localPosition().x; }

    engine::Ref<engine::GameObject> holder, lock;
    engine::Ref<ClipPlayer> player;
};

TEST_F(ClipPlayerFixture, PlaysForwardsOrBackwardsAndStopsAtTheEnd) {
    struct Case {
        const char* name;
        bool backwards;
        std::vector<float> xs;  // after each 0.25 s step
        float finalX;
    };
    // Both cases use the same player, so the second also shows that a player which has run to its
    // end can be started again.
    for (const Case& c : {Case{"forwards", false, {0.25f, 0.5f, 0.75f, 1.f}, 1.f}, Case{"backwards", true, {0.75f, 0.5f, 0.25f, 0.f}, 0.f}}) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(c.backwards ? player->PlayBackwards("slide") : player->Play("slide"));
        EXPECT_FLOAT_EQ(LockX(), c.backwards ? 1.f : 0.f);  // the first pose at once
        for (float x : c.xs) {
            EXPECT_TRUE(player->IsPlaying("slide"));
            Step(0.25f);
            EXPECT_FLOAT_EQ(LockX(), x);
        }
        // The step that reaches the end does two things at once: it poses the final value and
        // clears the playing flag. A further step must then leave the pose alone.
        EXPECT_FALSE(player->IsPlaying("slide"));
        EXPECT_FALSE(player->isPlaying());
        Step(0.25f);
        EXPECT_FLOAT_EQ(LockX(), c.finalX);
    }
}

TEST_F(ClipPlayerFixture, OneClipAtATimeAndLoopsWrap) {
    player->Play("slide");
    // Starting a clip replaces the one that was playing.
    player->Play("pulse");
    EXPECT_FALSE(player->IsPlaying("slide"));
    for (int i = 0; i < 3; ++i) Step(0.25f);  // 0.75 s: half into the second loop
    EXPECT_TRUE(player->IsPlaying("pulse"));
    // After 0.75 s the 0.5 s loop is at 0.25 s, half way from scale 1 to 2.
    EXPECT_FLOAT_EQ(lock->transform().localScale().x, 1.5f);
    player->Stop();
    EXPECT_FALSE(player->isPlaying());

    // Sampling poses the object although the player is stopped.
    player->Sample("slide", 0.5f);
    EXPECT_FLOAT_EQ(LockX(), 0.5f);
    EXPECT_EQ(player->clipNames(), (std::vector<std::string>{"slide", "pulse"}));
    testing_support::ExpectLog warn(engine::LogLevel::Warning, "has no clip \"gone\"");
    EXPECT_FALSE(player->Play("gone"));
}

class SkeletonFixture : public anim_test::AnimFixture {
protected:
    void SetUp() override {
        AnimFixture::SetUp();
        jade = Make("Jade");
        jade->SetActive(false);
        skeleton = jade->AddComponent<SkeletonAnimation>();
        // Each animation is given by its name and its length in seconds.
        SetProperty(*skeleton, "animations", Json::parse(R"({"animation": 1.0, "animation2": 0.5})"));
        jade->SetActive(true);
        // The first argument ties the listener to an object: once that object is destroyed the
        // listener is no longer called.
        skeleton->AddCompleteListener(*jade, [this](int track, const std::string& name) {
            completions.push_back(std::to_string(track) + ":" + name);
        });
    }
    engine::Ref<engine::GameObject> jade;
    engine::Ref<SkeletonAnimation> skeleton;
    std::vector<std::string> completions;
};

TEST_F(SkeletonFixture, CompletesOnceOrEveryLoop) {
    skeleton->SetAnimation(0, "animation", false);
    skeleton->SetAnimation(1, "animation2", true);
    for (int i = 0; i < 6; ++i) Step(0.25f);  // 1.5 s
    // Track 1 loops every 0.5 s and completes at 0.5, 1 and 1.5 s; track 0 completes once, at 1 s.
    // In that shared frame the lower track reports first.
    EXPECT_EQ(completions, (std::vector<std::string>{"1:animation2", "0:animation", "1:animation2", "1:animation2"}));
    EXPECT_EQ(skeleton->AnimationName(0), "animation");
    EXPECT_TRUE(skeleton->IsComplete(0));
    // A finished animation stays on its track and its time runs on past its length, until the
    // track is cleared.
    EXPECT_FLOAT_EQ(skeleton->TrackTime(0), 1.5f);
    skeleton->ClearTrack(0);
    EXPECT_EQ(skeleton->AnimationName(0), "");
}

TEST_F(SkeletonFixture, UnknownAnimationsCompleteAtOnceAndDeadListenersAreDropped) {
    auto watcher = Make("Watcher");
    int watched = 0;
    skeleton->AddCompleteListener(*watcher, [&](int, const std::string&) { ++watched; });
    {
        testing_support::ExpectLog warn(engine::LogLevel::Warning, "has no animation \"missing\"");
        // The call returns false, yet a completion still follows, so code waiting for one is not
        // left hanging. It does not come from within the call: the watcher is still alive here and
        // must end with a count of 0.
        EXPECT_FALSE(skeleton->SetAnimation(0, "missing", false));
    }
    engine::Destroy(watcher);
    Step(0.02f);
    EXPECT_EQ(completions, (std::vector<std::string>{"0:missing"}));
    EXPECT_EQ(watched, 0);

    // The colour is a colour target like any widget's.
    engine::IColorTarget& target = *skeleton;
    target.SetColor(engine::Color(1, 1, 1, 0));
    EXPECT_EQ(skeleton->GetColor().a, 0.f);
}

}  // namespace
