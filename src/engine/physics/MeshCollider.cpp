/*
 * Answers ray casts, bounds and hull requests for a shape given by a mesh or a list of points.
 * Convex queries go through LocalHull, which builds the hull on first need and keeps it until its
 * source changes; non-convex ones walk the mesh's vertices or triangles afresh each time.
 * SetPoints builds nothing: it bumps a version, and the next LocalHull call that reads the points
 * notices.
 */
#include "engine/physics/MeshCollider.h"

#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/log/Log.h"

namespace engine {

void MeshCollider::SetPoints(std::vector<Vector3> points) {
    points_ = std::move(points);
    // LocalHull compares this number, not the points, so points_ must not change without it.
    ++pointsVersion_;
}

std::shared_ptr<const ConvexHull> MeshCollider::LocalHull() const {
    const bool fromMesh = sharedMesh != nullptr;
    const std::uint64_t version = fromMesh ? sharedMesh->version() : pointsVersion_;
    // The version alone is not enough: two meshes can both be at version 3, so the source itself
    // has to match as well.
    const bool current = hull_ && hullVersion_ == version &&
                         (fromMesh ? hullMesh_.lock() == sharedMesh : hullFromPoints_);
    if (!current) {
        const std::vector<Vector3>& source = fromMesh ? sharedMesh->vertices() : points_;
        hull_ = std::make_shared<const ConvexHull>(ConvexHull::Build(source));
        hullMesh_ = fromMesh ? sharedMesh : nullptr;
        hullFromPoints_ = !fromMesh;
        hullVersion_ = version;
        if (hull_->empty() && !source.empty() && !warnedFlat_) {
            warnedFlat_ = true;
            LogWarning(fmt::format("[MeshCollider.LocalHull] \"{}\": the {} points enclose no volume; nothing hits it",
                                   gameObject().name(), source.size()));
        }
    }
    // The empty hull stays cached, so a flat source is not rebuilt on every call.
    return hull_->empty() ? nullptr : hull_;
}

std::optional<ConvexRayHit> MeshCollider::CastLocal(const glm::dvec3& origin, const glm::dvec3& direction,
                                                    double maxT) const {
    if (!convex) return CastTriangles(origin, direction, maxT);
    auto hull = LocalHull();
    return hull ? hull->Raycast(origin, direction, maxT) : std::nullopt;
}

std::optional<ConvexRayHit> MeshCollider::CastTriangles(const glm::dvec3& origin, const glm::dvec3& direction,
                                                        double maxT) const {
    if (!sharedMesh) return std::nullopt;
    const std::vector<Vector3>& v = sharedMesh->vertices();
    std::optional<ConvexRayHit> best;
    int triangle = 0;
    for (int s = 0; s < sharedMesh->subMeshCount(); ++s) {
        const std::vector<int>& indices = sharedMesh->GetTriangles(s);
        // The count advances in the loop header, so skipped triangles are numbered too and a face
        // index runs on across submeshes. One or two leftover indices are ignored.
        for (std::size_t i = 0; i + 2 < indices.size(); i += 3, ++triangle) {
            const glm::dvec3 a(v[indices[i]]), b(v[indices[i + 1]]), c(v[indices[i + 2]]);
            const glm::dvec3 normal = glm::cross(b - a, c - a);
            const double facing = glm::dot(normal, direction);
            if (!(facing < 0)) continue;  // seen from behind, or edge on
            // Example: a triangle in the plane z = 0 with normal (0, 0, 1), a ray from z = 3 along
            // (0, 0, -1): facing is -1, the dot product -3, so t = 3.
            const double t = glm::dot(normal, a - origin) / facing;
            if (t < 0 || t > maxT || (best && t >= best->t)) continue;
            // Inside the triangle: the point is on the inner side of all three edges.
            const glm::dvec3 p = origin + direction * t;
            // A point exactly on an edge gives 0 and counts as inside, so no ray slips between two
            // triangles sharing it.
            if (glm::dot(glm::cross(b - a, p - a), normal) < 0 || glm::dot(glm::cross(c - b, p - b), normal) < 0 ||
                glm::dot(glm::cross(a - c, p - c), normal) < 0)
                continue;
            best = ConvexRayHit{t, glm::normalize(normal), triangle};
        }
    }
    return best;
}

bool MeshCollider::LocalBounds(glm::dvec3& min, glm::dvec3& max) const {
    if (convex) {
        auto hull = LocalHull();
        if (!hull) return false;
        min = hull->boundsMin();
        max = hull->boundsMax();
        return true;
    }
    if (!sharedMesh || sharedMesh->vertices().empty()) return false;
    min = max = glm::dvec3(sharedMesh->vertices().front());
    for (const Vector3& p : sharedMesh->vertices()) {
        min = glm::min(min, glm::dvec3(p));
        max = glm::max(max, glm::dvec3(p));
    }
    return true;
}

void MeshCollider::Describe(Properties<MeshCollider>& p) {
    DescribeCollider(p);
    p.Bool("convex", &MeshCollider::convex).Asset("sharedMesh", &MeshCollider::sharedMesh);
}

}  // namespace engine
