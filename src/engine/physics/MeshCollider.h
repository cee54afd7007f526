#pragma once
// A collider shaped by a mesh, or by a bare list of points. Convex, it is the convex hull of
// the points (the mesh's vertices), built once per version of its source; otherwise ray casts
// meet the mesh's triangles from their front side (a point list has no triangles, so a
// non-convex collider of points is hit nowhere). Bodies always collide with the hull.
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include "engine/physics/Collider.h"
#include "engine/render/Mesh.h"

namespace engine {

class MeshCollider : public Collider {
public:
    static constexpr std::string_view kTypeName = "MeshCollider";

    bool convex = false;
    // The mesh wins over the points when both are set.
    std::shared_ptr<Mesh> sharedMesh;

    const std::vector<Vector3>& points() const { return points_; }
    void SetPoints(std::vector<Vector3> points);

    std::shared_ptr<const ConvexHull> LocalHull() const override;
    static void Describe(Properties<MeshCollider>& p);

protected:
    std::optional<ConvexRayHit> CastLocal(const glm::dvec3& origin, const glm::dvec3& direction,
                                          double maxT) const override;
    bool LocalBounds(glm::dvec3& min, glm::dvec3& max) const override;

private:
    std::optional<ConvexRayHit> CastTriangles(const glm::dvec3& origin, const glm::dvec3& direction,
                                              double maxT) const;

    std::vector<Vector3> points_;
    std::uint64_t pointsVersion_ = 0;
    // The hull and what it was built from.
    mutable std::shared_ptr<const ConvexHull> hull_;
    mutable std::weak_ptr<Mesh> hullMesh_;
    mutable std::uint64_t hullVersion_ = 0;
    mutable bool hullFromPoints_ = false;
    mutable bool warnedFlat_ = false;
};

}  // namespace engine
