#include "engine/physics/ConvexHull.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <set>
#include <tuple>
#include <utility>

namespace engine {

std::optional<ConvexRayHit> ClipRay(std::span<const HullPlane> planes, const glm::dvec3& origin,
                                    const glm::dvec3& direction, double maxT) {
    if (planes.empty() || !(maxT >= 0)) return std::nullopt;
    double tEnter = -std::numeric_limits<double>::infinity();
    double tExit = maxT;
    int enterFace = -1;
    for (std::size_t i = 0; i < planes.size(); ++i) {
        const HullPlane& p = planes[i];
        const double denom = glm::dot(p.normal, direction);
        const double outside = glm::dot(p.normal, origin) - p.offset;  // > 0: origin beyond this face
        if (denom == 0) {
            // Parallel to the face: the whole line is either beyond it or not.
            if (outside > 0) return std::nullopt;
            continue;
        }
        const double t = -outside / denom;
        if (denom < 0) {
            if (t > tEnter) {
                tEnter = t;
                enterFace = static_cast<int>(i);
            }
        } else if (t < tExit) {
            tExit = t;
        }
        if (tEnter > tExit) return std::nullopt;
    }
    if (enterFace < 0 || tEnter < 0) return std::nullopt;
    return ConvexRayHit{tEnter, planes[static_cast<std::size_t>(enterFace)].normal, enterFace};
}

std::vector<HullPlane> BoxPlanes(const Vector3& center, const Vector3& size) {
    const glm::dvec3 c(center);
    const glm::dvec3 h = glm::abs(glm::dvec3(size)) * 0.5;
    return {
        {{-1, 0, 0}, -(c.x - h.x)}, {{1, 0, 0}, c.x + h.x},  //
        {{0, -1, 0}, -(c.y - h.y)}, {{0, 1, 0}, c.y + h.y},  //
        {{0, 0, -1}, -(c.z - h.z)}, {{0, 0, 1}, c.z + h.z},
    };
}

namespace {

struct Face {
    int v[3];
    glm::dvec3 normal;  // not normalised: only signs are read while building
    double offset;
    bool alive = true;
};

Face MakeFace(const std::vector<glm::dvec3>& pts, int a, int b, int c, const glm::dvec3& inside) {
    Face f{{a, b, c}, glm::cross(pts[b] - pts[a], pts[c] - pts[a]), 0};
    f.offset = glm::dot(f.normal, pts[a]);
    if (glm::dot(f.normal, inside) - f.offset > 0) {
        std::swap(f.v[1], f.v[2]);
        f.normal = -f.normal;
        f.offset = -f.offset;
    }
    return f;
}

// Signed distance of p above the face's plane (the normal is not unit length).
double Height(const Face& f, const glm::dvec3& p) {
    return (glm::dot(f.normal, p) - f.offset) / glm::length(f.normal);
}

}  // namespace

ConvexHull ConvexHull::Build(std::span<const Vector3> input) {
    ConvexHull hull;
    std::vector<glm::dvec3> pts;
    pts.reserve(input.size());
    for (const Vector3& p : input)
        if (std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z)) pts.emplace_back(p);
    std::sort(pts.begin(), pts.end(), [](const glm::dvec3& a, const glm::dvec3& b) {
        return std::tie(a.x, a.y, a.z) < std::tie(b.x, b.y, b.z);
    });
    pts.erase(std::unique(pts.begin(), pts.end()), pts.end());
    if (pts.size() < 4) return hull;

    glm::dvec3 lo = pts.front(), hi = pts.front();
    for (const auto& p : pts) {
        lo = glm::min(lo, p);
        hi = glm::max(hi, p);
    }
    const glm::dvec3 extent = hi - lo;
    const double size = std::max({extent.x, extent.y, extent.z});
    // Points closer than this to a face count as on it. It bounds how far the planes can be from
    // the exact hull, so it is kept tiny against the smallest solid the game casts at.
    const double eps = size * 1e-9;
    if (!(size > 0)) return hull;

