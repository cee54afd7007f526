/*
 * Runs the same small scenes through a physics backend with a fixed step and compares positions,
 * velocities and contact counts with values worked out by hand. The fixture makes its own backend
 * current after the world is set up; tests then build objects, set body properties and advance
 * time with Steps, which calls Physics::Simulate directly. Contacts come back through a recorder
 * component on the object under test. Tests that loop over cases share one world, so a round has
 * to remove its objects before the next begins. Bullet is tested for real motion, the null backend
 * for leaving bodies where they are.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/ScopedCurrent.h"
#include "engine/physics/BulletPhysicsBackend.h"
#include "engine/physics/Collision.h"
#include "engine/physics/Physics.h"
#include "engine/physics/PhysicsBackend.h"
#include "engine/physics/PhysicsFixture.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/Mesh.h"

namespace physics_test {
namespace {

using engine::BoxCollider;
using engine::Collision;
using engine::GameObject;
using engine::Physics;
using engine::Ref;
using engine::Rigidbody;
using engine::RigidbodyConstraints;
using engine::Vector3;

// Fifty steps make one simulated second.
constexpr float kStep = 0.02f;

// Counts the contacts its object hears and keeps the first Enter.
class ContactRecorder : public engine::Component, public engine::ICollisionHandler {
public:
    static constexpr std::string_view kTypeName = "TestContactRecorder";
    int enters = 0, stays = 0, exits = 0;
    Collision firstEnter;
    std::function<void(ContactRecorder&, const Collision&)> onEnter;

    void OnCollisionEnter(const Collision& c) override {
        // The count is raised and the first contact stored before the hook runs, so a hook that
        // destroys the object leaves a complete record.
        if (enters++ == 0) firstEnter = c;
        if (onEnter) onEnter(*this, c);
    }
    void OnCollisionStay(const Collision&) override { ++stays; }
    void OnCollisionExit(const Collision&) override { ++exits; }
};

template <class Backend>
class BackendFixture : public PhysicsFixture {
protected:
    void SetUp() override {
        PhysicsFixture::SetUp();
        // The backend is installed through an optional so that TearDown can end the installation
        // at a chosen moment, after the world is gone but while the backend member still exists.
        backendCurrent_.emplace(&backend);
    }
    void TearDown() override {
        PhysicsFixture::TearDown();  // the world goes first: nothing may reach the backend after
        backendCurrent_.reset();
    }
    void Steps(int n) {
        // Time passes in whole fixed steps and not by frame time, which keeps the expected numbers
        // the same on a slow machine.
        for (int i = 0; i < n; ++i) Physics::Simulate(kStep);
    }
    // A body with a box collider on its own object.
    Ref<Rigidbody> Body(const std::string& name, const Vector3& position) {
        auto go = Make(name, {position});
        go->template AddComponent<BoxCollider>();
        return go->template AddComponent<Rigidbody>();
    }
    // A 10 × 1 × 10 slab whose top is at y = 0.5.
    Ref<BoxCollider> Ground() {
        // The slab has no Rigidbody, which makes it static: it stops bodies but doesn't fall
        // itself.
        auto ground = Box("ground");
        ground->size = {10, 1, 10};
        return ground;
    }

    Backend backend;

private:
    std::optional<engine::ScopedCurrent<engine::PhysicsBackend>> backendCurrent_;
};

using BulletTest = BackendFixture<engine::BulletPhysicsBackend>;
using NullBackendTest = BackendFixture<engine::NullPhysicsBackend>;

TEST_F(BulletTest, BoxFallsOntoAStaticBoxAndRestsThere) {
  // Both shapes are unit cubes and must behave alike, so the expectations below are shared by the
  // two rounds.
  for (bool hull : {false, true}) {
    SCOPED_TRACE(hull ? "convex cube mesh" : "box collider");
    auto ground = Ground();
    auto body = Make("falling", {{0, 3, 0}})->AddComponent<Rigidbody>();
    if (hull) {
        auto mesh = body->gameObject().AddComponent<engine::MeshCollider>();
        mesh->convex = true;
        mesh->sharedMesh = engine::Mesh::CreateCube(1);
    } else {
        body->gameObject().AddComponent<BoxCollider>();
    }
    auto& recorder = *body->gameObject().AddComponent<ContactRecorder>();

    // Three seconds. The box falls 2 units, which takes about 0.64 s or 32 steps, and has the rest
    // to settle. It ends at y = 1: the slab's top at 0.5 plus half the box.
    Steps(150);
    EXPECT_NEAR(body->position().y, 1.0f, 0.01f);
    EXPECT_NEAR(body->position().x, 0.f, 1e-3f);
    EXPECT_LT(glm::length(body->velocity()), 0.05f);
    EXPECT_EQ(recorder.enters, 1);
    EXPECT_GT(recorder.stays, 10);
    EXPECT_EQ(recorder.exits, 0);

    // The collision is told from the listener's side: collider and gameObject are the ground's,
    // rigidbody is empty because the ground has none, and thisCollider is the box's own.
    const Collision& c = recorder.firstEnter;
    EXPECT_EQ(c.collider, Ref<engine::Collider>(ground));
    EXPECT_FALSE(c.rigidbody);
    EXPECT_EQ(c.gameObject(), Ref<GameObject>(&ground->gameObject()));
    ASSERT_GT(c.contactCount(), 0);
    EXPECT_TRUE(Near(c.contacts[0].normal, {0, 1, 0}, 1e-3f));  // from the ground toward the box
    EXPECT_NEAR(c.contacts[0].point.y, 0.5f, 0.05f);
    EXPECT_EQ(c.contacts[0].thisCollider, body->gameObject().GetComponent<engine::Collider>());
    // Falling from 2 m: about 6 m/s at the impact, the ground rising toward the box.
    EXPECT_GT(c.relativeVelocity.y, 5.f);

    // Lifted away, the pair separates once.
    body->transform().SetPosition({0, 5, 0});
    // Moving the transform doesn't clear the velocity, so it is set too; the two steps that follow
    // then can't bring the box back to the ground.
    body->SetVelocity({0, 0, 0});
    Steps(2);
    EXPECT_EQ(recorder.exits, 1);
    EXPECT_EQ(recorder.enters, 1);
    // The next round puts a new slab and body in the same places, so this round's objects have to
    // be gone first.
    for (auto& root : world->RootObjects(world->activeScene())) engine::DestroyImmediate(root);
    world->EndOfFrame();
  }
}

TEST_F(BulletTest, CellSizedPartSlidesIntoAnotherAndStops) {
    // As the assembly test moves a part: no gravity, no turning, a fixed slow speed along x, and
    // parts built of 0.03-unit cells with convex mesh colliders.
    auto cellMesh = engine::Mesh::CreateCube(0.03f);
    auto addCells = [&](Ref<GameObject> parent, int count) {
        for (int i = 0; i < count; ++i) {
            auto cell = Make("cell" + std::to_string(i), {{i * 0.03f, 0, 0}}, parent);
            auto collider = cell->AddComponent<engine::MeshCollider>();
            collider->convex = true;
            // The five cells of wall and part share one mesh, each placed by its own transform.
            collider->sharedMesh = cellMesh;
        }
    };
    auto wall = Make("wall", {{0.2f, 0, 0}});
    addCells(wall, 2);
    auto part = Make("part", {{0, 0, 0}});
    addCells(part, 3);  // its front face is at x = 0.075, 0.11 short of the wall's at 0.185
    auto body = part->AddComponent<Rigidbody>();
    body->useGravity = false;
    body->constraints = RigidbodyConstraints::FreezeRotation;
    auto& recorder = *part->AddComponent<ContactRecorder>();
    body->SetVelocity({0.2f, 0, 0});
    Steps(50);  // 0.55 s of travel would be needed to get there; a second is given
    EXPECT_EQ(recorder.enters, 1);
    // The expected travel is the gap, 0.185 - 0.075 = 0.11. Without the wall the part would cover
    // 0.2 in this second, so the narrow tolerance catches both passing through and stopping short
    // at a collision margin.
    EXPECT_NEAR(body->position().x, 0.11f, 0.001f);
    EXPECT_LT(std::abs(body->velocity().x), 0.01f);
}

TEST_F(BulletTest, CompoundBodyRestsOnItsLowestCollider) {
    Ground();
    auto body = Make("body", {{0, 3, 0}});
    auto rb = body->AddComponent<Rigidbody>();
    // Without this the body could tip over on its single foot, and its height would no longer tell
    // where the foot stands.
    rb->constraints = RigidbodyConstraints::FreezeRotation;
    // The body has no collider of its own. The foot's underside is 1.5 below the body's origin, so
    // on a slab with its top at 0.5 the body comes to rest at y = 2.
    auto foot = Box("foot", {{0, -1, 0}}, body);
    auto& recorder = *body->AddComponent<ContactRecorder>();
    Steps(150);
    EXPECT_NEAR(rb->position().y, 2.0f, 0.05f);
    ASSERT_EQ(recorder.enters, 1);
    ASSERT_GT(recorder.firstEnter.contactCount(), 0);
    // The recorder sits on the parent with the Rigidbody, yet the contact names the child's
    // collider that touched.
    EXPECT_EQ(recorder.firstEnter.contacts[0].thisCollider, Ref<engine::Collider>(foot));
}

TEST_F(BulletTest, VelocityConstraintsAndDragOverOneSecond) {
    struct Case {
        const char* name;
        RigidbodyConstraints constraints;
        bool useGravity;
        float drag;
        Vector3 velocity;
        Vector3 displacement;
        float tolerance;
    };
    // Damping as engines give it: each step divides the velocity by 1 + drag · dt.
    const float f = 1.f / (1.f + kStep);
    // Step k moves the body by kStep · f^k, and this is the sum of those 50 terms. With f = 1/1.02
    // it comes to about 0.63, against 1 without drag.
    const float damped = kStep * f * (1 - std::pow(f, 50.f)) / (1 - f);
    // Gravity changes the velocity before the position moves, so step k falls 9.81 · dt² · k. The
    // sum 1 + 2 + ... + 50 is 1275, which gives about 5.00 units and not the 4.905 of the
    // continuous formula; the tolerance of 1e-3 tells the two apart.
    const std::vector<Case> cases = {
        {"set velocity, no gravity", RigidbodyConstraints::None, false, 0, {1, 0, -2}, {1, 0, -2}, 1e-4f},
        {"falls under gravity", RigidbodyConstraints::None, true, 0, {0, 0, 0}, {0, -9.81f * kStep * kStep * 50 * 51 / 2, 0}, 1e-3f},
        {"y frozen under gravity", RigidbodyConstraints::FreezePositionY, true, 0, {0, 0, 0}, {0, 0, 0}, 1e-4f},
        {"x frozen, moving diagonally", RigidbodyConstraints::FreezePositionX, false, 0, {1, 1, 0}, {0, 1, 0}, 1e-4f},
        {"everything frozen", RigidbodyConstraints::FreezeAll, true, 0, {3, 3, 3}, {0, 0, 0}, 1e-4f},
        {"drag 1", RigidbodyConstraints::None, false, 1, {1, 0, 0}, {damped, 0, 0}, 1e-3f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto body = Body(c.name, {0, 10, 0});
        body->constraints = c.constraints;
        body->useGravity = c.useGravity;
        body->drag = c.drag;
        body->SetVelocity(c.velocity);
        Steps(50);
        EXPECT_TRUE(Near(body->position() - Vector3(0, 10, 0), c.displacement, c.tolerance));
        // Cases start at the same point, so a body left behind would overlap the next one and push
        // it.
        engine::DestroyImmediate(Ref<GameObject>(&body->gameObject()));
        world->EndOfFrame();
    }
}

TEST_F(BulletTest, ForcesByMode) {
    struct Case {
        engine::ForceMode mode;
        float velocityAfterOneStep;  // of a body of mass 2 pushed by 4 along x, no gravity
    };
    // Force and Impulse are divided by the mass of 2, the other two are not; Force and
    // Acceleration are scaled by the step, the other two are not. That gives 0.04, 0.08, 2 and 4.
    for (const Case& c : {Case{engine::ForceMode::Force, 4.f / 2 * kStep}, Case{engine::ForceMode::Acceleration, 4.f * kStep},
                          Case{engine::ForceMode::Impulse, 4.f / 2}, Case{engine::ForceMode::VelocityChange, 4.f}}) {
        SCOPED_TRACE(static_cast<int>(c.mode));
        auto body = Body("pushed", {0, 0, 0});
        body->mass = 2;
        body->useGravity = false;
        body->AddForce({4, 0, 0}, c.mode);
        Steps(1);
        EXPECT_NEAR(body->velocity().x, c.velocityAfterOneStep, 1e-4f);
        Steps(1);  // taken once: the velocity stays
        EXPECT_NEAR(body->velocity().x, c.velocityAfterOneStep, 1e-4f);
        engine::DestroyImmediate(Ref<GameObject>(&body->gameObject()));
        world->EndOfFrame();
    }
}

TEST_F(BulletTest, KinematicBodyGoesWhereItIsMoved) {
    auto body = Body("kinematic", {0, 0, 0});
    body->isKinematic = true;
    Steps(10);
    EXPECT_TRUE(Near(body->position(), {0, 0, 0}));  // no gravity on a kinematic body
    // The two moves are requests that the next step carries out, so nothing is checked until it
    // has run.
    body->MovePosition({1, 2, 3});
    body->MoveRotation(engine::math::Euler({0, 90, 0}));
    Steps(1);
    EXPECT_TRUE(Near(body->position(), {1, 2, 3}));
    // A quarter turn about y takes forward from +z to +x.
    EXPECT_TRUE(Near(body->transform().forward(), {1, 0, 0}, 1e-4f));
}

TEST_F(BulletTest, TeleportingABodyThroughItsTransform) {
    auto body = Body("teleported", {0, 0, 0});
    body->useGravity = false;
    // This step comes first so that the backend already holds the body at the origin. The position
    // set on the transform must then win over the simulated one, and not be written back over by
    // it.
    Steps(1);
    body->transform().SetPosition({5, 5, 5});
    Steps(1);
    EXPECT_TRUE(Near(body->position(), {5, 5, 5}));
}

TEST_F(BulletTest, ObjectsComeAndGoWithTheWorld) {
    auto ground = Ground();
    auto body = Body("body", {0, 5, 0});
    Steps(1);
    EXPECT_EQ(backend.objectCount(), 2);
    // The count goes from 2 to 1 although a box is added: the disabled ground leaves, and the
    // trigger never counts as a simulated object. With the body destroyed it reaches 0 while the
    // trigger is still in the world.
    ground->SetEnabled(false);
    auto trigger = Box("trigger", {{3, 0, 0}});
    trigger->isTrigger = true;
    Steps(1);
    EXPECT_EQ(backend.objectCount(), 1);
    engine::Destroy(Ref<GameObject>(&body->gameObject()));
    Steps(1);
    EXPECT_EQ(backend.objectCount(), 0);
}

TEST_F(BulletTest, HandlerMayDestroyEitherSideWhileContactsAreDelivered) {
    for (bool groundDies : {true, false}) {
        SCOPED_TRACE(groundDies ? "the ground destroys itself" : "the body destroys itself");
        auto ground = Ground();
        auto& groundRecorder = *ground->gameObject().AddComponent<ContactRecorder>();
        // The box starts with its underside at 0.7, 0.2 above the slab, so contact comes after
        // roughly 10 of the 60 steps. The remaining ones show what the survivor does.
        auto body = Body("body", {0, 1.2f, 0});
        auto& bodyRecorder = *body->gameObject().AddComponent<ContactRecorder>();
        ContactRecorder& killer = groundDies ? groundRecorder : bodyRecorder;
        // The handler works on the recorder it is passed, so the same function serves whichever
        // side is chosen to die.
        killer.onEnter = [](ContactRecorder& self, const Collision&) {
            engine::Destroy(Ref<GameObject>(&self.gameObject()));
        };
        Steps(60);
        // Both heard the one contact of the step (the survivor about a side that died meanwhile);
        // the dead side is gone from the simulation.
        EXPECT_EQ(groundRecorder.enters, 1);
        EXPECT_EQ(bodyRecorder.enters, 1);
        // A side that dies ends the contact without an Exit, for itself and for the survivor.
        EXPECT_EQ(groundRecorder.exits + bodyRecorder.exits, 0);
        EXPECT_EQ(backend.objectCount(), 1);
        if (groundDies) {
            // Resting on the slab the body would stay at y = 1, so a height below 0 proves that
            // the ground stopped holding it.
            EXPECT_LT(body->position().y, 0.f);  // fell on through where the ground was
        }
        // The counters belong to components of the objects being destroyed, so they are read
        // before this point. The step at the end lets the backend drop the survivor before the
        // next round builds a new pair.
        world->EndOfFrame();
        for (auto& root : world->RootObjects(world->activeScene())) engine::DestroyImmediate(root);
        world->EndOfFrame();
        Steps(1);
    }
}

TEST_F(BulletTest, VelocitySetInEnterTakesEffect) {
    Ground();
    auto body = Body("body", {0, 3, 0});
    // Keeps the box from tumbling, so that the sideways speed makes it slide.
    body->constraints = RigidbodyConstraints::FreezeRotation;
    auto& recorder = *body->gameObject().AddComponent<ContactRecorder>();
    // As a collision controller slows its body on the first contact.
    recorder.onEnter = [](ContactRecorder& self, const Collision&) {
        auto rb = self.gameObject().GetComponent<Rigidbody>();
        rb->SetVelocity(rb->velocity() * 0.3f);
        // The second call keeps the y speed just reduced and replaces x, so the handler both slows
        // the fall and starts a sideways motion.
        rb->SetVelocity({5, rb->velocity().y, 0});
    };
    // 75 steps, 1.5 s, of which the fall takes about 0.64 s. Nothing but the handler gives the
    // body a speed along x, so any real travel that way comes from the velocity set during
    // delivery.
    Steps(3 * 50 / 2);
    EXPECT_EQ(recorder.enters, 1);
    EXPECT_GT(body->position().x, 0.05f);  // slid off sideways after the contact
}

TEST_F(NullBackendTest, NothingMovesButMovesArePlaced) {
    Ground();
    auto body = Body("body", {0, 3, 0});
    body->SetVelocity({1, 0, 0});
    // A push that would change the velocity by 100 at once leaves no trace: the velocity read back
    // is the one set, and even that one doesn't move the body.
    body->AddForce({0, 100, 0}, engine::ForceMode::VelocityChange);
    auto& recorder = *body->gameObject().AddComponent<ContactRecorder>();
    Steps(50);
    EXPECT_TRUE(Near(body->position(), {0, 3, 0}));
    EXPECT_TRUE(Near(body->velocity(), {1, 0, 0}));
    // Explicit moves do not depend on simulation, so they are carried out here in the next step
    // just as they are for a kinematic body under Bullet.
    body->MovePosition({0, 1, 0});
    body->MoveRotation(engine::math::Euler({0, 90, 0}));
    Steps(1);
    EXPECT_TRUE(Near(body->position(), {0, 1, 0}));
    EXPECT_TRUE(Near(body->transform().forward(), {1, 0, 0}, 1e-4f));
    EXPECT_EQ(recorder.enters, 0);
    EXPECT_EQ(engine::PhysicsBackend::Current().name(), "null");
}

TEST(PhysicsBackendTest, DestroyedBackendUninstallsItself) {
    // No fixture restores the current backend for this test, so it keeps the earlier one and puts
    // it back at the end for the tests that follow.
    engine::PhysicsBackend* before = &engine::PhysicsBackend::Current();
    {
        engine::BulletPhysicsBackend bullet;
        engine::PhysicsBackend::SetCurrent(&bullet);
        EXPECT_EQ(engine::PhysicsBackend::Current().name(), "bullet");
        Physics::SetGravity({0, -1, 0});
        // Gravity set through Physics reaches the backend that is current at that moment.
        EXPECT_EQ(bullet.gravity, Vector3(0, -1, 0));
    }
    // The Bullet backend went out of scope while it was current. Current must answer with the null
    // backend here and not with a pointer to the destroyed object.
    EXPECT_EQ(engine::PhysicsBackend::Current().name(), "null");
    engine::PhysicsBackend::SetCurrent(before);
}

}  // namespace
}  // namespace physics_test
