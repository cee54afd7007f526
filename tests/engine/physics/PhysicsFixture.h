/*
 * Gives each test its own world and a short way to fill it. SetUp installs the world before an
 * object is made, because Make passes no world to GameObject::Create. Make applies a Pose relative
 * to the optional parent, and Box builds on Make by adding a collider.
 */
#pragma once
// A world with one active scene made current for the test, and helpers that place colliders.
// Teardown frees the world and puts the previous one back.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>

#include "engine/core/GameObject.h"
#include "engine/core/ScopedCurrent.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/physics/Collider.h"
#include "engine/physics/MeshCollider.h"
#include "engine/physics/Physics.h"

namespace physics_test {

// Compares the length of the difference, not single components. A NaN component fails, since the
// comparison with the tolerance is then false.
inline ::testing::AssertionResult Near(const engine::Vector3& actual, const engine::Vector3& expected,
                                       float tolerance = 1e-5f) {
    if (glm::length(actual - expected) <= tolerance) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "(" << actual.x << ", " << actual.y << ", " << actual.z
                                         << ") is not near (" << expected.x << ", " << expected.y << ", "
                                         << expected.z << ")";
}

// The defaults leave an object unmoved, unturned and unscaled. Angles are in degrees.
struct Pose {
    engine::Vector3 position{0, 0, 0};
    engine::Vector3 euler{0, 0, 0};
    engine::Vector3 scale{1, 1, 1};
};

class PhysicsFixture : public ::testing::Test {
protected:
    void SetUp() override {
        world = std::make_unique<engine::World>();
        worldCurrent_.emplace(world.get());
        world->CreateScene("Physics");
    }
    void TearDown() override {
        world->EndOfFrame();
        // The world is destroyed while it is still current, so its objects are torn down under
        // their own world. Leaving this to the destructor would reverse the order, because
        // worldCurrent_ is declared after world and would go first.
        world.reset();
        worldCurrent_.reset();
    }

    engine::Ref<engine::GameObject> Make(const std::string& name, const Pose& pose = {},
                                         engine::Ref<engine::GameObject> parent = {}) {
        auto go = engine::GameObject::Create(name, parent ? &parent->transform() : nullptr);
        go->transform().SetLocalPosition(pose.position);
        go->transform().SetLocalEulerAngles(pose.euler);
        go->transform().SetLocalScale(pose.scale);
        return go;
    }
    engine::Ref<engine::BoxCollider> Box(const std::string& name, const Pose& pose = {},
                                         engine::Ref<engine::GameObject> parent = {}) {
        return Make(name, pose, parent)->AddComponent<engine::BoxCollider>();
    }

    std::unique_ptr<engine::World> world;

private:
    std::optional<engine::ScopedCurrent<engine::World>> worldCurrent_;
};

}  // namespace physics_test
