/*
 * Cuts a convex mesh by working out each vertex's signed distance to the plane once, then running
 * over all triangles twice, for the positive side and then the negative. Each pass keeps whole
 * triangles, clips crossing ones and gathers the points that lie on the plane. AddCap turns those
 * points into a closing polygon, and PartBuilder merges equal vertices and makes the mesh. Both
 * passes read the same distances, so the two parts meet in the same cut points. MeshVolume and
 * IsClosedMesh measure and check a mesh by its triangles alone.
 */
#include "engine/render/MeshSplitter.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <tuple>

namespace engine {

namespace {

struct Vertex {
    Vector3 position{0, 0, 0};
    Vector3 normal{0, 0, 0};
    Vector2 uv{0, 0};
    Color color = Color::White();
};

using PositionKey = std::tuple<float, float, float>;

// Compares exactly, with no tolerance: two points are one only if their coordinates are equal,
// which is why Crossing must give the same bits for both triangles of an edge.
PositionKey KeyOf(const Vector3& p) { return {p.x, p.y, p.z}; }

// Collects one part's vertices, sharing those equal in every attribute.
class PartBuilder {
public:
    explicit PartBuilder(bool hasColors) : hasColors_(hasColors) {}

    // Offers the next free index with the key. A new key takes it and the vertex is appended at
    // that position; a known key keeps its old index, so index_ and vertices_ stay in step.
    int Add(const Vertex& v) {
        const auto key = std::make_tuple(v.position.x, v.position.y, v.position.z, v.normal.x, v.normal.y, v.normal.z,
                                         v.uv.x, v.uv.y, v.color.r, v.color.g, v.color.b, v.color.a);
        auto [it, fresh] = index_.try_emplace(key, static_cast<int>(vertices_.size()));
        if (fresh) vertices_.push_back(v);
        return it->second;
    }
    void Triangle(const Vertex& a, const Vertex& b, const Vertex& c) {
        const int ia = Add(a), ib = Add(b), ic = Add(c);
        triangles_.insert(triangles_.end(), {ia, ib, ic});
    }
    bool empty() const { return triangles_.empty(); }

