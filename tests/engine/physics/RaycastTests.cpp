/*
 * Sends rays through the physics world query and checks the point, normal, distance and collider
 * it reports. RunCases drives tables of CastCase through a factory that makes the solid, so one
 * table can test a box collider and the hull of a cube mesh against the same numbers. The
 * remaining tests build their own scenes for parent transforms, hull rebuilding, layers, enabled
 * and active state, ordering, compound bodies and a missing world. Solids share positions near the
 * origin, so a test that loops must destroy its objects before the next round.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <optional>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/ScopedCurrent.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/Mesh.h"
#include "engine/physics/PhysicsFixture.h"
#include "support/LogCapture.h"

namespace physics_test {
namespace {

using engine::BoxCollider;
using engine::GameObject;
using engine::MeshCollider;
using engine::Physics;
using engine::Ray;
using engine::RaycastHit;
using engine::Ref;
using engine::Vector3;

constexpr float kInf = Physics::kInfinity;
// The sine and cosine of 45 degrees, and so the components of a unit normal on a diagonal face.
const float kHalfRoot2 = std::sqrt(0.5f);

struct Expected {
    Vector3 point;
    Vector3 normal;
    // Measured in world units, not in multiples of the direction vector. The oblique case has a
    // direction slightly longer than 1 and still expects the true length of the path.
    float distance;
};

struct CastCase {
    const char* name;
    Pose pose;
    Ray ray;
    float maxDistance;
    // Empty means the ray must miss.
    std::optional<Expected> hit;
};

class RaycastTest : public PhysicsFixture {
protected:
    // Runs every case against a fresh solid made by `make`, through the world query.
    void RunCases(const char* shape, const std::vector<CastCase>& cases,
                  const std::function<Ref<GameObject>(const Pose&)>& make) {
        for (const CastCase& c : cases) {
            SCOPED_TRACE(std::string(shape) + ": " + c.name);
            Ref<GameObject> solid = make(c.pose);
            RaycastHit hit;
            const bool found = Physics::Raycast(c.ray, hit, c.maxDistance);
            // A failed assertion returns from this function, so the remaining cases of the table
            // are skipped and the solid stays until the world is torn down. It also guards the
            // reads of c.hit below.
            ASSERT_EQ(found, c.hit.has_value());
            if (found) {
                EXPECT_TRUE(Near(hit.point, c.hit->point));
                EXPECT_TRUE(Near(hit.normal, c.hit->normal));
                EXPECT_NEAR(hit.distance, c.hit->distance, 1e-5f);
                // Comparing the owning object instead of the collider lets the same check serve
                // each collider type the factory may add.
                EXPECT_EQ(&hit.collider->gameObject(), solid.get());
            }
            // The next solid may overlap this one, so it has to be gone before the next cast, or
            // the ray could hit the old shape.
            engine::DestroyImmediate(solid);
            world->EndOfFrame();
        }
    }

    Ref<GameObject> CubeMesh(const Pose& pose) {
        auto go = Make("cubeMesh", pose);
        auto collider = go->AddComponent<MeshCollider>();
        collider->convex = true;
        collider->sharedMesh = engine::Mesh::CreateCube(1.f);
        return go;
    }
    // A prism with a right triangle as its cross-section, reaching from z = -0.5 to 0.5. Its slope
    // runs from (0.5, -0.5) to (-0.5, 0.5), so it is the plane x + y = 0 through the origin, and
    // it cuts away the upper right half of the unit cube.
    Ref<GameObject> Wedge(const Pose& pose) {
        auto go = Make("wedge", pose);
        auto collider = go->AddComponent<MeshCollider>();
        collider->convex = true;
        std::vector<Vector3> points;
        for (float z : {-0.5f, 0.5f})
            for (Vector3 p : {Vector3(-0.5f, -0.5f, z), Vector3(0.5f, -0.5f, z), Vector3(-0.5f, 0.5f, z)})
                points.push_back(p);
        collider->SetPoints(points);
        return go;
    }
};

// A unit solid around its object's origin: every case must give the same answer for a box
// collider and for the convex hull of a cube mesh.
const std::vector<CastCase>& UnitSolidCases() {
    // The table fixes the edge rules: starting inside misses, starting on a face and heading
    // inward hits at distance 0, heading outward misses, grazing an edge hits, and a maximum equal
    // to the distance still hits. Turned 45 degrees, the cube has an edge at z = -0.7071; at x =
    // 0.1 its surface is at z = -0.6071, so a ray from z = -5 travels 4.3929. A cell of scale 0.03
    // at x = 10 ends at 10.015, between the two rays at 10.0149 and 10.0151. Negative scale must
    // still give outward normals.
    static const std::vector<CastCase> cases = {
        {"front face", {}, Ray({0.1f, 0.2f, -5}, {0, 0, 1}), kInf, Expected{{0.1f, 0.2f, -0.5f}, {0, 0, -1}, 4.5f}},
        {"right face", {}, Ray({5, 0.2f, 0.1f}, {-1, 0, 0}), kInf, Expected{{0.5f, 0.2f, 0.1f}, {1, 0, 0}, 4.5f}},
        {"top face, oblique", {}, Ray({0, 3, 0}, {0.1f, -1, 0}), kInf,
         Expected{{0.25f, 0.5f, 0}, {0, 1, 0}, std::sqrt(0.25f * 0.25f + 2.5f * 2.5f)}},
        {"turned 45 degrees about y", {{0, 0, 0}, {0, 45, 0}}, Ray({0.1f, 0, -5}, {0, 0, 1}), kInf,
         Expected{{0.1f, 0, 0.1f - 0.5f / kHalfRoot2}, {kHalfRoot2, 0, -kHalfRoot2}, 5 + 0.1f - 0.5f / kHalfRoot2}},
        {"moved and scaled", {{1, 2, 3}, {0, 0, 0}, {2, 1, 4}}, Ray({1.5f, 2.2f, -10}, {0, 0, 1}), kInf,
         Expected{{1.5f, 2.2f, 1}, {0, 0, -1}, 11}},
        {"mirrored, near side", {{0, 0, 0}, {0, 0, 0}, {-2, 1, 1}}, Ray({5, 0, 0}, {-1, 0, 0}), kInf,
         Expected{{1, 0, 0}, {1, 0, 0}, 4}},
        {"mirrored, far side", {{0, 0, 0}, {0, 0, 0}, {-2, 1, 1}}, Ray({-5, 0.1f, 0}, {1, 0, 0}), kInf,
         Expected{{-1, 0.1f, 0}, {-1, 0, 0}, 4}},
        // A carving cell far from the origin: a tenth of a millimetre decides.
        {"cell, just inside its edge", {{10, 0, 0}, {0, 0, 0}, {0.03f, 0.03f, 0.03f}}, Ray({10.0149f, 5, 0}, {0, -1, 0}),
         kInf, Expected{{10.0149f, 0.015f, 0}, {0, 1, 0}, 4.985f}},
        {"cell, just outside its edge", {{10, 0, 0}, {0, 0, 0}, {0.03f, 0.03f, 0.03f}},
         Ray({10.0151f, 5, 0}, {0, -1, 0}), kInf, std::nullopt},
        {"passes beside", {}, Ray({0, 0.6f, -5}, {0, 0, 1}), kInf, std::nullopt},
        {"points away", {}, Ray({0, 0, -5}, {0, 0, -1}), kInf, std::nullopt},
        {"max distance short of the face", {}, Ray({0, 0, -5}, {0, 0, 1}), 4.49f, std::nullopt},
        {"max distance on the face", {}, Ray({0, 0, -5}, {0, 0, 1}), 4.5f, Expected{{0, 0, -0.5f}, {0, 0, -1}, 4.5f}},
        {"starts inside", {}, Ray({0, 0, 0}, {0, 0, 1}), kInf, std::nullopt},
        {"starts on a face, inward", {}, Ray({0, 0.1f, -0.5f}, {0, 0, 1}), kInf,
         Expected{{0, 0.1f, -0.5f}, {0, 0, -1}, 0}},
        {"starts on a face, outward", {}, Ray({0, 0.1f, -0.5f}, {0, 0, -1}), kInf, std::nullopt},
        {"runs along an edge", {}, Ray({0.5f, -5, -0.5f}, {0, 1, 0}), kInf, Expected{{0.5f, -0.5f, -0.5f}, {0, -1, 0}, 4.5f}},
        {"zero direction", {}, Ray({0, 0, -5}, {0, 0, 0}), kInf, std::nullopt},
    };
    return cases;
}

TEST_F(RaycastTest, BoxColliderFacesNormalsAndDistances) {
    RunCases("box", UnitSolidCases(), [&](const Pose& pose) {
        auto box = Box("box", pose);
        // RunCases destroys and compares the whole object, so the factory hands back the
        // collider's owner.
        return Ref<GameObject>(&box->gameObject());
    });
}

TEST_F(RaycastTest, ConvexCubeMeshMatchesTheBox) {
    RunCases("cube mesh", UnitSolidCases(), [&](const Pose& pose) { return CubeMesh(pose); });
}

TEST_F(RaycastTest, BoxCenterAndSizeUnderARotatedParent) {
    // The parent turns local z onto world x; the child stretches z threefold; the box sits on
    // the child's z axis from 0 to 1, so in the world it spans x from 0 to 3.
    auto parent = Make("parent", {{0, 0, 0}, {0, 90, 0}});
    auto box = Box("child", {{0, 0, 0}, {0, 0, 0}, {1, 1, 3}}, parent);
    // The centre has to be scaled along with the size. If the threefold stretch were applied to
    // the size alone, the box would span -1 to 2 instead of 0 to 3.
    box->center = {0, 0, 0.5f};
    box->size = {1, 1, 1};
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast(Ray({-10, 0.2f, 0.1f}, {1, 0, 0}), hit));
    EXPECT_TRUE(Near(hit.point, {0, 0.2f, 0.1f}));
    EXPECT_TRUE(Near(hit.normal, {-1, 0, 0}));
    // The cast from the other end checks the stretched length: from x = 10 to the face at x = 3 is
    // 7.
    ASSERT_TRUE(Physics::Raycast(Ray({10, 0.2f, 0.1f}, {-1, 0, 0}), hit));
    EXPECT_TRUE(Near(hit.point, {3, 0.2f, 0.1f}));
    EXPECT_NEAR(hit.distance, 7.f, 1e-5f);
}

TEST_F(RaycastTest, WedgeHullHitsItsSlopedFace) {
    // The diagonal ray from (5, 5) meets the slope at the origin, 5 times root 2 away. Doubling y
    // turns the slope into y = -2x, so at x = 0.4 the hit is at y = -0.8 and the distance from y =
    // 5 is 5.8. The normal takes the inverse scale, (1, 1/2), which normalizes to the direction
    // (2, 1). Scaling it like a point would give (1, 2), which is not perpendicular to the
    // surface.
    const float slope = 5 * std::sqrt(2.f);
    const std::vector<CastCase> cases = {
        {"onto the slope", {}, Ray({5, 5, 0.2f}, {-1, -1, 0}), kInf, Expected{{0, 0, 0.2f}, {kHalfRoot2, kHalfRoot2, 0}, slope}},
        {"straight down onto the slope", {}, Ray({0.4f, 5, 0}, {0, -1, 0}), kInf,
         Expected{{0.4f, -0.4f, 0}, {kHalfRoot2, kHalfRoot2, 0}, 5.4f}},
        {"the upright back face", {}, Ray({-5, 0.2f, 0}, {1, 0, 0}), kInf, Expected{{-0.5f, 0.2f, 0}, {-1, 0, 0}, 4.5f}},
        {"the triangular end", {}, Ray({-0.2f, -0.2f, -5}, {0, 0, 1}), kInf,
         Expected{{-0.2f, -0.2f, -0.5f}, {0, 0, -1}, 4.5f}},
        {"past the slope, where the box would be", {}, Ray({0.3f, 0.3f, -5}, {0, 0, 1}), kInf, std::nullopt},
        // Stretching turns the slope's normal the other way than it turns the slope itself.
        {"stretched along y", {{0, 0, 0}, {0, 0, 0}, {1, 2, 1}}, Ray({0.4f, 5, 0}, {0, -1, 0}), kInf,
         Expected{{0.4f, -0.8f, 0}, glm::normalize(Vector3(2, 1, 0)), 5.8f}},
        {"scaled down to a cell", {{0, 0, 0}, {0, 0, 0}, {0.03f, 0.03f, 0.03f}}, Ray({0.0001f, 5, 0}, {0, -1, 0}), kInf,
         Expected{{0.0001f, -0.0001f, 0}, {kHalfRoot2, kHalfRoot2, 0}, 5.0001f}},
    };
    RunCases("wedge", cases, [&](const Pose& pose) { return Wedge(pose); });
}

TEST_F(RaycastTest, ConvexHullFollowsTheMeshVersion) {
    auto go = CubeMesh({});
    auto collider = go->GetComponent<MeshCollider>();
    const Ray ray({0, 0, -5}, {0, 0, 1});
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast(ray, hit));
    EXPECT_NEAR(hit.distance, 4.5f, 1e-5f);

    // The same mesh object, changed in place: the hull must be rebuilt from the new vertices.
    std::vector<Vector3> moved = collider->sharedMesh->vertices();
    for (Vector3& v : moved) v.z += 2;
    collider->sharedMesh->SetVertices(moved);
    ASSERT_TRUE(Physics::Raycast(ray, hit));
    // The near face moved from z = -0.5 to 1.5, which is 6.5 from the ray's start. A hull kept
    // from the first cast would still answer 4.5.
    EXPECT_NEAR(hit.distance, 6.5f, 1e-5f);

    // A point list replaces nothing while a mesh is set; without the mesh it is the shape.
    collider->SetPoints({{-1, -1, -1}, {1, -1, -1}, {-1, 1, -1}, {1, 1, -1}, {-1, -1, 1}, {1, -1, 1}, {-1, 1, 1}, {1, 1, 1}});
    ASSERT_TRUE(Physics::Raycast(ray, hit));
    EXPECT_NEAR(hit.distance, 6.5f, 1e-5f);
    collider->sharedMesh = nullptr;
    ASSERT_TRUE(Physics::Raycast(ray, hit));
    // The points form a cube reaching from -1 to 1, so its near face is 4 from z = -5. A hull left
    // over from the mesh would still give 6.5.
    EXPECT_NEAR(hit.distance, 4.f, 1e-5f);
}

TEST_F(RaycastTest, FlatMeshIsHitAsTrianglesButEnclosesNoHull) {
    auto go = Make("ground");
    auto collider = go->AddComponent<MeshCollider>();
    collider->sharedMesh = engine::Mesh::CreatePlane(2, 2);  // faces +y
    RaycastHit hit;
    // Not convex: the triangles, from their front only.
    ASSERT_TRUE(Physics::Raycast(Ray({0.5f, 3, 0.5f}, {0, -1, 0}), hit));
    EXPECT_TRUE(Near(hit.point, {0.5f, 0, 0.5f}));
    EXPECT_TRUE(Near(hit.normal, {0, 1, 0}));
    EXPECT_GE(hit.faceIndex, 0);
    // From below, the ray meets the back of the triangles and passes through.
    EXPECT_FALSE(Physics::Raycast(Ray({0.5f, -3, 0.5f}, {0, 1, 0})));
    // The plane reaches 1 unit from its centre along x, so x = 1.5 is beside it.
    EXPECT_FALSE(Physics::Raycast(Ray({1.5f, 3, 0.5f}, {0, -1, 0})));

    collider->convex = true;
    // The capture has to exist before the first convex cast, since that cast is what tries to
    // build a hull from vertices lying in one plane. The second cast checks that the failure is
    // remembered and not reported again.
    testing_support::ExpectLog warning(engine::LogLevel::Warning, "enclose no volume");
    EXPECT_FALSE(Physics::Raycast(Ray({0.5f, 3, 0.5f}, {0, -1, 0})));
    EXPECT_FALSE(Physics::Raycast(Ray({0.5f, 3, 0.5f}, {0, -1, 0})));  // warned once
    EXPECT_EQ(warning.count(), 1);
}

TEST_F(RaycastTest, LayerMaskSelectsByTheObjectsLayer) {
    const int wood = engine::LayerFromName("Wood");
    // A negative index would make the masks below meaningless, so the test stops here if the layer
    // name is unknown.
    ASSERT_GE(wood, 0);
    auto near = Box("near", {{0, 0, 0}});
    auto far = Box("far", {{0, 0, 5}});
    far->gameObject().SetLayer(wood);
    const Ray ray({0, 0, -5}, {0, 0, 1});
    RaycastHit hit;

    // The near box stands in front of the wanted one, so reaching the far box shows that the mask
    // filters candidates before the nearest is chosen.
    ASSERT_TRUE(Physics::Raycast(ray, hit, kInf, engine::LayerMask(wood)));
    EXPECT_EQ(hit.collider, Ref<engine::Collider>(far));
    ASSERT_TRUE(Physics::Raycast(ray, hit, kInf, Physics::kAllLayers));
    EXPECT_EQ(hit.collider, Ref<engine::Collider>(near));
    // A mask without bits selects no layer, so even a ray that crosses both boxes misses.
    EXPECT_FALSE(Physics::Raycast(ray, hit, kInf, 0));

    // "Ignore Raycast" is outside the default mask but inside an explicit one.
    near->gameObject().SetLayer(engine::LayerFromName("Ignore Raycast"));
    ASSERT_TRUE(Physics::Raycast(ray, hit));
    EXPECT_EQ(hit.collider, Ref<engine::Collider>(far));
    ASSERT_TRUE(Physics::Raycast(ray, hit, kInf, Physics::kAllLayers));
    EXPECT_EQ(hit.collider, Ref<engine::Collider>(near));
}

TEST_F(RaycastTest, OnlyEnabledCollidersOfActiveLiveObjectsAreHit) {
    auto holder = Make("holder");
    auto front = Box("front", {{0, 0, 0}}, holder);
    auto back = Box("back", {{0, 0, 5}});
    const Ray ray({0, 0, -5}, {0, 0, 1});
    RaycastHit hit;
    // The hit is read only after a successful cast. It is shared between calls, so its collider
    // means nothing after a miss.
    auto nearest = [&] { return Physics::Raycast(ray, hit) ? hit.collider->gameObject().name() : std::string("none"); };

    EXPECT_EQ(nearest(), "front");
    // The back box stays in the ray's path throughout, so excluding the front one shows as a
    // change of name instead of a plain miss.
    front->SetEnabled(false);
    EXPECT_EQ(nearest(), "back");
    front->SetEnabled(true);
    holder->SetActive(false);  // the collider's own object stays active; its parent is not
    EXPECT_EQ(nearest(), "back");
    holder->SetActive(true);
    EXPECT_EQ(nearest(), "front");
    engine::Destroy(front);  // reads dead before the end of the frame
    EXPECT_EQ(nearest(), "back");
    back->gameObject().SetActive(false);
    EXPECT_EQ(nearest(), "none");
}

TEST_F(RaycastTest, NearestOfSeveralWhateverTheirOrder) {
    // Both creation orders must give the same answer, which fails if the query stops at the first
    // collider it finds.
    for (bool nearFirst : {true, false}) {
        SCOPED_TRACE(nearFirst ? "near made first" : "far made first");
        Ref<BoxCollider> near, far;
        if (nearFirst) {
            near = Box("near", {{0, 0, 1}});
            far = Box("far", {{0, 0, 3}});
        } else {
            far = Box("far", {{0, 0, 3}});
            near = Box("near", {{0, 0, 1}});
        }
        RaycastHit hit;
        ASSERT_TRUE(Physics::Raycast(Ray({0, 0, -5}, {0, 0, 1}), hit));
        EXPECT_EQ(hit.collider, Ref<engine::Collider>(near));
        EXPECT_NEAR(hit.distance, 5.5f, 1e-5f);
        // From the other end the order turns round.
        ASSERT_TRUE(Physics::Raycast(Ray({0, 0, 9}, {0, 0, -1}), hit));
        EXPECT_EQ(hit.collider, Ref<engine::Collider>(far));
        engine::DestroyImmediate(Ref<GameObject>(&near->gameObject()));
        engine::DestroyImmediate(Ref<GameObject>(&far->gameObject()));
        // Without this cleanup the second round would also contain the first round's boxes, and
        // the collider comparison could fail.
        world->EndOfFrame();
    }
}

TEST_F(RaycastTest, RaycastAllIsSortedByDistanceAndStopsAtMaxDistance) {
    // The boxes are made out of distance order, so the expected order has to come from sorting.
    // From z = -5 the near faces at -0.5, 2.5 and 5.5 are 4.5, 7.5 and 10.5 away. The box at x = 4
    // begins at x = 3.5 and is never touched.
    Box("c", {{0, 0, 6}});
    Box("a", {{0, 0, 0}});
    Box("inside", {{0, 0, -5}});  // the ray starts in it: not reported
    Box("b", {{0, 0, 3}});
    Box("aside", {{4, 0, 3}});
    const Ray ray({0, 0, -5}, {0, 0, 1});

    std::vector<std::string> names;
    std::vector<float> distances;
    for (const RaycastHit& hit : Physics::RaycastAll(ray)) {
        names.push_back(hit.collider->gameObject().name());
        distances.push_back(hit.distance);
    }
    EXPECT_EQ(names, (std::vector<std::string>{"a", "b", "c"}));
    // This must stop the test on a wrong count, since the lines below index three elements.
    ASSERT_EQ(distances.size(), 3u);
    EXPECT_NEAR(distances[0], 4.5f, 1e-5f);
    EXPECT_NEAR(distances[1], 7.5f, 1e-5f);
    EXPECT_NEAR(distances[2], 10.5f, 1e-5f);

    // The limit is inclusive: the second box lies at exactly 7.5 and still counts, while 4 ends
    // before the first face at 4.5.
    EXPECT_EQ(Physics::RaycastAll(ray, 7.5f).size(), 2u);
    EXPECT_TRUE(Physics::RaycastAll(ray, 4.f).empty());
}

TEST_F(RaycastTest, HitReportsTheBodyOfACompoundCollider) {
    auto body = Make("body", {{0, 0, 2}});
    body->AddComponent<engine::Rigidbody>();
    // The cell has no body of its own and stands on a child object. The hit must name the cell as
    // collider but give the transform of the parent that carries the body.
    auto cell = Box("cell", {}, body);
    auto loose = Box("loose", {{0, 0, 10}});
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast(Ray({0, 0, -5}, {0, 0, 1}), hit));
    EXPECT_EQ(hit.collider, Ref<engine::Collider>(cell));
    EXPECT_EQ(hit.transform(), &body->transform());
    EXPECT_TRUE(hit.rigidbody());
    ASSERT_TRUE(Physics::Raycast(Ray({0, 0, 20}, {0, 0, -1}), hit));
    // Without a body, the transform falls back to the collider's own object. The ray comes from z
    // = 20 so that it meets this box before the cell.
    EXPECT_EQ(hit.transform(), &loose->transform());
    EXPECT_FALSE(hit.rigidbody());
}

TEST_F(RaycastTest, NoWorldNoHit) {
    Box("box");
    // Hides the fixture's world until the end of the test, after which teardown finds it current
    // again. The box still exists in that world and lies in the ray's path, so the misses come
    // from having no current world.
    engine::ScopedCurrent<engine::World> none(nullptr);
    RaycastHit hit;
    EXPECT_FALSE(Physics::Raycast(Ray({0, 0, -5}, {0, 0, 1}), hit));
    EXPECT_TRUE(Physics::RaycastAll(Ray({0, 0, -5}, {0, 0, 1})).empty());
}

}  // namespace
}  // namespace physics_test
