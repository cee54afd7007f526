// The visual-effect and layout components, headless: each is put on objects of a live scene and
// the frames are stepped.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "framework/EffectFixture.h"
#include "engine/app/Provided.h"
#include "engine/input/Input.h"
#include "engine/input/InputBackend.h"
#include "engine/mvc/Facade.h"
#include "engine/mvc/Proxy.h"
#include "engine/physics/Rigidbody.h"
#include "engine/platform/Clock.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleSystem.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "framework/effects/AutoMiddleAnchor.h"
#include "framework/effects/BellWind.h"
#include "framework/effects/BlurSizeChange.h"
#include "framework/config/BundleVersion.h"
#include "framework/util/Delay.h"
#include "framework/effects/FadeMateralAlpha.h"
#include "framework/effects/GravityAnimation.h"
#include "framework/effects/ImageFitterText.h"
#include "framework/effects/ImagePropety.h"
#include "framework/effects/ImageUVOffset.h"
#include "framework/effects/ParticleAutoDisable.h"
#include "framework/effects/ParticleSystemStop.h"
#include "framework/managers/PoolMgr.h"
#include "framework/effects/ShakeCamera.h"
#include "framework/effects/TestFPS.h"
#include "framework/effects/UIButtonDebug.h"
#include "framework/effects/UIParticleScale.h"
#include "support/LogCapture.h"

