/*
 * Parses clips from JSON and samples them onto a small hierarchy to check the resulting pose.
 * SetUp builds Root/Child/Sub; each sampling test names those objects in its track paths, calls
 * Sample with the root and a time, and reads back transforms, active flags or the probe's colour.
 * No frame is stepped, because Sample writes the pose directly and needs no running clock. The
 * last test covers refused input, where either a single track is dropped or the whole clip is
 * rejected.
 */
#include <gtest/gtest.h>

#include "AnimFixture.h"
#include "engine/anim/AnimationClip.h"
#include "support/LogCapture.h"

namespace {

using anim_test::TintProbe;
using engine::AnimationClip;
using engine::Json;
using engine::Vector3;

// Root/Child/Sub, with a colour probe on Sub.
class ClipFixture : public anim_test::AnimFixture {
protected:
    void SetUp() override {
        AnimFixture::SetUp();
        root = Make("Root");
        child = Make("Child", root);
        sub = Make("Sub", child);
        tint = sub->AddComponent<TintProbe>();
    }
    // A refused clip fails the test here, yet the caller still gets an empty clip, so the empty
    // optional is not dereferenced.
    AnimationClip Parse(const char* text) {
        auto clip = AnimationClip::FromJson(Json::parse(text));
        EXPECT_TRUE(clip.has_value());
        return clip ? *clip : AnimationClip{};
    }

    engine::Ref<engine::GameObject> root, child, sub;
    engine::Ref<TintProbe> tint;
};

void ExpectNear(const Vector3& got, const Vector3& want) {
    EXPECT_NEAR(got.x, want.x, 1e-5f);
    EXPECT_NEAR(got.y, want.y, 1e-5f);
    EXPECT_NEAR(got.z, want.z, 1e-5f);
}

TEST_F(ClipFixture, SamplesPositionsLinearlyAndActiveInStepsOnChildPaths) {
    // Keys out of order on purpose: they are sorted when read.
    AnimationClip clip = Parse(R"({"name": "slide", "tracks": [
        {"path": "Child/Sub", "property": "position",
         "keys": [{"t": 1, "v": [1, 2, 3]}, {"t": 0, "v": [0, 0, 0]}, {"t": 3, "v": [3, 2, -1]}]},
        {"path": "Child", "property": "active", "keys": [{"t": 0, "v": 1}, {"t": 1, "v": false}, {"t": 2, "v": true}]}]})");
    EXPECT_FLOAT_EQ(clip.length(), 3.f);  // without "length", the last key's time
    struct Row {
        float time;
        Vector3 position;
        bool childActive;
    };
    // Outside the keys the nearest end value holds. At 1.5, a quarter of the way from t 1 to t 3,
    // x is 1 + 0.25 * 2 = 1.5 and z is 3 - 0.25 * 4 = 2. The active track keeps its last key until
    // the next is reached: still true at 0.999, false from exactly 1.
    const Row rows[] = {
        {-1.f, {0, 0, 0}, true},       {0.f, {0, 0, 0}, true},  {0.5f, {0.5f, 1, 1.5f}, true}, {0.999f, {0.999f, 1.998f, 2.997f}, true},
        {1.f, {1, 2, 3}, false},       {1.5f, {1.5f, 2, 2}, false}, {2.f, {2, 2, 1}, true},     {3.f, {3, 2, -1}, true},
        {9.f, {3, 2, -1}, true},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.time);
        // At 1 and 1.5 this turns Child off, and Sub beneath the inactive object must still be
        // found and moved.
        clip.Sample(*root, r.time);
        ExpectNear(sub->transform().localPosition(), r.position);
        EXPECT_EQ(child->activeSelf(), r.childActive);
    }
}

