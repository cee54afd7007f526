#pragma once
// What moves rigid bodies: stepped once per fixed step over the bodies and colliders of a world.
// Ray casts never go through a backend (see Physics.h); a backend only simulates motion and
// reports contacts. The null backend moves nothing and reports nothing; BulletPhysicsBackend
// simulates.
#include <string_view>

#include "engine/core/Math.h"
#include "engine/core/ScopedCurrent.h"

namespace engine {

class World;

class PhysicsBackend {
public:
    PhysicsBackend() = default;
    virtual ~PhysicsBackend();
    PhysicsBackend(const PhysicsBackend&) = delete;
    PhysicsBackend& operator=(const PhysicsBackend&) = delete;

    virtual std::string_view name() const = 0;
    // One step of dt seconds: takes what the bodies were asked to do, moves them, writes their
    // poses and velocities back and raises the collision callbacks.
    virtual void Simulate(World& world, float dt) = 0;

    Vector3 gravity{0.f, -9.81f, 0.f};

    // The installed backend, or a shared null backend while none is (the app context installs
    // its own; a backend that is destroyed while installed uninstalls itself).
    static PhysicsBackend& Current();
    static void SetCurrent(PhysicsBackend* backend);
};

// Guards read the installed backend itself, not the shared null one that stands in for none.
template <>
struct CurrentSlot<PhysicsBackend> {
    static PhysicsBackend* Get();
    static void Set(PhysicsBackend* backend);
};

// No motion and no contacts. What a body is asked is still taken at each step, so nothing
// piles up: MovePosition/MoveRotation place the object there, forces are dropped, and
// velocities stay as they were set.
class NullPhysicsBackend final : public PhysicsBackend {
public:
    std::string_view name() const override { return "null"; }
    void Simulate(World& world, float dt) override;
};

}  // namespace engine
