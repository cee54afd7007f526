#pragma once
// Triangle geometry in memory: per-vertex positions, normals, texture coordinates and colours,
// and one index list per sub-mesh (each sub-mesh is drawn with its own material).
//
// Winding: a triangle's front is the side from which its corners run clockwise, in the engine's
// left-handed frame; RecalculateNormals therefore takes normalize(cross(b - a, c - a)), which
// points out of the front. Every change through a setter bumps version(), which the GPU copy
// compares; RecalculateBounds is not automatic (as with any engine that lets a caller fill a mesh
// in several steps), except that SetVertices and CombineMeshes recompute the box.
#include <cstdint>
#include <memory>
#include <span>
#include <string_view>
#include <vector>

#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "engine/render/Bounds.h"

namespace engine {

class Mesh;

// One part of a combine: a mesh's sub-mesh carried through a matrix.
struct CombineInstance {
    std::shared_ptr<const Mesh> mesh;
    Matrix4x4 transform{1.f};
    int subMeshIndex = 0;
};

class Mesh : public Object {
public:
    static constexpr std::string_view kAssetKind = "Mesh";

    Mesh() = default;

    // The cube of side `size` around the origin: 24 vertices, four per face (one per corner, so
    // faces keep their own normals and texture coordinates), faces in the order +X, -X, +Y, -Y,
    // +Z, -Z. On each face, seen from outside with its "up" axis up (+Y for the side faces, +Z
    // for +Y, -Z for -Y), the vertices are bottom-left, top-left, top-right, bottom-right with
    // texture coordinates (0,0), (0,1), (1,1), (1,0), and the triangles are (0,1,2) and (0,2,3).
    static std::shared_ptr<Mesh> CreateCube(float size = 1.f);
    // A width × height rectangle in the XZ plane around the origin, facing +Y (a ground), with
    // texture coordinates 0..1 across it (u along +X, v along +Z).
    static std::shared_ptr<Mesh> CreatePlane(float width = 1.f, float height = 1.f);

    const std::vector<Vector3>& vertices() const { return vertices_; }
    const std::vector<Vector3>& normals() const { return normals_; }
    const std::vector<Vector2>& uv() const { return uv_; }
    const std::vector<Color>& colors() const { return colors_; }
    int vertexCount() const { return static_cast<int>(vertices_.size()); }

    // Also recomputes the bounds. The other attributes are kept only while their count still
    // matches the new vertex count; otherwise they are dropped (and read as absent).
    void SetVertices(std::vector<Vector3> vertices);
    // Each refused (logged, false) unless empty or one entry per vertex.
    bool SetNormals(std::vector<Vector3> normals);
    bool SetUV(std::vector<Vector2> uv);
    bool SetColors(std::vector<Color> colors);

    int subMeshCount() const { return static_cast<int>(subMeshes_.size()); }
    // Refused (logged, false) when the count is not a multiple of 3, an index is outside the
    // vertices, or the sub-mesh index is negative; a sub-mesh past the end grows the count.
    bool SetTriangles(std::vector<int> triangles, int subMesh = 0);
    // Empty (logged) for a sub-mesh that does not exist.
    const std::vector<int>& GetTriangles(int subMesh) const;
    // Every sub-mesh's triangles one after another.
    std::vector<int> triangles() const;
    std::size_t indexCount() const;

    const Bounds& bounds() const { return bounds_; }
    void RecalculateBounds();
    // Each vertex takes the area-weighted sum of the normals of the triangles that use it
    // (vertices are not merged by position, so a hard edge stays hard).
    void RecalculateNormals();

    void Clear();

    // Replaces this mesh with the instances' geometry. With mergeSubMeshes every instance's
    // triangles go into one sub-mesh; without it each instance becomes its own sub-mesh, in order.
    // With useMatrices positions go through each instance's matrix and normals through its
    // inverse transpose (renormalized), and a mirroring matrix turns the triangles over so their
    // fronts stay outside. An attribute present on any input is present on the result, filled
    // with (0,0,0) normals, (0,0) texture coordinates or white where an input lacks it. Instances
    // without a mesh, or naming a sub-mesh it does not have, are skipped with a log line.
    void CombineMeshes(std::span<const CombineInstance> instances, bool mergeSubMeshes = true, bool useMatrices = true);

    // Counts every change; the GPU copy is refreshed when it differs.
    std::uint64_t version() const { return version_; }

private:
    std::vector<Vector3> vertices_;
    std::vector<Vector3> normals_;
    std::vector<Vector2> uv_;
    std::vector<Color> colors_;
    std::vector<std::vector<int>> subMeshes_{1};
    Bounds bounds_;
    std::uint64_t version_ = 0;
};

}  // namespace engine
