// The UI root and its panel cache, and the shared dialog panel in its three layouts, driven
// through the real input path on a stepped clock.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "framework/PanelFixture.h"
#include "engine/input/KeyCode.h"
#include "engine/mvc/Facade.h"
#include "engine/render/Camera.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/CanvasScaler.h"
#include "data/UserData.h"
#include "engine/platform/Application.h"
#include "framework/managers/GlobalMgr.h"
#include "framework/startup/UIDialogPage.h"
#include "net/NetMgr.h"
#include "net/SdkDesktopConfig.h"
#include "protocol/Endpoints.h"
#include "support/FakeHttpTransport.h"
#include "support/LogCapture.h"

namespace panel_test {
namespace {

using engine::Ref;
using engine::GameObject;
using game::DialogType;
using game::UIType;

// Hears the notifications the dialog sends.
class Recorder : public engine::mvc::Mediator {
public:
    // The recorder keeps a reference, so the list has to outlive it. It is given no view object,
    // since it only listens.
    explicit Recorder(std::vector<std::string>& heard) : Mediator("TestRecorder", {}), heard_(heard) {}
    // These are the two names the dialog's buttons are expected to send, so a button sending some
    // other name would show up as a missing entry.
    std::vector<std::string> ListNotificationInterests() const override { return {"ResumeBack", "BackToMenu"}; }
    void HandleNotification(const engine::mvc::Notification& n) override { heard_.push_back(n.name); }

private:
    std::vector<std::string>& heard_;
};

class VUIMgrTest : public PanelFixture {};

TEST_F(VUIMgrTest, RootIsOnePersistentCameraCanvasWithThreeLayersInDrawOrder) {
    ASSERT_NE(ui, nullptr);
    // The fixture already holds the root, so asking again must return that same object rather than
    // build another.
    EXPECT_EQ(game::VUIMgr::Instance(), ui) << "the root is built once";
    GameObject& root = ui->gameObject();
    EXPECT_EQ(root.name(), "UIManager");
    EXPECT_EQ(root.layer(), engine::LayerFromName("UI"));
    // Living in the persistent scene lets the root and its cache survive when the active scene is
    // destroyed, as a later test does.
    EXPECT_EQ(root.scene(), context->world().persistentScene());

    auto canvas = root.GetComponent<engine::ui::Canvas>();
    ASSERT_TRUE(canvas);
    EXPECT_EQ(canvas->renderMode, engine::ui::RenderMode::ScreenSpaceCamera);
    EXPECT_TRUE(canvas->pixelPerfect);
    auto scaler = root.GetComponent<engine::ui::CanvasScaler>();
    ASSERT_TRUE(scaler);
    EXPECT_EQ(scaler->referenceResolution, (engine::Vector2{1080, 1920}));
    EXPECT_EQ(scaler->screenMatchMode, engine::ui::CanvasScaler::ScreenMatchMode::Expand);

    ASSERT_TRUE(ui->uiCamera);
    EXPECT_EQ(ui->uiCamera->gameObject().name(), "UICamera");
    EXPECT_EQ(ui->uiCamera->transform().localPosition(), (engine::Vector3{0, 0, -100}));
    EXPECT_TRUE(ui->uiCamera->orthographic);
    EXPECT_EQ(ui->uiCamera->depth, 200);
    // The camera draws the "UI" layer and nothing else, and the root was just checked to be on
    // that layer. An object on another layer would not appear through this camera.
    EXPECT_EQ(ui->uiCamera->cullingMask, engine::LayerMask(engine::LayerFromName("UI")));
    EXPECT_EQ(canvas->worldCamera.get(), ui->uiCamera.get());

    // Later siblings draw over earlier ones: popups over fixed pages over normal pages.
    std::vector<std::string> order;
    // Child order is draw order, so the names are collected by index and compared as a whole. An
    // extra child or a swapped pair of layers fails.
    for (int i = 0; i < root.transform().childCount(); ++i) order.push_back(root.transform().GetChild(i)->gameObject().name());
    EXPECT_EQ(order, (std::vector<std::string>{"UICamera", "NormalRoot", "FixedRoot", "PopupRoot"}));
    // Each layer must exist and be a rect transform before its size can be read, so both are
    // asserted first. The size is the scaler's reference resolution.
    for (auto* layer : {ui->normalRoot.get(), ui->fixedRoot.get(), ui->popupRoot.get()}) {
        ASSERT_NE(layer, nullptr);
        auto* rect = engine::ui::AsRectTransform(layer);
        ASSERT_NE(rect, nullptr);
        EXPECT_EQ(rect->rect().size(), (engine::Vector2{1080, 1920})) << layer->gameObject().name() << " fills the screen";
    }
}

TEST_F(VUIMgrTest, ShowPutsEachPanelUnderTheLayerOfItsType) {
    struct Case {
        const char* panel;
        UIType type;
        const char* layer;  // "" = the top of the active scene
    };
    // One panel for each kind of parent, under four different names, since the cache is keyed by
    // name.
    const Case cases[] = {
        {"UIRenamePanel", UIType::Normal, "NormalRoot"},
        {"UIShopPanel", UIType::Fixed, "FixedRoot"},
        {"UIPointPanel", UIType::PopUp, "PopupRoot"},
        {"UITipsPanel", UIType::None, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.panel);
        Ref<GameObject> panel = ui->Show(c.panel, c.type);
        ASSERT_TRUE(panel);
        EXPECT_EQ(panel->name(), c.panel);
        engine::Transform* parent = panel->transform().parent();
        if (*c.layer) {
            ASSERT_NE(parent, nullptr);
            EXPECT_EQ(parent->gameObject().name(), c.layer);
        } else {
            EXPECT_EQ(parent, nullptr);
            // A panel without a parent still has to belong to the active scene; it is unloaded
            // with that scene.
            EXPECT_EQ(panel->scene(), scene);
        }
        EXPECT_EQ(ui->Get(c.panel), panel);
        EXPECT_TRUE(ui->IsActive(c.panel));
    }
    // Nothing is closed inside the loop, so all four panels are in the cache at the end.
    EXPECT_EQ(ui->allPages().size(), std::size(cases));
}

TEST_F(VUIMgrTest, HiddenPanelStaysCachedAndComesBackUnderItsFirstLayer) {
    Ref<GameObject> shop = ui->Show("UIShopPanel", UIType::Fixed);
    ASSERT_TRUE(shop);
    ui->Hide("UIShopPanel");
    EXPECT_TRUE(shop) << "hiding keeps the panel";
    EXPECT_FALSE(shop->activeSelf());
    // Get treats a hidden panel as absent although it is still cached. Code that needs to know
    // whether a panel exists at all has to look in allPages, as the check below does.
    EXPECT_FALSE(ui->Get("UIShopPanel")) << "Get answers only for an active panel";
    EXPECT_FALSE(ui->IsActive("UIShopPanel"));
    EXPECT_EQ(ui->allPages().count("UIShopPanel"), 1u);

    // A different type is asked for on purpose. The panel is only switched on again, so it stays
    // under the fixed layer it was first given.
    Ref<GameObject> again = ui->Show("UIShopPanel", UIType::PopUp);
    EXPECT_EQ(again, shop) << "the cached object, not a second copy";
    EXPECT_TRUE(again->activeSelf());
    EXPECT_EQ(again->transform().parent(), ui->fixedRoot.get()) << "the type given later is not applied";
}

TEST_F(VUIMgrTest, CloseAndResetDestroyAtOnceAndForget) {
    Ref<GameObject> shop = ui->Show("UIShopPanel", UIType::Fixed);
    Ref<GameObject> rename = ui->Show("UIRenamePanel", UIType::Normal);
    Ref<GameObject> point = ui->Show("UIPointPanel", UIType::PopUp);
    ui->Close("UIShopPanel");
    // No step runs between the close and this check, so the object must be destroyed inside the
    // call and not at the end of a frame.
    EXPECT_FALSE(shop) << "destroyed within the call";
    EXPECT_EQ(ui->allPages().count("UIShopPanel"), 0u);
    Ref<GameObject> reopened = ui->Show("UIShopPanel", UIType::Fixed);
    ASSERT_TRUE(reopened);
    EXPECT_NE(reopened, shop) << "a closed panel is made anew";

    // Hidden before the reset to show that Reset goes through the whole cache and not just the
    // panels on screen.
    ui->Hide("UIPointPanel");
    ui->Reset();
    EXPECT_FALSE(reopened);
    EXPECT_FALSE(rename);
    EXPECT_FALSE(point) << "hidden panels go too";
    EXPECT_TRUE(ui->allPages().empty());
}

TEST_F(VUIMgrTest, NamesThatAreNotRegisteredChangeNothing) {
    Ref<GameObject> shop = ui->Show("UIShopPanel", UIType::Fixed);
    ui->Hide("UINotOpen");
    ui->Close("UINotOpen");
    EXPECT_FALSE(ui->IsActive("UINotOpen"));
    EXPECT_FALSE(ui->Get("UINotOpen"));
    EXPECT_FALSE(ui->Show("", UIType::PopUp));
    EXPECT_TRUE(shop);
    // Only the shop panel is registered, so none of the calls above added an entry or removed the
    // existing one.
    EXPECT_EQ(ui->allPages().size(), 1u);
}

TEST_F(VUIMgrTest, MissingTemplateLogsAndRegistersNothing) {
    // The expectation is set up before the call that logs. The second one, further down, likewise
    // precedes its own call.
    testing_support::ExpectLog missing(engine::LogLevel::Error, "UINoSuchPanel");
    EXPECT_FALSE(ui->Show("UINoSuchPanel", UIType::PopUp));
    EXPECT_EQ(ui->allPages().count("UINoSuchPanel"), 0u);
    // The asset of another kind under that path is not a panel either.
    testing_support::ExpectLog table(engine::LogLevel::Error, "\"analysis\"");
    EXPECT_FALSE(ui->Show("analysis", UIType::PopUp));
}

TEST_F(VUIMgrTest, SetPageDataRegistersAnObjectMadeElsewhere) {
    // These objects are created in code and not loaded from a template. The cache key need not
    // match the object's name: "UIBridgePanel" stands for an object named "BridgePanel".
    Ref<GameObject> bridge = GameObject::Create("BridgePanel");
    Ref<GameObject> other = GameObject::Create("OtherPanel");
    ui->SetPageData("UIBridgePanel", bridge);
    EXPECT_EQ(ui->Get("UIBridgePanel"), bridge);
    // Replacing an entry does not destroy the object it held. That object is simply no longer
    // known to the cache, and whoever made it still has to look after it.
    ui->SetPageData("UIBridgePanel", other);
    EXPECT_EQ(ui->Show("UIBridgePanel", UIType::PopUp), other) << "the later entry replaces the earlier one";
    // Closing destroys the registered object even though the UI root did not create it. The
    // replaced one is untouched.
    ui->Close("UIBridgePanel");
    EXPECT_FALSE(other);
    EXPECT_TRUE(bridge);
}

TEST_F(VUIMgrTest, PanelThatDiedWithItsSceneIsMadeAgain) {
    // A panel of type None lives in the active scene and goes when that scene is unloaded.
    Ref<GameObject> tips = ui->Show("UITipsPanel", UIType::None);
    ASSERT_TRUE(tips);
    // The fixture's own scene is replaced, so its member is pointed at the new scene, which is
    // made active before anything else is shown.
    context->world().DestroyScene(scene);
    scene = context->world().CreateScene("Next");
    context->world().SetActiveScene(scene);
    Step();
    EXPECT_FALSE(tips);
    // The entry's object died without Close being called, and such a stale entry must not count as
    // an open panel.
    EXPECT_FALSE(ui->IsActive("UITipsPanel"));
    // Since the panel is made anew, the type given now does apply: it lands under the popup layer.
    // A panel that was merely hidden would have kept its first parent.
    Ref<GameObject> again = ui->Show("UITipsPanel", UIType::PopUp);
    ASSERT_TRUE(again);
    EXPECT_EQ(again->transform().parent(), ui->popupRoot.get());
}

TEST_F(VUIMgrTest, TextsOfTheSharedPanelsExistInEveryInterfaceLanguage) {
    const char* languages[] = {"chinese", "chinesetraditional", "english", "japanese", "korean"};
    // The dialog's titles and buttons, and the yes/no panel's two buttons.
    for (const char* key : {"G_35", "G_333", "G_68", "G_69", "G_26", "N_84"}) {
        SCOPED_TRACE(key);
        // Presence is asserted before each value is read, for the key and then for the language.
        // Six keys in five languages make 30 texts to check.
        ASSERT_TRUE(texts.contains(key));
        for (const char* language : languages) {
            ASSERT_TRUE(texts[key].contains(language)) << language;
            EXPECT_FALSE(texts[key][language].get<std::string>().empty()) << language;
        }
    }
}

// The dialog panel ------------------------------------------------------------------------------

class DialogTest : public PanelFixture {
protected:
    DialogTest() {
        // The recorder is registered before any dialog opens, so no notification is missed.
        context->facade().RegisterMediator(std::make_shared<Recorder>(heard));
        // The game server takes the report and never answers: the quit does not wait for it.
        fake = &testing_support::FakeHttpTransport::Install(context->http());
        fake->SetDefault(testing_support::FakeHttpAnswer::Silent());
    }

