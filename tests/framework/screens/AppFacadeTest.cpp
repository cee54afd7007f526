/*
 * Exercises AppFacade and MediatorClassRef, the component that ties a screen object to its
 * mediator, from start-up to the loss of the app context. StartUp puts the player and menu proxies
 * on the context's facade. A screen creates its mediator from a class name when it starts and
 * removes it when it is destroyed, so a test has to call Step before either effect shows. The test
 * mediators write register and remove lines to the Journal, which is compared as a whole to catch
 * extra or misplaced calls.
 */
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "account/PlayerInfoProxy.h"
#include "framework/screens/AppFacade.h"
#include "framework/screens/MediatorClassRef.h"
#include "framework/screens/StartUpCommand.h"
#include "framework/StartUpFixture.h"
#include "data/GameConfigs.h"
#include "menu/MenuProxy.h"
#include "support/LogCapture.h"

namespace {

using engine::LogLevel;
using game::AppFacade;
using game::MediatorClassRef;
using game::MenuProxy;
using game::PlayerInfoProxy;
using startup_test::Journal;
using startup_test::StartUpFixture;
using testing_support::ExpectLog;

using AppFacadeTest = StartUpFixture;

// Start-up -------------------------------------------------------------------------------------------

TEST_F(AppFacadeTest, StartUpRegistersThePlayerAndMenuProxies) {
    AppFacade* app = AppFacade::GetInstance();
    ASSERT_NE(app, nullptr);
    EXPECT_EQ(&app->facade(), &facade());
    // Getting the instance is enough to register the start-up command; the proxies wait for
    // StartUp.
    EXPECT_TRUE(facade().HasCommand(game::kStartUpNotification));
    EXPECT_FALSE(facade().HasProxy("PlayerInfoProxy"));
    EXPECT_FALSE(facade().HasProxy("MenuProxy"));

    app->StartUp();

    auto player = facade().RetrieveProxy<PlayerInfoProxy>("PlayerInfoProxy");
    ASSERT_NE(player, nullptr);
    EXPECT_EQ(player->ProxyName(), "PlayerInfoProxy");
    EXPECT_TRUE(player->showGold && player->showPower && player->showAdd);
    auto menu = facade().RetrieveProxy<MenuProxy>("MenuProxy");
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menu->ProxyName(), "MenuProxy");
    EXPECT_EQ(menu->chapterCount[0], 63);
    EXPECT_EQ(menu->chapterCount[1], 10);
    EXPECT_EQ(menu->pageNames,
              (std::vector<std::string>{"Crafting", "Exhibition", "Challenge", "Achievement", "Settings"}));
    EXPECT_EQ(menu->lastPageIdx, -1);
    EXPECT_EQ(menu->newMapId, -1);
}

// Loading the menu scene again (a back-to-top reset) starts up again on the same facade; the new
// proxies replace the old ones and start from their registration state.
TEST_F(AppFacadeTest, ASecondStartUpReplacesTheProxiesOnTheSameFacade) {
    AppFacade* first = AppFacade::GetInstance();
    ASSERT_NE(first, nullptr);
    first->StartUp();
    auto oldPlayer = facade().RetrieveProxy("PlayerInfoProxy");
    auto oldMenu = facade().RetrieveProxy<MenuProxy>("MenuProxy");
    ASSERT_NE(oldMenu, nullptr);
    // Moves the old proxy away from its registration state, so that values carried over to the new
    // one would show below.
    oldMenu->starUpFlag = oldMenu->finishBack = oldMenu->tapFlag = true;
    oldMenu->pageIdx = 3;
    oldMenu->menuState = MenuProxy::MenuStateEnum::TitleMap;

    AppFacade* second = AppFacade::GetInstance();
    // A context keeps one AppFacade, so the second start-up meets the proxies of the first and has
    // to replace them.
    EXPECT_EQ(second, first);
    second->StartUp();

    auto newPlayer = facade().RetrieveProxy("PlayerInfoProxy");
    auto newMenu = facade().RetrieveProxy<MenuProxy>("MenuProxy");
    ASSERT_NE(newPlayer, nullptr);
    ASSERT_NE(newMenu, nullptr);
    EXPECT_NE(newPlayer, oldPlayer);
    EXPECT_NE(newMenu, oldMenu);
    EXPECT_FALSE(newMenu->starUpFlag || newMenu->finishBack || newMenu->tapFlag);
    EXPECT_EQ(newMenu->pageIdx, 0);
    EXPECT_EQ(newMenu->menuState, MenuProxy::MenuStateEnum::Title);
}

