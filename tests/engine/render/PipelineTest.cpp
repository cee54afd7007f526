/*
 * Renders frames through the pipeline into a null backend, which records what it is asked to draw,
 * and then reads the records. A test creates objects in the fixture's world, calls RenderFrame,
 * and looks up a camera's pass by name to check its meshes, lines, particles, shadows or lighting.
 * Objects must exist before the frame, and records must be read before the next one replaces them.
 * The closing tests cover render textures, their shared pool and the render scale, whose static
 * state they put back at the end.
 */
#include "engine/render/RenderPipeline.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "RenderFixture.h"
#include "engine/core/ScopedCurrent.h"
#include "engine/render/Light.h"
#include "engine/render/LineRenderer.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/ProjectedShadow.h"
#include "support/LogCapture.h"

namespace {

using engine::Camera;
using engine::GameObject;
using engine::Material;
using engine::MeshRenderer;
using engine::NullRenderBackend;
using engine::Ref;
using engine::Vector3;

class PipelineTest : public render_test::RenderFixture {
protected:
    // Keeps the order given, so comparing the result with a pass checks draw order as well as
    // content.
    std::vector<std::uint64_t> Ids(std::initializer_list<Ref<MeshRenderer>> rs) {
        std::vector<std::uint64_t> out;
        for (auto& r : rs) out.push_back(r->InstanceId());
        return out;
    }
    // Hands out a reference into the backend's records. Use it before the next RenderFrame, which
    // starts a new set of passes.
    const NullRenderBackend::CameraRecord& Pass(const char* camera) {
        const auto* p = null.FindPass(camera);
        EXPECT_NE(p, nullptr) << camera;
        // A missing camera fails the expectation above and then yields this empty record, so the
        // test goes on without following a null pointer.
        static NullRenderBackend::CameraRecord none;
        return p ? *p : none;
    }
};

TEST_F(PipelineTest, CamerasRenderInDepthOrderThenTheOverlay) {
    MakeCamera("Late", {0, 0, -10}, 5);
    MakeCamera("Early", {0, 0, -10}, -1);
    MakeCamera("Middle", {0, 0, -10}, 0);
    MakeCamera("AlsoMiddle", {0, 0, -10}, 0);  // equal depth: the order they were enabled
    std::vector<std::string> order;
    pipeline->SetOverlayPass([&](engine::RenderBackend& b, int w, int h) {
        EXPECT_EQ(&b, &null);
        EXPECT_EQ(w, 100);
        EXPECT_EQ(h, 200);
        order.push_back("overlay after " + std::to_string(null.passes().size()) + " passes");
    });
    pipeline->RenderFrame(*world);
    for (auto& p : null.passes()) order.push_back(p.cameraName);
    // The overlay entry comes first in the list only because the callback adds it during the
    // frame, while the camera names are added afterwards. That it saw four passes is what proves
    // it ran last.
    EXPECT_EQ(order, (std::vector<std::string>{"overlay after 4 passes", "Early", "Middle", "AlsoMiddle", "Late"}));
    EXPECT_EQ(null.frameCount(), 1);
    EXPECT_EQ(pipeline->frameCount(), 1);
}

TEST_F(PipelineTest, CullingMaskPicksLayers) {
    auto onDefault = MakeCube("Default", {0, 0, 0}, 0);
    auto onWood = MakeCube("Wood", {0, 0, 0}, 8);
    auto onUi = MakeCube("UI", {0, 0, 0}, 5);
    MakeCamera("All");
    MakeCamera("WoodOnly", {0, 0, -10}, 1, engine::LayerMask(8));
    MakeCamera("NotUi", {0, 0, -10}, 2, ~engine::LayerMask(5));
    // The bare 0 is a mask with no layers in it, not layer 0: even the cube on layer 0 stays out
    // of this pass. LayerMask(8), in contrast, selects layer number 8.
    MakeCamera("Nothing", {0, 0, -10}, 3, 0);
    pipeline->RenderFrame(*world);
    // The cubes' order within a pass is not what this test is about, so both sides are sorted
    // before they are compared.
    auto sorted = [](std::vector<std::uint64_t> v) {
        std::sort(v.begin(), v.end());
        return v;
    };
    EXPECT_EQ(sorted(Pass("All").meshes), sorted(Ids({onDefault, onWood, onUi})));
    EXPECT_EQ(Pass("WoodOnly").meshes, Ids({onWood}));
    EXPECT_EQ(sorted(Pass("NotUi").meshes), sorted(Ids({onDefault, onWood})));
    EXPECT_TRUE(Pass("Nothing").meshes.empty());
}

TEST_F(PipelineTest, OnlyWhatIsEnabledActiveAndInViewIsDrawn) {
    auto shown = MakeCube("Shown");
    auto disabled = MakeCube("Disabled");
    disabled->SetEnabled(false);
    auto inactive = MakeCube("Inactive");
    inactive->gameObject().SetActive(false);
    auto parent = GameObject::Create("Parent");
    auto child = MakeCube("Child");
    child->transform().SetParent(&parent->transform());
    // The child's own flag stays on; it must vanish because an ancestor is inactive.
    parent->SetActive(false);
    MakeCube("Behind", {0, 0, -20});
    MakeCube("FarLeft", {-500, 0, 0});
    MakeCube("PastFar", {0, 0, 2000});
    auto noMaterial = MakeCube("NoMaterial");
    noMaterial->SetSharedMaterial(nullptr);
    auto noMesh = MakeCube("NoMesh");
    // Here the renderer and its material stay in place and only the mesh is taken away, the
    // reverse of the case before.
    noMesh->gameObject().GetComponent<engine::MeshFilter>()->mesh = nullptr;
    auto destroyed = MakeCube("Destroyed");
    engine::Destroy(&destroyed->gameObject());
    MakeCamera("Cam");
    pipeline->RenderFrame(*world);
    EXPECT_EQ(Pass("Cam").meshes, Ids({shown}));
}

TEST_F(PipelineTest, CamerasOffTheWorldOrDisabledAreNotRendered) {
    MakeCamera("On");
    MakeCamera("Off")->SetEnabled(false);
    pipeline->RenderFrame(*world);
    EXPECT_EQ(null.passes().size(), 1u);
    // A world of its own does not render this one's cameras (it may still draw shared renderers).
    engine::World other;
    pipeline->RenderFrame(other);
    // An empty list also shows that each frame starts its records anew, as the pass of the first
    // frame is gone.
    EXPECT_TRUE(null.passes().empty());
}

TEST_F(PipelineTest, SubMeshesPairWithMaterialsUpToTheShorterList) {
    auto mesh = std::make_shared<engine::Mesh>();
    std::vector<engine::CombineInstance> three{{cube, glm::mat4(1.f), 0}, {cube, glm::mat4(1.f), 0}, {cube, glm::mat4(1.f), 0}};
    // Passing false keeps the parts apart, which gives the mesh three sub-meshes to pair with
    // materials.
    mesh->CombineMeshes(three, false);
    auto r = MakeMesh("Three", mesh, nullptr);
    MakeCamera("Cam");
    auto m = std::make_shared<Material>("Unlit");
    for (auto [slots, drawn] : {std::pair{1, 1}, std::pair{3, 3}, std::pair{5, 3}}) {
        SCOPED_TRACE(slots);
        r->SetSharedMaterials(std::vector<std::shared_ptr<Material>>(static_cast<std::size_t>(slots), m));
        pipeline->RenderFrame(*world);
        // The renderer's id is recorded once for each sub-mesh drawn, so the size counts draws:
        // the smaller of the slot count and three.
        EXPECT_EQ(Pass("Cam").meshes.size(), static_cast<std::size_t>(drawn));
    }
}

TEST_F(PipelineTest, OpaqueGroupsByMaterialTransparentFarthestFirst) {
    // Two materials with the same shader, so the grouping checked below has to go by material and
    // not by shader.
    auto opaqueA = std::make_shared<Material>("Unlit"), opaqueB = std::make_shared<Material>("Unlit");
    auto glass = std::make_shared<Material>("Unlit");
    SetupMaterialWithBlendMode(*glass, engine::RenderingMode::Fade);
    auto late = std::make_shared<Material>("Unlit");
    SetupMaterialWithBlendMode(*late, engine::RenderingMode::Transparent);
    // Set after the blend mode, so that nothing the mode setup does to the queue can replace it.
    late->renderQueue = 3100;

    auto nearGlass = MakeCube("NearGlass", {0, 0, 0}, 0, glass);
    auto lateNear = MakeCube("LateNear", {0, 0, -5}, 0, late);
    auto a1 = MakeCube("A1", {0, 0, 5}, 0, opaqueA);
    auto farGlass = MakeCube("FarGlass", {0, 0, 8}, 0, glass);
    auto b1 = MakeCube("B1", {1, 0, 1}, 0, opaqueB);
    auto a2 = MakeCube("A2", {0, 0, 1}, 0, opaqueA);
    MakeCamera("Cam");
    pipeline->RenderFrame(*world);
    const auto& drawn = Pass("Cam").meshes;
    ASSERT_EQ(drawn.size(), 6u);
    // The opaque three first, each material's draws together, nearest first within a material.
    std::vector<std::uint64_t> opaque(drawn.begin(), drawn.begin() + 3);
    // Which opaque material goes first is left open, so both orders are accepted. Within the first
    // material a2 at z = 1 must still precede a1 at z = 5.
    bool aFirst = opaque[0] == a2->InstanceId();
    EXPECT_EQ(opaque, aFirst ? Ids({a2, a1, b1}) : Ids({b1, a2, a1}));
    // Then queue 3000 farthest first, then queue 3100.
    EXPECT_EQ(std::vector<std::uint64_t>(drawn.begin() + 3, drawn.end()), Ids({farGlass, nearGlass, lateNear}));
}

TEST_F(PipelineTest, LinesFollowTheirTransformAndHideWithTheirObject) {
    auto holder = GameObject::Create("Outline");
    auto line = holder->AddComponent<engine::LineRenderer>();
    line->SetPoints({{0, 0, 0}, {1, 0, 0}, {1, 0, 0}, {1, 1, 0}, {5, 5, 5}});  // odd last point ignored
    auto target = GameObject::Create("Block");
    // The line sits on one object but is drawn with the transform of another. Visibility and layer
    // still come from the object that holds it, as the steps below show.
    line->drawTransform = Ref<engine::Transform>(target->transform());
    MakeCamera("Cam");
    pipeline->RenderFrame(*world);
    EXPECT_EQ(Pass("Cam").lineDraws, 1);
    // Points are taken in pairs, 0 with 1 and 2 with 3. Read as one connected strip, the five
    // points would give four segments.
    EXPECT_EQ(Pass("Cam").lineSegments, 2);
    holder->SetActive(false);
    pipeline->RenderFrame(*world);
    EXPECT_EQ(Pass("Cam").lineDraws, 0);
    holder->SetActive(true);
    // The first camera still sees layer 9, while the second camera's mask leaves it out, so the
    // same frame draws the line once and skips it once.
    holder->SetLayer(9);
    MakeCamera("NoOutline", {0, 0, -10}, 1, ~engine::LayerMask(9));
    pipeline->RenderFrame(*world);
    EXPECT_EQ(Pass("Cam").lineDraws, 1);
    EXPECT_EQ(Pass("NoOutline").lineDraws, 0);
}

TEST_F(PipelineTest, ParticlesAreDrawnWhileAlive) {
    auto fx = GameObject::Create("Fx");
    auto ps = fx->AddComponent<engine::ParticleSystem>();
    MakeCamera("Cam");
    // A new system plays at once, so it is cleared to make sure that the first frame finds no live
    // particles.
    ps->Stop(true);
    pipeline->RenderFrame(*world);
    EXPECT_EQ(Pass("Cam").particleDraws, 0);
    ps->bursts = {{0, 7}};
    ps->Play();
    pipeline->RenderFrame(*world);
    // One draw covers the whole system, however many particles it holds. There are exactly seven
    // because Play sends the burst at time 0 and no time is simulated after it.
    EXPECT_EQ(Pass("Cam").particleDraws, 1);
    EXPECT_EQ(Pass("Cam").particles, 7);
}

TEST_F(PipelineTest, ShadowCastersAreTheMaskedRenderersAboveThePlane) {
    auto ground = MakeMesh("Ground", engine::Mesh::CreatePlane(10, 10), std::make_shared<Material>("Unlit"));
    auto shadow = ground->gameObject().AddComponent<engine::ProjectedShadow>();
    // Of the four cubes only the first passes all the conditions; each of the others breaks one:
    // layer, side of the plane, or the castShadows flag.
    shadow->casterMask = engine::LayerMask(8);
    MakeCube("Above", {0, 2, 0}, 8);
    MakeCube("AboveOtherLayer", {0, 2, 0}, 0);
    MakeCube("Below", {0, -2, 0}, 8);
    auto noCast = MakeCube("NoCast", {0, 3, 0}, 8);
    noCast->castShadows = false;
    MakeCamera("Cam", {0, 5, -10});
    pipeline->RenderFrame(*world);
    EXPECT_EQ(Pass("Cam").shadowDraws, 1);
}

TEST_F(PipelineTest, FlattenMatrixPutsPointsOnThePlaneAlongTheLight) {
    auto ground = GameObject::Create("Ground");
    ground->transform().SetPosition({0, 1, 0});
    auto shadow = ground->AddComponent<engine::ProjectedShadow>();
    // With no lift the points land exactly on the plane at y = 1, so the expected values need no
    // extra height.
    shadow->lift = 0;
    Vector3 light = glm::normalize(Vector3(1, -1, 0));
    auto m = shadow->FlattenMatrix(light);
    Vector3 p(0, 3, 0);
    // The fourth component is dropped without a division, so the matrix has to give x, y and z
    // that are right as they stand.
    Vector3 q(m * engine::Vector4(p, 1));
    EXPECT_NEAR(q.y, 1.f, 1e-5f);
    EXPECT_NEAR(q.x, 2.f, 1e-5f);  // two units down, two units along +X
    // Without a light: straight down the normal.
    Vector3 r(shadow->FlattenMatrix(Vector3(0)) * engine::Vector4(p, 1));
    EXPECT_NEAR(r.x, 0.f, 1e-5f);
    EXPECT_NEAR(r.y, 1.f, 1e-5f);
}

TEST_F(PipelineTest, DebugLabelsAreDrawnOnceAsBoxesInScreenSpace) {
    engine::DebugGui::Label({10, 20, 30, 40}, "fps 60");
    pipeline->RenderFrame(*world);
    ASSERT_EQ(null.quadCount(), 1);
    // GUI rectangles start at the top-left; the 2D pass counts from the bottom-left.
    EXPECT_EQ(null.quads()[0].corners[0], engine::Vector2(10, 200 - 20 - 40));
    EXPECT_EQ(null.quads()[0].corners[2], engine::Vector2(40, 200 - 20));
    // No new label is added, so a count of zero shows that a frame uses up the labels it draws.
    pipeline->RenderFrame(*world);
    EXPECT_EQ(null.quadCount(), 0);

    std::vector<std::string> texts;
    // Once a label pass is set it receives the labels in the order they were added, and the plain
    // boxes are no longer drawn.
    pipeline->SetDebugLabelPass([&](engine::RenderBackend&, const std::vector<engine::DebugGui::LabelRecord>& labels, int, int) {
        for (auto& l : labels) texts.push_back(l.text);
    });
    engine::DebugGui::Label({0, 0, 1, 1}, "a");
    engine::DebugGui::Label({0, 0, 1, 1}, "b");
    pipeline->RenderFrame(*world);
    EXPECT_EQ(texts, (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(null.quadCount(), 0);
}

// Debug lines are drawn by every camera of the frame, one draw per colour, and then forgotten.
TEST_F(PipelineTest, DebugLinesAreDrawnForOneFrameByColour) {
    MakeCamera("Cam");
    const engine::Color red(1, 0, 0, 1), blue(0, 0, 1, 1);
    engine::DebugGui::Line({0, 0, 0}, {1, 0, 0}, red);
    engine::DebugGui::Line({0, 1, 0}, {1, 1, 0}, blue);
    engine::DebugGui::Line({0, 2, 0}, {1, 2, 0}, red);
    pipeline->RenderFrame(*world);
    // Two red lines share a draw and the blue one has its own, which makes two draws for three
    // segments.
    EXPECT_EQ(Pass("Cam").lineDraws, 2);
    EXPECT_EQ(Pass("Cam").lineSegments, 3);
    pipeline->RenderFrame(*world);
    EXPECT_EQ(Pass("Cam").lineDraws, 0);
}

// Cameras, renderers, lights, the ambient light and debug labels are each world's own: a frame of
// one world draws none of another's.
TEST_F(PipelineTest, AFrameDrawsOnlyWhatBelongsToItsWorld) {
    MakeCamera("Here");
    auto here = MakeCube("HereCube");
    engine::World other;
    other.CreateScene("Other");
    Ref<MeshRenderer> there;
    {
        // While this guard lives, calls that take no world act on the other one. It ends with the
        // block, before either world is rendered.
        engine::ScopedCurrent<engine::World> current(&other);
        MakeCamera("There");
        there = MakeCube("ThereCube");
        GameObject::Create("Sun")->AddComponent<engine::Light>();
        engine::RenderSettings::SetAmbientLight({0, 0, 0, 1});
        engine::DebugGui::Label({0, 0, 1, 1}, "there");
    }
    pipeline->RenderFrame(*world);
    ASSERT_EQ(null.passes().size(), 1u);
    EXPECT_EQ(null.passes()[0].cameraName, "Here");
    EXPECT_EQ(null.passes()[0].meshes, Ids({here}));
    EXPECT_FALSE(null.passes()[0].lighting.hasDirectional);
    // This world's ambient light was never set, so it still has the default of 0.4, untouched by
    // the black set in the other world.
    EXPECT_EQ(null.passes()[0].lighting.ambient, Vector3(0.4f));
    EXPECT_EQ(null.quadCount(), 0);

    pipeline->RenderFrame(other);
    ASSERT_EQ(null.passes().size(), 1u);
    EXPECT_EQ(null.passes()[0].cameraName, "There");
    EXPECT_EQ(null.passes()[0].meshes, Ids({there}));
    EXPECT_TRUE(null.passes()[0].lighting.hasDirectional);
    EXPECT_EQ(null.passes()[0].lighting.ambient, Vector3(0));
    // The label waited for its own world's frame: rendering the first world neither drew it nor
    // used it up.
    EXPECT_EQ(null.quadCount(), 1);
}

TEST_F(PipelineTest, LightingTakesTheBrightestDirectionalAndTheAmbient) {
    auto dim = GameObject::Create("Dim")->AddComponent<engine::Light>();
    dim->intensity = 0.2f;
    auto sun = GameObject::Create("Sun")->AddComponent<engine::Light>();
    sun->intensity = 2;
    sun->color = {1, 0.5f, 0.25f, 1};
    sun->transform().SetEulerAngles({90, 0, 0});  // forward turned to point down
    auto lamp = GameObject::Create("Lamp")->AddComponent<engine::Light>();
    lamp->type = engine::LightType::Point;
    lamp->transform().SetPosition({1, 2, 3});
    engine::RenderSettings::SetAmbientLight({0.5f, 0.5f, 0.5f, 1});
    engine::RenderSettings::SetAmbientIntensity(0.5f);
    MakeCamera("Cam");
    pipeline->RenderFrame(*world);
    const engine::SceneLighting& seen = Pass("Cam").lighting;
    EXPECT_TRUE(seen.hasDirectional);
    EXPECT_NEAR(seen.directionalDirection.y, -1.f, 1e-5f);
    // The colour arrives already multiplied by the intensity: 2 times (1, 0.5, 0.25). The dim
    // light is left out, not added in.
    EXPECT_EQ(seen.directionalColor, Vector3(2, 1, 0.5f));
    EXPECT_EQ(seen.pointCount, 1);
    EXPECT_EQ(seen.points[0].position, Vector3(1, 2, 3));
    // Ambient colour and intensity are multiplied as well, 0.5 times 0.5.
    EXPECT_EQ(seen.ambient, Vector3(0.25f));
}

TEST_F(PipelineTest, RenderWithoutAPipelineIsRefused) {
    auto cam = MakeCamera("Cam");
    // Leaves no current pipeline until the test ends, so both rendering and reading pixels have to
    // fail by returning false.
    engine::ScopedCurrent<engine::RenderPipeline> none(nullptr);
    testing_support::ExpectLog guard(engine::LogLevel::Error, "no render pipeline");
    EXPECT_FALSE(cam->Render());
    engine::Texture2D into;
    EXPECT_FALSE(engine::RenderTexture(4, 4).ReadPixels(into));
}

TEST_F(PipelineTest, NullBackendReadsBackTheClearColourAtTheTargetsSize) {
    auto cam = MakeCamera("Shot");
    cam->backgroundColor = {1, 0, 0, 1};
    cam->targetTexture = std::make_shared<engine::RenderTexture>(12, 7, 32);
    EXPECT_TRUE(cam->Render());
    engine::Texture2D shot;
    ASSERT_TRUE(cam->targetTexture->ReadPixels(shot));
    EXPECT_EQ(shot.width(), 12);
    EXPECT_EQ(shot.height(), 7);
    // Pixel (11, 6) is the last one of a 12 by 7 image, so it checks the far corner as well as the
    // conversion from 0..1 to 0..255.
    EXPECT_EQ(shot.GetPixel32(11, 6), (engine::Color32{255, 0, 0, 255}));
    EXPECT_GT(shot.version(), 0u);
}

TEST(RenderTexturePool, TemporariesAreReusedBySizeAndDepth) {
    using engine::RenderTexture;
    // The pool is static and outlives a test, so it is emptied first to make the counts below
    // start from zero.
    RenderTexture::ReleaseAllTemporaries();
    auto a = RenderTexture::GetTemporary(64, 64, 24);
    // The shared pointer a stays alive throughout, so no new texture can take over this address
    // and make a comparison pass by chance.
    RenderTexture* raw = a.get();
    RenderTexture::ReleaseTemporary(a);
    // A second entry for the same texture would let two later callers receive one target and draw
    // over each other.
    RenderTexture::ReleaseTemporary(a);  // twice is once
    EXPECT_EQ(RenderTexture::freeTemporaryCount(), 1);
    EXPECT_NE(RenderTexture::GetTemporary(64, 64, 16).get(), raw);  // other depth
    EXPECT_EQ(RenderTexture::GetTemporary(64, 64, 32).get(), raw);  // 32 is taken as 24
    EXPECT_EQ(RenderTexture::freeTemporaryCount(), 0);
    // The free pool is bounded, oldest dropped first.
    std::vector<std::shared_ptr<RenderTexture>> many;
    // The widths all differ, from 8 upwards, and there are three more than the pool may keep.
    // Releasing them in order pushes out the first three.
    for (int i = 0; i < RenderTexture::kMaxFreeTemporaries + 3; ++i) many.push_back(RenderTexture::GetTemporary(8 + i, 8));
    for (auto& t : many) RenderTexture::ReleaseTemporary(t);
    EXPECT_EQ(RenderTexture::freeTemporaryCount(), RenderTexture::kMaxFreeTemporaries);
    // The 8 by 8 texture was the oldest and has been dropped, so the request gets a new one. The
    // list still holds the old one, which keeps the two addresses distinct.
    EXPECT_NE(RenderTexture::GetTemporary(8, 8).get(), many[0].get());
    // Not from the pool: dropped, not pooled.
    RenderTexture::ReleaseTemporary(std::make_shared<RenderTexture>(8, 8));
    RenderTexture::ReleaseTemporary(nullptr);
    EXPECT_EQ(RenderTexture::freeTemporaryCount(), RenderTexture::kMaxFreeTemporaries);
    // Sizes are clamped into range.
    RenderTexture odd(0, 99999, 7);
    // Each argument is out of range in its own way: a width of 0 rises to 1, a height of 99999
    // falls to the maximum, and a depth of 7 becomes 16.
    EXPECT_EQ(odd.width(), 1);
    EXPECT_EQ(odd.height(), engine::Texture2D::kMaxSize);
    EXPECT_EQ(odd.depthBits(), 16);
    RenderTexture::ReleaseAllTemporaries();
}

TEST(RenderScaleSetting, ClampedAndApplied) {
    using engine::RenderScale;
    // NaN needs its own case because comparisons with it are false, so a plain clamp could let it
    // through; here it has to become full scale.
    for (auto [in, out] : {std::pair{0.5f, 0.5f}, std::pair{0.f, 0.25f}, std::pair{2.f, 1.f}, std::pair{NAN, 1.f}}) {
        RenderScale::Set(in);
        EXPECT_EQ(RenderScale::value(), out) << in;
    }
    RenderScale::Set(0.5f);
    // Half of 1921 is 960.5, which comes out as 961 and not cut down to 960.
    EXPECT_EQ(RenderScale::Apply(1080, 1921), engine::Vector2Int(540, 961));
    RenderScale::Set(0.25f);
    // A quarter of 2 by 1 is 0.5 by 0.25, yet neither side may drop below one pixel.
    EXPECT_EQ(RenderScale::Apply(2, 1), engine::Vector2Int(1, 1));
    // The scale is static, so it is put back to full size for whatever runs next.
    RenderScale::Set(1.f);
}

}  // namespace