    // Opened and started (the mediator connects when the panel starts).
    Ref<game::UIDialogPage> OpenDialog(DialogType type, std::vector<std::string> lines = {}) {
        auto page = game::UIDialogPage::Open(type, std::move(lines));
        Step();
        return page;
    }
    // The session's login state and the desktop SDK's "exitGame" answer.
    void SetQuitAnswers(bool loggedIn, std::string exitGame = "1") {
        owner = GameObject::Create("Owner");
        game::SdkDesktopConfig config;
        config.exitGame = std::move(exitGame);
        // The config is replaced as a whole, so this helper has to run before the press that reads
        // it.
        context->EmplaceService<game::SdkDesktopConfig>(config);
        game::UserData::Get().curLoginStatus = loggedIn ? game::LoginState::success : game::LoginState::wait;
        testing_support::TakeLines();
    }
    // The logout reports sent to the game server since the last call.
    int QuitReports() {
        Step();  // a request sent in one frame reaches the transport in the next
        const auto sent = fake->RequestsTo(game::NetMgr::Url(protocol::paths::kLogout));
        // The transport keeps every request since it was installed, so the earlier total is
        // subtracted. With one report sent, the first call gives 1 - 0 = 1, and a second call with
        // nothing new gives 1 - 1 = 0.
        const int reports = static_cast<int>(sent.size()) - reportsSeen;
        reportsSeen = static_cast<int>(sent.size());
        return reports;
    }
    // Whether the SDK's quit was asked for and has answered (its answer quits the app); clears it.
    bool SdkQuitAnswered() {
        // Waits a tenth of a second past the SDK's answer delay, so the answer has arrived before
        // the flag is read.
        RunFor(game::SdkDesktopConfig::Instance().answerDelay + 0.1);
        const bool quit = engine::Application::quitRequested();
        // Without clearing it, one quit would be reported again by the next call, and a test could
        // not tell a repeated request from the first.
        engine::Application::ClearQuitRequest();
        return quit;
    }
    // The result is a raw pointer into the panel, so it is good only while the panel lives, and
    // the page must be checked before calling.
    engine::ui::CanvasGroup* PanelGroup(const Ref<game::UIDialogPage>& page) {
        return page->gameObject().GetComponent<engine::ui::CanvasGroup>().get();
    }

