// Cutting an object in two by flattening: each side keeps its own vertices and has the other
// side's pressed onto the plane, in world space, whatever the object's pose.
#include <gtest/gtest.h>

#include <cmath>

#include "carving/CarvingFixture.h"
#include "carving/CellComponents.h"
#include "engine/physics/MeshCollider.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/MeshSplitter.h"
#include "support/LogCapture.h"

namespace {

using engine::GameObject;
using engine::Ref;
using engine::Vector3;

constexpr float kCell = 0.03f;
// Tolerance in world units, small beside the cell's 0.03 side. It also decides which vertices
// count as lying on the plane.
constexpr float kEps = 1e-5f;

// Builds one cell whose filter and collider share a mesh, as many cells of a block may do, and
// keeps that mesh and the material to compare with after a cut.
class CreateMeshTest : public testing_support::ScreenFixture {
protected:
    // A cell under a turned, moved parent, so local and world frames differ.
    void SetUp() override {
        ScreenFixture::SetUp();
        parent = GameObject::Create("Parent");
        parent->transform().SetPosition({0.2f, -0.1f, 0.05f});
        // The angles are given in degrees and turned into radians for the quaternion. Without this
        // pose, mixing up local and world points would go unnoticed.
        parent->transform().SetRotation(glm::quat(glm::radians(Vector3(20, 35, -10))));
        cell = GameObject::Create("7", &parent->transform());
        cell->transform().SetLocalPosition({0.03f, 0, 0.06f});
        original = engine::Mesh::CreateCube(kCell);
        cell->AddComponent<engine::MeshFilter>()->mesh = original;
        cell->AddComponent<engine::MeshCollider>()->sharedMesh = original;
        shared = std::make_shared<engine::Material>();
        cell->AddComponent<engine::MeshRenderer>()->SetSharedMaterial(shared);
        cutter = cell->AddComponent<game::CreateMesh>();
    }
    void TearDown() override {
        engine::DestroyImmediate(parent.get());
        ScreenFixture::TearDown();
    }
    static std::shared_ptr<engine::Mesh> MeshOf(const Ref<GameObject>& go) { return go->GetComponent<engine::MeshFilter>()->mesh; }

