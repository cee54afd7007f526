/*
 * Builds, checks and merges triangle geometry held as parallel per-vertex arrays plus index lists
 * per sub-mesh. Positions come first: the attribute and triangle setters check their input against
 * the current vertex count, so SetVertices must run before them. A refused call changes nothing
 * and leaves the version alone, while an accepted one bumps it. CombineMeshes gathers its result
 * in local arrays and swaps it in at the end, bypassing the setters because it keeps the arrays in
 * step itself.
 */
#include "engine/render/Mesh.h"

#include <fmt/format.h>

#include "engine/log/Log.h"

namespace engine {
namespace {

const std::vector<int>& EmptyTriangles() {
    // Static, so the reference GetTriangles returns for a missing sub-mesh stays valid after the
    // call.
    static const std::vector<int> empty;
    return empty;
}

// One side of the cube: its outward normal and the direction that counts as up when looking at it.
struct Face {
    Vector3 normal;
    Vector3 up;
};

}  // namespace

std::shared_ptr<Mesh> Mesh::CreateCube(float size) {
    // The top and bottom use a Z axis as up, because +Y would be parallel to their normals and the
    // cross product for right would be zero.
    static constexpr Face kFaces[6] = {
        {{1, 0, 0}, {0, 1, 0}}, {{-1, 0, 0}, {0, 1, 0}}, {{0, 1, 0}, {0, 0, 1}},
        {{0, -1, 0}, {0, 0, -1}}, {{0, 0, 1}, {0, 1, 0}}, {{0, 0, -1}, {0, 1, 0}},
    };
    const float h = size * 0.5f;
    std::vector<Vector3> vertices, normals;
    std::vector<Vector2> uv;
    std::vector<int> tris;
    for (const Face& f : kFaces) {
        // Right as seen by a viewer looking at the face from outside: cross(up, forward) with
        // forward = -normal, in the left-handed frame.
        Vector3 right = glm::cross(f.up, -f.normal);
        // The face's centre; the corners lie h to each side of it. With size 1 the +X face has
        // right = +Z, so its first corner is (0.5, -0.5, -0.5) and its third (0.5, 0.5, 0.5).
        Vector3 c = f.normal * h;
        // Taken before the four corners are added, so the face's indices refer to its own
        // vertices: the second face starts at 4.
        int base = static_cast<int>(vertices.size());
        vertices.push_back(c + (-right - f.up) * h);
        vertices.push_back(c + (-right + f.up) * h);
        vertices.push_back(c + (right + f.up) * h);
        vertices.push_back(c + (right - f.up) * h);
        for (int i = 0; i < 4; ++i) normals.push_back(f.normal);
        uv.insert(uv.end(), {{0, 0}, {0, 1}, {1, 1}, {1, 0}});
        tris.insert(tris.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
    }
    auto mesh = std::make_shared<Mesh>();
    mesh->SetName("Cube");
    // Must precede the other setters, which would refuse 24 entries for a mesh that still has no
    // vertices.
    mesh->SetVertices(std::move(vertices));
    mesh->SetNormals(std::move(normals));
    mesh->SetUV(std::move(uv));
    mesh->SetTriangles(std::move(tris));
    return mesh;
}

std::shared_ptr<Mesh> Mesh::CreatePlane(float width, float height) {
    const float w = width * 0.5f, d = height * 0.5f;
    auto mesh = std::make_shared<Mesh>();
    mesh->SetName("Plane");
    // Seen from above (+Y) with +Z as "up": bottom-left, top-left, top-right, bottom-right.
    mesh->SetVertices({{-w, 0, -d}, {-w, 0, d}, {w, 0, d}, {w, 0, -d}});
    mesh->SetNormals({{0, 1, 0}, {0, 1, 0}, {0, 1, 0}, {0, 1, 0}});
    mesh->SetUV({{0, 0}, {0, 1}, {1, 1}, {1, 0}});
    // Clockwise from above, so the cross product of the first triangle's edges points to +Y,
    // matching the normals.
    mesh->SetTriangles({0, 1, 2, 0, 2, 3});
    return mesh;
}

void Mesh::SetVertices(std::vector<Vector3> vertices) {
    // Read before the move, which leaves the parameter's size unspecified.
    const std::size_t n = vertices.size();
    vertices_ = std::move(vertices);
    if (normals_.size() != n) normals_.clear();
    if (uv_.size() != n) uv_.clear();
    if (colors_.size() != n) colors_.clear();
    RecalculateBounds();
    ++version_;
}

namespace {
// Shared check of the attribute setters. An empty value is accepted and removes the attribute; a
// wrong count leaves the old one in place. `what` completes the setter's name in the log line.
template <class T>
bool SetAttribute(std::vector<T>& field, std::vector<T>&& value, std::size_t vertexCount, const char* what) {
    if (!value.empty() && value.size() != vertexCount) {
        LogError(fmt::format("[Mesh.Set{}] {} entries for {} vertices; refused", what, value.size(), vertexCount));
        return false;
    }
    field = std::move(value);
    return true;
}
}  // namespace

bool Mesh::SetNormals(std::vector<Vector3> normals) {
    if (!SetAttribute(normals_, std::move(normals), vertices_.size(), "Normals")) return false;
    ++version_;
    return true;
}

bool Mesh::SetUV(std::vector<Vector2> uv) {
    if (!SetAttribute(uv_, std::move(uv), vertices_.size(), "UV")) return false;
    ++version_;
    return true;
}

bool Mesh::SetColors(std::vector<Color> colors) {
    if (!SetAttribute(colors_, std::move(colors), vertices_.size(), "Colors")) return false;
    ++version_;
    return true;
}

bool Mesh::SetTriangles(std::vector<int> triangles, int subMesh) {
    if (subMesh < 0) {
        LogError(fmt::format("[Mesh.SetTriangles] sub-mesh {} does not exist; refused", subMesh));
        return false;
    }
    // An empty list passes, 0 being a multiple of 3, and empties the sub-mesh.
    if (triangles.size() % 3 != 0) {
        LogError(fmt::format("[Mesh.SetTriangles] {} indices is not a whole number of triangles; refused",
                             triangles.size()));
        return false;
    }
    // All indices are checked before anything is stored, so one bad index leaves the old triangles
    // whole.
    for (int i : triangles) {
        if (i < 0 || i >= vertexCount()) {
            LogError(fmt::format("[Mesh.SetTriangles] index {} is outside the {} vertices; refused", i, vertexCount()));
            return false;
        }
    }
    // Sub-meshes skipped over are created empty: setting number 3 on a new mesh, which has one,
    // makes four, with 1 and 2 empty.
    if (subMesh >= subMeshCount()) subMeshes_.resize(static_cast<std::size_t>(subMesh) + 1);
    subMeshes_[static_cast<std::size_t>(subMesh)] = std::move(triangles);
    ++version_;
    return true;
}

const std::vector<int>& Mesh::GetTriangles(int subMesh) const {
    if (subMesh < 0 || subMesh >= subMeshCount()) {
        LogError(fmt::format("[Mesh.GetTriangles] sub-mesh {} of {} does not exist", subMesh, subMeshCount()));
        return EmptyTriangles();
    }
    // A reference into this mesh's own storage; a later change to the sub-meshes may alter or
    // invalidate it.
    return subMeshes_[static_cast<std::size_t>(subMesh)];
}

std::vector<int> Mesh::triangles() const {
    std::vector<int> all;
    all.reserve(indexCount());
    // Indices are joined unchanged, since all sub-meshes index the same vertex array.
    for (auto& s : subMeshes_) all.insert(all.end(), s.begin(), s.end());
    return all;
}

std::size_t Mesh::indexCount() const {
    std::size_t n = 0;
    for (auto& s : subMeshes_) n += s.size();
    return n;
}

void Mesh::RecalculateBounds() {
    if (vertices_.empty()) {
        bounds_ = Bounds();
        return;
    }
    // Starts from a real vertex, not zero, so the box doesn't stretch to the origin. Vertices
    // (2,3,4) and (5,1,4) give the corners (2,1,4) and (5,3,4).
    Vector3 lo = vertices_[0], hi = vertices_[0];
    for (auto& v : vertices_) {
        lo = glm::min(lo, v);
        hi = glm::max(hi, v);
    }
    bounds_.SetMinMax(lo, hi);
}

void Mesh::RecalculateNormals() {
    std::vector<Vector3> sum(vertices_.size(), Vector3(0));
    for (auto& s : subMeshes_) {
        // Written as t + 2 < size because size() - 2 would wrap around for an empty sub-mesh.
        for (std::size_t t = 0; t + 2 < s.size(); t += 3) {
            const Vector3& a = vertices_[static_cast<std::size_t>(s[t])];
            const Vector3& b = vertices_[static_cast<std::size_t>(s[t + 1])];
            const Vector3& c = vertices_[static_cast<std::size_t>(s[t + 2])];
            Vector3 n = glm::cross(b - a, c - a);  // length = twice the area: the weight
            for (int k = 0; k < 3; ++k) sum[static_cast<std::size_t>(s[t + static_cast<std::size_t>(k)])] += n;
        }
    }
    for (auto& n : sum) {
        float len = glm::length(n);
        // A vertex that no triangle uses, or whose normals cancel out, gets a zero normal instead
        // of a division by zero.
        n = len > 0 ? n / len : Vector3(0);
    }
    normals_ = std::move(sum);
    ++version_;
}

void Mesh::Clear() {
    vertices_.clear();
    normals_.clear();
    uv_.clear();
    colors_.clear();
    // Leaves one empty sub-mesh, as in a new mesh. The version goes on counting rather than
    // restarting, so a comparison with an earlier value still shows the change.
    subMeshes_.assign(1, {});
    bounds_ = Bounds();
    ++version_;
}

void Mesh::CombineMeshes(std::span<const CombineInstance> instances, bool mergeSubMeshes, bool useMatrices) {
    // The first pass picks the usable instances and learns which attributes the result needs; the
    // arrays can only be filled consistently once that is known for all of them.
    std::vector<const CombineInstance*> used;
    bool anyNormals = false, anyUV = false, anyColors = false;
    for (auto& ci : instances) {
        if (!ci.mesh) {
            LogError("[Mesh.CombineMeshes] an instance has no mesh; skipped");
            continue;
        }
        if (ci.subMeshIndex < 0 || ci.subMeshIndex >= ci.mesh->subMeshCount()) {
            LogError(fmt::format("[Mesh.CombineMeshes] \"{}\" has no sub-mesh {}; skipped", ci.mesh->name(),
                                 ci.subMeshIndex));
            continue;
        }
        used.push_back(&ci);
        anyNormals |= !ci.mesh->normals().empty();
        anyUV |= !ci.mesh->uv().empty();
        anyColors |= !ci.mesh->colors().empty();
    }

    std::vector<Vector3> vertices, normals;
    std::vector<Vector2> uv;
    std::vector<Color> colors;
    // Sized by the instances kept, so a skipped one leaves no gap: if the second of three is
    // dropped, the third becomes sub-mesh 1.
    std::vector<std::vector<int>> subMeshes(mergeSubMeshes ? 1 : used.size());
    for (std::size_t k = 0; k < used.size(); ++k) {
        const CombineInstance& ci = *used[k];
        const Mesh& m = *ci.mesh;
        // The source's whole vertex array is copied, whichever sub-mesh is named, so its indices
        // only need shifting: after a 24-vertex cube, index 3 of the next mesh becomes 27.
        const int base = static_cast<int>(vertices.size());
        const Matrix4x4 mat = useMatrices ? ci.transform : Matrix4x4(1.f);
        // Keeps normals perpendicular under uneven scaling: with scale (2,1,1), (1,1,0) becomes
        // (0.5,1,0) before renormalizing. The 3×3 part also drops the translation, which positions
        // receive through w = 1.
        const glm::mat3 normalMat = glm::transpose(glm::inverse(glm::mat3(mat)));
        for (auto& v : m.vertices()) vertices.push_back(Vector3(mat * Vector4(v, 1.f)));
        if (anyNormals) {
            // Filled even when absent, so the array keeps one entry per vertex and later meshes
            // stay aligned.
            if (m.normals().empty()) {
                normals.insert(normals.end(), m.vertices().size(), Vector3(0));
            } else {
                for (auto& n : m.normals()) {
                    Vector3 t = normalMat * n;
                    float len = glm::length(t);
                    normals.push_back(len > 0 ? t / len : Vector3(0));
                }
            }
        }
        if (anyUV) {
            if (m.uv().empty())
                uv.insert(uv.end(), m.vertices().size(), Vector2(0));
            else
                uv.insert(uv.end(), m.uv().begin(), m.uv().end());
        }
        if (anyColors) {
            if (m.colors().empty())
                colors.insert(colors.end(), m.vertices().size(), Color::White());
            else
                colors.insert(colors.end(), m.colors().begin(), m.colors().end());
        }
        // A negative determinant means the matrix mirrors, which reverses the winding. Swapping
        // the last two corners restores it: with base 10, triangle (0,1,2) is stored as 10, 12,
        // 11.
        const bool mirrored = glm::determinant(glm::mat3(mat)) < 0;
        auto& out = subMeshes[mergeSubMeshes ? 0 : k];
        const auto& tris = m.subMeshes_[static_cast<std::size_t>(ci.subMeshIndex)];
        for (std::size_t t = 0; t + 2 < tris.size(); t += 3) {
            out.push_back(base + tris[t]);
            out.push_back(base + tris[t + (mirrored ? 2 : 1)]);
            out.push_back(base + tris[t + (mirrored ? 1 : 2)]);
        }
    }
    // Nothing in this mesh changes before this point, so it may itself be one of the inputs.
    vertices_ = std::move(vertices);
    normals_ = std::move(normals);
    uv_ = std::move(uv);
    colors_ = std::move(colors);
    subMeshes_ = std::move(subMeshes);
    // Without merging, no usable instance would mean no sub-mesh at all; one empty sub-mesh is
    // kept, as after Clear.
    if (subMeshes_.empty()) subMeshes_.resize(1);
    RecalculateBounds();
    ++version_;
}

}  // namespace engine
