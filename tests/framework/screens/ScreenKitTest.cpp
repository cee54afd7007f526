// The screen kit: one registration per screen, recorded by panel name; the game's screens as
// registered against their templates; page views whose property names are their fields' names;
// click tables pressed through the real input path.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "framework/PanelFixture.h"
#include "engine/assets/Bundle.h"
#include "engine/assets/Template.h"
#include "engine/core/Properties.h"
#include "engine/mvc/Facade.h"
#include "engine/tween/TweenManager.h"
#include "framework/screens/ScreenKit.h"
#include "framework/screens/ScreenNames.h"
#include "support/LogCapture.h"

namespace panel_test {
namespace {

using engine::GameObject;
using engine::Ref;
using engine::ui::Button;
using game::ClickTable;

// A page view with a plain button, one whose handler wants the pressed button, one no row names,
// a list, and a button the property table leaves out.
class KitPage : public engine::Component {
public:
    static constexpr std::string_view kTypeName = "TestKitPage";
    Ref<Button> btnPlain, btnPressed, btnNoRow, btnUnlisted;
    std::vector<Ref<Button>> items;
    // The property names come out as the field names written here, so "btnPlain" is both the
    // member and the name that is bound. btnUnlisted stays a plain field, and that gap is what
    // Bind reports in the click tests.
    static void Describe(engine::Properties<KitPage>& p) { JOINERY_FIELDS(p, KitPage, btnPlain, btnPressed, btnNoRow, items); }
};
// The three empty pages give the registration test separate type names. OtherPage registers with
// no mediator or proxy, LatePage asks for a panel name already taken, and ThirdPage brings a
// mediator class already registered.
class OtherPage : public engine::Component {
public:
    static constexpr std::string_view kTypeName = "TestKitOtherPage";
};
class LatePage : public engine::Component {
public:
    static constexpr std::string_view kTypeName = "TestKitLatePage";
};
class ThirdPage : public engine::Component {
public:
    static constexpr std::string_view kTypeName = "TestKitThirdPage";
};
class KitProxy : public engine::mvc::Proxy {
public:
    static constexpr std::string_view kTypeName = "TestKitProxy";
    // The proxy passes its own type name to the base, so it can be made without arguments.
    // Creating it by name in the registration test depends on that.
    KitProxy() : Proxy(std::string(kTypeName)) {}
};

// Each handler appends one line to the list, so the text alone tells which row ran and with which
// argument. The handlers cover three shapes: no argument, the pressed button, and an index into a
// list field.
class KitMediator : public engine::mvc::Mediator {
public:
    static constexpr std::string_view kTypeName = "TestKitMediator";
    using Mediator::Mediator;

    // Where the handlers write: the test's own list, which outlives the mediator.
    std::vector<std::string>* heard = nullptr;
    // Row order matters: btnPlain stands in two rows, and only the first, OnPlain, is expected to
    // run. The btnUnlisted row points at a button missing from the page's property table. The
    // table is a member, so it dies with the mediator, which the last click tests rely on.
    ClickTable<KitPage, KitMediator> clicks{
        {&KitPage::btnPlain, &KitMediator::OnPlain},
        {&KitPage::btnPressed, &KitMediator::OnPressed},
        {&KitPage::items, &KitMediator::OnItem},
        {&KitPage::btnUnlisted, &KitMediator::OnPlain},
        {&KitPage::btnPlain, &KitMediator::OnSecondRow},
    };

    // The handlers use the list pointer without a check, so it must be set before the first click;
    // RegisterKitMediator does that before it registers the mediator.
    void OnPlain() { heard->push_back("plain"); }
    void OnPressed(Button& pressed) { heard->push_back("pressed " + pressed.gameObject().name()); }
    // The index is the button's zero-based place in the page's list, so pressing items[1] records
    // "item 1".
    void OnItem(int index) { heard->push_back("item " + std::to_string(index)); }
    void OnSecondRow() { heard->push_back("second row"); }
};

// Its handler takes its own mediator out of the facade, as closing the panel would.
class LeavingMediator : public engine::mvc::Mediator {
public:
    static constexpr std::string_view kTypeName = "TestLeavingMediator";
    using Mediator::Mediator;
    // If the last owner lets go while OnLeave is still running, this destructor sees the flag
    // still raised and records it.
    ~LeavingMediator() override {
        if (handling) diedInHandler = true;
    }
    // Static, because the mediator is already gone when the test reads the result. The value lasts
    // across mediators, so the test resets it before it starts.
    static inline bool diedInHandler = false;
    bool handling = false;
    ClickTable<KitPage, LeavingMediator> clicks{{&KitPage::btnPlain, &LeavingMediator::OnLeave}};