    Ref<GameObject> parent, cell;
    Ref<game::CreateMesh> cutter;
    std::shared_ptr<engine::Mesh> original;
    std::shared_ptr<engine::Material> shared;
};

// Each side checked against the original, vertex by vertex, in world space.
void ExpectFlattened(const Ref<GameObject>& go, const engine::Mesh& original, const engine::Transform& originalFrame,
                     const Vector3& n, const Vector3& p, bool positive) {
    const auto mesh = go->GetComponent<engine::MeshFilter>()->mesh;
    ASSERT_TRUE(mesh);
    // The cut side must have a mesh of its own; writing into the original would deform every other
    // object that shows it.
    ASSERT_NE(mesh.get(), &original);
    ASSERT_EQ(mesh->vertexCount(), original.vertexCount());
    // Equal counts and triangles mean that index k names the same vertex before and after, which
    // the loop below depends on.
    EXPECT_EQ(mesh->triangles(), original.triangles());
    EXPECT_EQ(mesh->uv(), original.uv());
    // The collider must follow the new mesh, or touches would still hit the uncut shape.
    EXPECT_EQ(go->GetComponent<engine::MeshCollider>()->sharedMesh, mesh);
    // Starts beyond any vertex, so the first one replaces both corners.
    Vector3 lo(1e9f), hi(-1e9f);
    for (int i = 0; i < mesh->vertexCount(); ++i) {
        const auto k = static_cast<std::size_t>(i);
        const Vector3 before = originalFrame.TransformPoint(original.vertices()[k]);
        const Vector3 after = go->transform().TransformPoint(mesh->vertices()[k]);
        // Signed distance from the plane, as n has length 1: above zero on the side n points to.
        const float d = glm::dot(n, before - p);
        // A vertex within kEps of the plane belongs to neither side and takes the else branch, so
        // rounding in the world transform cannot make a corner on the diagonal fail.
        if (positive ? d > kEps : d < -kEps) {
            EXPECT_LT(glm::length(after - before), kEps) << "a vertex on the kept side moved: " << i;
        } else {
            EXPECT_NEAR(glm::dot(n, after - p), 0.f, kEps) << "not on the plane: " << i;
            // Pressed straight onto the plane, not slid along it.
            EXPECT_LT(glm::length(glm::cross(after - before, n)), kEps) << i;
        }
        // Collected in the mesh's own frame, which is the frame its bounds use.
        lo = glm::min(lo, mesh->vertices()[k]), hi = glm::max(hi, mesh->vertices()[k]);
    }
    // Catches bounds left over from the whole cube. In the off-centre case the cell's x now begins
    // at 0.0075, not at -0.015.
    EXPECT_LT(glm::length(mesh->bounds().min() - lo), kEps);
    EXPECT_LT(glm::length(mesh->bounds().max() - hi), kEps);
}

TEST_F(CreateMeshTest, EachSideKeepsItsVerticesAndPressesTheOthersOntoThePlane) {
    struct Case {
        const char* what;
        Vector3 a, b, c;      // cell frame, turned into world points
        double positiveShare;  // of the cube's volume
    };
    // Half the cell's side, so the cube reaches from -h to h on each axis.
    const float h = kCell / 2;
    // The order of the points sets the positive side, through (b - a) x (c - a). In the second row
    // it points to +x and keeps the slab from h/2 to h, a quarter of the width 2h. The third row
    // swaps b and c, so it points to -x and the whole cell is on the positive side.
    const Case cases[] = {
        {"a diagonal through the centre", {-h, -h, -h}, {-h, -h, h}, {h, h, -h}, 0.5},
        {"a face-parallel plane off the centre", {h / 2, 0, 0}, {h / 2, 1, 0}, {h / 2, 0, 1}, 0.25},
        {"a plane past the cell: all of it on the positive side", {2 * h, 0, 0}, {2 * h, 0, 1}, {2 * h, 1, 0}, 1.0},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        // Each cut replaces the cell's meshes, so every row starts again from the uncut cube.
        cell->GetComponent<engine::MeshFilter>()->mesh = original;
        cell->GetComponent<engine::MeshCollider>()->sharedMesh = original;
        const engine::Transform& t = cell->transform();
        // Cut takes world points, while the rows are written in the cell's frame.
        const Vector3 a = t.TransformPoint(k.a), b = t.TransformPoint(k.b), c = t.TransformPoint(k.c);
        const Vector3 n = glm::normalize(glm::cross(b - a, c - a));
        // A copy by value; without it, a change made in place could not be seen.
        const std::vector<Vector3> before = original->vertices();

        // The cell itself becomes the positive side and the returned object the negative one.
        const Ref<GameObject> copy = cutter->Cut(a, b, c);
        ASSERT_TRUE(copy);
        EXPECT_EQ(original->vertices(), before) << "the shared mesh was changed";
        EXPECT_EQ(copy->transform().parent(), &parent->transform());
        EXPECT_LT(glm::length(copy->transform().position() - t.position()), kEps);
        ExpectFlattened(cell, *original, t, n, a, true);
        // With the normal reversed, the copy's kept side is the positive one, so the same check
        // serves both.
        ExpectFlattened(copy, *original, t, -n, a, true);

        // The two flat sides together are the cell.
        const double whole = engine::MeshVolume(*original);
        // Pressed faces close each side, so the volumes are shares of the cube: 0.25 and 0.75 in
        // the second row, 1 and 0 in the third, where the copy is squeezed entirely flat.
        EXPECT_NEAR(engine::MeshVolume(*MeshOf(cell)) / whole, k.positiveShare, 1e-4);
        EXPECT_NEAR(engine::MeshVolume(*MeshOf(copy)) / whole, 1.0 - k.positiveShare, 1e-4);
        // Removes the copy, so the next row starts with the cell alone under its parent.
        engine::DestroyImmediate(copy.get());
    }
}

// The normals are the flattened faces', and each side gets its own opaque colour.
TEST_F(CreateMeshTest, TheFlatSideFacesAlongThePlaneAndEachSideHasItsOwnColour) {
    const float h = kCell / 2;
    const engine::Transform& t = cell->transform();
    // Corners 0..3 of the -X face and the +X face's in the cell's frame: the plane x = y.
    const Vector3 a = t.TransformPoint({-h, -h, -h}), b = t.TransformPoint({-h, -h, h}), c = t.TransformPoint({h, h, -h});
    // In the cell's frame this is (-1, 1, 0) / sqrt 2, so the cell keeps the part where y is
    // greater than x.
    const Vector3 n = glm::normalize(glm::cross(b - a, c - a));
    const Ref<GameObject> copy = cutter->Cut(a, b, c);
    ASSERT_TRUE(copy);
    // The flat face looks away from the kept material: the cell lies on the side of n, so its face
    // points to -n, and the copy's to n.
    for (const auto& [go, outward] : {std::pair{cell, -n}, std::pair{copy, n}}) {
        const auto mesh = MeshOf(go);
        int onPlane = 0;
        for (std::size_t i = 0; i < mesh->normals().size(); ++i) {
            // A vertex of a face that now lies in the plane faces out of the side across it.
            const auto& tri = mesh->triangles();
            bool flatFace = false;
            // Looks for a triangle that uses vertex i, lies wholly in the plane and still has an
            // area.
            for (std::size_t j = 0; j + 2 < tri.size(); j += 3) {
                bool uses = false, flat = true;
                Vector3 corner[3];
                for (int k = 0; k < 3; ++k) {
                    const auto v = static_cast<std::size_t>(tri[j + static_cast<std::size_t>(k)]);
                    uses |= v == i;
                    corner[k] = go->transform().TransformPoint(mesh->vertices()[v]);
                    flat &= std::abs(glm::dot(n, corner[k] - a)) < kEps;
                }
                // A triangle squeezed to a line on the plane says nothing about a face.
                const bool area = glm::length(glm::cross(corner[1] - corner[0], corner[2] - corner[0])) > 1e-8f;
                flatFace |= uses && flat && area;
            }
            // Vertices of the other faces are passed over; only the pressed faces have a known
            // direction here.
            if (!flatFace) continue;
            ++onPlane;
            // The 0 as fourth component keeps the parent's position out of the result. The pose
            // only turns and moves, so the plain matrix is right for normals.
            const Vector3 world = glm::normalize(Vector3(go->transform().localToWorldMatrix() * engine::Vector4(mesh->normals()[i], 0)));
            EXPECT_LT(glm::length(world - outward), 1e-4f) << go->name() << " vertex " << i;
        }
        // For the cell these are the +X and -Y faces, for the copy -X and +Y, with four vertices
        // each.
        EXPECT_GE(onPlane, 8) << go->name();  // two whole faces pressed flat
        auto renderer = go->GetComponent<engine::MeshRenderer>();
        ASSERT_TRUE(renderer->sharedMaterial());
        // The shared material must stay out of it, since a colour set there would show on every
        // object using it.
        EXPECT_NE(renderer->sharedMaterial(), shared);
        EXPECT_EQ(renderer->sharedMaterial()->GetColor(engine::ShaderProperty::kColor).a, 1.f);
    }
    EXPECT_NE(cell->GetComponent<engine::MeshRenderer>()->sharedMaterial(), copy->GetComponent<engine::MeshRenderer>()->sharedMaterial());
}

TEST_F(CreateMeshTest, NoMeshOrNoPlaneCutsNothing) {
    const Vector3 p(0.2f, 0, 0);
    testing_support::ExpectLog noPlane(engine::LogLevel::Warning, "was given no plane");
    // Two equal points make the cross product zero, so there is no normal to cut along.
    EXPECT_FALSE(cutter->Cut(p, p, p + Vector3(1, 0, 0)));
    cell->GetComponent<engine::MeshFilter>()->mesh.reset();
    testing_support::ExpectLog noMesh(engine::LogLevel::Warning, "shows no mesh");
    // These points do span a plane, so the missing mesh is the only reason left to refuse.
    EXPECT_FALSE(cutter->Cut(p, p + Vector3(0, 1, 0), p + Vector3(1, 0, 0)));
    // Only the cell is left under the parent: neither refused cut may leave a copy behind.
    EXPECT_EQ(parent->transform().childCount(), 1);
}

}  // namespace
