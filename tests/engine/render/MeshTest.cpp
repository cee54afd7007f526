/*
 * Checks mesh building blocks: the generated cube and plane, recalculated normals, the setters
 * that refuse bad data, combining meshes, and transforming a bounding box. Most geometry checks
 * compare a stored normal with the one a triangle's winding gives, so vertex order and normals are
 * held to the same outside. The combining tests share a fixture with a cube, which has normals and
 * texture coordinates, and a coloured mesh of two triangles, which has neither.
 */
#include "engine/render/Mesh.h"

#include <gtest/gtest.h>

#include <set>
#include <tuple>

#include "support/LogCapture.h"

namespace {

using engine::Bounds;
using engine::CombineInstance;
using engine::LogLevel;
using engine::Mesh;
using engine::Vector2;
using engine::Vector3;
using testing_support::ExpectLog;

// Compares each component on its own, so a failure names the axis that is off. The default
// tolerance leaves room for the rounding of rotations and normalisation.
void ExpectNear(const Vector3& a, const Vector3& b, float eps = 1e-5f) {
    EXPECT_NEAR(a.x, b.x, eps);
    EXPECT_NEAR(a.y, b.y, eps);
    EXPECT_NEAR(a.z, b.z, eps);
}

// The face normal a triangle's winding gives (front = clockwise seen from outside).
Vector3 WindingNormal(const Mesh& m, int sub, std::size_t t) {
    // The argument t is a position in the index list, not a triangle number, so callers step by
    // three. For (0,0,0), (0,2,0), (2,0,0) the cross product is (0,0,-4), which normalises to -Z.
    // A triangle without area has no direction to normalise.
    const auto& tri = m.GetTriangles(sub);
    const auto& v = m.vertices();
    Vector3 a = v[static_cast<std::size_t>(tri[t])], b = v[static_cast<std::size_t>(tri[t + 1])], c = v[static_cast<std::size_t>(tri[t + 2])];
    return glm::normalize(glm::cross(b - a, c - a));
}

TEST(MeshCube, LayoutIsFourCornersPerFaceInTheDocumentedOrder) {
    auto cube = Mesh::CreateCube(2.f);
    // Six faces of four corners make 24 vertices, and six faces of two triangles make 36 indices.
    // These are asserts because the loop below indexes by those sizes.
    ASSERT_EQ(cube->vertexCount(), 24);
    ASSERT_EQ(cube->GetTriangles(0).size(), 36u);
    const Vector3 faces[6] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
    std::set<std::tuple<float, float, float>> corners;
    for (int f = 0; f < 6; ++f) {
        SCOPED_TRACE(f);
        for (int k = 0; k < 4; ++k) {
            // Face f owns vertices f*4 to f*4+3 and indices f*6 to f*6+5. The +Y face, f = 2, has
            // vertices 8 to 11 and indices 12 to 17.
            auto i = static_cast<std::size_t>(f * 4 + k);
            EXPECT_EQ(cube->normals()[i], faces[f]);
            // Every vertex of a face lies on it, at a corner of the 2-unit cube.
            EXPECT_FLOAT_EQ(glm::dot(cube->vertices()[i], faces[f]), 1.f);
            const Vector3& p = cube->vertices()[i];
            corners.insert({p.x, p.y, p.z});
        }
        EXPECT_EQ(cube->uv()[static_cast<std::size_t>(f * 4)], Vector2(0, 0));
        EXPECT_EQ(cube->uv()[static_cast<std::size_t>(f * 4 + 2)], Vector2(1, 1));
        // Both triangles of the face are wound so their front is the outside.
        ExpectNear(WindingNormal(*cube, 0, static_cast<std::size_t>(f * 6)), faces[f]);
        ExpectNear(WindingNormal(*cube, 0, static_cast<std::size_t>(f * 6 + 3)), faces[f]);
    }
    // The 24 vertices sit at only eight distinct positions: each corner is repeated for its three
    // faces, since each face needs its own normal there.
    EXPECT_EQ(corners.size(), 8u);
    EXPECT_EQ(cube->bounds(), Bounds({0, 0, 0}, {2, 2, 2}));
}

TEST(MeshCube, RecalculateNormalsAgreesWithTheWinding) {
    auto cube = Mesh::CreateCube();
    auto expected = cube->normals();
    // Emptied first so that the comparison sees only recalculated values. An empty list is
    // accepted, unlike one of the wrong length.
    cube->SetNormals({});
    cube->RecalculateNormals();
    ASSERT_EQ(cube->normals().size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) ExpectNear(cube->normals()[i], expected[i]);
}

TEST(MeshPlane, FacesUp) {
    auto plane = Mesh::CreatePlane(4, 2);
    ExpectNear(WindingNormal(*plane, 0, 0), {0, 1, 0});
    EXPECT_EQ(plane->bounds().size(), Vector3(4, 0, 2));
}

TEST(MeshNormals, SharedVertexAveragesByArea) {
    // Two triangles meeting at vertex 0: a large one facing -Z and a small one facing -X.
    Mesh m;
    m.SetVertices({{0, 0, 0}, {0, 2, 0}, {2, 0, 0}, {0, 0, 1}, {0, 1, 0}});
    m.SetTriangles({0, 1, 2, 0, 3, 4});
    m.RecalculateNormals();
    Vector3 big(0, 0, -1), small = glm::normalize(glm::cross(Vector3(0, 0, 1), Vector3(0, 1, 0)));
    // The weights are the lengths of the two cross products, 4 and 1, which are twice the areas 2
    // and 0.5. The shared normal is therefore (-1, 0, -4) normalised, about (-0.24, 0, -0.97); a
    // plain average would lean equally to both sides.
    ExpectNear(m.normals()[0], glm::normalize(big * 4.f + small * 1.f));
    ExpectNear(m.normals()[2], big);
}

TEST(MeshSetters, RefuseWhatDoesNotFit) {
    Mesh m;
    m.SetVertices({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}});
    // Taken after the vertices are set, so that any change made by a refused call below would show
    // as a different version.
    const auto before = m.version();
    struct Case {
        const char* name;
        std::vector<int> tris;
        int sub;
        const char* log;
    };
    // With three vertices the valid indices are 0 to 2, so 3 is the first one past the end.
    const Case cases[] = {
        {"not whole triangles", {0, 1}, 0, "whole number"},
        {"index past the vertices", {0, 1, 3}, 0, "outside"},
        {"negative index", {0, -1, 2}, 0, "outside"},
        {"negative sub-mesh", {0, 1, 2}, -1, "does not exist"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ExpectLog guard(LogLevel::Error, c.log);
        EXPECT_FALSE(m.SetTriangles(c.tris, c.sub));
    }
    {
        ExpectLog guard(LogLevel::Error, "2 entries for 3 vertices");
        EXPECT_FALSE(m.SetNormals({{0, 0, 1}, {0, 0, 1}}));
    }
    EXPECT_EQ(m.version(), before);
    EXPECT_TRUE(m.GetTriangles(0).empty());
    // A sub-mesh past the end grows the count.
    EXPECT_TRUE(m.SetTriangles({0, 1, 2}, 2));
    // Filling sub-mesh 2 brings the count to three, with sub-meshes 0 and 1 present but left
    // unfilled.
    EXPECT_EQ(m.subMeshCount(), 3);
    EXPECT_GT(m.version(), before);
}

TEST(MeshSetters, NewVertexCountDropsMismatchedAttributes) {
    auto m = Mesh::CreateCube();
    auto verts = m->vertices();
    m->SetVertices(verts);  // same count: attributes kept
    EXPECT_EQ(m->normals().size(), 24u);
    // With 23 vertices the 24 normals and texture coordinates no longer pair up, so they are
    // dropped rather than cut short.
    verts.pop_back();
    m->SetVertices(verts);
    EXPECT_TRUE(m->normals().empty());
    EXPECT_TRUE(m->uv().empty());
}

class CombineTest : public ::testing::Test {
protected:
    // Two sub-meshes: a triangle each, the second one coloured.
    void SetUp() override {
        // Only positions, colours and triangles are set. The missing normals and texture
        // coordinates matter to the test that checks how gaps are filled.
        twoParts->SetVertices({{0, 0, 0}, {0, 1, 0}, {1, 0, 0}, {0, 0, 1}, {0, 1, 1}, {1, 0, 1}});
        twoParts->SetColors(std::vector<engine::Color>(6, engine::Color(1, 0, 0, 1)));
        twoParts->SetTriangles({0, 1, 2}, 0);
        twoParts->SetTriangles({3, 4, 5}, 1);
    }
    std::shared_ptr<Mesh> cube = Mesh::CreateCube();
    std::shared_ptr<Mesh> twoParts = std::make_shared<Mesh>();
};

TEST_F(CombineTest, MergedIntoOneSubMeshWithMatricesApplied) {
    Mesh out;
    std::vector<CombineInstance> parts{{cube, engine::math::TRS({3, 0, 0}, engine::math::Identity(), {1, 1, 1}), 0},
                                       {cube, engine::math::TRS({0, 0, 5}, engine::math::Euler({0, 90, 0}), {2, 2, 2}), 0}};
    out.CombineMeshes(parts, true);
    EXPECT_EQ(out.vertexCount(), 48);
    EXPECT_EQ(out.subMeshCount(), 1);
    EXPECT_EQ(out.GetTriangles(0).size(), 72u);
    ExpectNear(out.vertices()[0], cube->vertices()[0] + Vector3(3, 0, 0));
    // The second cube turned 90 degrees about Y: its +X face now faces -Z, normals stay unit.
    ExpectNear(out.normals()[24], {0, 0, -1});
    // The first cube spans x 2.5 to 3.5 and half a unit either way in y and z. The second, doubled
    // in size, spans -1 to 1 in x and y and 4 to 6 in z. The box is the union of the two.
    ExpectNear(out.bounds().min(), {-1, -1, -0.5f});
    ExpectNear(out.bounds().max(), {3.5f, 1, 6});
    // Colours: no input has them, so none.
    EXPECT_TRUE(out.colors().empty());
}

TEST_F(CombineTest, KeptApartEachInstanceIsASubMesh) {
    Mesh out;
    std::vector<CombineInstance> parts{{twoParts, glm::mat4(1.f), 1}, {cube, glm::mat4(1.f), 0}, {twoParts, glm::mat4(1.f), 0}};
    out.CombineMeshes(parts, false);
    ASSERT_EQ(out.subMeshCount(), 3);
    // Each instance brings all the vertices of its mesh, even when it uses one sub-mesh, so the
    // parts start at 0, 6 and 30. The last part's indices 0, 1, 2 become 30, 31, 32.
    EXPECT_EQ(out.GetTriangles(0), (std::vector<int>{3, 4, 5}));
    EXPECT_EQ(out.GetTriangles(1).size(), 36u);
    EXPECT_EQ(out.GetTriangles(2), (std::vector<int>{30, 31, 32}));
    // Attributes missing on some inputs are filled: white colours for the cube, zero normals
    // for the triangles, zero texture coordinates for them too.
    ASSERT_EQ(out.colors().size(), 36u);
    EXPECT_EQ(out.colors()[0], engine::Color(1, 0, 0, 1));
    EXPECT_EQ(out.colors()[6], engine::Color::White());
    EXPECT_EQ(out.normals()[0], Vector3(0));
    EXPECT_EQ(out.uv()[35], Vector2(0));
}

TEST_F(CombineTest, MirroringMatrixTurnsTrianglesOverSoFrontsStayOutside) {
    Mesh out;
    // A scale of -1 on one axis flips the winding as well as the positions. Unless the index order
    // is turned round too, the winding normal would point opposite to the stored one.
    std::vector<CombineInstance> parts{{cube, engine::math::TRS({0, 0, 0}, engine::math::Identity(), {-1, 1, 1}), 0}};
    out.CombineMeshes(parts);
    for (std::size_t t = 0; t < 36; t += 3) {
        SCOPED_TRACE(t);
        Vector3 wound = WindingNormal(out, 0, t);
        Vector3 stored = out.normals()[static_cast<std::size_t>(out.GetTriangles(0)[t])];
        ExpectNear(wound, stored);
    }
}

TEST_F(CombineTest, InstancesWithoutMeshOrSubMeshAreSkipped) {
    Mesh out;
    std::vector<CombineInstance> parts{{nullptr, glm::mat4(1.f), 0}, {twoParts, glm::mat4(1.f), 5}, {cube, glm::mat4(1.f), 0}};
    ExpectLog noMesh(LogLevel::Error, "has no mesh");
    ExpectLog noSub(LogLevel::Error, "has no sub-mesh 5");
    out.CombineMeshes(parts);
    // Just the cube's 24 vertices arrive: an instance refused for its sub-mesh adds none of its
    // mesh's six.
    EXPECT_EQ(out.vertexCount(), 24);
}

TEST_F(CombineTest, WithoutMatricesPositionsAreTakenAsTheyAre) {
    Mesh out;
    std::vector<CombineInstance> parts{{cube, engine::math::TRS({9, 9, 9}, engine::math::Identity(), {1, 1, 1}), 0}};
    out.CombineMeshes(parts, true, false);
    EXPECT_EQ(out.vertices(), cube->vertices());
}

TEST(BoundsTest, TransformedBoxHoldsTheRotatedCorners) {
    Bounds b({1, 0, 0}, {2, 2, 2});
    auto m = engine::math::TRS({0, 0, 0}, engine::math::Euler({0, 45, 0}), {1, 1, 1});
    Bounds t = b.Transformed(m);
    for (float x : {0.f, 2.f})
        for (float y : {-1.f, 1.f})
            for (float z : {-1.f, 1.f}) {
                Vector3 p(m * engine::Vector4(x, y, z, 1));
                // The box is widened slightly because the rotated corners lie on its faces, where
                // rounding could put them just outside.
                EXPECT_TRUE(Bounds(t.center, t.size() + Vector3(1e-4f)).Contains(p));
            }
    // Half the width after a 45 degree turn is cos 45 + sin 45 for unit half-sizes, which is the
    // square root of 2.
    EXPECT_NEAR(t.extents.x, std::sqrt(2.f), 1e-5f);
}

}  // namespace
