// Poses in a parent chain, re-parenting, sibling order and lookup by name and path.
#include "CoreFixture.h"
#include "support/LogCapture.h"

using namespace engine;

namespace {

::testing::AssertionResult Near(const Vector3& a, const Vector3& b, float eps = 1e-4f) {
    // The distance is the straight-line length of the difference, so errors on the three axes add
    // up against one eps. A NaN compares false here and comes out as a failure.
    if (glm::length(a - b) <= eps) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "(" << a.x << ", " << a.y << ", " << a.z << ") vs (" << b.x << ", "
                                         << b.y << ", " << b.z << ")";
}
::testing::AssertionResult SameRotation(const Quaternion& a, const Quaternion& b) {
    const float angle = math::Angle(a, b);
    // A small angle is allowed because composing and inverting quaternions in float leaves
    // rounding error; the failure message gives the real angle.
    if (angle <= 0.02f) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "rotations differ by " << angle << " degrees";
}

class TransformTest : public core_test::WorldFixture {
protected:
    // Parents first and poses second, so all three values are local to the parent. With the
    // default empty parent they are world values as well. Angles are in degrees.
    Ref<GameObject> Posed(const std::string& name, Vector3 pos, Vector3 euler, Vector3 scale,
                          Ref<GameObject> parent = {}) {
        auto go = Make(name, parent);
        go->transform().SetLocalPosition(pos);
        go->transform().SetLocalEulerAngles(euler);
        go->transform().SetLocalScale(scale);
        return go;
    }
};

// Covers reading a world pose through a parent, then writing world values and checking which local
// values they turn into.
TEST_F(TransformTest, WorldPoseComposesDownTheChain) {
    auto p = Posed("P", {1, 2, 3}, {0, 90, 0}, {2, 2, 2});
    auto c = Posed("C", {1, 0, 0}, {0, 90, 0}, {1, 3, 1}, p);
    Transform& t = c->transform();
    // Local +X of the parent is world -Z; scaled by 2.
    EXPECT_TRUE(Near(t.position(), {1, 2, 1}));
    // Both turns are about Y, so they add: 90 + 90 = 180. The scales multiply per axis: 2 * {1, 3,
    // 1} = {2, 6, 2}.
    EXPECT_TRUE(SameRotation(t.rotation(), math::Euler({0, 180, 0})));
    EXPECT_TRUE(Near(t.eulerAngles(), {0, 180, 0}, 1e-3f));
    EXPECT_TRUE(Near(t.lossyScale(), {2, 6, 2}));
    EXPECT_TRUE(Near(t.forward(), {0, 0, -1}));
    EXPECT_TRUE(Near(t.right(), {-1, 0, 0}));
    EXPECT_TRUE(Near(t.up(), {0, 1, 0}));

    t.SetPosition({0, 0, 0});
    EXPECT_TRUE(Near(t.position(), {0, 0, 0}));
    // Setting a world position undoes the parent in reverse order. The offset {0, 0, 0} - {1, 2,
    // 3} is {-1, -2, -3}, turning it back by 90 about Y gives {3, -2, -1}, and dividing by scale 2
    // gives {1.5, -1, -0.5}.
    EXPECT_TRUE(Near(t.localPosition(), {1.5f, -1, -0.5f}));
    t.SetRotation(math::Identity());
    // The parent still turns by 90, so a world identity needs -90 locally, which is the same
    // rotation as 270.
    EXPECT_TRUE(SameRotation(t.localRotation(), math::Euler({0, 270, 0})));
    t.SetEulerAngles({0, 45, 0});
    EXPECT_TRUE(Near(t.eulerAngles(), {0, 45, 0}, 1e-3f));
}

TEST_F(TransformTest, PointDirectionAndVectorConversions) {
    auto p = Posed("P", {1, 0, 0}, {0, 90, 0}, {2, 2, 2});
    // Child scale is uneven while the parent's is uniform, so the child's own rotation brings in
    // no shear and the inverse conversions can be exact up to rounding.
    auto c = Posed("C", {0, 1, 0}, {90, 0, 0}, {1, 1, 3}, p);
    Transform& t = c->transform();
    const Vector3 samples[] = {{0, 0, 0}, {1, 2, 3}, {-5, 0.5f, 2}};
    for (const Vector3& v : samples) {
        SCOPED_TRACE(testing::Message() << v.x << ", " << v.y << ", " << v.z);
        // Each conversion must be undone by its inverse, and the two matrices must agree with the
        // point functions, so a change to one path that misses the other fails here.
        EXPECT_TRUE(Near(t.InverseTransformPoint(t.TransformPoint(v)), v));
        EXPECT_TRUE(Near(t.InverseTransformDirection(t.TransformDirection(v)), v));
        EXPECT_TRUE(Near(t.InverseTransformVector(t.TransformVector(v)), v));
        EXPECT_TRUE(Near(Vector3(t.localToWorldMatrix() * Vector4(v, 1)), t.TransformPoint(v)));
        EXPECT_TRUE(Near(Vector3(t.worldToLocalMatrix() * Vector4(t.TransformPoint(v), 1)), v));
    }
    // Directions ignore scale and position; vectors ignore position only.
    EXPECT_TRUE(Near(t.TransformDirection({0, 0, 1}), t.forward()));
    EXPECT_NEAR(glm::length(t.TransformDirection({0, 0, 1})), 1.f, 1e-5f);
    // Local Z is scaled by 3 in the child and by 2 in the parent: 3 * 2 = 6. The direction above
    // keeps length 1 under the same chain.
    EXPECT_NEAR(glm::length(t.TransformVector({0, 0, 1})), 6.f, 1e-4f);
    EXPECT_TRUE(Near(t.TransformPoint({0, 0, 0}), t.position()));
}

TEST_F(TransformTest, TranslateRotateRotateAroundLookAt) {
    auto a = Posed("A", {0, 0, 0}, {0, 90, 0}, {3, 3, 3});
    Transform& t = a->transform();
    t.Translate({0, 0, 1});  // along its own forward, which is world right; scale does not apply
    EXPECT_TRUE(Near(t.position(), {1, 0, 0}));
    t.Translate({0, 0, 1}, Space::World);
    // World space skips the object's rotation: {1, 0, 0} plus {0, 0, 1}.
    EXPECT_TRUE(Near(t.position(), {1, 0, 1}));

    // Self: about its own axes; World: about the world's.
    t.SetRotation(math::Euler({0, 90, 0}));
    // A turn in its own space multiplies on the right of the current rotation, a world turn on the
    // left. The two orders give different results for these angles, so swapping them is caught.
    // The rotation is reset in between to start both from the same pose.
    t.Rotate({90, 0, 0});
    EXPECT_TRUE(SameRotation(t.rotation(), math::Euler({0, 90, 0}) * math::Euler({90, 0, 0})));
    t.SetRotation(math::Euler({0, 90, 0}));
    t.Rotate({90, 0, 0}, Space::World);
    EXPECT_TRUE(SameRotation(t.rotation(), math::Euler({90, 0, 0}) * math::Euler({0, 90, 0})));

    t.SetPosition({1, 0, 0});
    t.SetRotation(math::Identity());
    // Both the position and the object's own rotation turn: {1, 0, 0} goes a quarter turn about Y
    // to {0, 0, -1}, and the identity becomes a yaw of 90.
    t.RotateAround({0, 0, 0}, math::Up(), 90);
    EXPECT_TRUE(Near(t.position(), {0, 0, -1}));
    EXPECT_TRUE(SameRotation(t.rotation(), math::Euler({0, 90, 0})));

    // The target is a point, not a direction. From {0, 0, -1} to {5, 0, -1} is straight along +X.
    t.LookAt({5, 0, -1});
    EXPECT_TRUE(Near(t.forward(), {1, 0, 0}));
    // The offset from {0, 0, -1} is {0, -3, 4} with length 5, hence {0, -0.6, 0.8}.
    t.LookAt({0, -3, 3});
    EXPECT_TRUE(Near(t.forward(), {0, -0.6f, 0.8f}));
}

// One move from an old parent to a new one. Both parents are roots, so their values are world
// poses, while the child's values are local to the old parent.
struct ReparentCase {
    const char* name;
    Vector3 oldParentPos, oldParentEuler, oldParentScale;
    Vector3 newParentPos, newParentEuler, newParentScale;
    Vector3 childPos, childEuler, childScale;
};

TEST_F(TransformTest, SetParentKeepsWorldPoseOrLocalPose) {
    // The rows avoid shear, which a position, rotation and scale can't express: where a scale is
    // uneven, the rotations that would mix its axes are absent. In the last row the world scale
    // {2, 4, 6} under a parent scaled {4, 1, 0.5} becomes the local scale {0.5, 4, 12}.
    const ReparentCase cases[] = {
        {"translated parents", {1, 2, 3}, {0, 0, 0}, {1, 1, 1}, {-4, 0, 2}, {0, 0, 0}, {1, 1, 1}, {1, 1, 1}, {0, 0, 0},
         {1, 1, 1}},
        {"rotated parents", {0, 0, 0}, {0, 90, 0}, {1, 1, 1}, {3, 0, 0}, {30, 45, 60}, {1, 1, 1}, {1, 0, 2},
         {10, 20, 30}, {1, 1, 1}},
        {"uniformly scaled and rotated", {1, 0, 0}, {0, 0, 90}, {2, 2, 2}, {0, 5, 0}, {0, 180, 0}, {0.5f, 0.5f, 0.5f},
         {0, 1, 0}, {0, 45, 0}, {1, 2, 3}},
        {"non-uniform scale, child unrotated", {0, 0, 0}, {0, 0, 0}, {1, 2, 3}, {2, 0, 0}, {0, 0, 0}, {4, 1, 0.5f},
         {1, 1, 1}, {0, 0, 0}, {2, 2, 2}},
    };
    for (const ReparentCase& c : cases) {
        // The hierarchy is built anew for both modes, since the first move changes the child's
        // parent and, when the world pose is kept, its local values.
        for (bool keepWorld : {true, false}) {
            SCOPED_TRACE(testing::Message() << c.name << (keepWorld ? ", world pose kept" : ", local pose kept"));
            auto oldParent = Posed("Old", c.oldParentPos, c.oldParentEuler, c.oldParentScale);
            auto newParent = Posed("New", c.newParentPos, c.newParentEuler, c.newParentScale);
            auto child = Posed("Child", c.childPos, c.childEuler, c.childScale, oldParent);
            Transform& t = child->transform();
            const Vector3 worldPos = t.position(), localPos = t.localPosition();
            const Quaternion worldRot = t.rotation(), localRot = t.localRotation();
            const Vector3 lossy = t.lossyScale(), localScale = t.localScale();
            // A point off all three axes depends on position, rotation and scale together, so it
            // catches parts that look right alone but are combined wrongly.
            const Vector3 probe = t.TransformPoint({0.3f, -0.7f, 1.1f});

            t.SetParent(&newParent->transform(), keepWorld);
            EXPECT_EQ(t.parent(), &newParent->transform());
            if (keepWorld) {
                EXPECT_TRUE(Near(t.position(), worldPos));
                EXPECT_TRUE(SameRotation(t.rotation(), worldRot));
                EXPECT_TRUE(Near(t.lossyScale(), lossy, 1e-3f));
                EXPECT_TRUE(Near(t.TransformPoint({0.3f, -0.7f, 1.1f}), probe, 1e-3f));
            } else {
                EXPECT_TRUE(Near(t.localPosition(), localPos));
                EXPECT_TRUE(SameRotation(t.localRotation(), localRot));
                EXPECT_TRUE(Near(t.localScale(), localScale));
                // With the local pose kept, the object jumps to the same place relative to its new
                // parent. In the first row local {1, 1, 1} under {-4, 0, 2} ends at {-3, 1, 3}.
                EXPECT_TRUE(Near(t.position(), newParent->transform().TransformPoint(localPos)));
            }
            // And out to the root: the world pose is the local pose there.
            t.SetParent(nullptr, true);
            EXPECT_EQ(t.parent(), nullptr);
            EXPECT_TRUE(Near(t.localPosition(), keepWorld ? worldPos : t.position()));
            // Becoming a root must not move the object out of its scene.
            EXPECT_EQ(child->scene(), scene);

            Destroy(oldParent);
            Destroy(newParent);
            Destroy(child);
            world->EndOfFrame();
        }
    }
}

TEST_F(TransformTest, SetParentRefusesCycles) {
    auto a = Make("A");
    auto b = Make("B", a);
    auto c = Make("C", b);
    {
        // Two errors are expected, one for a parent that is a descendant and one for the object
        // itself. Accepting either would make a loop that a walk up the parents could never leave.
        testing_support::ExpectLog log(LogLevel::Error, "[Transform.SetParent]", 2);
        a->transform().SetParent(&c->transform());
        a->transform().SetParent(&a->transform());
    }
    // A refused call leaves the old links as they were: A stays a root and C stays under B.
    EXPECT_EQ(a->transform().parent(), nullptr);
    EXPECT_EQ(c->transform().parent(), &b->transform());
    EXPECT_TRUE(c->transform().IsChildOf(a->transform()));
    // An object counts as a child of itself, so callers that mean strict descendants must rule out
    // equality first.
    EXPECT_TRUE(c->transform().IsChildOf(c->transform()));
    EXPECT_FALSE(a->transform().IsChildOf(c->transform()));
    EXPECT_EQ(&c->transform().root(), &a->transform());
}

TEST_F(TransformTest, SiblingIndexGetSetFirstLast) {
    auto p = Make("P");
    auto a = Make("a", p), b = Make("b", p), c = Make("c", p);
    // Names are one letter long, so joining them in index order spells the sibling order.
    auto order = [&] {
        std::string s;
        for (int i = 0; i < p->transform().childCount(); ++i) s += p->transform().GetChild(i)->gameObject().name();
        return s;
    };
    EXPECT_EQ(order(), "abc");
    EXPECT_EQ(c->transform().GetSiblingIndex(), 2);
    c->transform().SetAsFirstSibling();
    EXPECT_EQ(order(), "cab");
    c->transform().SetAsLastSibling();
    EXPECT_EQ(order(), "abc");
    // The index is where the object ends up once it has been taken out: moving a in "abc" to 1
    // gives "bac".
    a->transform().SetSiblingIndex(1);
    EXPECT_EQ(order(), "bac");
    a->transform().SetSiblingIndex(99);  // clamped
    EXPECT_EQ(order(), "bca");
    // Negative values clamp to the front, just as large ones clamp to the end.
    a->transform().SetSiblingIndex(-3);
    EXPECT_EQ(order(), "abc");
    EXPECT_EQ(b->transform().GetSiblingIndex(), 1);

    // Roots are ordered within their scene.
    auto q = Make("Q");
    EXPECT_EQ(p->transform().GetSiblingIndex(), 0);
    q->transform().SetAsFirstSibling();
    EXPECT_EQ(world->RootObjects(scene).front(), q);
    // Moving Q to the front shifts P from 0 to 1, so a stored root index goes stale when another
    // root moves.
    EXPECT_EQ(p->transform().GetSiblingIndex(), 1);

    testing_support::ExpectLog log(LogLevel::Error, "[Transform.GetChild]");
    // With three children the valid indices are 0 to 2; one past the end logs an error and gives
    // null.
    EXPECT_EQ(p->transform().GetChild(3), nullptr);
}

TEST_F(TransformTest, FindByNameAndPath) {
    auto root = Make("Root");
    auto a = Make("A", root);
    auto b = Make("B", a);
    auto c = Make("C", b);
    auto top = Make("Top", root);
    auto back = Make("btn_back", top);
    back->SetActive(false);  // Find sees inactive objects
    Transform& r = root->transform();

    struct Case {
        const char* path;
        Ref<GameObject> expected;
    };
    // Each path part matches direct children of the object reached so far, so "B" is not found
    // from Root. Empty parts, from an empty path or from a leading, doubled or trailing slash,
    // match nothing and are not skipped.
    const Case cases[] = {
        {"A", a},       {"A/B/C", c},   {"Top/btn_back", back}, {"B", {}},    {"A/X", {}},
        {"A/B/C/D", {}}, {"", {}},      {"A//B", {}},           {"/A", {}},   {"A/B/", {}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.path);
        Transform* found = r.Find(k.path);
        // Rows that expect nothing hold an empty reference, which has no transform to take the
        // address of.
        if (k.expected)
            EXPECT_EQ(found, &k.expected->transform());
        else
            EXPECT_EQ(found, nullptr);
    }
    // Unlike Find, this searches below the direct children: C is three levels down.
    EXPECT_EQ(r.FindDeep("C"), &c->transform());
    EXPECT_EQ(r.FindDeep("btn_back"), &back->transform());
    EXPECT_EQ(r.FindDeep("Root"), nullptr);  // self is not searched

    // A destroyed object is skipped at once, and a live namesake behind it is found.
    auto a2 = Make("A", root);
    auto c2 = Make("C", Make("B", a2));
    // No frame end runs between this and the lookups, so they must pass over the object while its
    // removal may still be pending.
    Destroy(a);
    EXPECT_EQ(r.Find("A"), &a2->transform());
    EXPECT_EQ(r.Find("A/B/C"), &c2->transform());
    // The old C was not destroyed by name but sits under the destroyed A, so the search has to
    // skip that whole branch.
    EXPECT_EQ(r.FindDeep("C"), &c2->transform());
}

TEST_F(TransformTest, DetachChildrenMakesRootsKeepingWorldPose) {
    auto p = Posed("P", {1, 0, 0}, {0, 90, 0}, {1, 1, 1});
    auto a = Posed("a", {0, 0, 1}, {0, 0, 0}, {1, 1, 1}, p);
    auto b = Make("b", p);
    p->transform().DetachChildren();
    EXPECT_EQ(p->transform().childCount(), 0);
    EXPECT_EQ(a->transform().parent(), nullptr);
    // The parent's yaw turns local {0, 0, 1} into {1, 0, 0}, and its position adds {1, 0, 0}.
    EXPECT_TRUE(Near(a->transform().position(), {2, 0, 0}));
    // P itself and its two former children.
    EXPECT_EQ(world->RootObjects(scene).size(), 3u);
    EXPECT_TRUE(b);
}

}  // namespace
