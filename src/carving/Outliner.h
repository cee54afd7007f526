#pragma once
// Feature edges of a mesh: the edges where the surface folds, the borders of open surfaces and
// the edges shared by more than two triangles. The block's outline is the union of its cells'
// feature edges (ToolPageMediator::LineInsideTrim): seams between neighbouring cells on the
// surface show, edges buried inside the block do not.
#include <array>
#include <string>
#include <vector>

#include "engine/core/Math.h"

namespace game {

struct VertexInfo {
    engine::Vector3 pos{0, 0, 0};
    int mergedInto = -1;  // index into the merged positions
};

struct TriangleInfo {
    std::array<int, 3> vertIndex{-1, -1, -1};  // merged vertex indices
};

struct EdgeInfo {
    int idx1 = -1, idx2 = -1;  // merged ends, in the order of the triangle that made the edge
    int tri1 = -1, tri2 = -1;  // the first two distinct triangles that use it
    bool moreThan2 = false;    // a third distinct triangle uses it

    bool IsIdentical(int a, int b) const { return (a == idx1 && b == idx2) || (a == idx2 && b == idx1); }
    void SaveTriangleRelation(int t);
};

// One outline segment, also the union's bookkeeping: its keys name it in either direction.
struct LineInfo {
    engine::Vector3 v1{0, 0, 0}, v2{0, 0, 0};
    std::string key1, key2;
    int count = 0;  // how many cell outlines hold it

    // The keys are the six coordinates in a locale-free shortest form, joined by ',' so that no
    // two different segments share a key, with -0 written as 0.
    void UpdateKey();
    static bool IsVertexEqual(const engine::Vector3& a, const engine::Vector3& b);
    bool IsLineEqual(const LineInfo& other) const;
};

class Outliner {
public:
    static constexpr float minDist = 0.0003f;  // merge and degeneracy tolerance

    // The feature edges of the mesh in its own coordinates (keys unset, count 0). An index list
    // that is not whole triangles yields none.
    std::vector<LineInfo> GetOutline(const std::vector<engine::Vector3>& vertices, const std::vector<int>& triangles);

    const std::vector<engine::Vector3>& mergedVert() const { return mergedVert_; }
    const std::vector<EdgeInfo>& edges() const { return edges_; }
    const std::vector<TriangleInfo>& triangles() const { return triangles_; }

    static float DisPoint2Line(const engine::Vector3& point, const engine::Vector3& a, const engine::Vector3& b);

private:
    void MergeVertex(const std::vector<engine::Vector3>& vertices);
    void DissembleTrangles(const std::vector<int>& triangles);
    void DissembleEdges();
    void AddEdge(int a, int b, int t);
    bool CheckFoldedEdge(const EdgeInfo& edge) const;

    std::vector<VertexInfo> srcVert_;
    std::vector<engine::Vector3> mergedVert_;
    std::vector<TriangleInfo> triangles_;
    std::vector<EdgeInfo> edges_;
};

}  // namespace game
