#pragma once
// A level of the carving page headless: the packaged and generated content, the page manager's
// UI root and the level scenes registered as the app registers them. PlayLevel loads the level
// scene of a content set for a level number and runs the frame in which its page starts (the
// mediator registers, builds the level and starts play).
#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "carving/CarvingNames.h"
#include "carving/CarvingTypes.h"
#include "carving/ToolPageMediator.h"
#include "carving/ToolProxy.h"
#include "engine/app/AppContext.h"
#include "engine/mvc/Facade.h"
#include "engine/scene/SceneManager.h"
#include "framework/managers/GlobalMgr.h"
#include "framework/screens/AppFacade.h"
#include "framework/screens/ScreenNames.h"
#include "support/ScreenFixture.h"

namespace carving_test {

// Hears what the page tells the menu.
class MenuProbe : public engine::mvc::Mediator {
public:
    MenuProbe() : Mediator("MenuProbe", {}) {}
    std::vector<std::string> ListNotificationInterests() const override {
        return {std::string(game::kBackToMenuNotification), std::string(game::kLineUiGreyNotification)};
    }
    void HandleNotification(const engine::mvc::Notification& n) override { heard.push_back(n.name); }
    std::vector<std::string> heard;
};

class CarvingFixture : public testing_support::ScreenFixture {
protected:
    CarvingFixture() { game::RegisterCarvingScenes(context->scenes()); }

    // Loads the level and runs its first frame; the page's mediator, or none.
    std::shared_ptr<game::ToolPageMediator> PlayLevel(int dlcType, int level) {
        auto* global = game::GlobalMgr::Instance();
        global->dlcType = dlcType;
        global->nowLevel = level;
        const std::string_view scene = dlcType == 0 ? game::kWoodSceneName : game::kOvankSceneName;
        EXPECT_TRUE(context->scenes().LoadScene(scene, engine::LoadSceneMode::Additive));
        context->scenes().SetActiveScene(scene);
        Step();
        return Mediator();
    }
    std::shared_ptr<game::ToolPageMediator> Mediator() const {
        auto* facade = engine::mvc::Facade::Current();
        return facade ? facade->RetrieveMediator<game::ToolPageMediator>(game::ToolPageMediator::kTypeName) : nullptr;
    }
    std::shared_ptr<game::ToolProxy> Proxy() const {
        auto* facade = engine::mvc::Facade::Current();
        return facade && facade->HasProxy(game::kToolProxyName) ? facade->RetrieveProxy<game::ToolProxy>(game::kToolProxyName)
                                                                : nullptr;
    }
    // The names of the cells and pieces of the current grid.
    static std::set<std::string> GridNames() {
        std::set<std::string> names;
        for (const auto& cell : game::GlobalMgr::Instance()->gridList())
            if (cell) names.insert(cell->name());
        return names;
    }
};

// One level of the main set built and started before each test (the mortise-and-tenon of level
// 103 unless a test class asks for another): its page's mediator and its proxy.
class LevelPageFixture : public CarvingFixture {
protected:
    explicit LevelPageFixture(int level = 103) : level_(level) {}
    void SetUp() override {
        CarvingFixture::SetUp();
        page = PlayLevel(0, level_);
        ASSERT_TRUE(page && page->built());
        proxy = Proxy();
    }

    std::shared_ptr<game::ToolPageMediator> page;
    std::shared_ptr<game::ToolProxy> proxy;

private:
    int level_;
};

}  // namespace carving_test