namespace {

using effect_test::EffectFixture;
using engine::Ref;
using engine::Vector2;
using engine::Vector3;
using testing_support::ExpectLog;

// The frame length the shake test reckons with. Its expected decay per frame holds only while
// Step() advances the clock by the same 1/60 s.
constexpr float kFrame = 1.f / 60.f;

// Compares each component with an absolute tolerance of 1e-4, since layout results come from float
// arithmetic. The checks are non-fatal, so a mismatch on one axis still lets the other be
// reported.
void ExpectVec2(const Vector2& actual, const Vector2& expected) {
    EXPECT_NEAR(actual.x, expected.x, 1e-4f);
    EXPECT_NEAR(actual.y, expected.y, 1e-4f);
}

// Same comparison in three dimensions. The tolerance is a parameter because the wind test compares
// two bodies that must move alike and tightens it to 1e-6.
void ExpectVec3(const Vector3& actual, const Vector3& expected, float tolerance = 1e-4f) {
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

// Layout fixers ---------------------------------------------------------------------------------

class LayoutFixerTest : public EffectFixture {
protected:
    // Builds the scene the layout tests share: a canvas on a 1080 x 1920 screen and a header 300
    // high, anchored at y 200. The expected numbers in the tests derive from these values, so
    // changing the header here means recalculating them.
    LayoutFixerTest() {
        engine::ui::Screen::SetSize(1080, 1920);
        auto canvasGo = engine::GameObject::Create("Canvas");
        canvas = canvasGo->AddComponent<engine::ui::Canvas>();
        auto header = engine::GameObject::Create("Header", &canvasGo->transform());
        target = Ref<engine::ui::RectTransform>(&Rect(*header, {1080, 300}, {0, 200}));
        Step();
    }
    Ref<engine::ui::Canvas> canvas;
    Ref<engine::ui::RectTransform> target;
};

// The middle takes the canvas width and gives up the header's y position plus half its height.
// With the header at 200 and 300 high, 200 + 300 / 2 = 350 units come off the canvas height.
TEST_F(LayoutFixerTest, MiddleSizeFillsWhatTheHeaderLeavesAndFollowsItEveryFrame) {
    auto middle = Inactive("Middle", &canvas->transform());
    auto& rect = Rect(*middle, {10, 10});
    // The object is still inactive here, so canvas and target are both set before the component
    // first becomes active. The other tests that begin with Inactive() keep the same order.
    auto fixer = middle->AddComponent<game::AutoMiddleSize>();
    fixer->canvas = canvas;
    fixer->target = target;
    middle->SetActive(true);
    Step();
    const engine::Rect canvasRect = canvas->rectTransform().rect();
    ExpectVec2(rect.sizeDelta(), {canvasRect.width, canvasRect.height - 200 - 150});

    target->SetSizeDelta({1080, 500});
    target->SetAnchoredPosition({0, 100});
    Step();
    ExpectVec2(rect.sizeDelta(), {canvasRect.width, canvasRect.height - 100 - 250});
}

// The fixer copies the header's height into the anchored y and ignores the header's own position:
// 7 becomes 300, then 420 once the header grows. The x of 40 comes from the object itself and must
// survive both frames.
TEST_F(LayoutFixerTest, MiddleAnchorTakesTheHeadersHeightAndKeepsItsX) {
    auto middle = Inactive("Middle", &canvas->transform());
    auto& rect = Rect(*middle, {10, 10}, {40, 7});
    auto fixer = middle->AddComponent<game::AutoMiddleAnchor>();
    fixer->canvas = canvas;
    fixer->target = target;
    middle->SetActive(true);
    Step();
    ExpectVec2(rect.anchoredPosition(), {40, 300});
    target->SetSizeDelta({1080, 420});
    Step();
    ExpectVec2(rect.anchoredPosition(), {40, 420});
}

// Each fixer lacks one of its two references. One writes the size and the other the anchored
// position, so sharing one object still tells them apart: a changed size would point to
// AutoMiddleSize, a changed position to AutoMiddleAnchor.
TEST_F(LayoutFixerTest, FixersWithoutCanvasOrTargetLeaveTheirObjectAlone) {
    auto middle = Inactive("Middle", &canvas->transform());
    auto& rect = Rect(*middle, {10, 10}, {40, 7});
    auto size = middle->AddComponent<game::AutoMiddleSize>();
    auto anchor = middle->AddComponent<game::AutoMiddleAnchor>();
    size->target = target;     // no canvas
    anchor->canvas = canvas;   // no target
    middle->SetActive(true);
    Step();
    ExpectVec2(rect.sizeDelta(), {10, 10});
    ExpectVec2(rect.anchoredPosition(), {40, 7});
}

// The image gets the text's height unchanged and its width plus 192: 300 + 192 = 492, then 120 +
// 192 = 312. The second step shows that the size is taken again from the text and not fixed at the
// start.
TEST_F(LayoutFixerTest, ImageFollowsItsTextWithTheMarginAcross) {
    auto label = engine::GameObject::Create("Label", &canvas->transform());
    auto text = label->AddComponent<engine::ui::Text>();
    text->rectTransform().SetSizeDelta({300, 60});
    auto backdrop = engine::GameObject::Create("Backdrop", &canvas->transform());
    auto image = backdrop->AddComponent<engine::ui::Image>();
    auto fitter = backdrop->AddComponent<game::ImageFitterText>();
    fitter->text = text;
    fitter->image = image;
    Step();
    ExpectVec2(image->rectTransform().sizeDelta(), {492, 60});
    text->rectTransform().SetSizeDelta({120, 80});
    Step();
    ExpectVec2(image->rectTransform().sizeDelta(), {312, 80});
}

// A matching child gets the parent's size plus the offset: 200 + 10 = 210 and 100 - 5 = 95. Two
// objects must keep their 5 x 5: a direct child without a Text, and a Text one level further down.
TEST_F(LayoutFixerTest, TextSizeFilterSizesOnlyDirectChildrenWithAText) {
    auto parent = engine::GameObject::Create("Parent", &canvas->transform());
    Rect(*parent, {200, 100});
    auto labelled = engine::GameObject::Create("Labelled", &parent->transform());
    labelled->AddComponent<engine::ui::Text>()->rectTransform().SetSizeDelta({5, 5});
    auto plain = engine::GameObject::Create("Plain", &parent->transform());
    auto& plainRect = Rect(*plain, {5, 5});
    // Hangs below the labelled child, not below the parent, so a search through the whole subtree
    // instead of the direct children would resize it and fail the last check.
    auto grandchild = engine::GameObject::Create("Grandchild", &labelled->transform());
    auto nested = grandchild->AddComponent<engine::ui::Text>();
    nested->rectTransform().SetSizeDelta({5, 5});
    parent->AddComponent<game::TextSizeFilter>()->offset = {10, -5};
    Step();
    ExpectVec2(engine::ui::AsRectTransform(&labelled->transform())->sizeDelta(), {210, 95});
    ExpectVec2(plainRect.sizeDelta(), {5, 5});
    ExpectVec2(nested->rectTransform().sizeDelta(), {5, 5});
}

// Kept is created first, at index 0, and the first step has to move it to 1, giving B, Kept, C.
// Sending it to the end makes its index 2, and the next step must bring it back.
TEST_F(LayoutFixerTest, TransfromSoftHoldsItsSiblingIndex) {
    auto parent = engine::GameObject::Create("Parent");
    auto kept = engine::GameObject::Create("Kept", &parent->transform());
    auto b = engine::GameObject::Create("B", &parent->transform());
    engine::GameObject::Create("C", &parent->transform());
    kept->AddComponent<game::TransfromSoft>()->softIndex = 1;
    Step();
    EXPECT_EQ(kept->transform().GetSiblingIndex(), 1);
    kept->transform().SetAsLastSibling();
    b->transform().SetAsFirstSibling();
    Step();
    EXPECT_EQ(kept->transform().GetSiblingIndex(), 1);
}

// Delay -------------------------------------------------------------------------------------------

TEST_F(EffectFixture, DelayShowsTheObjectAfterEachActivationOnceTheTimeHasPassed) {
    // Activation is answered by switching the object off at once, which is why activeSelf is
    // already false without a frame in between. With a delay of 0.5 s the object is still hidden
    // after 0.4 s and visible after 0.6 s.
    auto go = Inactive("Delayed");
    go->AddComponent<game::Delay>()->delayTime = 0.5f;
    // The second round shows that switching the object off by hand arms the delay again. Within a
    // round, the extra second shows the opposite for the component's own activation: it must not
    // start another delay, or the object would hide itself again.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        go->SetActive(true);
        EXPECT_FALSE(go->activeSelf());
        context->RunFor(0.4);
        EXPECT_FALSE(go->activeSelf());
        context->RunFor(0.2);
        EXPECT_TRUE(go->activeSelf());
        context->RunFor(1.0);
        EXPECT_TRUE(go->activeSelf()) << "the delayed activation stays";
        go->SetActive(false);
    }
}

// ShakeCamera -------------------------------------------------------------------------------------

TEST_F(EffectFixture, ShakeStaysWithinItsAmountRunsDownAndReturnsToRest) {
    // The rest position has three different non-zero components, so a shake around the origin, or
    // a return to it, could not pass for a correct one.
    auto go = engine::GameObject::Create("Cam");
    go->transform().SetLocalPosition({1, 2, 3});
    auto shaker = go->AddComponent<game::ShakeCamera>();
    shaker->shakeAmount = 0.3f;
    shaker->decreaseFactor = 2.f;
    shaker->shake = 0.25f;
    int moved = 0;
    int frames = 0;
    // The frame limit keeps the test from hanging if shake does not run down; the check on the
    // frame count then fails instead.
    while (shaker->shake > 0 && frames < 100) {
        const float before = shaker->shake;
        Step();
        ++frames;
        // The offset is measured from the rest position and not from the previous frame. Shakes
        // that added up from frame to frame would soon leave the 0.3 radius.
        const Vector3 offset = go->transform().localPosition() - Vector3(1, 2, 3);
        EXPECT_LE(glm::length(offset), 0.3f + 1e-5f);
        if (glm::length(offset) > 1e-6f) ++moved;
        // The frame that ends the shake is left out, because less than a full decrement of 2 / 60
        // = 0.0333 remains by then. After seven frames 0.25 has fallen to about 0.0167, and the
        // eighth uses that up.
        if (shaker->shake > 0) {
            EXPECT_NEAR(shaker->shake, before - kFrame * 2.f, 1e-5f);
        }
    }
    // 0.25 s at twice the clock's pace: 7.5 frames of shaking.
    EXPECT_EQ(frames, 8);
    // A lower bound and not an exact count: the offsets vary, and a frame in which the camera
    // happens to sit at rest is no error.
    EXPECT_GT(moved, 4);
    // The loop also ends if shake has dropped below zero. One more frame must leave it at exactly
    // 0 and the camera exactly at its start, so both checks compare without a tolerance.
    Step();
    EXPECT_EQ(shaker->shake, 0.f);
    EXPECT_EQ(go->transform().localPosition(), Vector3(1, 2, 3));

    // At rest the camera is free: another mover's position is not taken back.
    go->transform().SetLocalPosition({4, 5, 6});
    Step(3);
    EXPECT_EQ(go->transform().localPosition(), Vector3(4, 5, 6));
}

// The rest position is taken when the component is enabled, here (0, 1, 0). The later move to y 9
// is therefore lost once the shake has run out, and the rig that carries the component must not
// move at all.
TEST_F(EffectFixture, ShakeMovesTheGivenCameraTransformAboutItsPositionAtEnable) {
    auto rig = engine::GameObject::Create("Rig");
    auto cam = engine::GameObject::Create("Cam", &rig->transform());
    cam->transform().SetLocalPosition({0, 1, 0});
    // Switched off before the component is added, so that camTransform is already set when the
    // enable happens. The rest position is then read from the camera and not from the rig.
    rig->SetActive(false);
    auto shaker = rig->AddComponent<game::ShakeCamera>();
    shaker->camTransform = Ref<engine::Transform>(&cam->transform());
    rig->SetActive(true);
    cam->transform().SetLocalPosition({0, 9, 0});  // after enable: not the rest position
    shaker->shake = 0.05f;
    Step(6);
    EXPECT_EQ(rig->transform().localPosition(), Vector3(0, 0, 0));
    EXPECT_EQ(cam->transform().localPosition(), Vector3(0, 1, 0));
}

// GravityAnimation ------------------------------------------------------------------------------

class ScriptedGyro final : public engine::InputBackend {
public:
    // Reports no events and leaves the caller's list as it is; only the gyro part of this backend
    // matters here.
    void TakeEvents(std::vector<engine::RawInputEvent>&) override {}
    bool GyroSupported() const override { return true; }
    engine::Quaternion GyroAttitude() const override { return attitude; }
    // The constructor takes w first, so this is the identity: no tilt on any axis. The member is
    // public because Tilt() overwrites it between frames.
    engine::Quaternion attitude{1, 0, 0, 0};
};

class GravityTest : public EffectFixture {
protected:
    // Input keeps a pointer to the member gyro, which is already constructed when this body runs.
    GravityTest() { engine::Input::Install(&gyro); }
    // The pointer must be taken out here: gyro is destroyed right after this body, while the base
    // fixture is torn down only later and must not find a dangling backend.
    ~GravityTest() override { engine::Input::Install(nullptr); }
    // Sets the attitude and runs a frame, so the component sees exactly one change per call. The
    // quaternion is deliberately not normalized: x and y arrive as given, which also lets a test
    // pass values above 1.
    void Tilt(float x, float y) {
        gyro.attitude = engine::Quaternion(1, x, y, 0);
        Step();
    }
    ScriptedGyro gyro;
};

// The travel per unit of attitude is the width of the box divided by speed: 2 / 0.5 = 4 on x and 4
// / 0.5 = 8 on y. The target moves against the tilt unless the axis is reversed, so a change of
// 0.1 gives -0.4 on x and +0.8 on y. The z of 7 has to stay untouched.
TEST_F(GravityTest, TargetSlidesWithTheTiltChangeInsideItsBox) {
    auto go = Inactive("Layer");
    go->transform().SetLocalPosition({0, 0, 7});
    auto parallax = go->AddComponent<game::GravityAnimation>();
    parallax->minX = -1;
    parallax->maxX = 1;
    parallax->minY = -2;
    parallax->maxY = 2;
    parallax->speed = 0.5f;  // x: 4 units per unit of attitude, y: 8
    parallax->isReverseY = true;
    go->SetActive(true);
    // Runs one frame with the untilted attitude first, so the first Tilt() counts as a change from
    // zero. The component must also have switched the gyro on by now.
    Step();
    EXPECT_TRUE(engine::Input::gyro().enabled());

    Tilt(0.1f, 0.1f);
    ExpectVec3(go->transform().localPosition(), {-0.4f, 0.8f, 7});
    Tilt(0.105f, 0.105f);  // below `change`: ignored, but remembered
    ExpectVec3(go->transform().localPosition(), {-0.4f, 0.8f, 7});
    // Measured from the remembered 0.105, x changes by 0.02 and moves 0.08 further, to -0.48. Had
    // the ignored frame not been remembered, the change would be 0.025 and the result -0.5. On y
    // nothing changes.
    Tilt(0.125f, 0.105f);
    ExpectVec3(go->transform().localPosition(), {-0.48f, 0.8f, 7});
    // The x change of 0.775 would lead to -3.58 and the y change of -1.005 to -7.24; both stop at
    // the edge of the box.
    Tilt(0.9f, -0.9f);  // far past the box on both axes
    ExpectVec3(go->transform().localPosition(), {-1, -2, 7});
    // With 3 cut down to 1, x changes by just 0.1 and stays against its edge, while y changes by
    // 1.9 and swings across to the opposite edge. The last check shows that the clamped value is
    // what gets remembered.
    Tilt(3.f, 3.f);  // attitude components are clamped to 1 before use
    ExpectVec3(go->transform().localPosition(), {-1, 2, 7});
    EXPECT_FLOAT_EQ(parallax->lastAttitude.x, 1.f);
}

// The x box is 2 wide and speed is 1, so a tilt of 0.3 gives 0.6, positive because the axis is
// reversed. The object that carries the component must stay at the origin.
TEST_F(GravityTest, AGivenTargetMovesInsteadOfTheOwnObject) {
    auto go = Inactive("Driver");
    auto layer = engine::GameObject::Create("Layer");
    auto parallax = go->AddComponent<game::GravityAnimation>();
    parallax->target = Ref<engine::Transform>(&layer->transform());
    parallax->minX = -1;
    parallax->maxX = 1;
    parallax->speed = 1;
    parallax->isReverseX = true;
    go->SetActive(true);
    Step();
    Tilt(0.3f, 0);
    EXPECT_NEAR(layer->transform().localPosition().x, 0.6f, 1e-4f);
    EXPECT_EQ(go->transform().localPosition(), Vector3(0, 0, 0));
}

// BellWind ----------------------------------------------------------------------------------------

TEST_F(EffectFixture, WindPullsEveryBodyTowardTheGustThenTowardRest) {
    // With no noise and equal minimum and maximum, the wind is exactly (2, -3) and the test needs
    // no allowance for chance. The second number acts along z, so y stays at zero and the velocity
    // keeps the ratio z / x = -3 / 2 = -1.5.
    auto bell = Inactive("Bell");
    auto a = engine::GameObject::Create("A", &bell->transform())->AddComponent<engine::Rigidbody>();
    auto b = engine::GameObject::Create("B", &bell->transform())->AddComponent<engine::Rigidbody>();
    auto wind = bell->AddComponent<game::BellWind>();
    wind->windDelayTime = 1.f;
    wind->noiseIntensity = 0;
    wind->windIntensityMin = {2, -3};
    wind->windIntensityMax = {2, -3};
    bell->SetActive(true);
    Step();
    // Fatal, because the velocities below say nothing if the component has not found both child
    // bodies.
    ASSERT_EQ(wind->rigs.size(), 2u);

    context->RunFor(0.9);
    EXPECT_EQ(a->velocity(), Vector3(0, 0, 0)) << "no gust before windDelayTime";
    // Time now stands near 1.4 s, inside the gust that began at 1 s. The velocity is drawn toward
    // the wind without reaching it, hence an x between 0.1 and 2.
    context->RunFor(0.5);  // the gust pulls for half a second
    const Vector3 peak = a->velocity();
    EXPECT_GT(peak.x, 0.1f);
    EXPECT_LT(peak.x, 2.f);
    EXPECT_NEAR(peak.z / peak.x, -1.5f, 1e-4f) << "along the wind";
    EXPECT_EQ(peak.y, 0.f);
    ExpectVec3(b->velocity(), peak, 1e-6f);
    // Near 1.8 s the gust is over. The speed must be lower but the ratio the same, since both
    // components shrink by the same share on their way back to zero.
    context->RunFor(0.4);  // past the gust: back toward rest
    const Vector3 later = a->velocity();
    EXPECT_LT(glm::length(later), glm::length(peak));
    EXPECT_NEAR(later.z / later.x, -1.5f, 1e-4f);
}

// Noise of 0.5 around a wind of 1 allows 0.5 to 1.5 on x and z, and none on y. The bodies must not
// share one draw, so at least one has to differ from the first.
TEST_F(EffectFixture, WindNoiseIsDrawnPerBodyWithinItsRange) {
    auto bell = Inactive("Bell");
    std::vector<Ref<engine::Rigidbody>> bodies;
    for (int i = 0; i < 6; ++i)
        bodies.push_back(engine::GameObject::Create("R" + std::to_string(i), &bell->transform())
                             ->AddComponent<engine::Rigidbody>());
    auto wind = bell->AddComponent<game::BellWind>();
    wind->windDelayTime = 0;  // a gust on every step
    wind->noiseIntensity = 0.5f;
    wind->windIntensityMin = {1, 1};
    wind->windIntensityMax = {1, 1};
    bell->SetActive(true);
    context->RunFor(0.1);
    bool differ = false;
    // An empty vecWind would skip the range checks entirely, but it would also leave differ false,
    // so the test still fails.
    for (std::size_t i = 0; i < wind->vecWind.size(); ++i) {
        const Vector3& w = wind->vecWind[i];
        EXPECT_GE(w.x, 0.5f);
        EXPECT_LE(w.x, 1.5f);
        EXPECT_EQ(w.y, 0.f);
        EXPECT_GE(w.z, 0.5f);
        EXPECT_LE(w.z, 1.5f);
        if (i > 0 && w != wind->vecWind[0]) differ = true;
    }
    EXPECT_TRUE(differ);
}

// Particles ---------------------------------------------------------------------------------------

TEST_F(EffectFixture, AutoDisableSwitchesOffOnceEverySystemHasStopped) {
    // An object with no particle system counts as finished at once, while one with systems waits
    // for the last of them. The child's system alone keeps fx on after the first has stopped.
    auto empty = engine::GameObject::Create("Empty");
    empty->AddComponent<game::ParticleAutoDisable>();
    auto fx = engine::GameObject::Create("Fx");
    auto first = fx->AddComponent<engine::ParticleSystem>();
    auto second = engine::GameObject::Create("Sparks", &fx->transform())->AddComponent<engine::ParticleSystem>();
    fx->AddComponent<game::ParticleAutoDisable>();
    Step();
    EXPECT_FALSE(empty->activeSelf()) << "no systems: off on the first frame";
    EXPECT_TRUE(fx->activeSelf());
    first->Stop(true);
    Step();
    EXPECT_TRUE(fx->activeSelf());
    second->Stop(true);
    Step();
    EXPECT_FALSE(fx->activeSelf());
}

// Once its particles have stopped, the effect goes back to the pool instead of being destroyed:
// the count of used items falls from 1 to 0 and the object is switched off.
TEST_F(EffectFixture, AutoReleaseHandsTheEffectBackToItsPool) {
    auto prefab = MakeTemplate(R"({"name": "Chips"})", "test:Chips");
    ASSERT_NE(prefab, nullptr);
    auto* pool = game::PoolMgr::Instance();
    // A single instance is warmed, so the second spawn has just the returned one to reuse. That is
    // what makes the comparison of again with fx meaningful.
    ASSERT_TRUE(pool->WarmPool(prefab, 1));
    auto fx = pool->SpawnObject(prefab);
    ASSERT_TRUE(fx);
    // The components go onto the spawned instance and not into the template, so the pool's prefab
    // stays a bare object.
    fx->AddComponent<engine::ParticleSystem>();
    fx->AddComponent<game::ParticleAutoRelease>();
    Step();
    EXPECT_EQ(pool->FindPool(prefab)->CountUsedItems(), 1);
    fx->GetComponent<engine::ParticleSystem>()->Stop(true);
    Step();
    EXPECT_FALSE(fx->activeSelf());
    EXPECT_EQ(pool->FindPool(prefab)->CountUsedItems(), 0);
    auto again = pool->SpawnObject(prefab);
    EXPECT_TRUE(again == fx);
    EXPECT_TRUE(again->activeSelf());
}

// Stop() only asks for the end. When the frame closes, emission and looping are switched off on
// the object and its child, and the object itself lives on until both systems have stopped
// playing.
TEST_F(EffectFixture, SystemStopEndsEmissionAndDestroysTheObjectOnceAllHaveStopped) {
    auto fx = engine::GameObject::Create("Smoke");
    auto ps = fx->AddComponent<engine::ParticleSystem>();
    auto child = engine::GameObject::Create("Embers", &fx->transform())->AddComponent<engine::ParticleSystem>();
    auto stopper = fx->AddComponent<game::ParticleSystemStop>();
    // Makes sure looping is on at the start; otherwise finding it off later would prove nothing.
    ASSERT_TRUE(ps->loop);
    stopper->Stop();
    EXPECT_TRUE(ps->emissionEnabled) << "nothing happens before the end of the frame";
    Step();
    EXPECT_FALSE(ps->emissionEnabled);
    EXPECT_FALSE(ps->loop);
    EXPECT_FALSE(child->emissionEnabled);
    EXPECT_FALSE(child->loop);
    EXPECT_TRUE(fx) << "still playing: checked again next frame";
    Step(3);
    EXPECT_TRUE(fx);
    ps->Stop(true);
    child->Stop(true);
    Step();
    // A Ref turns false once its object has been destroyed, so this checks for destruction and not
    // merely for a switched-off object.
    EXPECT_FALSE(fx);
}

// The scale is the screen's aspect divided by 9 / 16, capped at 1. For 1080 x 2400 that is 0.45 /
// 0.5625 = 0.8. 1440 x 2560 hits the ratio exactly and gives 1, and 1920 x 1080 would give about
// 3.16 but is held at 1.
TEST(UIParticleScale, ScreensNarrowerThanNineBySixteenShrinkEffects) {
    struct Case {
        int w, h;
        float scale;
    };
    for (const Case& c : {Case{1080, 2400, 0.8f}, Case{1080, 1920, 1.f}, Case{1440, 2560, 1.f}, Case{1920, 1080, 1.f},
                          Case{900, 2000, 0.8f}}) {
        SCOPED_TRACE(testing::Message() << c.w << " x " << c.h);
        EXPECT_NEAR(game::UIParticleScale::ScaleFor(c.w, c.h), c.scale, 1e-5f);
    }
}

// The sizes are recorded during activation and scaled in the following frame, so the list still
// holds 2 and 5. At this screen size the factor is 0.8, which turns them into 1.6 and 4.
TEST_F(EffectFixture, ParticleScaleAppliesToTheSizesTakenWhenTheObjectWasMade) {
    engine::ui::Screen::SetSize(1080, 2400);
    auto fx = Inactive("Fx");
    fx->AddComponent<engine::ParticleSystem>()->startSize = 2;
    auto hidden = engine::GameObject::Create("Hidden", &fx->transform());
    hidden->SetActive(false);
    auto hiddenPs = hidden->AddComponent<engine::ParticleSystem>();
    hiddenPs->startSize = 5;
    auto scaler = fx->AddComponent<game::UIParticleScale>();
    // Must be set before activation, because that is when the systems are collected; without it
    // the hidden child's size of 5 would have no place in the list.
    scaler->includeInactive = true;
    fx->SetActive(true);
    EXPECT_EQ(scaler->m_initialSizes, (std::vector<float>{2, 5}));
    Step();
    EXPECT_NEAR(fx->GetComponent<engine::ParticleSystem>()->startSize, 1.6f, 1e-5f);
    EXPECT_NEAR(hiddenPs->startSize, 4.f, 1e-5f);
}

// TestFPS -----------------------------------------------------------------------------------------

TEST(TestFPS, LabelRoundsHalvesToEven) {
    // A tie goes to the even neighbour: 59.5 and 60.5 both give 60, and 61.5 gives 62. These
    // halves are exact in binary floating point, so they really are ties. 59.47 is an ordinary
    // rounding down.
    struct Case {
        float fps;
        const char* text;
    };
    for (const Case& c : {Case{59.47f, "FPS: 59"}, Case{59.5f, "FPS: 60"}, Case{60.5f, "FPS: 60"},
                          Case{61.5f, "FPS: 62"}, Case{0.f, "FPS: 0"}}) {
        SCOPED_TRACE(c.fps);
        EXPECT_EQ(game::TestFPS::Label(c.fps), c.text);
    }
}

TEST_F(EffectFixture, FrameRateLabelShowsOnceTheMeasuringTimeIsExceeded) {
    auto go = engine::GameObject::Create("Fps");
    auto text = go->AddComponent<engine::ui::Text>();
    go->AddComponent<game::TestFPS>();
    // After 118 frames about 1.984 s have passed and the label is still empty; the 119th brings
    // the total to 2.001 s. The rate is then 119 / 2.001 = 59.47, shown as 59.
    const float dt = 2.001f / 119.f;
    context->RunFrames(118, dt);
    EXPECT_EQ(text->text, "");
    context->RunFrames(1, dt);
    EXPECT_EQ(text->text, "FPS: 59");
}

// FadeMateralAlpha ------------------------------------------------------------------------------

// The result page's proxy as the background sees it: it provides its state while registered.
struct TestWinProxy : engine::mvc::Proxy, game::WinBackgroundState {
    // The struct derives from the state it provides, so the fields a test sets on the proxy are
    // the very ones the background reads.
    TestWinProxy() : Proxy("WinProxy") {}
    // Providing and withdrawing follow the registration, so the background sees this state exactly
    // as long as the proxy is registered.
    void OnRegister() override { engine::Provide<game::WinBackgroundState>(this); }
    void OnRemove() override { engine::Withdraw<game::WinBackgroundState>(this); }
};

class BackgroundTest : public EffectFixture {
protected:
    // Wires up the background before activating it. Each set holds four textures of equal size,
    // told apart by pointer alone. The material is set as the shared one, so a test can read from
    // its own pointer what the component has written.
    BackgroundTest() {
        for (auto* set : {&day, &dusk, &night})
            for (int i = 0; i < 4; ++i) set->push_back(std::make_shared<engine::Texture2D>(1, 1));
        material = std::make_shared<engine::Material>("Unlit");
        auto go = Inactive("Background");
        go->AddComponent<engine::MeshRenderer>()->SetSharedMaterial(material);
        background = go->AddComponent<game::FadeMateralAlpha>();
        background->dayTex = day;
        background->duskTex = dusk;
        background->nightTex = night;
        auto projectorGo = engine::GameObject::Create("Projector");
        projector = projectorGo->AddComponent<engine::Camera>();
        projector->SetEnabled(false);
        // The starting point for the easing: the expected shadow sizes below are reckoned from 5.
        projector->orthographicSize = 5;
        background->projector = projector;
        go->SetActive(true);
    }
    // The fake time is global state, so it has to be cleared here or later tests would go on
    // reading it.
    ~BackgroundTest() override { engine::Clock::ClearFake(); }

