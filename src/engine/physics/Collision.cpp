/*
 * Finds the object on a contact's other side: the body's first, else the collider's, else an empty
 * Ref.
 */
#include "engine/physics/Collision.h"

#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"

namespace engine {

Ref<GameObject> Collision::gameObject() const {
    if (rigidbody) return Ref<GameObject>(&rigidbody->gameObject());
    if (collider) return Ref<GameObject>(&collider->gameObject());
    return {};
}

}  // namespace engine
