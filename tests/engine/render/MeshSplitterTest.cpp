#include "engine/render/MeshSplitter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <random>
#include <tuple>

namespace {

using engine::CapWindow;
using engine::Mesh;
using engine::SplitConvexMesh;
using engine::Vector2;
using engine::Vector3;

constexpr float kCell = 0.03f;
const Vector3 kFaceNormals[6] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};

// The vertices of a mesh carrying exactly this normal, by position.
std::vector<Vector3> FaceCorners(const Mesh& mesh, const Vector3& normal) {
    std::vector<Vector3> corners;
    for (int i = 0; i < mesh.vertexCount(); ++i)
        if (mesh.normals()[static_cast<std::size_t>(i)] == normal) corners.push_back(mesh.vertices()[static_cast<std::size_t>(i)]);
    std::sort(corners.begin(), corners.end(), [](const Vector3& a, const Vector3& b) {
        return std::tie(a.x, a.y, a.z) < std::tie(b.x, b.y, b.z);
    });
    return corners;
}

double SignedDistance(const Vector3& v, const Vector3& n, const Vector3& p) {
    return glm::dot(glm::dvec3(v) - glm::dvec3(p), glm::dvec3(glm::normalize(n)));
}

// Each piece starts as the canonical cell somewhere in a block (its centre a cell centre) and is
// cut over and over through that centre: along the six diagonal planes of the cell, either way
// round, and along planes of any direction. Every cut must leave closed parts whose volumes add
// up, positive side first, and a face the plane leaves alone must come out as it went in.
TEST(MeshSplitter, RepeatedCutsThroughTheCentreKeepPartsClosedAndVolumesWhole) {
    std::mt19937 random(20240611);
    std::uniform_int_distribution<int> cellIndex(-4, 4), pick(0, 5), flip(0, 1), general(0, 3);
    std::normal_distribution<float> gauss(0.f, 1.f);
    const Vector3 diagonals[6] = {{1, 1, 0}, {1, -1, 0}, {0, 1, 1}, {0, 1, -1}, {1, 0, 1}, {1, 0, -1}};
    int cuts = 0, wholeFacesChecked = 0;
    for (int trial = 0; trial < 60; ++trial) {
        const Vector3 centre(kCell * static_cast<float>(cellIndex(random)), kCell * static_cast<float>(cellIndex(random)),
                             kCell * static_cast<float>(cellIndex(random)));
        auto cube = Mesh::CreateCube(kCell);
        std::vector<Vector3> moved = cube->vertices();
        for (Vector3& v : moved) v += centre;
        cube->SetVertices(moved);
        std::vector<std::shared_ptr<Mesh>> pieces{cube};
        for (int step = 0; step < 4; ++step) {
            const std::size_t which = static_cast<std::size_t>(random() % pieces.size());
            const std::shared_ptr<Mesh> piece = pieces[which];
            Vector3 normal = general(random) == 0 ? Vector3(gauss(random), gauss(random), gauss(random)) : diagonals[pick(random)];
            if (flip(random)) normal = -normal;
            SCOPED_TRACE(testing::Message() << "trial " << trial << " step " << step << " normal " << normal.x << ","
                                            << normal.y << "," << normal.z);
            const auto parts = SplitConvexMesh(*piece, normal, centre);
            ASSERT_FALSE(parts.empty());
            ++cuts;
            double total = 0;
            for (std::size_t k = 0; k < parts.size(); ++k) {
                const Mesh& part = *parts[k];
                EXPECT_TRUE(engine::IsClosedMesh(part)) << "part " << k;
                const double volume = engine::MeshVolume(part);
                EXPECT_GT(volume, 0) << "part " << k << " is inside out or empty";
                total += volume;
                // The first part is the positive side's, the second the negative side's.
                const double side = parts.size() == 1 ? 0 : (k == 0 ? 1 : -1);
                if (side != 0) {
                    for (const Vector3& v : part.vertices()) {
                        EXPECT_GE(SignedDistance(v, normal, centre) * side, -1e-7) << "part " << k;
                    }
                }
            }
            EXPECT_NEAR(total, engine::MeshVolume(*piece), 1e-12 + 1e-6 * engine::MeshVolume(*piece));
            // A whole square face the plane does not cross goes to one part with its four corners
            // and its normal bit for bit.
            for (const Vector3& face : kFaceNormals) {
                const std::vector<Vector3> before = FaceCorners(*piece, face);
                if (before.size() != 4) continue;
                bool onOneSide = true;
                int sideOfFace = 0;
                for (const Vector3& v : before) {
                    const double d = SignedDistance(v, normal, centre);
                    const int s = std::abs(d) < 1e-9 ? 0 : (d > 0 ? 1 : -1);
                    if (s != 0 && sideOfFace != 0 && s != sideOfFace) onOneSide = false;
                    if (s != 0) sideOfFace = s;
                }
                if (!onOneSide || sideOfFace == 0) continue;
                const std::size_t owner = parts.size() == 1 || sideOfFace > 0 ? 0 : 1;
                EXPECT_EQ(FaceCorners(*parts[owner], face), before);
                ++wholeFacesChecked;
            }
            pieces.erase(pieces.begin() + static_cast<std::ptrdiff_t>(which));
            pieces.insert(pieces.end(), parts.begin(), parts.end());
        }
    }
    EXPECT_EQ(cuts, 240);
    EXPECT_GT(wholeFacesChecked, 200);
}

