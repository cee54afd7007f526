// The engine's one geometric convention and the helpers built on it.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/Math.h"

using namespace engine;

namespace {

::testing::AssertionResult Near(const Vector3& a, const Vector3& b, float eps = 1e-4f) {
    // Compares by the distance between the two points, not axis by axis, so small errors on
    // several axes add up against eps.
    if (glm::length(a - b) <= eps) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "(" << a.x << ", " << a.y << ", " << a.z << ") vs (" << b.x << ", "
                                         << b.y << ", " << b.z << ")";
}

// The same rotation (q and -q are one rotation).
::testing::AssertionResult SameRotation(const Quaternion& a, const Quaternion& b, float degrees = 0.01f) {
    // The limit is in degrees. Comparing the angle between rotations avoids comparing quaternion
    // components, which differ in sign for q and -q.
    const float angle = math::Angle(a, b);
    if (angle <= degrees) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "rotations differ by " << angle << " degrees";
}

::testing::AssertionResult SameAngles(const Vector3& a, const Vector3& b, float eps = 1e-3f) {
    // Goes through DeltaAngle so that values on either side of the wrap match: 359.9999 and 0 are
    // 0.0001 apart, not almost 360. It reports the first axis that fails.
    for (int i = 0; i < 3; ++i)
        if (std::abs(math::DeltaAngle(a[i], b[i])) > eps)
            return ::testing::AssertionFailure() << "axis " << i << ": " << a[i] << " vs " << b[i];
    return ::testing::AssertionSuccess();
}

TEST(MathAxes, LeftHandedYUpZForward) {
    struct Case {
        const char* name;
        Vector3 euler;
        Vector3 in;
        Vector3 out;
    };
    // Single-axis rows fix the direction of each turn, and the combined rows fix the order. In the
    // last row right goes to up by Z, to forward by X, and back to right by Y.
    const Case cases[] = {
        {"+90 about Y turns forward to right", {0, 90, 0}, math::Forward(), math::Right()},
        {"+90 about Y turns right to back", {0, 90, 0}, math::Right(), -math::Forward()},
        {"+90 about X turns up to forward", {90, 0, 0}, math::Up(), math::Forward()},
        {"+90 about X turns forward to down", {90, 0, 0}, math::Forward(), -math::Up()},
        {"+90 about Z turns right to up", {0, 0, 90}, math::Right(), math::Up()},
        // Order Z, then X, then Y: each would give another answer in any other order.
        {"X then Y on up", {90, 90, 0}, math::Up(), math::Right()},
        {"Z then X on right", {90, 0, 90}, math::Right(), math::Forward()},
        {"Z then Y on right", {0, 90, 90}, math::Right(), math::Up()},
        {"Z then X then Y on right", {90, 90, 90}, math::Right(), math::Right()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_TRUE(Near(math::Euler(c.euler) * c.in, c.out));
    }
}

TEST(MathEuler, RoundTripsForNonDegenerateAngles) {
    // X stays strictly between -90 and 90 here, counting 271 as -89 and 300 as -60. In that range
    // the angles themselves come back and not just an equivalent rotation.
    const Vector3 angles[] = {
        {0, 0, 0},      {10, 20, 30},  {45, 0, 0},    {0, 135, 0},    {0, 0, 250},     {300, 200, 100},
        {89, 359, 1},   {271, 45, 180}, {30, 180, 359}, {359.5f, 0.5f, 0}, {60, 300, 300}, {1e-3f, 90, 270},
    };
    for (const Vector3& a : angles) {
        SCOPED_TRACE(testing::Message() << a.x << ", " << a.y << ", " << a.z);
        const Vector3 back = math::ToEuler(math::Euler(a));
        EXPECT_TRUE(SameAngles(back, a));
        for (int i = 0; i < 3; ++i) {
            // SameAngles would accept 360 in place of 0, so the range of at least 0 and below 360
            // needs its own check.
            EXPECT_GE(back[i], 0.f);
            EXPECT_LT(back[i], 360.f);
        }
    }
}

TEST(MathEuler, OtherAnglesComeBackAsTheSameRotation) {
    // X beyond +-90 or exactly at it reads back differently but must mean the same rotation.
    const Vector3 angles[] = {{90, 0, 0},  {90, 30, 40}, {270, 10, 20}, {-90, 45, 0},  {100, 0, 0},
                              {180, 0, 0}, {135, 20, 0}, {-30, -60, -90}, {720, 370, -10}, {89.999f, 10, 10}};
    for (const Vector3& a : angles) {
        SCOPED_TRACE(testing::Message() << a.x << ", " << a.y << ", " << a.z);
        const Quaternion q = math::Euler(a);
        const Vector3 e = math::ToEuler(q);
        // Compares rotations, because the angles may legitimately differ from the input. The
        // tolerance is wider than the helper's default of 0.01 degrees.
        EXPECT_TRUE(SameRotation(math::Euler(e), q, 0.05f));
        for (int i = 0; i < 3; ++i) {
            EXPECT_GE(e[i], 0.f);
            EXPECT_LT(e[i], 360.f);
        }
    }
    // Past 90 the X angle folds back: 100 reads as 80, with Y and Z both turned by 180. The next
    // line has X within range, so its negative angles merely gain 360.
    EXPECT_TRUE(SameAngles(math::ToEuler(math::Euler({100, 0, 0})), {80, 180, 180}));
    EXPECT_TRUE(SameAngles(math::ToEuler(math::Euler({-30, -60, -90})), {330, 300, 270}));
}

TEST(MathLookRotation, LeftHandedCases) {
    struct Case {
        const char* name;
        Vector3 forward;
        Vector3 up;
        Vector3 euler;
    };
    // The inputs need not have unit length or be perpendicular. In the last row the part of up
    // that lies along forward is dropped, so {0, 1, 0.5} acts like {0, 1, 0}. With up at the right
    // the roll is -90, since +90 about Z would turn right to up.
    const Case cases[] = {
        {"forward is identity", {0, 0, 1}, {0, 1, 0}, {0, 0, 0}},
        {"right is +90 about Y", {1, 0, 0}, {0, 1, 0}, {0, 90, 0}},
        {"left is 270 about Y", {-1, 0, 0}, {0, 1, 0}, {0, 270, 0}},
        {"back is 180 about Y", {0, 0, -1}, {0, 1, 0}, {0, 180, 0}},
        {"down and forward is +45 about X", {0, -1, 1}, {0, 1, 0}, {45, 0, 0}},
        {"length does not matter", {0, 0, 5}, {0, 3, 0}, {0, 0, 0}},
        {"up to the right rolls -90 about Z", {0, 0, 1}, {1, 0, 0}, {0, 0, 270}},
        {"a tilted up is projected", {0, 0, 1}, {0, 1, 0.5f}, {0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_TRUE(SameRotation(math::LookRotation(c.forward, c.up), math::Euler(c.euler)));
    }
}

TEST(MathLookRotation, MapsForwardAndKeepsUpInPlane) {
    // The last two directions point straight up and down, so a vertical up vector gives nothing to
    // level against. The result must still map forward correctly and have unit length.
    const Vector3 dirs[] = {{1, 2, 3}, {-4, 0.5f, -1}, {0.1f, -3, 0.2f}, {0, 1, 0}, {0, -1, 0}};
    for (const Vector3& d : dirs) {
        SCOPED_TRACE(testing::Message() << d.x << ", " << d.y << ", " << d.z);
        const Quaternion q = math::LookRotation(d);
        EXPECT_TRUE(Near(q * math::Forward(), glm::normalize(d)));
        EXPECT_NEAR(glm::length(q), 1.f, 1e-5f);
    }
    // A zero direction cannot be normalised; the result is the identity rotation.
    EXPECT_TRUE(SameRotation(math::LookRotation({0, 0, 0}), math::Identity()));
}

TEST(MathFromToRotation, TakesFromOntoTo) {
    // Includes three opposite pairs, such as {1, 0, 0} to {-1, 0, 0}, where the cross product is
    // zero and any perpendicular axis would serve. The loop therefore checks where the vector
    // lands, not which rotation was chosen.
    const std::pair<Vector3, Vector3> cases[] = {
        {{1, 0, 0}, {0, 1, 0}}, {{1, 0, 0}, {-1, 0, 0}}, {{0, 1, 0}, {0, -1, 0}},
        {{0, 0, 2}, {0, 0, 1}}, {{1, 2, 3}, {-3, 1, 0.5f}}, {{0, 0, 1}, {0, 0, -1}},
    };
    for (auto& [from, to] : cases) {
        SCOPED_TRACE(testing::Message() << from.x << "," << from.y << "," << from.z << " -> " << to.x << ","
                                        << to.y << "," << to.z);
        const Quaternion q = math::FromToRotation(from, to);
        EXPECT_TRUE(Near(q * glm::normalize(from), glm::normalize(to)));
    }
    // +90 about Y turns forward to right, so going from right to forward is -90, written as 270.
    EXPECT_TRUE(SameRotation(math::FromToRotation({1, 0, 0}, {0, 0, 1}), math::Euler({0, 270, 0})));
}

TEST(MathAngles, DeltaAngleIsShortestSigned) {
    // The result lies above -180 and up to 180 inclusive. From 10 to 350 the plain difference is
    // 340, which becomes -20; from 0 to 540 it is 540, which becomes 180; and from 0 to 181 the
    // shorter way is -179.
    const struct {
        float current, target, delta;
    } cases[] = {{10, 350, -20}, {350, 10, 20}, {0, 180, 180}, {0, 540, 180}, {-10, 10, 20}, {720, 90, 90},
                 {0, 181, -179}, {90, 90, 0}};
    for (auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.current << " -> " << c.target);
        EXPECT_NEAR(math::DeltaAngle(c.current, c.target), c.delta, 1e-4f);
    }
}

TEST(MathAngles, AngleAndSlerp) {
    EXPECT_NEAR(math::Angle(math::Identity(), math::Euler({0, 90, 0})), 90.f, 1e-3f);
    // q and -q are the same rotation: zero apart, not 360.
    const Quaternion q = math::Euler({10, 20, 30});
    EXPECT_NEAR(math::Angle(q, -q), 0.f, 1e-3f);
    EXPECT_TRUE(SameRotation(math::Slerp(math::Identity(), math::Euler({0, 90, 0}), 0.5f), math::Euler({0, 45, 0})));
    // A factor of 2 is clamped to 1, so the result stops at 90 degrees and does not run on to 180.
    EXPECT_TRUE(SameRotation(math::Slerp(math::Identity(), math::Euler({0, 90, 0}), 2.f), math::Euler({0, 90, 0})));
}

TEST(MathScalars, LerpClampRepeatApproximately) {
    EXPECT_FLOAT_EQ(math::Lerp(0, 10, 1.5f), 10.f);
    EXPECT_FLOAT_EQ(math::LerpUnclamped(0, 10, 1.5f), 15.f);
    EXPECT_FLOAT_EQ(math::Clamp01(-2.f), 0.f);
    // Wraps negative values upwards: -1 becomes 359, where std::fmod would keep the sign and
    // return -1.
    EXPECT_FLOAT_EQ(math::Repeat(-1.f, 360.f), 359.f);
    EXPECT_FLOAT_EQ(math::Repeat(725.f, 360.f), 5.f);
    // Adding 1e-7 to 1 does yield a different float, the next one up, so this is not a comparison
    // of equal values.
    EXPECT_TRUE(math::Approximately(1.f, 1.f + 1e-7f));
    EXPECT_FALSE(math::Approximately(1.f, 1.001f));
    EXPECT_TRUE(math::Approximately(0.f, 0.f));
}

TEST(MathMatrices, TRSAppliesScaleThenRotationThenTranslation) {
    // The unequal scale makes the order visible. Rotating before scaling would turn (1, 0, 0) into
    // (0, 0, -1), which the X scale does not touch, and the point would end at (1, 2, 2) instead
    // of (1, 2, 1).
    const Matrix4x4 m = math::TRS({1, 2, 3}, math::Euler({0, 90, 0}), {2, 1, 1});
    // (1,0,0) scaled to (2,0,0), turned to (0,0,-2), moved by (1,2,3).
    EXPECT_TRUE(Near(Vector3(m * Vector4(1, 0, 0, 1)), {1, 2, 1}));
}

TEST(MathColor, Color32RoundsToNearestAndClamps) {
    // 0.5 * 255 is 127.5 and rounds up to 128, while 1.5 and -1 are clamped to 255 and 0.
    EXPECT_EQ(ToColor32({0.5f, 0.2f, 1.5f, -1.f}), (Color32{128, 51, 255, 0}));
    // 0.498 * 255 is about 126.99, so truncating would give 126 and not 127.
    EXPECT_EQ(ToColor32({0.498f, 0.502f, 0, 1}), (Color32{127, 128, 0, 255}));
    // A byte must survive the trip to float and back. The values sit at the ends and around the
    // middle of the range, where a rounding slip would show.
    for (int v : {0, 1, 127, 128, 254, 255}) {
        SCOPED_TRACE(v);
        const auto b = static_cast<unsigned char>(v);
        EXPECT_EQ(ToColor32(ToColor({b, b, b, b})), (Color32{b, b, b, b}));
    }
    const Color mid = Color::Lerp(Color::Black(), Color::White(), 0.25f);
    EXPECT_FLOAT_EQ(mid.r, 0.25f);
    // Black and white are both opaque, so alpha stays at 1 while the colour channels move.
    EXPECT_FLOAT_EQ(mid.a, 1.f);
    // The factor 3 is clamped to 1, so the result is exactly the end colour.
    EXPECT_EQ(Color::Lerp(Color::Clear(), Color::White(), 3.f), Color::White());
}

}  // namespace
