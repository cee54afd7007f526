#pragma once
// The engine's own queries against colliders, and the entry point of the fixed step.
//
// Ray casts are exact and never go through the physics backend (whose contact margins are
// larger than the cells the game cuts): each enabled collider on an active object of
// World::Current() whose layer is in the mask is tested as its exact solid, a box through its
// object's whole world matrix (scale included) or the convex hull of a mesh's world-space
// vertices, after a test against its bounding box. A ray that starts inside a solid does not hit
// that solid. Trigger colliders are hit too.
#include <limits>
#include <vector>

#include "engine/core/Math.h"
#include "engine/physics/Collider.h"
#include "engine/render/Ray.h"

namespace engine {

class Rigidbody;
class World;

class Physics {
public:
    // Every layer but "Ignore Raycast" (2).
    static constexpr int kDefaultRaycastLayers = ~(1 << 2);
    static constexpr int kAllLayers = ~0;
    static constexpr float kInfinity = std::numeric_limits<float>::infinity();

    // The nearest hit within maxDistance (ties: the first collider in hierarchy order).
    static bool Raycast(const Ray& ray, RaycastHit& hit, float maxDistance = kInfinity,
                        int layerMask = kDefaultRaycastLayers);
    static bool Raycast(const Ray& ray, float maxDistance = kInfinity, int layerMask = kDefaultRaycastLayers);
    static bool Raycast(const Vector3& origin, const Vector3& direction, RaycastHit& hit,
                        float maxDistance = kInfinity, int layerMask = kDefaultRaycastLayers);
    // One hit per collider, nearest first.
    static std::vector<RaycastHit> RaycastAll(const Ray& ray, float maxDistance = kInfinity,
                                              int layerMask = kDefaultRaycastLayers);

    // The current backend's gravity.
    static Vector3 gravity();
    static void SetGravity(const Vector3& g);

    // One fixed step of the current backend over World::Current(); the loop calls it after the
    // components' FixedUpdate.
    static void Simulate(float dt);

    // What takes part, in hierarchy order (scenes in creation order, the persistent one first):
    // enabled colliders and the bodies of active objects.
    static std::vector<Ref<Collider>> ActiveColliders(const World& world);
    static std::vector<Ref<Rigidbody>> ActiveBodies(const World& world);
};

}  // namespace engine
