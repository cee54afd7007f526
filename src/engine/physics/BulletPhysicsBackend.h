#pragma once
// Rigid-body motion by Bullet. Each step it brings Bullet up to date with the world (bodies and
// static colliders added, changed or gone; poses the game set; velocities, forces and moves the
// bodies were given), steps once by exactly dt, writes the bodies' poses and velocities back to
// their transforms, and raises the collision callbacks from Bullet's contact manifolds.
//
// Every solid becomes a convex hull (a box's corners or a mesh collider's hull) carried through
// the collider's whole matrix relative to its body, so scale and shear are kept. Bullet pads
// each hull by a margin of 0.5 % of its smallest extent (kept within 1e-5..0.01: 1.5e-4 for a
// carving cell of 0.03); contacts count from the moment the padded solids touch. Trigger colliders take no part.
#include <memory>
#include <string_view>

#include "engine/physics/PhysicsBackend.h"

namespace engine {

class BulletPhysicsBackend final : public PhysicsBackend {
public:
    BulletPhysicsBackend();
    ~BulletPhysicsBackend() override;

    std::string_view name() const override { return "bullet"; }
    void Simulate(World& world, float dt) override;

    // How many Bullet objects (bodies and static colliders) it keeps; for tests.
    int objectCount() const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace engine