    // Removing the mediator drops the facade's hold on the very object whose method is running,
    // and the line after that still writes a member. Something else must therefore own the
    // mediator until the handler returns.
    void OnLeave() {
        handling = true;
        facade()->RemoveMediator(mediatorName);
        handling = false;
    }
};

TEST(RegisterScreen, RecordsAPanelsClassesOnceInItsOwnRegistry) {
    // A registry of the test's own keeps these names apart from the game's screens, and its
    // records vanish with it.
    engine::Registry r;
    // The extra parentheses are needed because the macro would otherwise split its argument at the
    // commas between the template arguments.
    EXPECT_TRUE((game::RegisterScreen<KitPage, KitMediator, KitProxy>(r, "UIKitPanel")));
    EXPECT_TRUE(game::RegisterScreen<OtherPage>(r, "UIOtherPanel"));

    // Registration must do more than note three names: the page type has to be found, and the
    // mediator and proxy have to be creatable by those names.
    EXPECT_NE(r.FindComponent("TestKitPage"), nullptr);
    EXPECT_TRUE((r.Create<engine::mvc::Mediator, std::string, Ref<GameObject>>("TestKitMediator", "m", {})));
    EXPECT_TRUE(r.Create<engine::mvc::Proxy>("TestKitProxy"));
    const game::ScreenClasses* kit = game::FindScreen("UIKitPanel", &r);
    ASSERT_NE(kit, nullptr);
    EXPECT_EQ(kit->pageView, "TestKitPage");
    EXPECT_EQ(kit->mediator, "TestKitMediator");
    EXPECT_EQ(kit->proxy, "TestKitProxy");
    const game::ScreenClasses* other = game::FindScreen("UIOtherPanel", &r);
    ASSERT_NE(other, nullptr);
    EXPECT_EQ(other->pageView, "TestKitOtherPage");
    EXPECT_TRUE(other->mediator.empty());
    EXPECT_TRUE(other->proxy.empty());
    // Without a registry argument the lookup goes to the app's registry, so a panel recorded only
    // in the local one is not found.
    EXPECT_EQ(game::FindScreen("UIKitPanel"), nullptr) << "not a screen of the app's registry";
    EXPECT_EQ(game::FindScreen("UINoPanel", &r), nullptr);

    {
        // The panel name is taken, so the new page is refused and the error names the page that
        // holds it. The braces limit the expected log to this one call.
        testing_support::ExpectLog taken(engine::LogLevel::Error, "\"UIKitPanel\" is already the screen of \"TestKitPage\"");
        EXPECT_FALSE(game::RegisterScreen<LatePage>(r, "UIKitPanel"));
    }
    {
        // Here the panel name is free, but the mediator's class name is already in the registry.
        // One clashing class refuses the whole registration, so the panel gets no record even
        // though its page type is new.
        testing_support::ExpectLog duplicate(engine::LogLevel::Error, "duplicate name \"TestKitMediator\"");
        EXPECT_FALSE((game::RegisterScreen<ThirdPage, KitMediator>(r, "UIThirdPanel")));
    }
    EXPECT_EQ(game::FindScreen("UIKitPanel", &r)->pageView, "TestKitPage") << "the first record stands";
    EXPECT_EQ(game::FindScreen("UIThirdPanel", &r), nullptr) << "refused classes leave no record";
    // Four registrations were tried and two refused, so two records remain. The table is read as
    // state of this registry rather than as a global.
    EXPECT_EQ(r.State<game::ScreenTable>().screens().size(), 2u);
}

class ScreenKitTest : public PanelFixture {};

TEST_F(ScreenKitTest, EveryScreenOfTheGameIsItsTemplatesPageViewAndMediator) {
    struct Expected {
        std::string_view panel;
        const char* pageView;
        const char* mediator;
        const char* proxy;
        // A page of a scene rather than a panel: the scene's template and the page's path in it.
        const char* sceneTemplate = nullptr;
        const char* path = nullptr;
    };
    const Expected expected[] = {
        {game::kPointPanelName, "PointPanelCtrl", "", ""},
        {game::kTipsPanelName, "TipsPanelCtrl", "", ""},
        {game::kSelectPanelName, "SelectPanelCtrl", "", ""},
        {game::kRenamePanelName, "RenamePanelCtrl", "", ""},
        {game::kLoadPanelName, "UILoadPage", "", ""},
        {game::kDialogPanelName, "UIDialogPage", "DialogPageMediator", "DialogProxy"},
        {"UIToolPage", "UIToolPage", "ToolPageMediator", "ToolProxy", "WoodScene", "ToolCanvas/UIToolPage"},
        {"UISelectScenePanel", "UISelectScenePanel", "", ""},
        {game::kMenuPageName, "UIMenuPage", "MenuPageMediator", "", "MenuScene", "MenuCanvas/UIMenuPage"},
        {game::kWinPanelName, "UIWinPage", "WinPageMediator", "WinProxy"},
    };
    const game::ScreenTable* table = registry.FindState<game::ScreenTable>();
    ASSERT_NE(table, nullptr);
    // The count is compared before the rows, so a screen registered in code but absent from this
    // list fails too. Adding a screen to the game means adding a row here.
    ASSERT_EQ(table->screens().size(), std::size(expected));
    auto bundle = context->bundles().Load("share/runtime");
    ASSERT_TRUE(bundle);
    for (const Expected& e : expected) {
        SCOPED_TRACE(std::string(e.panel));
        const game::ScreenClasses* screen = game::FindScreen(e.panel, &registry);
        ASSERT_NE(screen, nullptr);
        EXPECT_EQ(screen->pageView, e.pageView);
        EXPECT_EQ(screen->mediator, e.mediator);
        EXPECT_EQ(screen->proxy, e.proxy);

        // The template's root carries the page view, and names the mediator that was registered.
        auto tree = bundle->LoadAsset<engine::Template>(e.sceneTemplate ? std::string_view(e.sceneTemplate) : e.panel);
        ASSERT_TRUE(tree);
        // For a panel the path is empty, the walk below never runs, and the template's own root is
        // examined. For a page inside a scene the walk starts at the scene's root.
        const engine::Json* root = &tree->json();
        // Descends one name at a time: "MenuCanvas/UIMenuPage" first looks for a child
        // "MenuCanvas", then for "UIMenuPage" beneath it. A name that is not found makes root
        // null, which ends the loop and fails the assertion after it.
        for (std::string_view path = e.path ? e.path : ""; root && !path.empty();) {
            // On the last step there is no slash, find returns npos, and substr then takes
            // everything that is left.
            const std::string_view step = path.substr(0, path.find('/'));
            const engine::Json* next = nullptr;
            if (auto children = root->find("children"); children != root->end() && children->is_array())
                for (const auto& child : *children)
                    if (child.value("name", std::string()) == step) next = &child;
            root = next;
            // The extra one drops the slash. On the last step there is none: with "UIMenuPage"
            // left, 10 + 1 is cut back to 10, since removing more than the view holds is
            // undefined.
            path.remove_prefix(std::min(path.size(), step.size() + 1));
        }
        ASSERT_TRUE(root) << "no object " << e.path;
        std::vector<std::string> types;
        std::string mediatorClass;
        // An object without components gives an empty array here, so a wrong template fails the
        // page view check instead of throwing.
        for (const auto& c : root->value("components", engine::Json::array())) {
            types.push_back(c.value("type", std::string()));
            // The mediator's name sits in the properties of this component. A template without one
            // leaves mediatorClass empty, which must match a screen registered without a mediator,
            // so neither side can name a mediator the other lacks.
            if (types.back() == "MediatorClassRef")
                mediatorClass = c.value("props", engine::Json::object()).value("mediatorClassRef", std::string());
        }
        EXPECT_NE(std::find(types.begin(), types.end(), screen->pageView), types.end());
        EXPECT_EQ(mediatorClass, screen->mediator);
        // The loop reads no proxy name from the template, so the registered name is proved by
        // creating a proxy from it.
        if (!screen->proxy.empty()) {
            EXPECT_TRUE(engine::mvc::Facade::CreateProxy(screen->proxy));
        }
    }
}

// The templates bind widgets by these names: a field renamed in code must not rename them.
TEST_F(ScreenKitTest, PageViewsKeepThePropertyNamesOfTheirTemplates) {
    struct Case {
        const char* type;
        std::vector<std::string> properties;  // "name:refType"
    };
    // Names are compared letter for letter, spelling included. An entry that ends at its colon,
    // such as "menuScene:", is a property with no reference type.
    const Case cases[] = {
        {"UIDialogPage",
         {"text_title:Text", "text_title2:Text", "text_content:Text", "text_collect:Text", "btn_ok:Button",
          "btn_close:Button", "btn_ok2:Button", "btn_close2:Button", "effectAni:ClipPlayer"}},
        {"UILoadPage",
         {"canvasGroup:CanvasGroup", "Text_progress:Text", "Text_poetry:Text", "Img:Image", "loading_ani:CanvasGroup",
          "animation:ClipPlayer"}},
        {"PointPanelCtrl",
         {"canvasGroup:CanvasGroup", "colorBG:GameObject", "btnClose:Button", "tranPointBG:RectTransform",
          "textPoint:Text"}},
        {"TipsPanelCtrl",
         {"canvasGroup:CanvasGroup", "colorBG:GameObject", "btnClose:Button", "tranPointBG:RectTransform",
          "textPoint:Text"}},
        {"SelectPanelCtrl", {"mainGroup:CanvasGroup", "image:Image", "text:Text", "btnClose:Button", "btnGo:Button"}},
        {"RenamePanelCtrl", {"canvasGroup:CanvasGroup", "mainGroup:CanvasGroup"}},
        {"UIWinPage",
         {"winAnimator:Animator", "btn_continueFaild:Button", "btn_finishWin:Button", "btn_restartFaild:Button",
          "btn_finishFaild:Button", "btn_backFixS:Button", "btn_backFixF:Button", "btn_setRiddle:Button",
          "btn_rotateFix:Button", "btn_support:Button", "btn_sharePanel:Button", "btn_customModify:Button",
          "btn_customClose:Button", "mapItemCg:CanvasGroup", "StepShowCg:CanvasGroup", "successCg:CanvasGroup",
          "continueCg:CanvasGroup", "failedCg:CanvasGroup", "tipCg:CanvasGroup", "failTipCg:CanvasGroup",
          "remainCg:CanvasGroup", "aeraTip:GameObject"}},
        {"LogoMgr",
         {"menuScene:", "mediaPlayer:MediaPlayer", "vedioPlayerGanvasGroup:CanvasGroup", "logViewer:GameObject",
          "eventSystem:GameObject"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        const engine::ComponentType* type = registry.FindComponent(c.type);
        ASSERT_NE(type, nullptr);
        std::vector<std::string> properties;
        for (const auto& p : type->properties) properties.push_back(p.name + ":" + p.refType);
        // Whole lists are compared, so a missing, extra or reordered property fails. A field added
        // to one of these pages needs its entry here at the same position.
        EXPECT_EQ(properties, c.properties);
    }
}

// Clicks --------------------------------------------------------------------------------------------

class ClickTableTest : public PanelFixture {
protected:
    // The type is registered before a page of it is added. Button centres lie at least 300 units
    // apart inside a 1080 by 1920 root, leaving room for a press at one centre to miss the others.
    ClickTableTest() {
        registry.RegisterComponent<KitPage>();
        Ref<GameObject> root = MakeRect("KitPanel", {540, 960}, {1080, 1920});
        page = root->AddComponent<KitPage>();
        page->btnPlain = MakeButton("Plain", {200, 200});
        page->btnPressed = MakeButton("Pressed", {500, 200});
        page->btnNoRow = MakeButton("NoRow", {800, 200});
        page->btnUnlisted = MakeButton("Unlisted", {200, 500});
        // The order in this list, not the object names, decides the index a handler receives.
        page->items = {MakeButton("Item0", {200, 800}), MakeButton("Item1", {500, 800})};
    }
    // Registering does not bind the clicks; a test calls Bind for that. The returned pointer is a
    // second owner beside the facade, so a test that wants the mediator gone must let go of it as
    // well.
    std::shared_ptr<KitMediator> RegisterKitMediator() {
        auto mediator = std::make_shared<KitMediator>("KitMediator", Ref<GameObject>(&page->gameObject()));
        mediator->heard = &heard;
        context->facade().RegisterMediator(mediator);
        return mediator;
    }
    // Every binding reports the row whose button the page does not list.
    void Bind(KitMediator& mediator, bool monitor = true) {
        testing_support::ExpectLog unlisted(engine::LogLevel::Error,
                                            "\"Unlisted\" is a row's button but no button field of TestKitPage lists it");
        // Passing false for monitor binds the clicks without the press feedback.
        mediator.clicks.Bind(*page, mediator, monitor);
    }
    Ref<KitPage> page;
    // The list belongs to the fixture, so it can still be read after the mediator that wrote to it
    // is gone.
    std::vector<std::string> heard;
};

TEST_F(ClickTableTest, EachPressRunsTheFirstRowOfItsButtonAndOthersNothing) {
    auto mediator = RegisterKitMediator();
    Bind(*mediator);
    struct Case {
        Ref<Button> button;
        std::vector<std::string> heard;
    };
    // The last two buttons stay silent for opposite reasons: btnNoRow is listed by the page but
    // has no row, and btnUnlisted has a row but is not listed. Pressing items[1] before items[0]
    // shows the index follows the button, not the order of presses.
    const Case cases[] = {
        {page->btnPlain, {"plain"}},
        {page->btnPressed, {"pressed Pressed"}},
        {page->items[1], {"item 1"}},
        {page->items[0], {"item 0"}},
        {page->btnNoRow, {}},
        {page->btnUnlisted, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.button->gameObject().name());
        // Cleared before each press, so every comparison covers one click only.
        heard.clear();
        Click(c.button);
        EXPECT_EQ(heard, c.heard);
    }

    // Bound again (a mediator registered anew): still one call a press.
    Bind(*mediator);
    heard.clear();
    Click(page->btnPlain);
    // Had the second binding been added to the first, this single press would have recorded
    // "plain" twice.
    EXPECT_EQ(heard, std::vector<std::string>{"plain"});
}

TEST_F(ClickTableTest, EveryButtonOfThePageKeepsItsPressFeedbackRowOrNot) {
    auto mediator = RegisterKitMediator();
    Bind(*mediator);
    // One button with a row, one without and one from the list: feedback must not depend on how,
    // or whether, clicks are handled.
    for (const Ref<Button>& button : {page->btnPlain, page->btnNoRow, page->items[0]}) {
        SCOPED_TRACE(button->gameObject().name());
        input.MouseDown(CentreOf(button->gameObject()));
        // The steps give the shrink time to finish. The scale is compared exactly, so it has to
        // land on 0.9 and not merely come near it.
        Step(6);
        EXPECT_EQ(button->transform().localScale(), (engine::Vector3{0.9f, 0.9f, 0.9f}));
        input.MouseUp(CentreOf(button->gameObject()));
        Step(7);
        EXPECT_EQ(button->transform().localScale(), (engine::Vector3{1, 1, 1}));
    }
    EXPECT_EQ(page->btnUnlisted->transform().localScale(), (engine::Vector3{1, 1, 1}));
    Click(page->btnUnlisted);
    EXPECT_FALSE(page->btnUnlisted->gameObject().GetComponent<game::PointerEventListener>())
        << "a button the table leaves out is not bound";

    // Without feedback only the clicks are bound.
    Bind(*mediator, false);
    auto plain = page->btnPlain->gameObject().GetComponent<game::PointerEventListener>();
    ASSERT_TRUE(plain);
    // The listener got its down handler from the first binding. Binding again without feedback
    // adds none, but must leave that one in place.
    EXPECT_TRUE(plain->hasOnDown()) << "binding never takes feedback away";
}

TEST_F(ClickTableTest, ClicksEndWithTheTableAndAfterUnbind) {
    {
        // Declared inside the block so that, after RemoveMediator, the closing brace releases the
        // last pointer and the table is destroyed with the mediator.
        auto mediator = RegisterKitMediator();
        Bind(*mediator);
        // Unbinding does not use up the table: the same one is bound again below and works.
        mediator->clicks.Unbind();
        Click(page->btnPlain);
        EXPECT_TRUE(heard.empty()) << "unbound";
        Bind(*mediator);
        Click(page->btnPlain);
        EXPECT_EQ(heard, std::vector<std::string>{"plain"});
        context->facade().RemoveMediator("KitMediator");
    }
    // The mediator and its table are gone: the buttons' dispatcher is dropped, not called.
    Click(page->btnPlain);
    Click(page->items[0]);
    // The list is not cleared after the rebinding, so the single "plain" is still the earlier
    // press. Any later call would have added a second entry.
    EXPECT_EQ(heard, std::vector<std::string>{"plain"});
    EXPECT_TRUE(page->btnPlain) << "the page outlives its mediator";
}

TEST_F(ClickTableTest, AHandlerMayRemoveItsOwnMediator) {
    LeavingMediator::diedInHandler = false;
    // A weak pointer, because a shared one held here would keep the mediator alive and hide an
    // early destruction.
    std::weak_ptr<LeavingMediator> watch;
    {
        auto mediator = std::make_shared<LeavingMediator>("Leaving", Ref<GameObject>(&page->gameObject()));
        context->facade().RegisterMediator(mediator);
        // Bound directly, not through the fixture's helper: this table has no row for the unlisted
        // button, so the error that helper expects would not come.
        mediator->clicks.Bind(*page, *mediator);
        // When the block ends the local pointer goes, and the facade's own hold keeps the mediator
        // alive until its handler removes it.
        watch = mediator;
    }
    Click(page->btnPlain);
    EXPECT_FALSE(context->facade().HasMediator("Leaving"));
    EXPECT_TRUE(watch.expired()) << "gone once the handler returned";
    EXPECT_FALSE(LeavingMediator::diedInHandler) << "kept alive while its handler ran";
}

}  // namespace
}  // namespace panel_test
