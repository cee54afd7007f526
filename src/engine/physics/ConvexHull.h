#pragma once
// Convex solids for the engine's own ray casts: a box or the convex hull of a point cloud as a
// set of bounding planes, and the exact clip of a ray against them. Everything is computed in
// double precision in the solid's own coordinates; the only tolerance is the hull builder's
// coplanarity test, a billionth of the cloud's size, far below the smallest cell the game cuts.
#include <optional>
#include <span>
#include <vector>

#include "engine/core/Math.h"

namespace engine {

// The half-space dot(normal, x) <= offset; normal is unit length and points out of the solid.
struct HullPlane {
    glm::dvec3 normal{0, 0, 1};
    double offset = 0;
};

struct ConvexRayHit {
    double t = 0;             // ray parameter of the entry point
    glm::dvec3 normal{0, 0, 0};  // outward normal of the face entered
    int face = -1;            // index of that face's plane
};

// Where origin + t * direction (0 <= t <= maxT) enters the intersection of the half-spaces. A ray
// that starts inside the solid has no entry and misses, as engines' ray casts do; one that starts
// on the surface and points inward enters at t = 0. Touching an edge or a corner counts as a hit.
std::optional<ConvexRayHit> ClipRay(std::span<const HullPlane> planes, const glm::dvec3& origin,
                                    const glm::dvec3& direction, double maxT);

// The six planes of the box centre ± size / 2, in the order -x, +x, -y, +y, -z, +z. A negative
// size reads as its magnitude.
std::vector<HullPlane> BoxPlanes(const Vector3& center, const Vector3& size);

class ConvexHull {
public:
    ConvexHull() = default;
    // Empty when the points span no volume (fewer than four, or all on one plane or line).
    static ConvexHull Build(std::span<const Vector3> points);

    bool empty() const { return planes_.empty(); }
    // One plane per face; triangles of one flat face share one plane (and so one face index).
    const std::vector<HullPlane>& planes() const { return planes_; }
    // The corners of the hull, a subset of the input points.
    const std::vector<Vector3>& vertices() const { return vertices_; }
    const glm::dvec3& boundsMin() const { return min_; }
    const glm::dvec3& boundsMax() const { return max_; }

    std::optional<ConvexRayHit> Raycast(const glm::dvec3& origin, const glm::dvec3& direction, double maxT) const {
        return ClipRay(planes_, origin, direction, maxT);
    }

private:
    std::vector<HullPlane> planes_;
    std::vector<Vector3> vertices_;
    glm::dvec3 min_{0, 0, 0};
    glm::dvec3 max_{0, 0, 0};
};

}  // namespace engine
