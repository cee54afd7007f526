/*
 * Finds the colliders and bodies that take part in the current world, casts rays against them, and
 * routes gravity and the fixed step to a physics backend. Queries and listings share one walk over
 * the active objects, which fixes the order that ties fall back on. Ray casts never touch the
 * backend. When none is installed, a built-in one stands in that only carries out requested moves.
 */
#include "engine/physics/Physics.h"

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/physics/PhysicsBackend.h"
#include "engine/physics/Rigidbody.h"

namespace engine {

namespace {

// Calls visit(component) for every live component of type T on the active objects of the world.
template <class T, class F>
void ForEachActive(const World& world, F&& visit) {
    std::vector<SceneId> scenes{world.persistentScene()};
    for (SceneId s : world.Scenes()) scenes.push_back(s);
    for (SceneId s : scenes) {
        for (const Ref<GameObject>& root : world.RootObjects(s)) {
            if (!root || !root->activeSelf()) continue;
            // The walk skips inactive children, so every object it reaches is active.
            root->VisitHierarchy(false, [&](const GameObject& go) {
                // The cast also matches derived types, so asking for Collider finds boxes and
                // meshes alike.
                for (const auto& c : go.components())
                    if (c->IsAlive())
                        if (auto* t = dynamic_cast<T*>(c.get())) visit(*t);
                return true;
            });
        }
    }
}

bool InMask(const Collider& c, int layerMask) {
    // The range test comes first because shifting an int by a negative count or by 32 and more is
    // undefined. Example: layer 2 gives the bit 4, which the default mask ~4 lacks, so it is
    // skipped.
    const int layer = c.gameObject().layer();
    return layer >= 0 && layer < 32 && (layerMask & (1 << layer)) != 0;
}

}  // namespace

std::vector<Ref<Collider>> Physics::ActiveColliders(const World& world) {
    std::vector<Ref<Collider>> out;
    ForEachActive<Collider>(world, [&](Collider& c) {
        if (c.enabled()) out.emplace_back(&c);
    });
    return out;
}

// Unlike for colliders, the enabled flag is not looked at here.
std::vector<Ref<Rigidbody>> Physics::ActiveBodies(const World& world) {
    std::vector<Ref<Rigidbody>> out;
    ForEachActive<Rigidbody>(world, [&](Rigidbody& r) { out.emplace_back(&r); });
    return out;
}

// hit is written only when something is struck; on a miss it keeps what the caller had in it.
bool Physics::Raycast(const Ray& ray, RaycastHit& hit, float maxDistance, int layerMask) {
    const World* world = World::Current();
    if (!world) return false;
    bool found = false;
    RaycastHit candidate;
    ForEachActive<Collider>(*world, [&](Collider& c) {
        if (!c.enabled() || !InMask(c, layerMask)) return;
        // Only hits strictly nearer than the best so far: the first of equals stays.
        const float limit = found ? hit.distance : maxDistance;
        // The collider fills a separate candidate, so a hit that ties with the best can be turned
        // down without overwriting it. Each success shortens the limit: after a hit at 5, later
        // colliders are tested only up to 5.
        if (c.Raycast(ray, candidate, limit) && (!found || candidate.distance < hit.distance)) {
            hit = candidate;
            found = true;
        }
    });
    return found;
}

bool Physics::Raycast(const Ray& ray, float maxDistance, int layerMask) {
    RaycastHit ignored;
    return Raycast(ray, ignored, maxDistance, layerMask);
}

bool Physics::Raycast(const Vector3& origin, const Vector3& direction, RaycastHit& hit, float maxDistance,
                      int layerMask) {
    return Raycast(Ray(origin, direction), hit, maxDistance, layerMask);
}

std::vector<RaycastHit> Physics::RaycastAll(const Ray& ray, float maxDistance, int layerMask) {
    std::vector<RaycastHit> hits;
    const World* world = World::Current();
    if (!world) return hits;
    RaycastHit candidate;
    ForEachActive<Collider>(*world, [&](Collider& c) {
        if (c.enabled() && InMask(c, layerMask) && c.Raycast(ray, candidate, maxDistance)) hits.push_back(candidate);
    });
    // The sort is stable, so hits at equal distance stay in hierarchy order and the first entry
    // agrees with Raycast.
    std::stable_sort(hits.begin(), hits.end(),
                     [](const RaycastHit& a, const RaycastHit& b) { return a.distance < b.distance; });
    return hits;
}

Vector3 Physics::gravity() { return PhysicsBackend::Current().gravity; }
void Physics::SetGravity(const Vector3& g) { PhysicsBackend::Current().gravity = g; }

void Physics::Simulate(float dt) {
    if (World* world = World::Current()) PhysicsBackend::Current().Simulate(*world, dt);
}

// PhysicsBackend -----------------------------------------------------------------------------------

namespace {
// Not owned: whoever installs a backend keeps it alive while it is in use.
PhysicsBackend* gInstalled = nullptr;
}  // namespace

PhysicsBackend::~PhysicsBackend() {
    // Clears the slot only for the installed backend, so destroying a replaced one leaves its
    // successor in place.
    if (gInstalled == this) gInstalled = nullptr;
}

PhysicsBackend& PhysicsBackend::Current() {
    if (gInstalled) return *gInstalled;
    // Created on first need and kept from then on. Gravity set while it stands in stays with it
    // and does not pass to a backend installed later.
    static NullPhysicsBackend fallback;
    return fallback;
}

void PhysicsBackend::SetCurrent(PhysicsBackend* backend) { gInstalled = backend; }
// Gives the bare slot, null when nothing is installed, where Current() would give the fallback.
PhysicsBackend* CurrentSlot<PhysicsBackend>::Get() { return gInstalled; }
void CurrentSlot<PhysicsBackend>::Set(PhysicsBackend* backend) { gInstalled = backend; }

// Moves bodies straight to their requested poses; the time step is ignored, and neither gravity
// nor contacts are worked out. It loops over a list gathered beforehand, so changes to the
// hierarchy do not disturb the walk.
void NullPhysicsBackend::Simulate(World& world, float) {
    for (const Ref<Rigidbody>& body : Physics::ActiveBodies(world)) {
        if (!body) continue;  // a callback of an earlier body may have destroyed it
        const Rigidbody::Pending pending = body->TakePending();
        if (pending.movePosition) body->transform().SetPosition(*pending.movePosition);
        if (pending.moveRotation) body->transform().SetRotation(*pending.moveRotation);
    }
}

}  // namespace engine