// The empty path in the second track addresses the sampled root itself.
TEST_F(ClipFixture, RotationsTurnSphericallyAndEulerTracksComponentWise) {
    AnimationClip clip = Parse(R"({"name": "turn", "tracks": [
        {"path": "Child", "property": "rotation", "keys": [{"t": 0, "v": [0, 0, 0]}, {"t": 1, "v": [0, 90, 0]}]},
        {"path": "", "property": "localEulerAngles", "keys": [{"t": 0, "v": [0, 0, 0]}, {"t": 1, "v": [0, 0, 300]}]},
        {"path": "Child/Sub", "property": "scale", "keys": [{"t": 0, "v": [1, 1, 1]}, {"t": 1, "v": [3, 1, 1]}]}]})");
    clip.Sample(*root, 0.5f);
    // The angle between the rotations is compared, not their components, since a quaternion and
    // its negation are the same rotation.
    EXPECT_NEAR(engine::math::Angle(child->transform().localRotation(), engine::math::Euler({0, 45, 0})), 0.f, 0.01f);
    // 150 degrees, not the short way round: Euler tracks interpolate the numbers.
    EXPECT_NEAR(engine::math::Angle(root->transform().localRotation(), engine::math::Euler({0, 0, 150})), 0.f, 0.01f);
    ExpectNear(sub->transform().localScale(), {2, 1, 1});
}

TEST_F(ClipFixture, ColourTracksDriveAColourTargetAndSkipObjectsWithout) {
    AnimationClip clip = Parse(R"({"name": "fade", "tracks": [
        {"path": "Child/Sub", "property": "alpha", "keys": [{"t": 0, "v": 1}, {"t": 2, "v": 0}]},
        {"path": "Child", "property": "color", "keys": [{"t": 0, "v": [1, 0, 0]}]},
        {"path": "Child/Missing", "property": "position", "keys": [{"t": 0, "v": [1, 1, 1]}]},
        {"path": "Child/Sub", "property": "color", "component": "SomethingElse", "keys": [{"t": 0, "v": [0, 0, 1, 1]}]}]})");
    // Red, green and blue all differ, so an alpha track that also wrote one of them would show.
    tint->color = engine::Color(0.2f, 0.4f, 0.6f, 1);
    clip.Sample(*root, 0.5f);  // no errors: missing objects and components are skipped
    // The alpha falls from 1 to 0 over 2 s, so at 0.5 s it is 1 - 0.25 = 0.75.
    EXPECT_EQ(tint->color, engine::Color(0.2f, 0.4f, 0.6f, 0.75f));  // alpha only
    // The track for Child/Missing must not land on its parent.
    EXPECT_EQ(child->transform().localPosition(), Vector3(0, 0, 0));
}

TEST_F(ClipFixture, BadTracksAreDroppedAndBadClipsRefused) {
    {
        // Each warning names the track by its index in the JSON. In order: an unknown property, a
        // position of two numbers, no keys, a key time beyond float's range, and a component
        // beyond it.
        testing_support::ExpectLog warn(engine::LogLevel::Warning, "track 0 dropped", 1);
        testing_support::ExpectLog warn2(engine::LogLevel::Warning, "track 1 dropped", 1);
        testing_support::ExpectLog warn3(engine::LogLevel::Warning, "track 2 dropped", 1);
        testing_support::ExpectLog warn4(engine::LogLevel::Warning, "track 3 dropped", 1);
        testing_support::ExpectLog warn5(engine::LogLevel::Warning, "track 4 dropped", 1);
        AnimationClip clip = Parse(R"({"name": "c", "length": 4, "tracks": [
            {"path": "Child", "property": "wobble", "keys": [{"t": 0, "v": 1}]},
            {"path": "Child", "property": "position", "keys": [{"t": 0, "v": [1, 2]}]},
            {"path": "Child", "property": "alpha", "keys": []},
            {"path": "Child", "property": "alpha", "keys": [{"t": 1e300, "v": 1}]},
            {"path": "Child", "property": "position", "keys": [{"t": 0, "v": [1, -1e300, 0]}]},
            {"path": "Child", "property": "position", "keys": [{"t": 0, "v": [5, 5, 5]}]}]})");
        EXPECT_EQ(clip.tracks().size(), 1u);
        // An explicit length wins over the last key's time, which is 0 here.
        EXPECT_FLOAT_EQ(clip.length(), 4.f);
    }
    // These faults refuse the whole clip: no object at the top, a name that is no string, a
    // negative length, a length beyond float's range, and tracks that are no array.
    for (const char* text : {R"([1, 2])", R"({"name": 3})", R"({"name": "x", "length": -1})", R"({"name": "x", "length": 1e300})",
                             R"({"name": "x", "tracks": {}})"}) {
        SCOPED_TRACE(text);
        testing_support::ExpectLog error(engine::LogLevel::Error, "[AnimationClip.FromJson]");
        EXPECT_FALSE(AnimationClip::FromJson(Json::parse(text)).has_value());
    }
}

}  // namespace
