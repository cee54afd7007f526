/*
 * Turns a triangle mesh into the line segments that outline it. GetOutline runs in fixed stages:
 * nearby vertices merge into shared positions, triangles are re-indexed to those positions and
 * degenerate ones dropped, edges are collected with the triangles that use them, and each edge is
 * tested for a fold. Every stage reads what the earlier ones left in the member vectors, so their
 * order matters, and the vectors stay filled until the next run.
 */
#include "carving/Outliner.h"

#include <charconv>
#include <cmath>
#include <limits>

namespace game {

namespace {

void AppendNumber(std::string& out, float value) {
    if (value == 0) value = 0;  // -0 and 0 are one coordinate
    char buffer[32];
    // The buffer is longer than any shortest float text; should the conversion fail, nothing is
    // appended.
    auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
    out.append(buffer, ec == std::errc() ? end : buffer);
}

// Swapping the ends gives a different text, which is why a LineInfo holds two keys.
std::string Key(const engine::Vector3& a, const engine::Vector3& b) {
    std::string key;
    key.reserve(64);
    const float values[6] = {a.x, a.y, a.z, b.x, b.y, b.z};
    for (int i = 0; i < 6; ++i) {
        if (i) key += ',';
        AppendNumber(key, values[i]);
    }
    return key;
}

engine::Vector3 NormalisedOrZero(const engine::Vector3& v) {
    const float length = glm::length(v);
    return length <= 0.00001f ? engine::Vector3(0, 0, 0) : v / length;
}

}  // namespace

// -1 marks a free slot. A triangle already stored is ignored, so a repeat cannot set moreThan2.
void EdgeInfo::SaveTriangleRelation(int t) {
    if (t == tri1 || t == tri2 || moreThan2) return;
    if (tri1 == -1)
        tri1 = t;
    else if (tri2 == -1)
        tri2 = t;
    else
        moreThan2 = true;
}

void LineInfo::UpdateKey() {
    key1 = Key(v1, v2);
    key2 = Key(v2, v1);
}

// Compares each axis by itself, with a far wider tolerance than the merging one: 1.00 and 1.01 are
// equal, 1.00 and 1.03 are not.
bool LineInfo::IsVertexEqual(const engine::Vector3& a, const engine::Vector3& b) {
    return std::abs(a.x - b.x) < 0.02f && std::abs(a.y - b.y) < 0.02f && std::abs(a.z - b.z) < 0.02f;
}

bool LineInfo::IsLineEqual(const LineInfo& other) const {
    return (IsVertexEqual(v1, other.v1) || IsVertexEqual(v1, other.v2)) &&
           (IsVertexEqual(v2, other.v1) || IsVertexEqual(v2, other.v2));
}

// Pythagoras on the endless line through a and b, not the segment. For point (3,4,0), a at the
// origin and b (10,0,0), the projection is (3,0,0) and the root of 25 - 9 gives 4. If a and b
// coincide, the result is the distance to a. The max keeps rounding from putting a negative number
// under the root.
float Outliner::DisPoint2Line(const engine::Vector3& point, const engine::Vector3& a, const engine::Vector3& b) {
    const engine::Vector3 w = point - a, v = b - a;
    const float vv = glm::dot(v, v);
    const engine::Vector3 projection =
        vv < std::numeric_limits<float>::min() ? engine::Vector3(0, 0, 0) : v * (glm::dot(w, v) / vv);
    return std::sqrt(std::max(0.f, glm::dot(w, w) - glm::dot(projection, projection)));
}

std::vector<LineInfo> Outliner::GetOutline(const std::vector<engine::Vector3>& vertices, const std::vector<int>& triangles) {
    srcVert_.clear();
    mergedVert_.clear();
    triangles_.clear();
    edges_.clear();
    MergeVertex(vertices);
    DissembleTrangles(triangles);
    DissembleEdges();
    std::vector<LineInfo> lines;
    for (const EdgeInfo& edge : edges_)
        if (CheckFoldedEdge(edge)) {
            LineInfo line;
            line.v1 = mergedVert_[static_cast<std::size_t>(edge.idx1)];
            line.v2 = mergedVert_[static_cast<std::size_t>(edge.idx2)];
            lines.push_back(std::move(line));
        }
    return lines;
}

void Outliner::MergeVertex(const std::vector<engine::Vector3>& vertices) {
    srcVert_.reserve(vertices.size());
    for (const engine::Vector3& v : vertices) {
        VertexInfo info{v, -1};
        // The first position within the tolerance wins, not the nearest.
        for (std::size_t m = 0; m < mergedVert_.size(); ++m) {
            const engine::Vector3& p = mergedVert_[m];
            if (std::abs(p.x - v.x) < minDist && std::abs(p.y - v.y) < minDist && std::abs(p.z - v.z) < minDist) {
                info.mergedInto = static_cast<int>(m);
                break;
            }
        }
        if (info.mergedInto < 0) {
            info.mergedInto = static_cast<int>(mergedVert_.size());
            mergedVert_.push_back(v);
        }
        srcVert_.push_back(info);
    }
}

void Outliner::DissembleTrangles(const std::vector<int>& triangles) {
    if (triangles.size() % 3 != 0) return;
    for (std::size_t t = 0; t + 2 < triangles.size(); t += 3) {
        int m[3];
        bool inside = true;
        for (int c = 0; c < 3; ++c) {
            const int index = triangles[t + static_cast<std::size_t>(c)];
            if (index < 0 || static_cast<std::size_t>(index) >= srcVert_.size()) inside = false;
            m[c] = inside ? srcVert_[static_cast<std::size_t>(index)].mergedInto : -1;
        }
        // Corners merged into one position leave no area; a bad index drops this triangle alone.
        if (!inside || m[0] == m[1] || m[0] == m[2] || m[1] == m[2]) continue;
        const auto at = [&](int i) { return mergedVert_[static_cast<std::size_t>(i)]; };
        // Three distinct corners can still be almost in line, which gives the fold test no
        // dependable plane.
        if (DisPoint2Line(at(m[0]), at(m[1]), at(m[2])) < minDist) continue;
        triangles_.push_back({{m[0], m[1], m[2]}});
    }
}

void Outliner::DissembleEdges() {
    for (std::size_t t = 0; t < triangles_.size(); ++t) {
        const auto& v = triangles_[t].vertIndex;
        const int index = static_cast<int>(t);
        AddEdge(v[0], v[1], index);
        AddEdge(v[0], v[2], index);
        AddEdge(v[1], v[2], index);
    }
}

void Outliner::AddEdge(int a, int b, int t) {
    for (EdgeInfo& edge : edges_)
        if (edge.IsIdentical(a, b)) {
            edge.SaveTriangleRelation(t);
            return;
        }
    EdgeInfo edge;
    edge.idx1 = a;
    edge.idx2 = b;
    edge.tri1 = t;
    edges_.push_back(edge);
}

bool Outliner::CheckFoldedEdge(const EdgeInfo& edge) const {
    if (edge.moreThan2 || edge.tri2 == -1) return true;
    const auto at = [&](int i) { return mergedVert_[static_cast<std::size_t>(i)]; };
    const auto apex = [&](int tri) {
        for (int i : triangles_[static_cast<std::size_t>(tri)].vertIndex)
            if (i != edge.idx1 && i != edge.idx2) return i;
        return edge.idx1;
    };
    const engine::Vector3 a = at(edge.idx1), b = at(edge.idx2);
    const engine::Vector3 d = NormalisedOrZero(b - a);
    const engine::Vector3 p1 = NormalisedOrZero(at(apex(edge.tri1)) - a);
    const engine::Vector3 p2 = NormalisedOrZero(at(apex(edge.tri2)) - a);
    // The triple product is near 0 when both triangles lie in one plane. With d (1,0,0) and p1
    // (0,1,0) the cross product is (0,0,1): p2 (0,-1,0) gives 0, a flat seam, and p2 (0,0,1) gives
    // 1, a fold.
    return std::abs(glm::dot(p2, glm::cross(d, p1))) >= 0.01f;
}

}  // namespace game