TEST(MeshSplitter, ADiagonalCutHalvesTheCellIntoTwoPrismsWithTheirCaps) {
    auto cube = Mesh::CreateCube(kCell);
    const auto parts = SplitConvexMesh(*cube, {1, 1, 0}, {0, 0, 0});
    ASSERT_EQ(parts.size(), 2u);
    for (const auto& part : parts) {
        EXPECT_NEAR(engine::MeshVolume(*part), kCell * kCell * kCell / 2, 1e-12);
        EXPECT_TRUE(engine::IsClosedMesh(*part));
    }
    // The positive part (x + y >= 0) keeps the +X and +Y faces whole, the -Z and +Z faces halved
    // (three corners), and gains a cap facing -(1, 1, 0).
    EXPECT_EQ(FaceCorners(*parts[0], {1, 0, 0}).size(), 4u);
    EXPECT_EQ(FaceCorners(*parts[0], {0, 1, 0}).size(), 4u);
    EXPECT_EQ(FaceCorners(*parts[0], {-1, 0, 0}).size(), 0u);
    EXPECT_EQ(FaceCorners(*parts[0], {0, 0, 1}).size(), 3u);
    const Vector3 capNormal = -glm::normalize(Vector3(1, 1, 0));
    int capVertices = 0;
    for (const Vector3& n : parts[0]->normals()) capVertices += glm::length(n - capNormal) < 1e-6f;
    // The four corners of the diagonal rectangle, where it crosses the -Z face's own diagonal,
    // and its centre.
    EXPECT_EQ(capVertices, 6);
}

TEST(MeshSplitter, APlaneThatMissesOrOnlyTouchesGivesOneCopy) {
    auto cube = Mesh::CreateCube(kCell);
    struct Case {
        const char* name;
        Vector3 normal, point;
    } cases[] = {{"misses", {0, 1, 0}, {0, 1, 0}},
                 {"touches a face from outside", {1, 0, 0}, {kCell / 2, 0, 0}},
                 {"touches a face, mesh on the positive side", {1, 0, 0}, {-kCell / 2, 0, 0}},
                 {"touches an edge", {1, 1, 0}, {kCell / 2, kCell / 2, 0}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto parts = SplitConvexMesh(*cube, c.normal, c.point);
        ASSERT_EQ(parts.size(), 1u);
        EXPECT_EQ(parts[0]->vertices(), cube->vertices());
        EXPECT_EQ(parts[0]->normals(), cube->normals());
        EXPECT_EQ(parts[0]->triangles(), cube->triangles());
    }
    EXPECT_TRUE(SplitConvexMesh(Mesh(), {1, 0, 0}, {0, 0, 0}).empty());
    EXPECT_TRUE(SplitConvexMesh(*cube, {0, 0, 0}, {0, 0, 0}).empty());
}

TEST(MeshSplitter, CapCoordinatesFillTheGivenWindow) {
    auto cube = Mesh::CreateCube(kCell);
    const CapWindow window{{0.25f, 0.5f}, {0.1f, 0.2f}};
    const auto parts = SplitConvexMesh(*cube, {0, 1, 1}, {0, 0, 0}, window);
    ASSERT_EQ(parts.size(), 2u);
    for (const auto& part : parts) {
        const Vector3 capNormal = glm::normalize(Vector3(0, 1, 1)) * (&part == &parts[0] ? -1.f : 1.f);
        Vector2 lo(1e9f, 1e9f), hi(-1e9f, -1e9f);
        for (int i = 0; i < part->vertexCount(); ++i) {
            if (glm::length(part->normals()[static_cast<std::size_t>(i)] - capNormal) > 1e-6f) continue;
            lo = glm::min(lo, part->uv()[static_cast<std::size_t>(i)]);
            hi = glm::max(hi, part->uv()[static_cast<std::size_t>(i)]);
        }
        EXPECT_NEAR(lo.x, 0.25f, 1e-6f);
        EXPECT_NEAR(lo.y, 0.5f, 1e-6f);
        EXPECT_NEAR(hi.x, 0.35f, 1e-6f);
        EXPECT_NEAR(hi.y, 0.7f, 1e-6f);
    }
}

}  // namespace
