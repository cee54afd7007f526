/*
 * Checks hull building and ray casting on shapes with known answers, on random clouds compared
 * with a separately built plane list, and on clouds with no volume. BruteForcePlanes supplies that
 * list and ClipRay sends the same rays through it, so the two hulls are compared by where rays
 * enter, not by the number or order of their planes. MaxOutside reduces a hull and a point to one
 * signed distance for the containment checks. A plane is an outward unit normal with an offset
 * equal to the normal's dot product with a point on the plane.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>
#include <random>
#include <vector>

#include "engine/physics/ConvexHull.h"
#include "engine/render/Mesh.h"

namespace {

using engine::ConvexHull;
using engine::HullPlane;
using engine::Vector3;

// The hull the slow way: every plane through three of the points with all points on one side.
std::vector<HullPlane> BruteForcePlanes(const std::vector<Vector3>& pts) {
    std::vector<HullPlane> planes;
    const std::size_t n = pts.size();
    for (std::size_t i = 0; i < n; ++i)
        for (std::size_t j = i + 1; j < n; ++j)
            for (std::size_t k = j + 1; k < n; ++k) {
                const glm::dvec3 a(pts[i]), b(pts[j]), c(pts[k]);
                glm::dvec3 normal = glm::cross(b - a, c - a);
                // The cross product is twice the triangle's area, so repeated or collinear points
                // give almost zero. They define no plane, and normalizing would divide by that
                // near-zero length.
                if (glm::length(normal) < 1e-12) continue;
                normal = glm::normalize(normal);
                double lo = std::numeric_limits<double>::infinity(), hi = -lo;
                for (const Vector3& p : pts) {
                    const double d = glm::dot(normal, glm::dvec3(p));
                    lo = std::min(lo, d);
                    hi = std::max(hi, d);
                }
                const double on = glm::dot(normal, a);
                // The winding of a triple is arbitrary, so the normal may point inward and is then
                // flipped together with its offset. For a cube's face at z = -0.5 with normal +z,
                // on is -0.5 and hi is 0.5, so the first test fails; on - lo is 0, and the plane
                // is stored as -z with offset 0.5. Coplanar triples store the same plane
                // repeatedly, which does not change where a ray is clipped.
                if (hi - on <= 1e-12) planes.push_back({normal, on});
                else if (on - lo <= 1e-12) planes.push_back({-normal, -on});
            }
    return planes;
}

// Positive means the point is outside at least one plane, zero that it lies on the surface,
// negative that it is inside. Without planes the result is minus infinity, which passes an
// upper-bound check, so an empty hull has to be ruled out separately.
double MaxOutside(const ConvexHull& hull, const Vector3& p) {
    double worst = -std::numeric_limits<double>::infinity();
    for (const HullPlane& plane : hull.planes()) worst = std::max(worst, glm::dot(plane.normal, glm::dvec3(p)) - plane.offset);
    return worst;
}

TEST(ConvexHullTest, CubeMeshBecomesSixFacesAndEightCorners) {
    auto cube = engine::Mesh::CreateCube(1.f);
    ConvexHull hull = ConvexHull::Build(cube->vertices());
    ASSERT_FALSE(hull.empty());
    EXPECT_EQ(hull.planes().size(), 6u);
    EXPECT_EQ(hull.vertices().size(), 8u);
    for (const HullPlane& p : hull.planes()) EXPECT_DOUBLE_EQ(p.offset, 0.5);
    EXPECT_EQ(hull.boundsMin(), glm::dvec3(-0.5));
    EXPECT_EQ(hull.boundsMax(), glm::dvec3(0.5));
}

TEST(ConvexHullTest, PointsOnTheFacesAddNoPlanes) {
    // A 5 x 5 grid on every face of a cube, corners included: the triangles of each face are
    // coplanar and must share one plane.
    std::vector<Vector3> pts;
    for (int axis = 0; axis < 3; ++axis)
        for (float side : {-1.f, 1.f})
            for (int u = 0; u <= 4; ++u)
                for (int v = 0; v <= 4; ++v) {
                    // The modulo steps assign the two axes other than the face's own. With axis 1,
                    // side 1, u 3 and v 0 the point is x = -1, y = 1, z = 0.5. Points on cube
                    // edges and corners are pushed more than once, so the input also holds
                    // duplicates.
                    Vector3 p;
                    p[axis] = side;
                    p[(axis + 1) % 3] = -1 + u * 0.5f;
                    p[(axis + 2) % 3] = -1 + v * 0.5f;
                    pts.push_back(p);
                }
    ConvexHull hull = ConvexHull::Build(pts);
    EXPECT_EQ(hull.planes().size(), 6u);
    for (const Vector3& p : hull.vertices()) EXPECT_NEAR(MaxOutside(hull, p), 0, 1e-12);
}

TEST(ConvexHullTest, RandomCloudsMatchTheBruteForceHull) {
    // The fixed seed repeats the same clouds from run to run, so the count and trial in the trace
    // identify a failing cloud.
    std::mt19937 random(20240611);
    std::uniform_real_distribution<float> coord(-1.f, 1.f);
    for (int count : {4, 5, 9, 17, 30}) {
        for (int trial = 0; trial < 4; ++trial) {
            SCOPED_TRACE(testing::Message() << count << " points, trial " << trial);
            std::vector<Vector3> pts;
            for (int i = 0; i < count; ++i) pts.emplace_back(coord(random), coord(random) * 0.3f, coord(random) * 2);
            const ConvexHull hull = ConvexHull::Build(pts);
            ASSERT_FALSE(hull.empty());
            // Every point inside or on, every plane touching the cloud.
            for (const Vector3& p : pts) EXPECT_LE(MaxOutside(hull, p), 1e-9);
            for (const HullPlane& plane : hull.planes()) {
                double nearest = std::numeric_limits<double>::infinity();
                // The distance is measured inward from the plane. A minimum near zero means the
                // plane is supported by a point; a plane floating outside the cloud would pass the
                // containment check above but fail here.
                for (const Vector3& p : pts) nearest = std::min(nearest, plane.offset - glm::dot(plane.normal, glm::dvec3(p)));
                EXPECT_NEAR(nearest, 0, 1e-9);
            }
            // Rays from outside enter where they enter the brute-force hull.
            const std::vector<HullPlane> reference = BruteForcePlanes(pts);
            for (int r = 0; r < 40; ++r) {
                const glm::dvec3 origin(coord(random) * 4, coord(random) * 4, coord(random) * 4);
                // Targets lie in a smaller box around the origin than the cloud's coordinates, so
                // rays are aimed towards the cloud, yet some may still miss. Hits and misses both
                // have to agree.
                const glm::dvec3 target(coord(random) * 0.5, coord(random) * 0.2, coord(random));
                const glm::dvec3 direction = glm::normalize(target - origin);
                const auto mine = hull.Raycast(origin, direction, 100);
                const auto theirs = engine::ClipRay(reference, origin, direction, 100);
                ASSERT_EQ(mine.has_value(), theirs.has_value()) << "ray " << r;
                if (mine) {
                    EXPECT_NEAR(mine->t, theirs->t, 1e-9) << "ray " << r;
                    // Two unit normals have a dot product of 1 when they point the same way, so
                    // this checks that both hulls report the same entry face.
                    EXPECT_NEAR(glm::dot(mine->normal, theirs->normal), 1, 1e-9) << "ray " << r;
                }
            }
        }
    }
}

TEST(ConvexHullTest, ManyPointsOnASphere) {
    std::mt19937 random(7);
    std::normal_distribution<float> gauss;
    std::vector<Vector3> pts;
    for (int i = 0; i < 2000; ++i) pts.push_back(glm::normalize(Vector3(gauss(random), gauss(random), gauss(random))) * 3.f);
    const ConvexHull hull = ConvexHull::Build(pts);
    for (const Vector3& p : pts) EXPECT_LE(MaxOutside(hull, p), 1e-8);
    // A ray at the centre enters within the chord error of the sphere.
    const auto hit = hull.Raycast({0, 0, -10}, {0, 0, 1}, 100);
    ASSERT_TRUE(hit);
    // The radius is 3, so the sphere itself would be entered at z = -3, a distance of 7 from z =
    // -10. The hull's flat facets lie slightly inside the sphere, hence the wide tolerance.
    EXPECT_NEAR(hit->t, 7, 0.1);
}

TEST(ConvexHullTest, CloudsWithoutVolumeGiveAnEmptyHull) {
    struct Case {
        const char* name;
        std::vector<Vector3> pts;
    };
    std::vector<Vector3> flat, line;
    for (int i = 0; i < 50; ++i) {
        flat.emplace_back(std::sin(i * 1.f), 0.25f, std::cos(i * 2.f));
        line.emplace_back(i * 0.1f, i * 0.2f, -i * 0.3f);
    }
    const std::vector<Case> cases = {
        {"nothing", {}},
        {"three points", {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}},
        {"one point many times", std::vector<Vector3>(10, Vector3(1, 2, 3))},
        {"a plane", flat},
        {"a line", line},
        {"not numbers", {{NAN, 0, 0}, {0, INFINITY, 0}, {0, 0, 1}, {1, 1, 1}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ConvexHull hull = ConvexHull::Build(c.pts);
        EXPECT_TRUE(hull.empty());
        // An empty plane list puts no bound on a ray, so the empty hull must report a miss rather
        // than an unlimited hit.
        EXPECT_FALSE(hull.Raycast({0, 0, -5}, {0, 0, 1}, 100));
    }
}

}  // namespace
