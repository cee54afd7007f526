#pragma once
// Cutting a closed convex mesh by a plane into two closed meshes.
//
// The carving game's cells and pieces are all convex (every cut is a plane through a cell's
// centre), so the splitter is a convex clipper: each triangle is clipped against both half-spaces,
// and the hole each part gets is closed by one cap polygon on the plane. What the game reads back
// from a part depends on details kept here on purpose:
// - A face that the plane does not cross keeps its vertices bit for bit (positions, normals,
//   texture coordinates): a whole square face still has its four corners and its exact normal,
//   which is how the game tells where a stroke may start.
// - Vertices are shared within a part only when position, normal and texture coordinate are all
//   equal, so hard edges stay hard and a face keeps its own corners.
// - A point where the plane crosses an edge is computed from the edge's ends in a fixed order, so
//   the two triangles of that edge get the same point and the part stays closed.
#include <memory>
#include <vector>

#include "engine/core/Math.h"
#include "engine/render/Mesh.h"

namespace engine {

// The window of the texture a cap's coordinates are mapped into: the cap's extent along the plane
// spans [start, start + size] in u and v.
struct CapWindow {
    Vector2 start{0, 0};
    Vector2 size{1, 1};
};

// The parts of `mesh` on the positive side of the plane (vertices v with dot(v - point, normal)
// >= 0) and on the negative side, in that order, each closed by a cap facing out of it; a side
// with no vertex strictly on it is dropped, so a plane that misses the mesh (or only touches it)
// gives one part, a copy of the mesh. Every part has one sub-mesh. An empty mesh, or a normal of
// zero length, gives no part.
std::vector<std::shared_ptr<Mesh>> SplitConvexMesh(const Mesh& mesh, const Vector3& normal, const Vector3& point,
                                                   const CapWindow& window = {});

// The enclosed volume of a closed mesh whose fronts face out (positive then; negative when it is
// turned inside out).
double MeshVolume(const Mesh& mesh);

// Whether every edge of every triangle, by its end positions, is met once in the other direction
// by another triangle (the surface has no hole and no edge shared unevenly).
bool IsClosedMesh(const Mesh& mesh);

}  // namespace engine
