// The carving page's shell: the start of play, the notifications it handles, its click latch,
// the back button and the contact slow-down of its block.
#include <gtest/gtest.h>

#include "carving/CarvingFixture.h"
#include "carving/ColliderController.h"
#include "engine/physics/Collision.h"
#include "engine/physics/MeshCollider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/Camera.h"
#include "engine/tween/TweenManager.h"
#include "engine/ui/HorizontalOrVerticalLayoutGroup.h"
#include "framework/screens/ScreenNames.h"
#include "support/LogCapture.h"

namespace {

using carving_test::CarvingFixture;

// Drives a built carving page through notifications, clicks and direct calls, then reads the
// outcome from the proxy's flags, the view's widgets and what a probe mediator heard. SetUp plays
// the level first, takes the proxy and view from it, and registers the probe last, so the probe
// hears what is sent once the level is up. The intro, the back button's pause and the zoom take
// time, so those tests run the clock between checks, and the order of the waits matters. Grid
// cells and escape actions come from the GlobalMgr singleton that the running level has filled.
class PageShellTest : public CarvingFixture {
protected:
    void SetUp() override {
        CarvingFixture::SetUp();
        page = PlayLevel(0, 101);
        // A fatal failure here leaves SetUp, and GoogleTest then skips the test body, so no test
        // dereferences a page that was not built.
        ASSERT_TRUE(page && page->built());
        proxy = Proxy();
        view = page->page();
        listener = std::make_shared<carving_test::MenuProbe>();
        engine::mvc::Facade::Current()->RegisterMediator(listener);
    }
    void Send(std::string_view name, engine::Value body = {}) { engine::mvc::Facade::Current()->SendNotification(name, std::move(body)); }

