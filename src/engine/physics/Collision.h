#pragma once
// Contacts reported by the physics backend. A component that implements ICollisionHandler hears
// of the contacts of its object's body: the object with the Rigidbody (for the colliders of a
// body), or the static collider's own object. Enter comes in the step in which two bodies first
// touch, Stay in every later step while they still do, Exit in the first step they no longer do.
// As in the engines the game was written for, the calls reach disabled components too; a
// destroyed one hears nothing.
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"

namespace engine {

class Collider;
class Rigidbody;

struct ContactPoint {
    Vector3 point{0, 0, 0};
    Vector3 normal{0, 0, 0};  // unit, from the other collider toward this one
    float separation = 0;     // negative while the solids overlap
    Ref<Collider> thisCollider;
    Ref<Collider> otherCollider;
};

// One side's view of a contact: everything named here is the other side's.
struct Collision {
    Ref<Collider> collider;
    Ref<Rigidbody> rigidbody;        // empty when the other side is static
    Vector3 relativeVelocity{0, 0, 0};  // the other's velocity minus this body's
    Vector3 impulse{0, 0, 0};           // total impulse the contact gave this body in the step
    std::vector<ContactPoint> contacts;

    // The other side's body object, or its collider's object when it is static.
    Ref<GameObject> gameObject() const;
    int contactCount() const { return static_cast<int>(contacts.size()); }
};

class ICollisionHandler {
public:
    virtual ~ICollisionHandler() = default;
    virtual void OnCollisionEnter(const Collision&) {}
    virtual void OnCollisionStay(const Collision&) {}
    virtual void OnCollisionExit(const Collision&) {}
};

}  // namespace engine
