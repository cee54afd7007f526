#pragma once
// A body moved by the physics backend. Its colliders are the enabled colliders on its own object
// and below it (down to the next object with a Rigidbody of its own). It takes part while its
// object is active; like the engines the game was written for, it has no enabled switch of its
// own, so the component's enabled flag is not read.
//
// The component holds the body's state between steps: what is set here (velocity, pose moves,
// forces, sleep) is handed to the backend at the next step, and the backend writes the new
// velocities back after it.
#include <optional>
#include <string_view>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Properties.h"

namespace engine {

enum class RigidbodyConstraints : int {
    None = 0,
    FreezePositionX = 1 << 1,
    FreezePositionY = 1 << 2,
    FreezePositionZ = 1 << 3,
    FreezeRotationX = 1 << 4,
    FreezeRotationY = 1 << 5,
    FreezeRotationZ = 1 << 6,
    FreezePosition = FreezePositionX | FreezePositionY | FreezePositionZ,
    FreezeRotation = FreezeRotationX | FreezeRotationY | FreezeRotationZ,
    FreezeAll = FreezePosition | FreezeRotation,
};
constexpr RigidbodyConstraints operator|(RigidbodyConstraints a, RigidbodyConstraints b) {
    return static_cast<RigidbodyConstraints>(static_cast<int>(a) | static_cast<int>(b));
}
constexpr RigidbodyConstraints operator&(RigidbodyConstraints a, RigidbodyConstraints b) {
    return static_cast<RigidbodyConstraints>(static_cast<int>(a) & static_cast<int>(b));
}
constexpr RigidbodyConstraints operator~(RigidbodyConstraints a) {
    return static_cast<RigidbodyConstraints>(~static_cast<int>(a) & static_cast<int>(RigidbodyConstraints::FreezeAll));
}
constexpr bool HasAll(RigidbodyConstraints set, RigidbodyConstraints flags) { return (set & flags) == flags; }

// Only "off": the pose shown is the pose of the last step.
enum class RigidbodyInterpolation { None = 0 };

enum class CollisionDetectionMode { Discrete = 0, Continuous = 1, ContinuousDynamic = 2, ContinuousSpeculative = 3 };

enum class ForceMode {
    Force = 0,           // mass · length / s², applied over the step
    Impulse = 1,         // mass · length / s, at once
    VelocityChange = 2,  // length / s, at once, whatever the mass
    Acceleration = 5,    // length / s², over the step, whatever the mass
};

class Rigidbody : public Component {
public:
    static constexpr std::string_view kTypeName = "Rigidbody";

    float mass = 1.f;
    float drag = 0.f;            // linear damping per second
    float angularDrag = 0.05f;   // angular damping per second
    bool useGravity = true;
    bool isKinematic = false;    // moved only by MovePosition/MoveRotation and the transform
    RigidbodyConstraints constraints = RigidbodyConstraints::None;
    RigidbodyInterpolation interpolation = RigidbodyInterpolation::None;
    CollisionDetectionMode collisionDetectionMode = CollisionDetectionMode::Discrete;

    // World space; angular velocity in radians per second. Setting either wakes the body.
    const Vector3& velocity() const { return velocity_; }
    void SetVelocity(const Vector3& v);
    const Vector3& angularVelocity() const { return angularVelocity_; }
    void SetAngularVelocity(const Vector3& w);

    // The pose of the body: its object's world pose.
    Vector3 position() const;
    Quaternion rotation() const;
    // Moves the body to the pose during the next step (a kinematic body sweeps there and pushes
    // what it meets; a dynamic one is placed there).
    void MovePosition(const Vector3& position);
    void MoveRotation(const Quaternion& rotation);

    // World-space force, applied during the next step.
    void AddForce(const Vector3& force, ForceMode mode = ForceMode::Force);

    void Sleep();
    void WakeUp();

    static void Describe(Properties<Rigidbody>& p);

    // For the backends -------------------------------------------------------------------------
    // What was asked since the last step; taking it clears it.
    struct Pending {
        std::optional<Vector3> movePosition;
        std::optional<Quaternion> moveRotation;
        Vector3 force{0, 0, 0};         // ForceMode::Force, summed
        Vector3 acceleration{0, 0, 0};  // ForceMode::Acceleration, summed
        Vector3 impulse{0, 0, 0};       // ForceMode::Impulse, summed
        Vector3 velocityChange{0, 0, 0};
        bool sleep = false;   // the last of Sleep/WakeUp asked for sleep
        bool wakeUp = false;  // ... or for waking up (or a velocity was set)
    };
    Pending TakePending();
    // The step's result.
    void SetSimulatedState(const Vector3& velocity, const Vector3& angularVelocity, bool sleeping);

private:
    Vector3 velocity_{0, 0, 0};
    Vector3 angularVelocity_{0, 0, 0};
    bool sleeping_ = false;
    Pending pending_;
};

}  // namespace engine