    std::shared_ptr<game::ToolPageMediator> page;
    std::shared_ptr<game::ToolProxy> proxy;
    // Unlike the shared pointers beside it, this reference turns false when its page object is
    // destroyed, which the destroy test checks.
    engine::Ref<game::UIToolPage> view;
    std::shared_ptr<carving_test::MenuProbe> listener;
};

TEST_F(PageShellTest, PlayStartsInBoxModeWithTheIntroZoomAndTheToolBarsEntry) {
    EXPECT_TRUE(proxy->boxMode);
    EXPECT_FALSE(proxy->canClickDown);
    EXPECT_TRUE(proxy->canRotateScreen);  // box mode lets the camera orbit
    EXPECT_EQ(game::GlobalMgr::Instance()->gridIndex, -1);
    EXPECT_TRUE(game::GlobalMgr::Instance()->isUpdateLine);
    EXPECT_FALSE(view->btn_frame->interactable);
    auto* tweens = engine::TweenManager::Current();
    EXPECT_TRUE(tweens->IsTweening(game::kFieldOfViewTween));
    const auto& escapes = game::GlobalMgr::Instance()->exitSequence();
    EXPECT_EQ(escapes.back().name, game::kToolBackAction);
    // The main part stands in its carving pose.
    const auto& pose = proxy->configJson->Config.MainParts.VecInfo;
    EXPECT_NEAR(proxy->obj->localPosition().y, pose.OriginPos[1], 1e-6);

    // The checks follow the intro's timeline: the layout group is off and the entry state runs at
    // 0.3 s, the help button has its new parent by 0.4 s, and 5.4 s is enough for the zoom to end.
    RunFor(0.3f);
    auto layout = view->makeCanvasGroup->gameObject().GetComponent<engine::ui::HorizontalOrVerticalLayoutGroup>();
    ASSERT_TRUE(layout);
    EXPECT_FALSE(layout->enabled());
    EXPECT_TRUE(view->makeAnimator->GetCurrentAnimatorStateInfo(1).IsName(game::kIntoState));
    RunFor(0.1f);
    EXPECT_EQ(view->power_help->transform().parent(), view->btn_quest->transform().parent());
    RunFor(5.f);
    EXPECT_FALSE(tweens->IsTweening(game::kFieldOfViewTween));
    EXPECT_NEAR(engine::Camera::main()->fieldOfView, 32.f, 1e-3f);  // the level's Distance is 0
}

TEST_F(PageShellTest, ButtonStateNotificationsSwitchTheToolBars) {
    Send(game::kSetButtonStateNotification, engine::Value(true));
    EXPECT_TRUE(view->toolCanvasGroup->blocksRaycasts);
    EXPECT_TRUE(view->makeCanvasGroup->blocksRaycasts);
    Send(game::kSetButtonStateNotification, engine::Value(false));
    EXPECT_FALSE(view->toolCanvasGroup->blocksRaycasts);
    EXPECT_FALSE(view->scrollCanvasGroup->interactable);
    Send(game::kWinToNextNotification);  // asks for nothing
    EXPECT_TRUE(Mediator());
}

TEST_F(PageShellTest, TheOutlineSwitchTogglesTheBlockLinesAndTheLatchHoldsPressesBack) {
    Send(game::kSetButtonStateNotification, engine::Value(true));
    Click(view->btn_frameSwitch);
    EXPECT_FALSE(proxy->frameSwitch);
    EXPECT_FALSE(proxy->vectorLine->gameObject().activeSelf());
    EXPECT_TRUE(proxy->enableButtons);  // the switch releases the latch itself
    // While an action holds the latch a press does nothing.
    proxy->enableButtons = false;
    Click(view->btn_frameSwitch);
    // The first press left frameSwitch false, so a press that slipped past the latch would turn it
    // true and show here.
    EXPECT_FALSE(proxy->frameSwitch);
    proxy->enableButtons = true;
    Click(view->btn_frameSwitch);
    EXPECT_TRUE(proxy->frameSwitch);
    EXPECT_TRUE(proxy->vectorLine->gameObject().activeSelf());
}

TEST_F(PageShellTest, BackWhileCarvingSendsBackToMenuOnceAfterAPause) {
    Send(game::kSendButtonClickNotification, engine::Value(std::string("btn_back")));
    EXPECT_TRUE(listener->heard.empty());
    // The button and the back key are shut off at once, before anything is sent, so a second press
    // during the pause cannot send the pair again.
    EXPECT_FALSE(view->btn_back->interactable);
    EXPECT_FALSE(game::GlobalMgr::Instance()->esckeyEnable);
    RunFor(0.35f);
    EXPECT_EQ(listener->heard, (std::vector<std::string>{std::string(game::kLineUiGreyNotification),
                                                         std::string(game::kBackToMenuNotification)}));
    // The back key is paused: a press does nothing more.
    input.PressKey(engine::KeyCode::Escape);
    Play();
    RunFor(0.5f);
    EXPECT_EQ(listener->heard.size(), 2u);
    // A name no button bears does nothing.
    Send(game::kSendButtonClickNotification, engine::Value(std::string("btn_nothing")));
}

TEST_F(PageShellTest, TheMenuDestroysThePageAndItsProxyGoesWithIt) {
    Send(game::kDestroyToolMediatorNotification);
    Step();
    EXPECT_FALSE(view);
    // The fixture still holds its own page and proxy pointers, so the check asks the lookups
    // instead: they must no longer find either one.
    EXPECT_FALSE(Mediator());
    EXPECT_FALSE(Proxy());
}

TEST_F(PageShellTest, TheBlocksFirstContactSlowsItOnceUntilRearmed) {
    auto controller = proxy->obj->gameObject().GetComponent<game::ColliderController>();
    ASSERT_TRUE(controller);
    EXPECT_EQ(controller->proxy.lock(), proxy);
    auto body = proxy->obj->gameObject().GetComponent<engine::Rigidbody>();
    body->SetVelocity({1, 0, 0});
    engine::Collision contact;
    auto other = game::GlobalMgr::Instance()->subNoEditorList[0].front();
    contact.collider = other->GetComponent<engine::MeshCollider>();
    controller->OnCollisionEnter(contact);
    // A speed of 1 drops to 0.3. Scaling again would give 0.09, so the unchanged 0.3 after the
    // second contact shows that the first one used up the slow-down.
    EXPECT_NEAR(body->velocity().x, 0.3f, 1e-6f);
    controller->OnCollisionEnter(contact);
    EXPECT_NEAR(body->velocity().x, 0.3f, 1e-6f);
    controller->restTag = true;
    // A contact without a collider must not use up the rearmed slow-down, so restTag has to stay
    // true for the next real contact.
    engine::Collision gone;  // the other side no longer exists
    controller->OnCollisionEnter(gone);
    EXPECT_TRUE(controller->restTag);
}

TEST_F(PageShellTest, CollidersSwitchOnceForTheSameValueUnlessForced) {
    auto* manager = &proxy->managerObj->transform();
    auto cell = game::GlobalMgr::Instance()->GetMainGrid().front();
    auto collider = cell->GetComponent<engine::MeshCollider>();
    // Switching one collider off directly leaves flagCollider true, so the two disagree. The plain
    // call trusts the flag and skips the cells, while the Flag variant sets them regardless. The
    // later call with false differs from the flag, so it reaches the cells and updates the flag.
    collider->SetEnabled(false);
    page->EnableAllCollider(*manager, true);  // the flag says they are on already
    EXPECT_FALSE(collider->enabled());
    page->EnableAllColliderFlag(*manager, true);
    EXPECT_TRUE(collider->enabled());
    page->EnableAllCollider(*manager, false);
    EXPECT_FALSE(collider->enabled());
    EXPECT_FALSE(proxy->flagCollider);
}

}  // namespace