// The back-to-top reset removes both proxies; the next start-up brings them back.
TEST_F(AppFacadeTest, StartUpAfterTheProxiesWereRemovedRegistersThemAgain) {
    AppFacade::GetInstance()->StartUp();
    facade().RemoveProxy("MenuProxy");
    facade().RemoveProxy("PlayerInfoProxy");
    // With no earlier proxy to replace, start-up has to work just as it does the first time.
    AppFacade::GetInstance()->StartUp();
    EXPECT_NE(facade().RetrieveProxy<MenuProxy>("MenuProxy"), nullptr);
    EXPECT_NE(facade().RetrieveProxy<PlayerInfoProxy>("PlayerInfoProxy"), nullptr);
}

TEST_F(AppFacadeTest, MenuProxyRegistrationResetsTheMenuState) {
    // The fields are changed before the proxy is registered, so the values checked afterwards come
    // from registration and not from the constructor.
    auto menu = std::make_shared<MenuProxy>();
    menu->pageIdx = 4;
    menu->lastPageIdx = 2;
    menu->newMapId = 7;
    menu->menuState = MenuProxy::MenuStateEnum::SubTitle;
    // Sets all seven flags through pointers, so each one has something to reset.
    for (bool* flag : {&menu->finishBack, &menu->boderFlag, &menu->subLockFlag, &menu->mainLockFlag,
                       &menu->starUpFlag, &menu->endFlag, &menu->tapFlag})
        *flag = true;
    // Also set before registration, but expected to survive it.
    menu->tipsArray = {"G_tip_1"};

    facade().RegisterProxy(menu);

    EXPECT_EQ(menu->pageIdx, 0);
    EXPECT_EQ(menu->lastPageIdx, -1);
    EXPECT_EQ(menu->newMapId, -1);
    EXPECT_EQ(menu->menuState, MenuProxy::MenuStateEnum::Title);
    EXPECT_FALSE(menu->finishBack || menu->boderFlag || menu->subLockFlag || menu->mainLockFlag ||
                 menu->starUpFlag || menu->endFlag || menu->tapFlag);
    // The tips a level launch left are the loading panel's, not part of the menu state.
    EXPECT_EQ(menu->tipsArray, std::vector<std::string>{"G_tip_1"});
}

TEST_F(AppFacadeTest, MenuProxyRegistrationLoadsTheSharedTablesOnlyWhenTheTextsAreMissing) {
    auto& configs = game::GameConfigs::Get();
    // Null texts are the condition for loading, so the test depends on starting from a context
    // that has none.
    ASSERT_TRUE(configs.analysisConfig.is_null()) << "a new context has no texts yet";
    facade().RegisterProxy(std::make_shared<MenuProxy>());
    EXPECT_TRUE(configs.analysisConfig.contains("G_404"));
    // The material table is filled by the same registration, though only the texts decide whether
    // to load.
    EXPECT_FALSE(configs.materialConfigs.empty());

    facade().RemoveProxy("MenuProxy");
    // A table with a single made-up entry stands for texts already loaded. A reload would bring in
    // others, such as G_404, and change the size.
    configs.analysisConfig = engine::Json{{"G_1", {{"english", "kept"}}}};
    facade().RegisterProxy(std::make_shared<MenuProxy>());
    EXPECT_EQ(configs.analysisConfig.size(), 1u) << "loaded texts are not reloaded";
}

TEST_F(AppFacadeTest, EachAppContextHasItsOwnFacade) {
    AppFacade::GetInstance()->StartUp();
    // From here facade() is the new context's, so the proxies registered above must not be found
    // on it.
    RestartContext();
    AppFacade* app = AppFacade::GetInstance();
    ASSERT_NE(app, nullptr);
    EXPECT_EQ(&app->facade(), &facade());
    // The command is registered once per context, here by the GetInstance call on the new one.
    EXPECT_TRUE(facade().HasCommand(game::kStartUpNotification));
    EXPECT_FALSE(facade().HasProxy("MenuProxy"));

    context.reset();
    // Without a context there is no facade to wrap, and the result is null.
    EXPECT_EQ(AppFacade::GetInstance(), nullptr);
    MakeContext();
}

// Screens and their mediators ---------------------------------------------------------------------

struct ScreenCase {
    const char* label;
    // Looked up as a class when the screen starts; empty means that the screen wants no mediator.
    std::string className;
    std::string mediatorName;
    bool makesMediator;
    std::optional<LogLevel> logLevel;  // the one line expected, if any
    // Part of the expected log line; not used when logLevel is empty.
    std::string logFragment;
};

