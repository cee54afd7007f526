/*
 * Adds the physics component types to the registry it is given; nothing here registers itself, so
 * the call is required.
 */
#include "engine/physics/PhysicsTypes.h"

#include "engine/core/Registry.h"
#include "engine/physics/Collider.h"
#include "engine/physics/MeshCollider.h"
#include "engine/physics/Rigidbody.h"

namespace engine {

void RegisterPhysicsTypes(Registry& registry) {
    registry.RegisterComponent<Rigidbody>();
    registry.RegisterComponent<BoxCollider>();
    registry.RegisterComponent<MeshCollider>();
}

}  // namespace engine
