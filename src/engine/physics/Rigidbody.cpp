/*
 * Buffers what is asked of a body between physics steps and hands it over as one batch. Velocities
 * change at once, while pose moves and forces only gather in pending_. A step collects them with
 * TakePending and reports its result through SetSimulatedState.
 */
#include "engine/physics/Rigidbody.h"

#include "engine/core/Transform.h"

namespace engine {

void Rigidbody::SetVelocity(const Vector3& v) {
    velocity_ = v;
    WakeUp();
}

void Rigidbody::SetAngularVelocity(const Vector3& w) {
    angularVelocity_ = w;
    WakeUp();
}

Vector3 Rigidbody::position() const { return transform().position(); }
Quaternion Rigidbody::rotation() const { return transform().rotation(); }

// The last pose asked for before a step wins, and asking does not wake the body.
void Rigidbody::MovePosition(const Vector3& position) { pending_.movePosition = position; }
void Rigidbody::MoveRotation(const Quaternion& rotation) { pending_.moveRotation = glm::normalize(rotation); }

// Each mode has its own sum because the units differ; forces of 3 and 4 along one axis arrive as
// 7.
void Rigidbody::AddForce(const Vector3& force, ForceMode mode) {
    switch (mode) {
        case ForceMode::Force: pending_.force += force; break;
        case ForceMode::Acceleration: pending_.acceleration += force; break;
        case ForceMode::Impulse: pending_.impulse += force; break;
        case ForceMode::VelocityChange: pending_.velocityChange += force; break;
    }
    WakeUp();
}

void Rigidbody::Sleep() {
    sleeping_ = true;
    pending_.sleep = true;
    // Clearing the opposite flag keeps at most one of the two set, so the later call decides.
    pending_.wakeUp = false;
}

void Rigidbody::WakeUp() {
    sleeping_ = false;
    pending_.wakeUp = true;
    pending_.sleep = false;
}

Rigidbody::Pending Rigidbody::TakePending() {
    Pending taken = pending_;
    // Resetting after the copy hands each request out once; otherwise a force would act again at
    // the next step.
    pending_ = Pending{};
    return taken;
}

// Writes the fields directly: the setters would call WakeUp, and a body could not stay asleep.
void Rigidbody::SetSimulatedState(const Vector3& velocity, const Vector3& angularVelocity, bool sleeping) {
    velocity_ = velocity;
    angularVelocity_ = angularVelocity;
    sleeping_ = sleeping;
}

void Rigidbody::Describe(Properties<Rigidbody>& p) {
    p.Float("mass", &Rigidbody::mass)
        .Float("drag", &Rigidbody::drag)
        .Float("angularDrag", &Rigidbody::angularDrag)
        .Bool("useGravity", &Rigidbody::useGravity)
        .Bool("isKinematic", &Rigidbody::isKinematic)
        .Enum("constraints", &Rigidbody::constraints)
        .Enum("interpolation", &Rigidbody::interpolation)
        .Enum("collisionDetectionMode", &Rigidbody::collisionDetectionMode)
        .Accessor<Vector3>(
            "velocity", PropKind::Vector3, [](const Rigidbody& r) { return r.velocity(); },
            [](Rigidbody& r, const Vector3& v) { r.SetVelocity(v); })
        .Accessor<Vector3>(
            "angularVelocity", PropKind::Vector3, [](const Rigidbody& r) { return r.angularVelocity(); },
            [](Rigidbody& r, const Vector3& v) { r.SetAngularVelocity(v); });
}

}  // namespace engine