// A screen's mediator appears when the screen starts and goes when the screen is destroyed. A
// screen that makes none never removes the mediator of another screen that uses its name.
TEST_F(AppFacadeTest, AScreenMakesItsMediatorFromTheClassNameOnStart) {
    // One row makes a mediator. Two make none without a word: an empty and an unknown class name.
    // The last two name a class that exists but is no mediator, and log one error each.
    const std::vector<ScreenCase> cases = {
        {"configured name", "TestScreenMediator", "LoginMediator", true, std::nullopt, ""},
        {"no class name", "", "LoginMediator", false, std::nullopt, ""},
        {"unknown class: silently nothing", "NoSuchMediator", "LoginMediator", false, std::nullopt, ""},
        {"a proxy class", "TestNotAMediator", "LoginMediator", false, LogLevel::Error, "is not of the requested kind"},
        {"a component class", "MediatorClassRef", "LoginMediator", false, LogLevel::Error,
         "[AppFacade.ConnectMediator] \"MediatorClassRef\" is not a mediator class"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        // For the screens that make no mediator: another screen's mediator under the same name.
        std::shared_ptr<engine::mvc::Mediator> bystander;
        if (!c.makesMediator) {
            // Built with an empty view reference and registered under the screen's own mediator
            // name, so a screen that wrongly removes or replaces by name would be caught.
            bystander = std::make_shared<startup_test::ScreenMediator>(c.mediatorName, engine::Ref<engine::GameObject>());
            ASSERT_TRUE(facade().RegisterMediator(bystander));
        }
        // Cleared after the bystander is registered, so that its own line does not count as the
        // screen's.
        Journal().clear();
        // Drains the lines captured so far; the count below then covers this screen's start only.
        testing_support::TakeLines();

        auto screen = MakeScreen("UILoginPanel", c.className, c.mediatorName);
        ASSERT_TRUE(screen);
        if (c.makesMediator) {
            EXPECT_FALSE(facade().HasMediator(c.mediatorName)) << "made before the screen started";
        }
        {
            std::optional<ExpectLog> expect;
            // Built only for rows that expect a line. The enclosing block ends the expectation
            // right after the frame in which the screen starts.
            if (c.logLevel) expect.emplace(*c.logLevel, c.logFragment);
            Step();
        }
        const auto lines = testing_support::TakeLines();
        // The exact count also catches lines that nobody expected, above all for the silent rows.
        EXPECT_EQ(lines.size(), c.logLevel ? 1u : 0u);

        auto registered = facade().RetrieveMediator(c.mediatorName);
        // Holds for each row: the name belongs either to the screen's mediator or to the
        // bystander.
        ASSERT_NE(registered, nullptr);
        if (c.makesMediator) {
            EXPECT_TRUE(registered->ViewComponent() == screen);
            EXPECT_EQ(Journal(), std::vector<std::string>{"register LoginMediator"});
        } else {
            // The failed or skipped creation must leave the other mediator in place.
            EXPECT_EQ(registered, bystander);
            EXPECT_TRUE(Journal().empty());
        }

        engine::Destroy(screen);
        Step();
        if (c.makesMediator) {
            EXPECT_FALSE(facade().HasMediator(c.mediatorName));
            EXPECT_EQ(Journal(), (std::vector<std::string>{"register LoginMediator", "remove LoginMediator"}));
        } else {
            // The screen made no mediator, so its destruction must not touch this one. It is then
            // removed by hand, because the next row uses the same name.
            EXPECT_EQ(facade().RetrieveMediator(c.mediatorName), bystander);
            facade().RemoveMediator(c.mediatorName);
        }
    }
}

// Two screens configured with one mediator name: the second registration is ignored, and
// whichever screen goes first, only the first screen's own destruction removes the mediator.
TEST_F(AppFacadeTest, TwoScreensWithOneMediatorNameKeepTheFirstMediator) {
    // Runs both orders of destruction, since the outcome after the first one differs.
    for (bool firstGoesFirst : {true, false}) {
        SCOPED_TRACE(firstGoesFirst ? "first screen destroyed first" : "second screen destroyed first");
        Journal().clear();
        auto first = MakeScreen("First", "TestScreenMediator", "Shared");
        // The first screen starts a frame before the second is made, which settles whose
        // registration wins.
        Step();
        auto second = MakeScreen("Second", "TestScreenMediator", "Shared");
        {
            ExpectLog ignored(LogLevel::Warning, "a mediator named \"Shared\" is already registered");
            Step();
        }
        ASSERT_NE(facade().RetrieveMediator("Shared"), nullptr);
        // The view tells the mediators apart, as both would carry the same name.
        EXPECT_TRUE(facade().RetrieveMediator("Shared")->ViewComponent() == first);
        EXPECT_EQ(Journal(), std::vector<std::string>{"register Shared"});

        auto goesFirst = firstGoesFirst ? first : second;
        auto goesSecond = firstGoesFirst ? second : first;
        engine::Destroy(goesFirst);
        Step();
        // If the first screen goes first, the mediator goes with it. If the second goes first, the
        // mediator stays, because that screen never owned it.
        EXPECT_EQ(facade().HasMediator("Shared"), !firstGoesFirst);
        engine::Destroy(goesSecond);
        Step();
        EXPECT_FALSE(facade().HasMediator("Shared"));
        // One removal in either order: the second screen's destruction adds none.
        EXPECT_EQ(Journal(), (std::vector<std::string>{"register Shared", "remove Shared"}));
    }
}

TEST_F(AppFacadeTest, ScreensWithoutANameGetDistinctGuidNames) {
    auto a = MakeScreen("A", "TestScreenMediator", "");
    auto b = MakeScreen("B", "TestScreenMediator", "");
    Step();
    // Starting the screen writes the generated name back into the component. It is copied here
    // because the component of the first screen is destroyed below.
    const std::string nameA = a->GetComponent<MediatorClassRef>()->mediatorName;
    const std::string nameB = b->GetComponent<MediatorClassRef>()->mediatorName;
    EXPECT_TRUE(startup_test::IsGuid(nameA)) << nameA;
    EXPECT_TRUE(startup_test::IsGuid(nameB)) << nameB;
    EXPECT_NE(nameA, nameB);
    ASSERT_NE(facade().RetrieveMediator(nameA), nullptr);
    EXPECT_TRUE(facade().RetrieveMediator(nameA)->ViewComponent() == a);
    EXPECT_TRUE(facade().RetrieveMediator(nameB)->ViewComponent() == b);

    // The stored name is the one the removal uses.
    engine::Destroy(a);
    Step();
    EXPECT_FALSE(facade().HasMediator(nameA));
    // Removal goes by the name of the destroyed screen, so the other mediator stays.
    EXPECT_TRUE(facade().HasMediator(nameB));
}

TEST_F(AppFacadeTest, ConnectFormsStoreTheirNamesAndDisconnectRemoves) {
    auto holder = engine::GameObject::Create("UIManualPanel");
    auto ref = holder->AddComponent<MediatorClassRef>();
    Step();  // empty class name: starting connects nothing
    EXPECT_TRUE(Journal().empty());
    // The view is the object that carries the component, even while nothing is connected.
    EXPECT_TRUE(ref->GetView() == holder);

    ref->Connect("TestScreenMediator", "Manual");
    EXPECT_EQ(ref->GetClassRef(), "TestScreenMediator");
    EXPECT_EQ(ref->GetName(), "Manual");
    EXPECT_TRUE(facade().HasMediator("Manual"));
    // Takes no name: it removes the mediator under the name that Connect stored.
    ref->Disconnect();
    EXPECT_FALSE(facade().HasMediator("Manual"));

    // Leaves no stored name, so the one-argument form has to generate a GUID and store it.
    ref->mediatorName.clear();
    ref->Connect("TestScreenMediator");
    const std::string generated = ref->mediatorName;
    EXPECT_TRUE(startup_test::IsGuid(generated)) << generated;
    EXPECT_EQ(ref->GetName(), generated);
    EXPECT_TRUE(facade().HasMediator(generated));

    ref->Disconnect();
    // Without arguments both stored names are used again, so the mediator returns under the same
    // GUID instead of a fresh one.
    ref->Connect();
    EXPECT_TRUE(facade().HasMediator(generated));
    // The last two registrations carry the same generated name, with its removal between them.
    EXPECT_EQ(Journal(), (std::vector<std::string>{"register Manual", "remove Manual", "register " + generated,
                                                   "remove " + generated, "register " + generated}));
}

TEST_F(AppFacadeTest, ScreensStillUpWhenTheContextGoesNeedNoFacade) {
    auto screen = MakeScreen("UILoginPanel", "TestScreenMediator", "LoginMediator");
    Step();
    ASSERT_TRUE(facade().HasMediator("LoginMediator"));
    context.reset();  // no error line: the facade went first
    // There is no remove line: the mediator is dropped with the facade without being told.
    EXPECT_EQ(Journal(), std::vector<std::string>{"register LoginMediator"});
    MakeContext();
}

}  // namespace
