/*
 * Checks the vector, plane and box helpers of game::Util against results that can be worked out by
 * hand. Exact comparison is used where the floats come out exactly, and ExpectNear where roots,
 * sines or rotations bring rounding. The vector tests stand alone, while the box corner tests need
 * a world because they create game objects and read their transforms.
 */
#include "framework/util/UtilGeometry.h"

#include <gtest/gtest.h>

#include "support/WorldFixture.h"

#include <cmath>
#include <memory>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "support/LogCapture.h"

namespace {

namespace Util = game::Util;
using engine::Vector3;

// Compares each component on its own, so a failure names the axis that is off.
void ExpectNear(const Vector3& actual, const Vector3& expected) {
    EXPECT_NEAR(actual.x, expected.x, 1e-5f);
    EXPECT_NEAR(actual.y, expected.y, 1e-5f);
    EXPECT_NEAR(actual.z, expected.z, 1e-5f);
}

// Unit vector in the XY plane, turned counter-clockwise from +X. Seen from the origin against {1,
// 0, 0}, it makes an angle of exactly the given degrees, up to float rounding.
Vector3 AtDegrees(float degrees) {
    const float r = degrees * engine::math::kDeg2Rad;
    return {std::cos(r), std::sin(r), 0.f};
}

TEST(UtilGeometry, PointIsInLineByTheAngleAtP1) {
    struct Case {
        const char* name;
        Vector3 pf, p1, p2;
        float range;
        bool expected;
    };
    const Vector3 o(0, 0, 0);
    // The angle is taken between the directions from p1 to pf and from p1 to p2. With p1 at 2, pf
    // at 0 and p2 at 1 on the X axis both point to -X, giving 0 degrees; with p1 between them the
    // angle is 180. The limit is inclusive, as range 0 accepts 0 and range 90 accepts a right
    // angle. When p1 coincides with either point there is no angle, and the answer is true even
    // for range 0.
    const Case cases[] = {
        {"p1 on pf", o, o, {5, 1, 2}, 1.f, true},
        {"p1 on pf, range 0", o, o, {5, 1, 2}, 0.f, true},
        {"p1 on p2", {3, 0, 0}, {1, 1, 1}, {1, 1, 1}, 0.f, true},
        {"same side, straight", o, {2, 0, 0}, {1, 0, 0}, 0.f, true},
        {"opposite sides", o, {1, 0, 0}, {2, 0, 0}, 1.f, false},
        {"half a degree off", AtDegrees(0.5f), o, {1, 0, 0}, 1.f, true},
        {"1.5 degrees off", AtDegrees(1.5f), {0, 0, 0}, {1, 0, 0}, 1.f, false},
        {"1.5 degrees off, range 2", AtDegrees(1.5f), {0, 0, 0}, {1, 0, 0}, 2.f, true},
        {"right angle, range 90", {0, 1, 0}, o, {1, 0, 0}, 90.f, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Util::GetPointIsInLine(c.pf, c.p1, c.p2, c.range), c.expected);
    }
    EXPECT_TRUE(Util::GetPointIsInLine(AtDegrees(0.9f), o, {1, 0, 0})) << "range 1 by default";
    EXPECT_FALSE(Util::GetPointIsInLine(AtDegrees(1.2f), o, {1, 0, 0}));
}

TEST(UtilGeometry, IsEqualsIsStrictlyWithinTheTolerance) {
    EXPECT_TRUE(Util::IsEquals({1, 2, 3}, {1, 2, 3}));
    // 0.00029 and 0.0003 bracket the default tolerance: a difference equal to it already fails,
    // whichever its sign.
    EXPECT_TRUE(Util::IsEquals({0.00029f, 0, 0}, {0, 0, 0}));
    EXPECT_FALSE(Util::IsEquals({0.0003f, 0, 0}, {0, 0, 0}));
    EXPECT_FALSE(Util::IsEquals({0, 0, -0.0003f}, {0, 0, 0}));
    EXPECT_FALSE(Util::IsEquals({0, 0.001f, 0}, {0, 0, 0}));
    EXPECT_TRUE(Util::IsEquals({0, 0.001f, 0}, {0, 0, 0}, 0.01f));
}

TEST(UtilGeometry, VectorLengthAndPlanes) {
    // {3, 4, 0} has length 5, so length 10 doubles it. A negative length reverses the direction.
    ExpectNear(Util::SetVectorLength({3, 4, 0}, 10), {6, 8, 0});
    ExpectNear(Util::SetVectorLength({0, 0, 2}, -1), {0, 0, -1});
    // A vector this short has no usable direction and yields exactly zero instead of being blown
    // up to length 5.
    EXPECT_EQ(Util::SetVectorLength({0.00001f, 0, 0}, 5), Vector3(0, 0, 0));
    EXPECT_EQ(Util::SetVectorLength({0, 0, 0}, 5), Vector3(0, 0, 0));

    // The plane is y = 2. The signed distance of y = 5 is 3 and that of y = -1 is -3; projecting
    // subtracts that distance along the normal, so points from both sides land on y = 2.
    const Vector3 up(0, 1, 0), q(0, 2, 0);
    EXPECT_FLOAT_EQ(Util::SignedDistancePlanePoint(up, q, {5, 5, 5}), 3.f);
    EXPECT_FLOAT_EQ(Util::SignedDistancePlanePoint(up, q, {5, -1, 5}), -3.f);
    ExpectNear(Util::ProjectPointOnPlane(up, q, {5, 5, 5}), {5, 2, 5});
    ExpectNear(Util::ProjectPointOnPlane(up, q, {5, -1, 5}), {5, 2, 5});
    ExpectNear(Util::ProjectPointOnPlane(up, q, {1, 2, 3}), {1, 2, 3});
}

TEST(UtilGeometry, CenterOfGravityIsTheBoundingBoxCentre) {
    // The extremes are x 0 to 2, y 0 to 4 and z -6 to 1, whose midpoints give (1, 2, -2.5). The
    // mean would be (1, 1.5, -1), and the repeated point would weigh in it.
    const std::vector<Vector3> points = {{0, 0, 0}, {2, 4, -6}, {1, 1, 1}, {1, 1, 1}};
    EXPECT_EQ(Util::GetCenterOfGravity(points), Vector3(1, 2, -2.5f));  // not the mean
    const std::vector<Vector3> one = {{7, -3, 2}};
    EXPECT_EQ(Util::GetCenterOfGravity(one), Vector3(7, -3, 2));
    // An empty list has no extremes: the helper logs an error and returns the origin.
    testing_support::ExpectLog error(engine::LogLevel::Error, "[Util.GetCenterOfGravity] no points");
    EXPECT_EQ(Util::GetCenterOfGravity({}), Vector3(0, 0, 0));
}

TEST(UtilGeometry, NormalIsCutOnlyOffTheAxes) {
    EXPECT_FALSE(Util::NormalIsCut({0, 1, 0}));
    EXPECT_FALSE(Util::NormalIsCut({0, 0, -1}));
    // Negative zero compares equal to zero, so it still counts as a grid value.
    EXPECT_FALSE(Util::NormalIsCut({-0.f, 0, 1}));
    EXPECT_FALSE(Util::NormalIsCut({1, 1, 0}));  // not a unit vector, but on the grid's values
    EXPECT_TRUE(Util::NormalIsCut({0.70710677f, 0.70710677f, 0}));
    // There is no tolerance: 0.9999 is already off the grid although it is nearly 1.
    EXPECT_TRUE(Util::NormalIsCut({0, 0.9999f, 0}));
}

class UtilGeometryBoxTest : public testing_support::WorldFixture {};

TEST_F(UtilGeometryBoxTest, UnitBoxCornersInTheirOrder) {
    auto box = engine::GameObject::Create("Box");
    const auto corners = Util::GetBoxColliderVertexPositions(box->transform(), {0, 0, 0}, {1, 1, 1});
    // The lower four corners come first, starting at +X +Z, and the upper four repeat that order,
    // so corner i + 4 lies directly above corner i. Callers that index corners depend on this.
    const Vector3 expected[8] = {{0.5f, -0.5f, 0.5f}, {-0.5f, -0.5f, 0.5f}, {-0.5f, -0.5f, -0.5f}, {0.5f, -0.5f, -0.5f},
                                 {0.5f, 0.5f, 0.5f},  {-0.5f, 0.5f, 0.5f},  {-0.5f, 0.5f, -0.5f},  {0.5f, 0.5f, -0.5f}};
    for (int i = 0; i < 8; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(corners[static_cast<std::size_t>(i)], expected[i]);
    }
}

TEST_F(UtilGeometryBoxTest, CornersFollowCentreSizeAndTheTransform) {
    auto box = engine::GameObject::Create("Box");
    box->transform().SetPosition({10, 0, 0});
    box->transform().SetEulerAngles({0, 90, 0});  // +90 about Y takes forward to right
    box->transform().SetLocalScale({2, 2, 2});
    // The three sizes differ, giving half extents 0.5, 1 and 2, so a swapped axis shows up. The
    // order of scale, rotation and translation matters too: moving before rotating would swing the
    // offset of 10 around the Y axis.
    const auto corners = Util::GetBoxColliderVertexPositions(box->transform(), {0, 1, 0}, {1, 2, 4});
    // Local corner (+0.5, 0, +2) -> scaled (1, 0, 4) -> rotated (4, 0, -1) -> moved.
    ExpectNear(corners[0], {14, 0, -1});
    // Local corner (+0.5, 2, -2) -> (1, 4, -4) -> (-4, 4, -1) -> moved.
    ExpectNear(corners[7], {6, 4, -1});
}

TEST(UtilGeometry, AnchoredPositionFromTheViewport) {
    const engine::Rect canvas(0, 0, 1080, 1920);
    EXPECT_EQ(Util::ViewportToAnchoredPosition({0.5f, 0.5f, 3.f}, canvas), engine::Vector2(0, 0));
    // The viewport centre maps to the origin: (1 - 0.5) * 1080 = 540 and (0 - 0.5) * 1920 = -960.
    // The z value plays no part.
    EXPECT_EQ(Util::ViewportToAnchoredPosition({1.f, 0.f, 3.f}, canvas), engine::Vector2(540, -960));
    // The offset is added last: -270 + 10 = -260 and 480 - 20 = 460.
    EXPECT_EQ(Util::ViewportToAnchoredPosition({0.25f, 0.75f, 3.f}, canvas, {10, -20}), engine::Vector2(-260, 460));
}

}  // namespace
