// The outline's test component: its own mesh's outline, and its children outlined as a block.
#include <gtest/gtest.h>

#include "carving/CellComponents.h"
#include "carving/WireFrame.h"
#include "engine/core/GameObject.h"
#include "engine/render/LineRenderer.h"
#include "engine/render/MeshFilter.h"
#include "framework/ManagerFixture.h"

namespace {

using engine::GameObject;

// Builds one parent object with a mesh and two touching child cells, lets the outline component
// start during a single frame, then checks two separate results: the edges it collects from its
// own mesh, and the line object it draws around its children as one block.
constexpr float kCell = 0.03f;

class WireFrameTest : public manager_test::ManagerFixture {
protected:
    std::shared_ptr<engine::Mesh> cube = engine::Mesh::CreateCube(kCell);
};

TEST_F(WireFrameTest, ItsOwnOutlineAndItsChildrenOutlinedAsABlock) {
    auto frame = GameObject::Create("Frame");
    frame->AddComponent<engine::MeshFilter>()->mesh = cube;
    auto wire = frame->AddComponent<game::WireFrame>();
    for (int i = 0; i < 2; ++i) {
        auto cell = GameObject::Create(std::to_string(i + 1), &frame->transform());
        // The cells sit at x = 0 and x = 0.03, one cell width apart, so they touch along a full
        // face and share that face's 4 edges.
        cell->transform().SetLocalPosition({kCell * static_cast<float>(i), 0, 0});
        cell->AddComponent<engine::MeshFilter>()->mesh = cube;
    }
    // The material is made when the component starts, so a frame has to run before it can be
    // checked.
    context->RunFrames(1, 0.02f);
    ASSERT_TRUE(wire->lineMaterial) << "a red unlit material, made when it starts";
    EXPECT_EQ(wire->lineMaterial->shaderName, "Unlit");

    wire->initLine();
    EXPECT_EQ(wire->lineInfos.size(), 12u) << "a cell's twelve edges";
    // Two end points for each of the 12 edges.
    EXPECT_EQ(wire->points.size(), 24u);

    wire->test();
    for (int i = 0; i < frame->transform().childCount(); ++i) {
        auto& child = frame->transform().GetChild(i)->gameObject();
        EXPECT_TRUE(child.GetComponent<game::PlaneSplitter>());
        EXPECT_TRUE(child.GetComponent<game::DrawOnModel>());
    }
    engine::Ref<GameObject> line;
    // The line object is a root of the active scene and has the same name as the frame, so only
    // the pointer comparison tells them apart.
    for (auto& root : context->world().RootObjects(context->world().activeScene()))
        if (root->name() == "Frame" && root != frame) line = root;
    ASSERT_TRUE(line) << "a line object named after the component's object";
    auto renderer = line->GetComponent<engine::LineRenderer>();
    ASSERT_TRUE(renderer);
    EXPECT_FLOAT_EQ(renderer->width, 3.f);
    // Two cells side by side: the seam shows, so 12 + 12 edges less the 4 they share once = 20.
    EXPECT_EQ(renderer->points().size(), 2u * 20u);
}

}  // namespace