    // The first tetrahedron: two far-apart points, the point farthest from their line, the point
    // farthest from their plane.
    const int i0 = 0;
    int i1 = -1, i2 = -1, i3 = -1;
    double best = 0;
    for (int i = 1; i < static_cast<int>(pts.size()); ++i)
        if (double d = glm::length(pts[i] - pts[i0]); d > best) best = d, i1 = i;
    if (i1 < 0 || best <= eps) return hull;
    const glm::dvec3 axis = glm::normalize(pts[i1] - pts[i0]);
    best = 0;
    for (int i = 0; i < static_cast<int>(pts.size()); ++i)
        if (double d = glm::length(glm::cross(pts[i] - pts[i0], axis)); d > best) best = d, i2 = i;
    if (i2 < 0 || best <= eps) return hull;
    const glm::dvec3 planeNormal = glm::normalize(glm::cross(pts[i1] - pts[i0], pts[i2] - pts[i0]));
    best = 0;
    for (int i = 0; i < static_cast<int>(pts.size()); ++i)
        if (double d = std::abs(glm::dot(pts[i] - pts[i0], planeNormal)); d > best) best = d, i3 = i;
    if (i3 < 0 || best <= eps) return hull;

    const glm::dvec3 inside = (pts[i0] + pts[i1] + pts[i2] + pts[i3]) * 0.25;
    std::vector<Face> faces{MakeFace(pts, i0, i1, i2, inside), MakeFace(pts, i0, i1, i3, inside),
                            MakeFace(pts, i0, i2, i3, inside), MakeFace(pts, i1, i2, i3, inside)};

    // Adds the points one by one: the faces a point sees are replaced by a fan from the point to
    // the edge loop that bounds them.
    std::vector<std::pair<int, int>> edges;
    std::set<std::pair<int, int>> edgeSet;
    for (int p = 0; p < static_cast<int>(pts.size()); ++p) {
        if (p == i0 || p == i1 || p == i2 || p == i3) continue;
        edges.clear();
        edgeSet.clear();
        for (Face& f : faces) {
            if (!f.alive || Height(f, pts[p]) <= eps) continue;
            f.alive = false;
            for (int k = 0; k < 3; ++k) {
                auto e = std::make_pair(f.v[k], f.v[(k + 1) % 3]);
                edges.push_back(e);
                edgeSet.insert(e);
            }
        }
        if (edges.empty()) continue;  // inside the hull so far
        for (const auto& [a, b] : edges)
            if (!edgeSet.count({b, a})) faces.push_back(MakeFace(pts, a, b, p, inside));
        std::erase_if(faces, [](const Face& f) { return !f.alive; });
    }

    // Planes: unit normals, one per flat face. Each is pushed out to the farthest point, so every
    // plane supports the cloud and the solid never leaves a point outside.
    std::vector<int> used;
    for (const Face& f : faces) {
        const glm::dvec3 n = glm::normalize(f.normal);
        double offset = -std::numeric_limits<double>::infinity();
        for (const auto& q : pts) offset = std::max(offset, glm::dot(n, q));
        bool merged = false;
        for (const HullPlane& existing : hull.planes_) {
            if (glm::dot(existing.normal, n) > 1 - 1e-12 && std::abs(existing.offset - offset) <= eps) {
                merged = true;
                break;
            }
        }
        if (!merged) hull.planes_.push_back({n, offset});
        used.insert(used.end(), f.v, f.v + 3);
    }
    std::sort(used.begin(), used.end());
    used.erase(std::unique(used.begin(), used.end()), used.end());
    hull.vertices_.reserve(used.size());
    hull.min_ = hull.max_ = pts[static_cast<std::size_t>(used.front())];
    for (int i : used) {
        const glm::dvec3& q = pts[static_cast<std::size_t>(i)];
        hull.vertices_.emplace_back(q);
        hull.min_ = glm::min(hull.min_, q);
        hull.max_ = glm::max(hull.max_, q);
    }
    return hull;
}

}  // namespace engine