    // Fixes the date so that hour and minute alone decide which set the automatic kind picks.
    void At(int hour, int minute) { engine::Clock::SetFakeNow({2024, 5, 6, hour, minute, 0, 0}, 0); }

    std::vector<std::shared_ptr<engine::Texture2D>> day, dusk, night;
    std::shared_ptr<engine::Material> material;
    Ref<game::FadeMateralAlpha> background;
    Ref<engine::Camera> projector;
};

// Kinds 0, 1 and 2 name day, dusk and night whatever the hour: 0 at 23:00 is still day. Kind 3
// reads the clock, with day from 7:00 through 17:59, dusk at 18:30 and 19:59, and night from 20:00
// through 6:59.
TEST_F(BackgroundTest, TimeKindPicksTheSetAndAutomaticReadsTheClock) {
    struct Case {
        int kind, hour, minute, expected;
    };
    const Case cases[] = {{3, 18, 30, 1}, {3, 6, 59, 2}, {3, 20, 0, 2}, {3, 7, 0, 0}, {3, 17, 59, 0},
                          {3, 19, 59, 1}, {-1, 12, 0, 0}, {0, 23, 0, 0}, {1, 3, 0, 1},  {2, 12, 0, 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "kind " << c.kind << " at " << c.hour << ":" << c.minute);
        At(c.hour, c.minute);
        // The return value is the set actually chosen, not the kind asked for: kind 3 at 18:30
        // returns 1. The first picture of that set goes into the material and the whole set into
        // usedTex.
        EXPECT_EQ(background->SetBackgroundTex(c.kind), c.expected);
        const auto& set = c.expected == 0 ? day : c.expected == 1 ? dusk : night;
        EXPECT_EQ(material->GetTexture("_BackTex"), set[0]);
        EXPECT_EQ(background->usedTex, set);
    }
}

// The call still returns the kind, so a caller cannot tell from the result that no picture was
// found; the error line and the null texture show it.
TEST_F(BackgroundTest, EmptySetIsReportedAndShowsNothing) {
    background->nightTex.clear();
    ExpectLog guard(engine::LogLevel::Error, "no picture for time kind 2");
    EXPECT_EQ(background->SetBackgroundTex(2), 2);
    EXPECT_EQ(material->GetTexture("_BackTex"), nullptr);
}

// With no proxy registered, each frame moves the shadow size a tenth of the way toward 1: 5 + (1 -
// 5) * 0.1 = 4.6. Colour and main texture belong to the result page and must stay as they were.
TEST_F(BackgroundTest, WithoutTheResultPageOnlyTheShadowEasesBackToOne) {
    material->SetColor("_Color", {1, 1, 1, 0.5f});
    background->SetBackgroundTex(0);
    Step();
    EXPECT_NEAR(projector->orthographicSize, 5 + (1 - 5) * 0.1f, 1e-4f);
    EXPECT_EQ(material->GetColor("_Color"), engine::Color(1, 1, 1, 0.5f));
    EXPECT_EQ(material->GetTexture("_MainTex"), nullptr);
}

// Choosing kind 1 first makes dusk the set that texIndex refers to, so index 2 means dusk[2]. The
// first frame covers a tenth of each distance: alpha goes from 0 to 0.1 and the shadow size from 5
// to 14.5.
TEST_F(BackgroundTest, WhileTheResultPageIsUpTheBackgroundFollowsItsState) {
    material->SetColor("_Color", {1, 1, 1, 0});
    background->SetBackgroundTex(1);
    auto win = std::make_shared<TestWinProxy>();
    win->texIndex = 2;
    win->backAlpha = 1;
    win->shadowBlur = 100;
    context->facade().RegisterProxy(win);
    Step();
    EXPECT_EQ(material->GetTexture("_MainTex"), dusk[2]);
    EXPECT_NEAR(material->GetColor("_Color").a, 0.1f, 1e-4f);
    EXPECT_NEAR(projector->orthographicSize, 5 + 95 * 0.1f, 1e-3f);
    // Three seconds are about 180 frames, and 0.9 to the power of 180 leaves less than a
    // hundred-millionth of the distance, far inside the tolerances.
    context->RunFor(3.0);
    EXPECT_NEAR(material->GetColor("_Color").a, 1.f, 1e-3f);
    EXPECT_NEAR(projector->orthographicSize, 100.f, 1e-2f);

    // The page's buttons hand the background back.
    win->backAlpha = 0;
    win->shadowBlur = 1;
    win->texIndex = 7;  // no such picture: reported once, not every frame
    {
        // The guard lives across all frames of the run, so an error line repeated on each of them
        // would raise the count far above 1. Meanwhile the last valid picture, dusk[2], stays in
        // place.
        ExpectLog guard(engine::LogLevel::Error, "no picture 7", 1);
        context->RunFor(3.0);
        EXPECT_EQ(guard.count(), 1);
    }
    EXPECT_EQ(material->GetTexture("_MainTex"), dusk[2]);
    EXPECT_NEAR(material->GetColor("_Color").a, 0.f, 1e-3f);
    EXPECT_NEAR(projector->orthographicSize, 1.f, 1e-2f);

    // The material is shared and outlives the object, so after the destruction it has to show the
    // colour it had at the start, with alpha 0.
    engine::Destroy(Ref<engine::GameObject>(&background->gameObject()));
    EXPECT_EQ(material->GetColor("_Color"), engine::Color(1, 1, 1, 0));
}

// Material animators --------------------------------------------------------------------------------

class MaterialAnimatorTest : public EffectFixture {
protected:
    // The widget stays inactive until a test has added and set up its animators. The test keeps
    // its own pointer to the image's material and checks the results through it.
    MaterialAnimatorTest() {
        material = std::make_shared<engine::Material>("UI/Dissolve");
        widget = Inactive("Widget");
        widget->AddComponent<engine::ui::Image>()->material = material;
    }
    std::shared_ptr<engine::Material> material;
    Ref<engine::GameObject> widget;
};

// An animator writes a property only if the material already has it. Setting the tint and the map
// offset here creates those two; the intensity and the other texture are missing and must not be
// added by the animator.
TEST_F(MaterialAnimatorTest, DissolveSetsOnlyThePropertiesItsMaterialHas) {
    material->SetColor("_Tintcolor", engine::Color::Black());
    // The odd offset of 9 is there to be overwritten, so a component that did nothing would be
    // noticed.
    material->SetTextureOffset("_dissolvemap", {9, 9});
    auto anim = widget->AddComponent<game::ImagePropetyDissolve>();
    anim->_Tintcolor = {0.1f, 0.2f, 0.3f, 0.4f};
    anim->_Intensity = 3;
    anim->_DissolvemapOffset = {0.25f, 0.5f};
    anim->_DissolvemapTilling = {2, 3};
    widget->SetActive(true);
    Step();
    EXPECT_EQ(material->GetColor("_Tintcolor"), engine::Color(0.1f, 0.2f, 0.3f, 0.4f));
    ExpectVec2(material->GetTextureOffset("_dissolvemap"), {0.25f, 0.5f});
    ExpectVec2(material->GetTextureScale("_dissolvemap"), {2, 3});
    EXPECT_FALSE(material->HasProperty("_intensity"));
    EXPECT_FALSE(material->HasProperty("_MaintexMask"));

    // Creates the missing property while the animator is running. The next frame must write 0.75
    // to it, which shows that the test for the property is repeated and not settled once at the
    // start.
    material->SetFloat("_intensity", 0);
    anim->_Intensity = 0.75f;
    Step();
    EXPECT_FLOAT_EQ(material->GetFloat("_intensity"), 0.75f);
}

// With enableColor off the black tint stays while the mask's offset and scale are still written.
// Switching it on at runtime lets the next frame write the component's default tint, 0.5 in all
// four channels.
TEST_F(MaterialAnimatorTest, MaskLeavesTheTintWhenColourIsSwitchedOff) {
    material->SetColor("_Tintcolor", engine::Color::Black());
    material->SetTextureScale("_mask", {1, 1});
    auto anim = widget->AddComponent<game::ImagePropetyMask>();
    anim->enableColor = false;
    anim->_MaskOffset = {0.5f, 0};
    anim->_MaskTilling = {4, 4};
    widget->SetActive(true);
    Step();
    EXPECT_EQ(material->GetColor("_Tintcolor"), engine::Color::Black());
    ExpectVec2(material->GetTextureOffset("_mask"), {0.5f, 0});
    ExpectVec2(material->GetTextureScale("_mask"), {4, 4});
    EXPECT_FALSE(material->HasProperty("_main_tex"));
    anim->enableColor = true;
    Step();
    EXPECT_EQ(material->GetColor("_Tintcolor"), engine::Color(0.5f, 0.5f, 0.5f, 0.5f));
}

// The two differ over missing properties: the line animator leaves out _texture_Alpha, which the
// material lacks, whereas the blur writes _Size although nobody has set it before. The second
// round of values must arrive without switching the widget off and on.
TEST_F(MaterialAnimatorTest, LineAndBlurPushTheirFloatsEveryFrame) {
    material->SetFloat("_Offset", 0);
    auto line = widget->AddComponent<game::ImagePropetyLine>();
    auto blur = widget->AddComponent<game::BlurSizeChange>();
    widget->SetActive(true);
    line->_Offset = 0.3f;
    line->_texture_Alpha = 0.6f;
    blur->blurSizeValue = 4;
    Step();
    EXPECT_FLOAT_EQ(material->GetFloat("_Offset"), 0.3f);
    EXPECT_FALSE(material->HasProperty("_texture_Alpha"));
    EXPECT_FLOAT_EQ(material->GetFloat("_Size"), 4.f);
    EXPECT_FLOAT_EQ(blur->tempSize, 4.f);
    line->_Offset = 0.9f;
    blur->blurSizeValue = 1.5f;
    Step();
    EXPECT_FLOAT_EQ(material->GetFloat("_Offset"), 0.9f);
    EXPECT_FLOAT_EQ(material->GetFloat("_Size"), 1.5f);
}

// The object is active from the start, so the components wake and run for two frames with a null
// material. They must neither fail nor give the image a material of their own.
TEST_F(MaterialAnimatorTest, AnimatorsOnAWidgetWithoutMaterialDoNothing) {
    auto plain = engine::GameObject::Create("Plain");
    auto image = plain->AddComponent<engine::ui::Image>();
    plain->AddComponent<game::ImagePropetyDissolve>();
    plain->AddComponent<game::ImagePropetyMask>();
    plain->AddComponent<game::ImagePropetyLine>();
    plain->AddComponent<game::BlurSizeChange>()->blurSizeValue = 2;
    Step(2);
    EXPECT_EQ(image->material, nullptr);
}

// Activation gives the image its own copy of the material, without a frame being stepped. The
// offset can then move on this widget alone, while the source and the other image that uses it
// stay as they were.
TEST_F(MaterialAnimatorTest, UvOffsetMovesAPrivateCopyOfTheMaterial) {
    material->SetTextureOffset("_MainTex", {0, 0});
    auto other = engine::GameObject::Create("Other")->AddComponent<engine::ui::Image>();
    other->material = material;
    auto offset = widget->AddComponent<game::ImageUVOffset>();
    // Called while the widget is inactive and the copy does not exist yet; the value has to be
    // kept and applied when the copy is made.
    offset->SetUvOffset({0.25f, 0});
    widget->SetActive(true);
    auto image = widget->GetComponent<engine::ui::Image>();
    ASSERT_NE(image->material, material);
    EXPECT_EQ(image->material, offset->mat);
    EXPECT_EQ(image->material->shaderName, "UI/Dissolve");
    ExpectVec2(image->material->GetTextureOffset("_MainTex"), {0.25f, 0});
    // Once the copy exists, a new offset takes effect within the call, so no step is needed before
    // the check.
    offset->SetUvOffset({0.5f, 0.75f});
    ExpectVec2(image->material->GetTextureOffset("_MainTex"), {0.5f, 0.75f});
    ExpectVec2(material->GetTextureOffset("_MainTex"), {0, 0});
    EXPECT_EQ(other->material, material);
}

// UIButtonDebug -----------------------------------------------------------------------------------

class DebugButtonTest : public EffectFixture {
protected:
    // Replaces the real screens with counters. The title arrives as a string_view and is stored as
    // a string of its own, so it stays valid after the call.
    DebugButtonTest() {
        game::UIButtonDebug::Screens screens;
        screens.showCommentPanel = [this] { ++comments; };
        screens.openLoginning = [this](std::string_view title) { opened.emplace_back(title); };
        screens.closeLoginning = [this] { ++closed; };
        game::UIButtonDebug::SetScreens(std::move(screens));
    }
    // The callbacks capture this fixture but are kept statically, so they must be dropped before
    // its counters are gone.
    ~DebugButtonTest() override { game::UIButtonDebug::SetScreens({}); }
    int comments = 0;
    int closed = 0;
    std::vector<std::string> opened;
};

// The flag is read as soon as the component is added: outside debug builds the object is already
// off without a frame having run. The flag therefore has to be in place before AddComponent.
TEST_F(DebugButtonTest, ButtonsStayOnlyInDebugBuilds) {
    for (bool debug : {false, true}) {
        SCOPED_TRACE(debug);
        context->EmplaceService<game::BundleVersion>().isDebug = debug;
        auto go = engine::GameObject::Create("Debug");
        go->AddComponent<game::UIButtonDebug>();
        EXPECT_EQ(go->activeSelf(), debug);
    }
}

// The overlay closes between 2.0 and 2.6 s after the latest start. At the check for zero, 3 s have
// passed since the first call, so a first run that had not been stopped would already have closed
// it.
TEST_F(DebugButtonTest, OverlayTestRestartsAndClosesOnceAfterItsTime) {
    auto button = engine::GameObject::Create("Debug")->AddComponent<game::UIButtonDebug>();
    button->DebugShowComment();
    EXPECT_EQ(comments, 1);
    button->DebugFunction();
    ASSERT_EQ(opened, (std::vector<std::string>{"这是一个测试"}));
    context->RunFor(1.0);
    button->DebugFunction();  // the first run stops before it closes
    EXPECT_EQ(opened.size(), 2u);
    context->RunFor(2.0);
    EXPECT_EQ(closed, 0);
    EXPECT_TRUE(button->loadingProcess.IsRunning());
    context->RunFor(0.6);
    EXPECT_EQ(closed, 1);
    EXPECT_FALSE(button->loadingProcess.IsRunning());
}

// With the callbacks empty, the two calls must end in warnings instead of invoking an empty
// function. The final run goes past the overlay's closing time, so the delayed part is covered as
// well.
TEST_F(DebugButtonTest, MissingScreensAreReportedNotCalled) {
    game::UIButtonDebug::SetScreens({});
    auto button = engine::GameObject::Create("Debug")->AddComponent<game::UIButtonDebug>();
    ExpectLog guard(engine::LogLevel::Warning, "is not available", 2);
    button->DebugShowComment();
    button->DebugFunction();
    context->RunFor(3.0);
}

}  // namespace
