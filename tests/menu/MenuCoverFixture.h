#pragma once
// The menu scene loaded beside a headless game on the scripted transport (NetFixture): the menu
// page registered with its mediator, a new save record, the player logged in.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "data/UserData.h"
#include "engine/mvc/Facade.h"
#include "engine/scene/SceneManager.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "framework/screens/VUIMgr.h"
#include "framework/startup/StartUpTypes.h"
#include "menu/MenuNames.h"
#include "menu/MenuPageMediator.h"
#include "net/NetFixture.h"

namespace menu_test {

class MenuCoverFixture : public startup_flow::NetFixture {
protected:
    MenuCoverFixture() {
        fake->SetDefault(Ok({{"success", true}}));
        game::UserData::ResetSaveData();
        game::UserData::Get().userId = 1000;
        engine::GameObject::Create("EventSystem")->AddComponent<engine::ui::EventSystem>();
        game::RegisterStartUpScenes(context->scenes());
        EXPECT_TRUE(context->scenes().LoadScene(game::kMenuSceneName, engine::LoadSceneMode::Additive));
        Step(2);
        mediator = std::dynamic_pointer_cast<game::MenuPageMediator>(
            context->facade().RetrieveMediator(game::MenuPageMediator::kTypeName));
        EXPECT_TRUE(mediator) << "the menu page registered its mediator";
        if (mediator) page = mediator->page();
    }

    // A tap at the centre of the widget, by the real input path.
    void Tap(const engine::Ref<engine::ui::Button>& button) {
        ASSERT_TRUE(button);
        auto* rect = engine::ui::AsRectTransform(&button->transform());
        ASSERT_NE(rect, nullptr);
        input.Click(rect->screenRect().center());
        while (input.pendingFrames() > 0) Step();
        Step();
    }

    // The cover tapped away and the notice board put away, as its OK does.
    void OpenTitlePages() {
        mediator->TapNextPage();
        RunFor(5);
        auto* ui = game::VUIMgr::Instance();
        ASSERT_TRUE(ui->IsActive(game::kNoticePanelName));
        ui->Close(game::kNoticePanelName);
        page->mainMenuCg->blocksRaycasts = true;
        Step();
    }

    void Send(std::string_view name, engine::Value body = {}) { context->facade().SendNotification(name, std::move(body)); }

    // The alpha of a button's "Dot".
    static float DotOf(const engine::Ref<engine::ui::Button>& button) {
        engine::Transform* dot = button ? button->transform().Find("Dot") : nullptr;
        auto image = dot ? dot->gameObject().GetComponent<engine::ui::Image>() : engine::Ref<engine::ui::Image>();
        return image ? image->color.a : -1.f;
    }

    std::shared_ptr<game::MenuPageMediator> mediator;
    engine::Ref<game::UIMenuPage> page;
};

}  // namespace menu_test
