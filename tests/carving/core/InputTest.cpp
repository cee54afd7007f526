// The carving page's per-frame input step driven through the scripted input backend: orbit and
// its per-frame limit, the two-level zoom by pinch and by the wheel, the easing of the field of
// view, a box selection dragged across the block and the tap that removes it, the slow spin and
// the keyboard turns; the notifications that turn the block and switch the focus, and the tool
// bar's edit mode.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "carving/CarvingFixture.h"
#include "carving/CellComponents.h"
#include "engine/physics/Physics.h"
#include "engine/platform/Application.h"
#include "engine/render/Camera.h"
#include "engine/tween/TweenManager.h"
#include "engine/mvc/Facade.h"
#include "engine/ui/Image.h"
#include "framework/util/MethodExtendWidget.h"

namespace {

using engine::GameObject;
using engine::Ref;
using engine::Vector2;
using engine::Vector3;
using game::GlobalMgr;

class InputTest : public carving_test::LevelPageFixture {
protected:
    void SetUp() override {
        LevelPageFixture::SetUp();
        if (HasFatalFailure()) return;
        camera = engine::Camera::main();
        ASSERT_TRUE(camera);
        // Play's input switches, as the page shell sets them once the level is in place.
        page->SetCubeHandle(true, true, false, true);
    }
    // Ends the intro zoom and lets the view settle on the current distance.
    void Settle() {
        engine::TweenManager::Current()->Kill(game::kFieldOfViewTween);
        for (int i = 0; i < 80; ++i) Step();
        ASSERT_NEAR(camera->fieldOfView, 32 - proxy->distance, 0.1);
    }
    // The cell under a screen point, or none.
    static Ref<GameObject> CellAt(const engine::Camera& camera, Vector2 point) {
        engine::RaycastHit hit;
        if (!engine::Physics::Raycast(camera.ScreenPointToRay(point), hit, 1000.f,
                                      engine::LayerMask(engine::LayerFromName(game::kWoodLayerName))) ||
            !hit.collider)
            return {};
        Ref<GameObject> cell(&hit.collider->gameObject());
        return cell->GetComponent<game::DrawOnModel>() ? cell : Ref<GameObject>();
    }
    // A point of the screen off the block.
    Vector2 OffBlock() const {
        for (float y : {60.f, 1860.f, 300.f})
            if (!CellAt(*camera, {540, y})) return {540, y};
        ADD_FAILURE() << "the block covers the screen";
        return {0, 0};
    }
    // Play starts with the press flag up; the first drag frame of a press clears it, and orbit,
    // zoom and spin wait for that. A nudge off the block.
    void Wake() {
        const Vector2 off = OffBlock();
        input.Drag(off, off + Vector2(1, 0), 1);
        Play();
        ASSERT_FALSE(proxy->canRaycast);
    }
    Ref<GameObject> Follow() const { return proxy->cameraFollow(); }
    static float AngleBetween(const engine::Quaternion& a, const engine::Quaternion& b) {
        return glm::degrees(glm::angle(glm::normalize(glm::inverse(a) * b)));
    }

