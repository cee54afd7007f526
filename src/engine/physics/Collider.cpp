#include "engine/physics/Collider.h"

#include <array>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/physics/Rigidbody.h"

namespace engine {

Ref<Rigidbody> RaycastHit::rigidbody() const { return collider ? collider->attachedRigidbody() : Ref<Rigidbody>(); }

Transform* RaycastHit::transform() const {
    if (!collider) return nullptr;
    if (auto body = collider->attachedRigidbody()) return &body->transform();
    return &collider->transform();
}

Ref<Rigidbody> Collider::attachedRigidbody() const { return gameObject().GetComponentInParent<Rigidbody>(); }

namespace {

// Whether origin + t * direction meets the box for some t in [0, maxT] (slab test).
bool RayMeetsBox(const glm::dvec3& origin, const glm::dvec3& direction, double maxT, const glm::dvec3& lo,
                 const glm::dvec3& hi) {
    double t0 = 0, t1 = maxT;
    for (int axis = 0; axis < 3; ++axis) {
        if (direction[axis] == 0) {
            if (origin[axis] < lo[axis] || origin[axis] > hi[axis]) return false;
            continue;
        }
        double a = (lo[axis] - origin[axis]) / direction[axis];
        double b = (hi[axis] - origin[axis]) / direction[axis];
        if (a > b) std::swap(a, b);
        t0 = std::max(t0, a);
        t1 = std::min(t1, b);
        if (t0 > t1) return false;
    }
    return true;
}

}  // namespace

bool Collider::Raycast(const Ray& ray, RaycastHit& hit, float maxDistance) const {
    if (!IsAlive() || !(maxDistance >= 0)) return false;
    const glm::dvec3 origin(ray.origin);
    const glm::dvec3 direction(ray.direction);
    if (direction == glm::dvec3(0)) return false;

    glm::dvec3 lo, hi;
    if (!LocalBounds(lo, hi)) return false;
    const glm::dmat4 toWorld(transform().localToWorldMatrix());
    const glm::dmat3 linear(toWorld);
    const double det = glm::determinant(linear);
    if (!std::isfinite(det) || det == 0) return false;  // squashed flat by a zero scale

    // The world box around the solid, widened by far less than any distance that matters, so
    // that rounding in the box can never turn away a ray the exact test would accept.
    const glm::dvec3 centre = glm::dvec3(toWorld * glm::dvec4((lo + hi) * 0.5, 1));
    const glm::dvec3 half = (hi - lo) * 0.5;
    glm::dvec3 extent(0);
    for (int row = 0; row < 3; ++row)
        for (int col = 0; col < 3; ++col) extent[row] += std::abs(linear[col][row]) * half[col];
    const double scale = std::max({extent.x, extent.y, extent.z, std::abs(centre.x), std::abs(centre.y),
                                   std::abs(centre.z), 1e-30});
    const glm::dvec3 pad(scale * 1e-9);
    if (!RayMeetsBox(origin, direction, maxDistance, centre - extent - pad, centre + extent + pad)) return false;

    // The ray in the collider's own coordinates keeps its parameter: a point at t along the local
    // ray is the image of the point at t along the world ray, so t is the world distance.
    const glm::dmat4 toLocal = glm::inverse(toWorld);
    const glm::dvec3 localOrigin = glm::dvec3(toLocal * glm::dvec4(origin, 1));
    const glm::dvec3 localDirection = glm::dmat3(toLocal) * direction;
    const std::optional<ConvexRayHit> local = CastLocal(localOrigin, localDirection, maxDistance);
    if (!local) return false;

    // Normals are covectors: they go to the world through the inverse transpose, which keeps
    // them pointing outward under any scale, mirrored ones included.
    const glm::dvec3 normal = glm::normalize(glm::transpose(glm::dmat3(toLocal)) * local->normal);
    hit.collider = Ref<Collider>(const_cast<Collider*>(this));
    hit.point = Vector3(origin + direction * local->t);
    hit.normal = Vector3(normal);
    hit.distance = static_cast<float>(local->t);
    hit.faceIndex = local->face;
    return true;
}

// BoxCollider ------------------------------------------------------------------------------------

std::shared_ptr<const ConvexHull> BoxCollider::LocalHull() const {
    if (!hull_ || hullCenter_ != center || hullSize_ != size) {
        const Vector3 h = glm::abs(size) * 0.5f;
        std::array<Vector3, 8> corners;
        for (int i = 0; i < 8; ++i)
            corners[i] = center + Vector3(i & 1 ? h.x : -h.x, i & 2 ? h.y : -h.y, i & 4 ? h.z : -h.z);
        hull_ = std::make_shared<const ConvexHull>(ConvexHull::Build(corners));
        hullCenter_ = center;
        hullSize_ = size;
    }
    return hull_->empty() ? nullptr : hull_;
}

std::optional<ConvexRayHit> BoxCollider::CastLocal(const glm::dvec3& origin, const glm::dvec3& direction,
                                                   double maxT) const {
    const std::vector<HullPlane> planes = BoxPlanes(center, size);
    return ClipRay(planes, origin, direction, maxT);
}

bool BoxCollider::LocalBounds(glm::dvec3& min, glm::dvec3& max) const {
    const glm::dvec3 h = glm::abs(glm::dvec3(size)) * 0.5;
    min = glm::dvec3(center) - h;
    max = glm::dvec3(center) + h;
    return true;
}

void BoxCollider::Describe(Properties<BoxCollider>& p) {
    DescribeCollider(p);
    p.Vec3("center", &BoxCollider::center).Vec3("size", &BoxCollider::size);
}

}  // namespace engine