    std::shared_ptr<Mesh> Build(const std::string& name) const {
        std::vector<Vector3> positions, normals;
        std::vector<Vector2> uv;
        std::vector<Color> colors;
        for (const Vertex& v : vertices_) {
            positions.push_back(v.position);
            normals.push_back(v.normal);
            uv.push_back(v.uv);
            colors.push_back(v.color);
        }
        auto mesh = std::make_shared<Mesh>();
        mesh->SetName(name);
        mesh->SetVertices(std::move(positions));
        // The caps carry normals and coordinates even where the input had none.
        mesh->SetNormals(std::move(normals));
        mesh->SetUV(std::move(uv));
        // Without input colours each vertex carries the default white, which is not worth storing.
        if (hasColors_) mesh->SetColors(std::move(colors));
        mesh->SetTriangles(triangles_);
        return mesh;
    }

private:
    bool hasColors_;
    std::vector<Vertex> vertices_;
    std::vector<int> triangles_;
    std::map<std::tuple<float, float, float, float, float, float, float, float, float, float, float, float>, int> index_;
};

Vector3 LerpVector(const Vector3& a, const Vector3& b, float t) { return a + (b - a) * t; }

// The point where the plane crosses the edge from `a` (distance da) to `b` (distance db), always
// computed from the positive end so that both triangles of the edge get the same bits.
Vertex Crossing(const Vertex& a, double da, const Vertex& b, double db) {
    // Callers pass distances of strictly opposite signs, so exactly one end is positive and the
    // divisor dp - dq is above zero.
    const bool aFirst = da > 0;
    const Vertex& p = aFirst ? a : b;
    const Vertex& q = aFirst ? b : a;
    const double dp = aFirst ? da : db, dq = aFirst ? db : da;
    // With da = 3 and db = -1, t is 3 / 4, counted from the positive end. The neighbouring
    // triangle passes -1 and 3, the ends are swapped, and t is 3 / 4 from the same end again.
    const float t = static_cast<float>(dp / (dp - dq));
    Vertex v;
    v.position = LerpVector(p.position, q.position, t);
    v.normal = LerpVector(p.normal, q.normal, t);
    // Equal normals are left alone, since normalising again could change their last bits and a
    // flat face must keep its exact normal. Opposite normals can blend to zero length, which is
    // not divided.
    if (p.normal != q.normal) {
        const float length = glm::length(v.normal);
        if (length > 0) v.normal /= length;
    }
    v.uv = p.uv + (q.uv - p.uv) * t;
    v.color = Color::Lerp(p.color, q.color, t);
    return v;
}

// One side's share of a triangle: the convex polygon of its corners on that side (or on the
// plane) and of the crossings.
std::vector<Vertex> ClipTriangle(const std::array<Vertex, 3>& tri, const std::array<double, 3>& d, double side) {
    std::vector<Vertex> out;
    for (int i = 0; i < 3; ++i) {
        const int j = (i + 1) % 3;
        // Multiplying by `side` makes the wanted half positive, so one loop serves both. Crossing
        // still gets the unmultiplied distances, or its positive end would differ between the two
        // parts. With distances 2, -2, 0, side 1 yields corner 0, the crossing of edge 0-1 and
        // corner 2; side -1 yields that same crossing, corner 1 and corner 2.
        const double di = d[i] * side, dj = d[j] * side;
        if (di >= 0) out.push_back(tri[i]);
        if ((di > 0 && dj < 0) || (di < 0 && dj > 0)) out.push_back(Crossing(tri[i], d[i], tri[j], d[j]));
    }
    return out;
}

// Two axes spanning the plane, fixed by the normal alone.
std::pair<Vector3, Vector3> PlaneAxes(const Vector3& n) {
    // The helper axis must not be nearly parallel to the normal, or the cross product would come
    // close to zero and lose its direction. X serves unless the normal leans strongly along it.
    const Vector3 a = std::abs(n.x) < 0.9f ? Vector3(1, 0, 0) : Vector3(0, 1, 0);
    const Vector3 u = glm::normalize(glm::cross(n, a));
    return {u, glm::normalize(glm::cross(n, u))};
}

// Closes a part: the cap polygon through every point of the part on the plane, fanned from its
// centre, facing `outward`, its coordinates mapped into the window.
void AddCap(PartBuilder& part, const std::vector<Vector3>& points, const Vector3& outward, const Vector3& planeNormal,
            const CapWindow& window) {
    if (points.size() < 3) return;
    // Plain variables, not a structured binding: the lambda below captures them, which clang
    // before 16 refuses for bindings.
    const auto axes = PlaneAxes(planeNormal);
    const Vector3 u = axes.first, v = axes.second;
    // The average of the points lies inside their convex outline, so sorting by angle around it
    // gives the order along the outline.
    Vector3 centre(0, 0, 0);
    for (const Vector3& p : points) centre += p;
    centre /= static_cast<float>(points.size());
    struct Around {
        double angle;
        Vector3 p;
    };
    std::vector<Around> ring;
    float minU = 0, maxU = 0, minV = 0, maxV = 0;
    bool first = true;
    for (const Vector3& p : points) {
        const Vector3 r = p - centre;
        const float pu = glm::dot(p, u), pv = glm::dot(p, v);
        if (first) {
            minU = maxU = pu;
            minV = maxV = pv;
            first = false;
        }
        // The extents are measured along the plane's axes from the world origin, not from the
        // centre; vertexAt uses the same measure.
        minU = std::min(minU, pu), maxU = std::max(maxU, pu), minV = std::min(minV, pv), maxV = std::max(maxV, pv);
        ring.push_back({std::atan2(static_cast<double>(glm::dot(r, v)), static_cast<double>(glm::dot(r, u))), p});
    }
    std::sort(ring.begin(), ring.end(), [](const Around& a, const Around& b) { return a.angle < b.angle; });
    const float spanU = maxU - minU, spanV = maxV - minV;
    auto vertexAt = [&](const Vector3& p) {
        Vertex out;
        out.position = p;
        out.normal = outward;
        // A cap running from -1 to 3 along u puts a point at 0 at tu = 0.25; a window starting at
        // 0.5 with size 0.5 then gives 0.625. A zero span maps to the window's start instead of
        // dividing by zero.
        const float tu = spanU > 0 ? (glm::dot(p, u) - minU) / spanU : 0.f;
        const float tv = spanV > 0 ? (glm::dot(p, v) - minV) / spanV : 0.f;
        out.uv = {window.start.x + tu * window.size.x, window.start.y + tv * window.size.y};
        return out;
    };
    const Vertex middle = vertexAt(centre);
    for (std::size_t i = 0; i < ring.size(); ++i) {
        // The index wraps round, so the last triangle joins the last point to the first.
        const Vertex a = vertexAt(ring[i].p), b = vertexAt(ring[(i + 1) % ring.size()].p);
        // Our fronts are where cross(b - a, c - a) points.
        if (glm::dot(glm::cross(a.position - middle.position, b.position - middle.position), outward) > 0)
            part.Triangle(middle, a, b);
        else
            part.Triangle(middle, b, a);
    }
}

}  // namespace

std::vector<std::shared_ptr<Mesh>> SplitConvexMesh(const Mesh& mesh, const Vector3& normal, const Vector3& point,
                                                   const CapWindow& window) {
    const std::vector<int> triangles = mesh.triangles();
    const float length = glm::length(normal);
    // Written as !(length > 0) so that a NaN length is turned away along with zero.
    if (mesh.vertexCount() == 0 || triangles.empty() || !(length > 0)) return {};
    const Vector3 n = normal / length;
    const auto& positions = mesh.vertices();
    // An attribute counts as present only when it has one entry per vertex; otherwise vertexOf
    // leaves the default in place and never indexes the shorter list.
    const bool hasNormals = mesh.normals().size() == positions.size();
    const bool hasUv = mesh.uv().size() == positions.size();
    const bool hasColors = mesh.colors().size() == positions.size();

    // Points this close to the plane are on it: a cut through a cell's corners must not leave
    // slivers of rounding behind.
    const Vector3 extent = mesh.bounds().size();
    // The tolerance grows with the mesh: a largest extent of 2 gives 2e-5. The floor of 1e-3 on
    // the extent keeps it at 1e-8 or more for tiny or flat meshes.
    const double eps = 1e-5 * std::max(1e-3, static_cast<double>(std::max({extent.x, extent.y, extent.z})));
    std::vector<double> distance(positions.size());
    bool anyPositive = false, anyNegative = false;
    for (std::size_t i = 0; i < positions.size(); ++i) {
        const glm::dvec3 r = glm::dvec3(positions[i]) - glm::dvec3(point);
        double d = glm::dot(r, glm::dvec3(n));
        // Snapping to exactly zero lets all later steps compare with 0 and agree on which vertices
        // are on the plane.
        if (std::abs(d) <= eps) d = 0;
        distance[i] = d;
        anyPositive |= d > 0;
        anyNegative |= d < 0;
    }
    // With nothing strictly on one of the sides there is no cut. The copy bypasses PartBuilder, so
    // its vertices are not merged or reordered.
    if (!anyPositive || !anyNegative) {
        auto copy = std::make_shared<Mesh>();
        copy->SetName(mesh.name());
        copy->SetVertices(positions);
        copy->SetNormals(mesh.normals());
        copy->SetUV(mesh.uv());
        copy->SetColors(mesh.colors());
        copy->SetTriangles(triangles);
        return {copy};
    }

    auto vertexOf = [&](int i) {
        Vertex v;
        v.position = positions[static_cast<std::size_t>(i)];
        if (hasNormals) v.normal = mesh.normals()[static_cast<std::size_t>(i)];
        if (hasUv) v.uv = mesh.uv()[static_cast<std::size_t>(i)];
        if (hasColors) v.color = mesh.colors()[static_cast<std::size_t>(i)];
        return v;
    };
    std::vector<std::shared_ptr<Mesh>> parts;
    for (const double side : {1.0, -1.0}) {
        PartBuilder part(hasColors);
        // Keyed by position, because neighbouring triangles report the same point; duplicates
        // would pull the cap's centre aside and add empty triangles.
        std::map<PositionKey, Vector3> onPlane;
        for (std::size_t t = 0; t + 2 < triangles.size(); t += 3) {
            const std::array<int, 3> ids{triangles[t], triangles[t + 1], triangles[t + 2]};
            const std::array<double, 3> d{distance[static_cast<std::size_t>(ids[0])], distance[static_cast<std::size_t>(ids[1])],
                                          distance[static_cast<std::size_t>(ids[2])]};
            // A triangle with all its corners on the plane passes this test for both sides and
            // goes to neither.
            if (d[0] * side <= 0 && d[1] * side <= 0 && d[2] * side <= 0) continue;  // nothing on this side
            const std::array<Vertex, 3> tri{vertexOf(ids[0]), vertexOf(ids[1]), vertexOf(ids[2])};
            if (d[0] * side >= 0 && d[1] * side >= 0 && d[2] * side >= 0) {
                part.Triangle(tri[0], tri[1], tri[2]);  // untouched: kept as it was
            } else {
                const std::vector<Vertex> polygon = ClipTriangle(tri, d, side);
                // Fans the polygon from its first point: four points give 0-1-2 and 0-2-3.
                // ClipTriangle keeps the corner order, so the pieces face the way the triangle
                // did.
                for (std::size_t k = 1; k + 1 < polygon.size(); ++k) part.Triangle(polygon[0], polygon[k], polygon[k + 1]);
                for (std::size_t k = 0; k < polygon.size(); ++k) {
                    // The polygon's points on the plane: its kept corners there and its crossings.
                    const Vertex& v = polygon[k];
                    const bool corner = std::any_of(tri.begin(), tri.end(), [&](const Vertex& c) { return c.position == v.position; });
                    if (!corner) onPlane.emplace(KeyOf(v.position), v.position);
                }
            }
            // Runs for untouched triangles too, since one resting on the plane with a corner or an
            // edge also supplies points of the cap's outline.
            for (int k = 0; k < 3; ++k)
                if (d[static_cast<std::size_t>(k)] == 0) onPlane.emplace(KeyOf(tri[static_cast<std::size_t>(k)].position), tri[static_cast<std::size_t>(k)].position);
        }
        if (part.empty()) continue;
        std::vector<Vector3> points;
        for (const auto& [key, p] : onPlane) points.push_back(p);
        // The positive part lies along the normal, so its cap faces against it; the negative
        // part's cap faces along it.
        AddCap(part, points, n * static_cast<float>(-side), n, window);
        parts.push_back(part.Build(mesh.name()));
    }
    return parts;
}

// Adds up the signed volumes of the tetrahedra between the origin and each triangle; what lies
// outside the mesh cancels. For corners at the origin and at 1 on each axis, only the triangle
// without the origin counts, giving 1 / 6.
double MeshVolume(const Mesh& mesh) {
    const auto& v = mesh.vertices();
    const std::vector<int> t = mesh.triangles();
    double sum = 0;
    for (std::size_t i = 0; i + 2 < t.size(); i += 3) {
        const glm::dvec3 a(v[static_cast<std::size_t>(t[i])]), b(v[static_cast<std::size_t>(t[i + 1])]),
            c(v[static_cast<std::size_t>(t[i + 2])]);
        sum += glm::dot(a, glm::cross(b, c));
    }
    return sum / 6.0;
}

bool IsClosedMesh(const Mesh& mesh) {
    const auto& v = mesh.vertices();
    const std::vector<int> t = mesh.triangles();
    if (t.empty()) return false;
    std::map<std::pair<PositionKey, PositionKey>, int> edges;
    for (std::size_t i = 0; i + 2 < t.size(); i += 3)
        for (int k = 0; k < 3; ++k) {
            const PositionKey a = KeyOf(v[static_cast<std::size_t>(t[i + static_cast<std::size_t>(k)])]);
            const PositionKey b = KeyOf(v[static_cast<std::size_t>(t[i + static_cast<std::size_t>((k + 1) % 3)])]);
            // An edge between equal positions would cancel itself in the counts below and pass
            // unnoticed, so it fails the mesh here.
            if (a == b) return false;
            // Each directed edge adds one to itself and takes one from its reverse, so two
            // neighbours running opposite ways end at 0. An edge with one triangle is left at 1
            // and its reverse at -1. Positions serve as keys because hard edges have several
            // vertices at one place.
            ++edges[{a, b}];
            --edges[{b, a}];
        }
    return std::all_of(edges.begin(), edges.end(), [](const auto& e) { return e.second == 0; });
}

}  // namespace engine
