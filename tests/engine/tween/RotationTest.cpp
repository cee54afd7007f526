/*
 * Steps rotation tweens by hand and checks the path they take as well as where they end, because
 * many different turns finish in the same orientation. The modes differ in how they read the
 * target: as an orientation reached by the shortest arc, as angles to be travelled in full, or as
 * a turn about the object's own axes. Linear easing makes the halfway orientation predictable
 * wherever a test looks at it. Orientations are compared as rotations and not as Euler angles,
 * since several angle triples describe the same one.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "TweenFixture.h"

namespace tween_test {
namespace {

using engine::Ease;
using engine::Quaternion;
using engine::RotateMode;
using engine::Vector3;
namespace math = engine::math;

class RotationTest : public TweenFixture {
protected:
    // The reference is used after the local handle is gone, so the object has to be kept alive by
    // something other than that handle.
    engine::Transform& Rotated(const Vector3& euler) {
        auto go = Make("Spinner");
        go->transform().SetEulerAngles(euler);
        return go->transform();
    }
    // Yaw of the forward vector, in degrees.
    static float Yaw(const engine::Transform& t) {
        const Vector3 f = t.forward();
        // Zero along +Z and 90 along +X. The result wraps at 180, so successive yaws have to be
        // compared through DeltaAngle and not by subtraction.
        return std::atan2(f.x, f.z) * math::kRad2Deg;
    }
};

TEST_F(RotationTest, FastTakesTheShortestWay) {
    struct Case {
        const char* name;
        Vector3 from, to, halfway;
    };
    // Each pair is 20 degrees apart by the short way and 340 by the long one, and halfway is the
    // middle of the short arc.
    const Case cases[] = {
        {"350 to 10 about Y goes through 0", {0, 350, 0}, {0, 10, 0}, {0, 0, 0}},
        {"10 to 350 about Y goes back through 0", {0, 10, 0}, {0, 350, 0}, {0, 0, 0}},
        {"-170 to 170 about Y goes through 180", {0, -170, 0}, {0, 170, 0}, {0, 180, 0}},
        {"350 to 10 about X", {350, 0, 0}, {10, 0, 0}, {0, 0, 0}},
        {"350 to 10 about Z", {0, 0, 350}, {0, 0, 10}, {0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        engine::Transform& t = Rotated(c.from);
        engine::DORotate(t, c.to, 1.f, RotateMode::Fast).SetEase(Ease::Linear);
        float largest = 0;  // the largest angle from the start seen on the way
        for (int i = 1; i <= 10; ++i) {
            Step(0.1f);
            // On the short arc this peaks at 20, at the end. The long way round would pass through
            // 180, which the final orientation alone could not reveal.
            largest = std::max(largest, math::Angle(t.rotation(), math::Euler(c.from)));
            if (i == 5) {
                EXPECT_TRUE(SameRotation(t.rotation(), math::Euler(c.halfway)));
            }
        }
        EXPECT_TRUE(SameRotation(t.rotation(), math::Euler(c.to)));
        EXPECT_NEAR(largest, 20.f, 0.05f);
    }
}

TEST_F(RotationTest, FastBeyond360TurnsTheWholeWay) {
    engine::Transform& t = Rotated({0, 0, 0});
    engine::DORotate(t, Vector3(0, 720, 0), 1.f, RotateMode::FastBeyond360).SetEase(Ease::Linear);
    // A control with the same target in Fast mode: 720 degrees is the starting orientation, so it
    // must not move at all.
    engine::Transform& shortest = Rotated({0, 0, 0});
    engine::DORotate(shortest, Vector3(0, 720, 0), 1.f, RotateMode::Fast).SetEase(Ease::Linear);
    float turned = 0, previous = Yaw(t);
    for (int i = 1; i <= 16; ++i) {
        Step(1.f / 16);
        const float yaw = Yaw(t);
        // 720 degrees over 16 steps is 45 a step. The step has to stay under 180, or DeltaAngle
        // could not tell which way the object turned.
        EXPECT_NEAR(math::DeltaAngle(previous, yaw), 45.f, 0.01f) << "step " << i;
        turned += math::DeltaAngle(previous, yaw);
        previous = yaw;
        EXPECT_TRUE(SameRotation(shortest.rotation(), math::Identity()));  // 720 is where it already is
    }
    EXPECT_NEAR(turned, 720.f, 0.1f);
    EXPECT_TRUE(SameRotation(t.rotation(), math::Identity()));
}

TEST_F(RotationTest, FastBeyond360IsRelativeToTheStartAngles) {
    engine::Transform& t = Rotated({0, 90, 0});
    // Relative angles are added to the start, so yaw runs from 90 down to -270: 0 after a quarter,
    // -90 at half, and -270 at the end, which is the same orientation as 90.
    engine::DORotate(t, Vector3(0, -360, 0), 1.f, RotateMode::FastBeyond360).SetRelative().SetEase(Ease::Linear);
    Step(0.25f);
    EXPECT_TRUE(SameRotation(t.rotation(), math::Euler({0, 0, 0})));
    Step(0.25f);
    EXPECT_TRUE(SameRotation(t.rotation(), math::Euler({0, -90, 0})));
    Step(0.5f);
    EXPECT_TRUE(SameRotation(t.rotation(), math::Euler({0, 90, 0})));
}

TEST_F(RotationTest, LocalAxisAddTurnsAboutTheObjectsOwnAxes) {
    engine::Transform& t = Rotated({0, 90, 0});  // its own X axis now points along world -Z
    const Quaternion start = t.rotation();
    engine::DORotate(t, Vector3(90, 0, 0), 1.f, RotateMode::LocalAxisAdd).SetEase(Ease::Linear);
    Step(0.5f);
    // Multiplying on the right applies the turn in the object's own frame; on the left it would
    // turn about the world axis.
    EXPECT_TRUE(SameRotation(t.rotation(), start * math::AngleAxis(45, math::Right())));
    Step(0.5f);
    // The quarter turn about its own X carries up to where forward pointed, world +X, and forward
    // to where down pointed, world -Y.
    EXPECT_TRUE(Near(t.up(), Vector3(1, 0, 0)));
    EXPECT_TRUE(Near(t.forward(), Vector3(0, -1, 0)));
    EXPECT_TRUE(Near(t.right(), Vector3(0, 0, -1)));  // the axis it turned about stays put
    // About world X instead, the object's up would have stayed up-and-forward of the world.
    EXPECT_FALSE(SameRotation(t.rotation(), math::AngleAxis(90, math::Right()) * start));
}

TEST_F(RotationTest, LocalAxisAddMakesAFullTurnAndWorksOnTheLocalRotation) {
    auto parent = Make("Parent");
    // The tilted parent makes local and world rotation differ, so a tween that wrote the world
    // rotation would fail the local checks below.
    parent->transform().SetEulerAngles({0, 0, 90});
    auto child = engine::GameObject::Create("Child", &parent->transform());
    engine::Transform& t = child->transform();
    t.SetLocalEulerAngles({30, 0, 0});
    const Quaternion start = t.localRotation();
    engine::DOLocalRotate(t, Vector3(0, 360, 0), 1.f, RotateMode::LocalAxisAdd).SetEase(Ease::Linear);
    Step(0.5f);
    // A full turn ends where it began, so only this halfway check tells it apart from a tween that
    // never moved.
    EXPECT_TRUE(SameRotation(t.localRotation(), start * math::AngleAxis(180, math::Up())));
    Step(0.5f);
    EXPECT_TRUE(SameRotation(t.localRotation(), start));
}

TEST_F(RotationTest, QuaternionTargetsTakeTheShortestWayWhateverTheirSign) {
    auto parent = Make("Parent");
    parent->transform().SetEulerAngles({0, 45, 0});
    auto child = engine::GameObject::Create("Child", &parent->transform());
    engine::Transform& t = child->transform();
    t.SetLocalEulerAngles({0, 0, 350});
    // The same rotation as Euler(0, 0, 10), written in the hemisphere away from the start.
    Quaternion target = math::Euler({0, 0, 10});
    // A quaternion and its negation are the same rotation, but a negative dot product with the
    // start makes plain interpolation take the long arc. The halfway check expects 350 to 10 to
    // pass through 0 all the same.
    if (glm::dot(target, t.localRotation()) > 0) target = -target;
    engine::DOLocalRotateQuaternion(t, target, 1.f).SetEase(Ease::Linear);
    Step(0.5f);
    EXPECT_TRUE(SameRotation(t.localRotation(), math::Identity()));
    Step(0.5f);
    EXPECT_TRUE(SameRotation(t.localRotation(), target));
    // World rotation is the parent's times the local one, so the parent's 45 degree yaw must still
    // be in front of the target.
    EXPECT_TRUE(SameRotation(t.rotation(), math::Euler({0, 45, 0}) * target));
}

TEST_F(RotationTest, RelativeFastRotationAddsTheEulerAngles) {
    engine::Transform& t = Rotated({0, 30, 0});
    engine::DORotate(t, Vector3(0, 40, 0), 1.f).SetRelative();
    engine::Transform& q = Rotated({0, 30, 0});
    // Both turns are about Y, so composing quaternions gives the same 30 + 40 = 70 as adding the
    // angles.
    engine::DORotateQuaternion(q, math::Euler({0, 40, 0}), 1.f).SetRelative();
    // One step covers the whole duration, so the ease, which is left unset here, has no bearing on
    // the result.
    Step(1.f);
    EXPECT_TRUE(SameRotation(t.rotation(), math::Euler({0, 70, 0})));
    EXPECT_TRUE(SameRotation(q.rotation(), math::Euler({0, 70, 0})));
}

}  // namespace
}  // namespace tween_test
