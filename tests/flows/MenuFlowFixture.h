#pragma once
// The menu against the local server from the logo scene on, driven by taps on the screen: the
// start, the cover's taps, the title pages, and a save record left by an earlier run.
#include <filesystem>
#include <string>

#include "data/DataMgr.h"
#include "data/UserData.h"
#include "engine/scene/SceneManager.h"
#include "engine/ui/RectTransform.h"
#include "flows/ServerFlowFixture.h"
#include "framework/managers/GlobalMgr.h"
#include "framework/screens/VUIMgr.h"
#include "framework/startup/StartUpTypes.h"
#include "menu/MenuNames.h"
#include "menu/MenuPageMediator.h"
#include "net/NetNames.h"

namespace startup_flow {

inline constexpr float kOpening = 5.f;

class MenuFlowFixture : public ServerFlowTest {
protected:
    MenuFlowFixture() { game::RegisterStartUpScenes(context->scenes()); }

    // From the logo scene to the menu page's registration.
    void StartGame() {
        ASSERT_TRUE(context->scenes().LoadScene(game::kLogoSceneName));
        ASSERT_TRUE(WaitFor([&] { return Mediator() != nullptr; }, 20)) << "the menu page registered";
    }
    std::shared_ptr<game::MenuPageMediator> Mediator() {
        return std::dynamic_pointer_cast<game::MenuPageMediator>(
            context->facade().RetrieveMediator(std::string(game::MenuPageMediator::kTypeName)));
    }
    engine::Ref<game::UIMenuPage> Page() {
        auto m = Mediator();
        return m ? m->page() : engine::Ref<game::UIMenuPage>();
    }
    // A tap at the centre of a widget, by the real input path.
    void Tap(engine::Transform& widget) {
        auto* rect = engine::ui::AsRectTransform(&widget);
        ASSERT_NE(rect, nullptr);
        input.Click(rect->screenRect().center());
        while (input.pendingFrames() > 0) Step();
        Step();
    }
    void TapCover() {
        auto page = Page();
        ASSERT_TRUE(page && page->btn_cover);
        Tap(page->btn_cover->transform());
    }
    bool CoverTakesTaps() {
        auto page = Page();
        return page && page->coverCg && page->coverCg->blocksRaycasts && page->btn_cover->interactable;
    }
    bool LoginPanelOpen() const { return game::VUIMgr::Instance()->IsActive(game::kLoginPanelName); }
    // The title pages are on show: the cover has gone, Crafting has come in and the notice board opened.
    bool TitlePagesOpen() {
        auto page = Page();
        if (!page || !page->coverCg || page->coverCg->gameObject().activeSelf()) return false;
        return page->mainAnimator && page->mainAnimator->GetCurrentAnimatorStateInfo(4).IsName("0_right") &&
               game::VUIMgr::Instance()->IsActive(game::kNoticePanelName);
    }
    bool SignedIn() const { return game::UserData::Get().curLoginStatus == game::LoginState::success; }
    // A save record on disk, as an earlier run left it; the run itself starts signed out.
    void LeaveASaveFile(int dlcType = 0) {
        ASSERT_TRUE(SignInAndLogIn().is_object());
        game::UserData::Get().saveData.dlcType = dlcType;
        ASSERT_TRUE(game::UserData::SaveGameData());
        ASSERT_TRUE(game::DataMgr::Instance()->HasSaveFile());
        game::UserData::Get().curLoginStatus = game::LoginState::wait;
        game::UserData::Get().lastLoginStatus = game::LoginState::wait;
    }
    // The SDK reports itself ready only `seconds` after the start-up initialised it.
    void SetSdkInitDelay(float seconds) {
        game::SdkDesktopConfig config;
        config.server = server_->BaseUrl();
        config.account = "seed-adult";
        config.ageGroup = game::SdkAgeGroup::adult;
        config.answerDelay = 0;
        config.initDelay = seconds;
        Configure(config);
    }
    // The login's chain has ended (its last step closed the login panel).
    bool LoginEnded() { return SignedIn() && !LoginPanelOpen(); }
    // A run whose save holds the expansion, from the logo to the title pages (one tap on the cover).
    void OpenTitlePagesWithASavedExpansion() {
    LeaveASaveFile(1);
    game::GlobalMgr::Instance()->dlcType = 1;
    StartGame();
    ASSERT_TRUE(WaitFor([&] { return SignedIn(); }, 20));
    RunFor(kOpening + 1.f);  // the opening and the prompt's fade
    TapCover();
    ASSERT_TRUE(WaitFor([&] { return TitlePagesOpen(); }, 20));
    }
};

}  // namespace startup_flow