    Ref<engine::Camera> camera;
};

// Each row: a drag off the block; whether the focus turns. A frame's step of 500 or more either
// way is a pointer glitch, not a turn.
TEST_F(InputTest, DragsOffTheBlockOrbitTheFocusUnlessAFrameStepIsTooLarge) {
    const Vector2 off = OffBlock();
    const struct Row {
        const char* name;
        float from, to;
        int steps;
        bool turns;
    } rows[] = {
        {"a slow drag right", 500, 600, 5, true},
        {"a slow drag left", 600, 500, 5, true},
        {"one huge step right", 10, 1070, 1, false},
        {"one huge step left", 1070, 10, 1, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const engine::Quaternion before = Follow()->transform().rotation();
        // A fast orbit speed makes the huge step of a row exceed the limit whatever the axis scale.
        proxy->xSpeed = row.turns ? 500.f : 1e5f;
        input.Drag({row.from, off.y}, {row.to, off.y}, row.steps);
        Play();
        const float turned = AngleBetween(before, Follow()->transform().rotation());
        if (row.turns)
            EXPECT_GT(turned, 1.f);
        else
            EXPECT_LT(turned, 1e-3f);
        EXPECT_FALSE(proxy->moveMode);
        EXPECT_TRUE(proxy->selectGrid.empty());
    }
}

TEST_F(InputTest, APinchZoomsOnlyPastFiftyPixelsAndNeverOnItsFirstFrame) {
    const auto [min, max] = proxy->FollowRange();
    Settle();
    const Vector2 off = OffBlock();
    const Vector2 a{400, off.y}, b{600, off.y};
    input.TouchDown(0, a);
    input.TouchDown(1, b);
    Step();
    // The first two-finger frame only records, however far the fingers went.
    input.TouchMove(0, a - Vector2(100, 0));
    input.TouchMove(1, b + Vector2(100, 0));
    Step();
    const double before = proxy->distance;
    EXPECT_FALSE(proxy->isSingleFinger);
    // 40 pixels wider: no zoom.
    input.TouchMove(0, a - Vector2(120, 0));
    input.TouchMove(1, b + Vector2(120, 0));
    Step();
    EXPECT_EQ(proxy->distance, before);
    // 80 pixels wider: zoom in.
    input.TouchMove(0, a - Vector2(160, 0));
    input.TouchMove(1, b + Vector2(160, 0));
    Step();
    EXPECT_EQ(proxy->distance, max);
    input.TouchUp(0, a - Vector2(160, 0));
    input.TouchUp(1, b + Vector2(160, 0));
    Play();
    Step();
    EXPECT_TRUE(proxy->isSingleFinger);
    (void)min;
}

TEST_F(InputTest, ADragAcrossTheBlockSelectsABoxAndATapOnItRemovesIt) {
    // Two cells the camera sees.
    Ref<GameObject> first, second;
    Vector2 p1, p2;
    for (const auto& cell : GlobalMgr::Instance()->gridList()) {
        const Vector3 s = camera->WorldToScreenPoint(cell->transform().position());
        const Vector2 point(s.x, s.y);
        if (CellAt(*camera, point) != cell) continue;
        if (!first) {
            first = cell, p1 = point;
        } else if (proxy->virtualVecList[cell->name()] != proxy->virtualVecList[first->name()]) {
            second = cell, p2 = point;
        }
    }
    ASSERT_TRUE(first && second);
    const engine::Quaternion before = Follow()->transform().rotation();
    input.Drag(p1, p2, 6);
    Play();
    EXPECT_LT(AngleBetween(before, Follow()->transform().rotation()), 1e-3f) << "a selection drag does not orbit";
    std::vector<Ref<GameObject>> dragged = proxy->selectGrid;
    ASSERT_FALSE(dragged.empty());
    EXPECT_TRUE(proxy->removing) << "the release arms the removal";
    page->ClearSelectMode();
    page->CalcSelectCube(first, second);
    EXPECT_EQ(proxy->selectGrid, dragged);
    const auto count = GlobalMgr::Instance()->gridList().size();

    input.Click(p1);
    Play();
    EXPECT_EQ(GlobalMgr::Instance()->gridList().size(), count - dragged.size());
    EXPECT_FALSE(first->activeSelf());
    ASSERT_EQ(proxy->recordList.size(), 1u);
    EXPECT_EQ(proxy->handleCount, 1);
    EXPECT_FALSE(proxy->removing);
}

TEST_F(InputTest, AfterAWinTheFocusSpinsSlowlyAndTheKeysTurnItByEighthTurns) {
    Wake();
    proxy->showTime = true;
    const engine::Quaternion start = Follow()->transform().rotation();
    for (int i = 0; i < 4; ++i) Step();
    EXPECT_NEAR(AngleBetween(start, Follow()->transform().rotation()), 1.f, 0.05f);
    proxy->showTime = false;

    const engine::Quaternion before = Follow()->transform().rotation();
    input.PressKey(engine::KeyCode::Alpha1);
    input.PressKey(engine::KeyCode::Alpha2);  // during the turn: ignored
    Play();
    for (int i = 0; i < 30; ++i) Step();
    const engine::Quaternion expected = before * glm::angleAxis(glm::radians(45.f), Vector3(1, 0, 0));
    EXPECT_LT(AngleBetween(expected, Follow()->transform().rotation()), 0.1f);
}

TEST_F(InputTest, TheWheelZoomsBetweenTheTwoLevelsOnceTheViewHasSettled) {
    const auto [min, max] = proxy->FollowRange();
    ASSERT_LT(min, max);
    Settle();
    Wake();
    input.Wheel(1);
    Step();
    EXPECT_EQ(proxy->distance, max);
    // Still easing toward the new distance: a wheel step back does nothing.
    input.Wheel(-1);
    Step();
    EXPECT_EQ(proxy->distance, max);
    for (int i = 0; i < 80; ++i) Step();
    input.Wheel(-1);
    Step();
    EXPECT_EQ(proxy->distance, min);
    // The intro zoom gives way to the wheel.
    for (int i = 0; i < 80; ++i) Step();
    camera->fieldOfView = 40;
    engine::TweenManager::Current()->To(engine::TweenOwner(*camera), [this] { return camera->fieldOfView; },
                                        [this](float f) { camera->fieldOfView = f; }, 60.f, 5.f)
        .SetId(std::string(game::kFieldOfViewTween));
    input.Wheel(1);
    Step();
    EXPECT_FALSE(engine::TweenManager::Current()->IsTweening(game::kFieldOfViewTween));
}

TEST_F(InputTest, NotificationsTurnTheBlockAndSwitchTheFocus) {
    auto* facade = page->facade();
    ASSERT_TRUE(facade);
    facade->SendNotification(game::kSetWoodRotateNotification, engine::Value(Vector3(0, 90, 0)));
    for (int i = 0; i < 40; ++i) Step();
    const engine::Quaternion expected = engine::Quaternion(glm::radians(Vector3(0, 90, 0)));
    EXPECT_LT(AngleBetween(expected, proxy->obj->transform().rotation()), 0.1f);

    ASSERT_FALSE(proxy->objParts.empty());
    const Ref<GameObject> part = proxy->objParts[0];
    facade->SendNotification(game::kChangeCameraFollowNotification, engine::Value(std::string("no such part")));
    EXPECT_EQ(Follow().get(), &proxy->obj->gameObject());
    facade->SendNotification(game::kChangeCameraFollowNotification, engine::Value(part->name()));
    EXPECT_EQ(Follow(), part);
    for (int i = 0; i < 80; ++i) Step();
    facade->SendNotification(game::kChangeCameraFollowNotification, engine::Value(std::string("MainObj")));
    EXPECT_EQ(Follow().get(), &proxy->obj->gameObject());
}

// Leaving the block for a sub part greys the editing tools out; from the third level of the main
// set the hint and line tools fade with the undo button and the spare power bar shows.
TEST_F(InputTest, EditModeFollowsTheFocusAndFadesTheToolsOut) {
    const auto& view = *page->page();
    std::vector<Ref<engine::ui::Image>> avoids;
    for (const auto& button : {view.btn_revoke, view.btn_quest, view.btn_line}) {
        ASSERT_TRUE(button);
        auto avoid = GameObject::Create("Avoid", &button->transform());
        avoids.push_back(avoid->AddComponent<engine::ui::Image>());
        avoids.back()->color.a = 0;
    }
    ASSERT_TRUE(view.power_help);
    engine::Transform* spare = view.power_help->transform().Find("PowerA");
    ASSERT_TRUE(spare);
    Ref<GameObject> powerA(&spare->gameObject());
    ASSERT_GT(game::ToolProxy::LevelNumber(), 2);

    page->SetEditMode(false);
    for (const auto& button : {view.btn_revoke, view.btn_quest, view.btn_line, view.btn_rest})
        EXPECT_FALSE(button->interactable) << button->gameObject().name();
    for (int i = 0; i < 30; ++i) Step();
    for (const auto& avoid : avoids) EXPECT_FLOAT_EQ(avoid->color.a, 1.f) << avoid->transform().parent()->gameObject().name();
    EXPECT_TRUE(powerA->activeSelf());

    // Back on the block: the tools fade in again.
    page->SetEditMode(true);
    for (int i = 0; i < 30; ++i) Step();
    for (const auto& avoid : avoids) EXPECT_FLOAT_EQ(avoid->color.a, 0.f);
    EXPECT_FALSE(powerA->activeSelf());
    for (const auto& button : {view.btn_revoke, view.btn_quest, view.btn_line}) EXPECT_TRUE(button->interactable);
    // Nothing to undo yet: the reset button stays off.
    EXPECT_EQ(view.btn_rest->interactable, !proxy->recordList.empty());
}

}  // namespace
