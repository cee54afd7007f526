#pragma once
namespace engine {
class Registry;
// Registers Rigidbody, BoxCollider and MeshCollider.
void RegisterPhysicsTypes(Registry& registry);
}  // namespace engine