    std::vector<std::string> heard;
    Ref<GameObject> owner;
    testing_support::FakeHttpTransport* fake = nullptr;
    int reportsSeen = 0;
};

TEST_F(DialogTest, EachTypeShowsOnlyItsLayout) {
    struct Case {
        DialogType type;
        bool exit, level, pop;
    };
    for (const Case& c : {Case{DialogType::Quit, true, false, false}, Case{DialogType::Level, false, true, false},
                          Case{DialogType::Popup, false, false, true}}) {
        SCOPED_TRACE(static_cast<int>(c.type));
        auto page = OpenDialog(c.type, {"A notice"});
        ASSERT_TRUE(page);
        auto panel = Ref<GameObject>(&page->gameObject());
        EXPECT_EQ(Child(panel, "ExitDialog")->activeSelf(), c.exit);
        EXPECT_EQ(Child(panel, "LevelDialog")->activeSelf(), c.level);
        EXPECT_EQ(Child(panel, "PopDialog")->activeSelf(), c.pop);
        EXPECT_EQ(panel->transform().parent(), ui->popupRoot.get());
        // All three layouts share one panel name, so each must be closed before the next type
        // opens, or the cached panel would be found instead of a new one.
        ui->Close(game::kDialogPanelName);
        Step();
    }
}

TEST_F(DialogTest, MediatorLabelsTheQuestionsAndHoldsTheProxyWhileOpen) {
    // Opened as any screen is, through the page manager.
    auto page = Open<game::UIDialogPage>(game::kDialogPanelName);
    ASSERT_TRUE(page);
    // The quit layout and the level layout have separate controls, and both sets are labelled
    // whatever type is open: btn_ok and btn_ok2 share one text, btn_close and btn_close2 another.
    EXPECT_EQ(page->text_title->text, English("G_35"));
    EXPECT_EQ(page->text_title2->text, English("G_333"));
    EXPECT_EQ(LabelOf(page->btn_ok), English("G_68"));
    EXPECT_EQ(LabelOf(page->btn_ok2), English("G_68"));
    EXPECT_EQ(LabelOf(page->btn_close), English("G_69"));
    EXPECT_EQ(LabelOf(page->btn_close2), English("G_69"));
    EXPECT_TRUE(context->facade().HasProxy("DialogProxy"));
    EXPECT_TRUE(context->facade().HasMediator("DialogPageMediator"));

    ui->Close(game::kDialogPanelName);
    // No step is run after the close, so the proxy and the mediator must leave the facade within
    // that call.
    EXPECT_FALSE(context->facade().HasProxy("DialogProxy"));
    EXPECT_FALSE(context->facade().HasMediator("DialogPageMediator"));
}

TEST_F(DialogTest, QuitSendsTheLogoutReportOnlyWhenLoggedInAndQuitsOnce) {
    // The report counter carries over between rounds. In the second one the transport still holds
    // the first round's report, and only the difference, zero, counts.
    for (bool loggedIn : {true, false}) {
        SCOPED_TRACE(loggedIn ? "logged in" : "not logged in");
        SetQuitAnswers(loggedIn);
        auto page = OpenDialog(DialogType::Quit);
        ASSERT_TRUE(page);
        Click(page->btn_ok);
        EXPECT_EQ(QuitReports(), loggedIn ? 1 : 0);
        EXPECT_TRUE(SdkQuitAnswered());
        // The first press disables both buttons, so the quit can be neither repeated nor taken
        // back.
        EXPECT_FALSE(page->btn_ok->interactable);
        EXPECT_FALSE(page->btn_close->interactable);
        Click(page->btn_ok);
        Click(page->btn_close);
        // Had either click been accepted, it would show here as a second report, as another quit
        // request, or as a "ResumeBack" in the list.
        EXPECT_EQ(QuitReports(), 0);
        EXPECT_FALSE(SdkQuitAnswered()) << "the quit request goes out once";
        EXPECT_TRUE(heard.empty()) << "a disabled close button sends nothing";
        EXPECT_TRUE(ui->IsActive(game::kDialogPanelName));
        ui->Close(game::kDialogPanelName);
        Step();
    }
}

TEST_F(DialogTest, CloseAndLeaveButtonsNotifyThenFadeOutAndClose) {
    struct Case {
        DialogType type;
        // A pointer to the member is stored because no page exists when the table is built. Each
        // round applies it to the dialog it has just opened.
        Ref<engine::ui::Button> game::UIDialogPage::*button;
        const char* notification;
    };
    const Case cases[] = {
        {DialogType::Quit, &game::UIDialogPage::btn_close, "ResumeBack"},
        {DialogType::Level, &game::UIDialogPage::btn_close2, "ResumeBack"},
        {DialogType::Level, &game::UIDialogPage::btn_ok2, "BackToMenu"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.notification);
        heard.clear();
        auto page = OpenDialog(c.type);
        ASSERT_TRUE(page);
        Click((*page).*c.button);
        // The notification must go out during the click itself, not once the fade has ended.
        EXPECT_EQ(heard, std::vector<std::string>{c.notification});
        ASSERT_TRUE(page) << "the panel fades before it closes";
        // The group stops blocking raycasts as soon as the fade starts, well before the panel is
        // destroyed.
        EXPECT_FALSE(PanelGroup(page)->blocksRaycasts);
        EXPECT_LT(PanelGroup(page)->alpha, 1.f);
        // Time enough for the fade to end. Only then is the page destroyed, and its proxy leaves
        // with it.
        RunFor(0.35);
        EXPECT_FALSE(page);
        EXPECT_FALSE(ui->IsActive(game::kDialogPanelName));
        EXPECT_FALSE(context->facade().HasProxy("DialogProxy"));
    }
}

TEST_F(DialogTest, NoticePopupShowsEachLineThenClosesAfterFivePointTwoSecondsEach) {
    // Three lines, each held for 5.2 s, start at 0, 5.2 and 10.4 s and end at 15.6 s. The waits
    // below are chosen against those times. The line that begins with "##" is the one shown as a
    // collected piece.
    auto page = OpenDialog(DialogType::Popup, {"The first joint", "##Dovetail box", "Last line"});
    ASSERT_TRUE(page);
    auto panel = Ref<GameObject>(&page->gameObject());
    auto pop = Child(panel, "PopDialog")->GetComponent<engine::ui::CanvasGroup>();
    auto content = Child(panel, "PopDialog/Bg/Text_content");
    auto collect = Child(panel, "PopDialog/Bg/Collect");

    RunFor(1.5);  // the first line, fully shown
    EXPECT_EQ(page->text_content->text, "The first joint");
    EXPECT_TRUE(content->activeSelf());
    EXPECT_FALSE(collect->activeSelf());
    EXPECT_NEAR(pop->alpha, 1.f, 1e-4);

    // From 1.5 s this leads to 6.7 s, again 1.5 s into a line, so the fade-in is over and the text
    // can be read.
    RunFor(5.2);  // the second line, a collected piece
    EXPECT_EQ(page->text_collect->text, "Dovetail box") << "shown without its leading #";
    EXPECT_TRUE(collect->activeSelf());
    EXPECT_FALSE(content->activeSelf());

    // 6.7 s have passed, so this runs on to 15.5 s, just short of the 15.6 s at which the panel
    // closes. The next 0.3 s carries it past that, to 15.8 s.
    RunFor(15.5 - 6.7);
    EXPECT_TRUE(page) << "still showing the last line's gap";
    RunFor(0.3);
    EXPECT_FALSE(page) << "closed after 3 × 5.2 s";
}

TEST_F(DialogTest, BackKeyOpensTheQuitDialogAndIsIgnoredWhileItIsOpen) {
    auto* global = game::GlobalMgr::Instance();
    ASSERT_NE(global, nullptr);
    // With "1" as the exit answer the back key opens the dialog. The last test gives "0", and the
    // same key then quits through the SDK.
    SetQuitAnswers(true, "1");
    input.PressKey(engine::KeyCode::Escape);
    Play();
    auto dialog = ui->GetPanel<game::UIDialogPage>(game::kDialogPanelName);
    ASSERT_TRUE(dialog) << "the bottom of the back-key stack asks before quitting";
    EXPECT_TRUE(Child(Ref<GameObject>(&dialog->gameObject()), "ExitDialog")->activeSelf());

    // An action bound while the dialog is open does not run either.
    int popped = 0;
    // The action is bound to the owner object made by SetQuitAnswers, so that helper must have run
    // first.
    global->BindEscapeKey("TestPage_OnBack", *owner, [&] { ++popped; });
    input.PressKey(engine::KeyCode::Escape);
    Play();
    EXPECT_EQ(popped, 0);
    // The ignored press must not reach the quit either: it neither runs the new action nor asks
    // the SDK.
    EXPECT_FALSE(SdkQuitAnswered());

    ui->Close(game::kDialogPanelName);
    input.PressKey(engine::KeyCode::Escape);
    Play();
    // Exactly one call also shows that the press made while the dialog was open was dropped, not
    // kept for later, which would have given two.
    EXPECT_EQ(popped, 1) << "closed again, the back key works";
}

TEST_F(DialogTest, WithoutTheQuitQuestionTheBackKeyQuitsThroughTheSdk) {
    SetQuitAnswers(false, "0");
    input.PressKey(engine::KeyCode::Escape);
    Play();
    EXPECT_TRUE(SdkQuitAnswered());
    // The quit went straight to the SDK, so the dialog must not have opened along the way.
    EXPECT_FALSE(ui->IsActive(game::kDialogPanelName));
}

}  // namespace
}  // namespace panel_test
