// The feature edges of one mesh.
#include <gtest/gtest.h>

#include <cmath>

#include "carving/Outliner.h"
#include "carving/ToolPageMediator.h"
#include "engine/render/Mesh.h"

namespace {

using engine::Vector3;
using game::LineInfo;
using game::Outliner;

constexpr float kCell = 0.03f;

// A mesh of loose triangles (each its own three vertices).
struct Soup {
    std::vector<Vector3> vertices;
    std::vector<int> triangles;
    void Add(Vector3 a, Vector3 b, Vector3 c) {
        for (const Vector3& v : {a, b, c}) {
            triangles.push_back(static_cast<int>(vertices.size()));
            vertices.push_back(v);
        }
    }
};

bool HasLine(const std::vector<LineInfo>& lines, Vector3 a, Vector3 b) {
    for (const LineInfo& l : lines) {
        LineInfo probe;
        probe.v1 = a;
        probe.v2 = b;
        if (probe.IsLineEqual(l) && glm::length(l.v1 - l.v2) > 0.f) return true;
    }
    return false;
}

TEST(Outliner, TheCanonicalCellYieldsItsTwelveEdgesAndNoFaceDiagonal) {
    auto cube = engine::Mesh::CreateCube(kCell);
    ASSERT_EQ(cube->vertexCount(), 24);
    Outliner outliner;
    auto lines = outliner.GetOutline(cube->vertices(), cube->triangles());
    EXPECT_EQ(outliner.mergedVert().size(), 8u);
    ASSERT_EQ(lines.size(), 12u);
    for (const LineInfo& l : lines) {
        // An edge runs along one axis only: a diagonal would change two coordinates.
        const Vector3 d = glm::abs(l.v2 - l.v1);
        const int moving = (d.x > 1e-6f) + (d.y > 1e-6f) + (d.z > 1e-6f);
        EXPECT_EQ(moving, 1);
        EXPECT_NEAR(glm::length(d), kCell, 1e-6f);
    }
}

TEST(Outliner, BorderAndSharedByThreeEdgesAreDrawnAFlatSeamIsNot) {
    Soup soup;
    // Two triangles in one plane (their shared diagonal is flat) and a third on the same edge.
    soup.Add({0, 0, 0}, {1, 0, 0}, {1, 1, 0});
    soup.Add({0, 0, 0}, {1, 1, 0}, {0, 1, 0});
    Outliner flat;
    auto lines = flat.GetOutline(soup.vertices, soup.triangles);
    EXPECT_EQ(lines.size(), 4u);  // the square's border
    EXPECT_FALSE(HasLine(lines, {0, 0, 0}, {1, 1, 0}));
    soup.Add({0, 0, 0}, {1, 1, 0}, {0.5f, 0.5f, 1});
    Outliner fin;
    lines = fin.GetOutline(soup.vertices, soup.triangles);
    EXPECT_TRUE(HasLine(lines, {0, 0, 0}, {1, 1, 0}));
}

TEST(Outliner, VerticesMergeWithinTheToleranceOnEveryAxis) {
    struct Case {
        float apart;
        std::size_t merged;
    };
    for (const Case c : {Case{0.0002f, 3u}, Case{0.0003f, 4u}}) {
        SCOPED_TRACE(c.apart);
        Soup soup;
        soup.Add({0, 0, 0}, {1, 0, 0}, {0, 1, 0});
        // The second triangle's first corner lies `apart` from the first's on every axis.
        soup.triangles.push_back(static_cast<int>(soup.vertices.size()));
        soup.vertices.push_back({c.apart, c.apart, c.apart});
        soup.triangles.push_back(1);
        soup.triangles.push_back(2);
        Outliner outliner;
        outliner.GetOutline(soup.vertices, soup.triangles);
        EXPECT_EQ(outliner.mergedVert().size(), c.merged);
    }
}

TEST(Outliner, BrokenIndexListsAndDegenerateTrianglesYieldNothing) {
    Soup soup;
    soup.Add({0, 0, 0}, {1, 0, 0}, {0, 1, 0});
    Outliner outliner;
    std::vector<int> partial = soup.triangles;
    partial.push_back(0);
    EXPECT_TRUE(outliner.GetOutline(soup.vertices, partial).empty());
    // An index past the vertices is no triangle, not a read past the end.
    EXPECT_TRUE(outliner.GetOutline(soup.vertices, {0, 1, 7}).empty());
    // Corners in one line.
    Soup line;
    line.Add({0, 0, 0}, {1, 0, 0}, {2, 0, 0});
    EXPECT_TRUE(outliner.GetOutline(line.vertices, line.triangles).empty());
}

TEST(LineInfo, KeysNameASegmentInEitherDirectionAndZeroHasOneSign) {
    LineInfo a;
    a.v1 = {0.015f, -0.f, 0.03f};
    a.v2 = {0.015f, 0.03f, 0.03f};
    a.UpdateKey();
    LineInfo b;
    b.v1 = a.v2;
    b.v2 = {0.015f, 0.f, 0.03f};
    b.UpdateKey();
    EXPECT_EQ(a.key1, b.key2);
    EXPECT_EQ(a.key2, b.key1);
    // Numbers are kept apart, so 0.01 then 50.03 is not 0.015 then 0.03.
    LineInfo c, d;
    c.v1 = {0.01f, 50.03f, 0};
    d.v1 = {0.015f, 0.03f, 0};
    c.UpdateKey();
    d.UpdateKey();
    EXPECT_NE(c.key1, d.key1);
}

// Four or more segments that lie within one go together; three or fewer stay.
TEST(Outliner, ClearEqualEdgeDropsGroupsOfMoreThanThreeWithinOneSegment) {
    using Segments = std::vector<std::vector<Vector3>>;
    const Vector3 a{0, 0, 0}, b{1, 0, 0}, c{2, 0, 0}, d{3, 0, 0}, e{9, 9, 9};
    // Within {a, b, c}: itself, [a, b], [b, c], [c, a] — four: all go; [d, e] stays.
    const Segments four = {{a, b, c}, {a, b}, {b, c}, {d, e}, {c, a}};
    EXPECT_EQ(game::ToolPageMediator::ClearEqualEdge(four), (Segments{{d, e}}));
    // Three within it: nothing goes; a segment of one point is never gathered.
    const Segments three = {{a, b, c}, {a, b}, {b, c}, {a}};
    EXPECT_EQ(game::ToolPageMediator::ClearEqualEdge(three), three);
    // After a removal the search starts over on the shortened list.
    const Segments twice = {{a, b}, {a, b, d}, {b, d}, {d, a}, {a, b}, {e, d}};
    EXPECT_EQ(game::ToolPageMediator::ClearEqualEdge(twice), (Segments{{e, d}}));
    EXPECT_TRUE(game::ToolPageMediator::ClearEqualEdge({}).empty());
}

}  // namespace
