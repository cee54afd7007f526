#pragma once
// Colliders: the solids that ray casts hit and that bodies collide with. A collider takes part
// while it is enabled and its object active in the hierarchy; its layer is its object's layer.
// A collider with a Rigidbody on its object or above moves with that body; one without is static.
#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Properties.h"
#include "engine/physics/ConvexHull.h"
#include "engine/physics/PhysicMaterial.h"
#include "engine/render/Ray.h"

namespace engine {

class Collider;
class Rigidbody;
class Transform;

struct RaycastHit {
    Ref<Collider> collider;
    Vector3 point{0, 0, 0};   // world space
    Vector3 normal{0, 0, 0};  // world space, unit, out of the face hit
    float distance = 0;       // from the ray's origin
    int faceIndex = -1;       // the face of the collider's solid (a box: -x, +x, -y, +y, -z, +z)

    // The body the collider belongs to (empty for a static collider).
    Ref<Rigidbody> rigidbody() const;
    // As engines report it: the transform of that body when there is one, else the collider's.
    // nullptr once the collider is gone.
    Transform* transform() const;
};

class Collider : public Component {
public:
    // Triggers are hit by ray casts but take no part in collisions.
    bool isTrigger = false;
    std::shared_ptr<PhysicMaterial> sharedMaterial;

    // The nearest Rigidbody on this object or above it among active objects.
    Ref<Rigidbody> attachedRigidbody() const;

    // This collider alone (layers and the enabled flag are not looked at).
    bool Raycast(const Ray& ray, RaycastHit& hit, float maxDistance) const;

    // The solid as a convex hull in the collider's own coordinates (before its object's
    // transform), for backends that build their shapes from points. Null when the collider
    // encloses no volume. A new pointer means a new shape.
    virtual std::shared_ptr<const ConvexHull> LocalHull() const = 0;

protected:
    // In the collider's own coordinates; `direction` is not unit length (t is the parameter of
    // the world ray).
    virtual std::optional<ConvexRayHit> CastLocal(const glm::dvec3& origin, const glm::dvec3& direction,
                                                  double maxT) const = 0;
    // The box around the solid in its own coordinates; false when there is no solid.
    virtual bool LocalBounds(glm::dvec3& min, glm::dvec3& max) const = 0;

    template <class T>
    static void DescribeCollider(Properties<T>& p) {
        p.Bool("isTrigger", &Collider::isTrigger).Asset("sharedMaterial", &Collider::sharedMaterial);
    }
};

class BoxCollider : public Collider {
public:
    static constexpr std::string_view kTypeName = "BoxCollider";
    Vector3 center{0, 0, 0};
    Vector3 size{1, 1, 1};

    std::shared_ptr<const ConvexHull> LocalHull() const override;
    static void Describe(Properties<BoxCollider>& p);

protected:
    std::optional<ConvexRayHit> CastLocal(const glm::dvec3& origin, const glm::dvec3& direction,
                                          double maxT) const override;
    bool LocalBounds(glm::dvec3& min, glm::dvec3& max) const override;

private:
    mutable std::shared_ptr<const ConvexHull> hull_;
    mutable Vector3 hullCenter_{0, 0, 0}, hullSize_{0, 0, 0};
};

}  // namespace engine
