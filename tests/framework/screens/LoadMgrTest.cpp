// Scene changes behind the loading panel, on a stepped clock: the fade in, the caller's action,
// the additive load with its percentage, the new scene made active, the new screen taking the
// panel down; a change that cannot happen; and the loading tip's layout.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "framework/PanelFixture.h"
#include "engine/app/Provided.h"
#include "engine/anim/ClipPlayer.h"
#include "engine/mvc/Proxy.h"
#include "engine/scene/SceneManager.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "framework/managers/GlobalMgr.h"
#include "framework/screens/LoadMgr.h"
#include "framework/screens/UILoadPage.h"
#include "support/LogCapture.h"

namespace startup_flow {
namespace {

using game::LoadMgr;

constexpr const char* kTarget = "Scenes/WoodScene";

// The first page of the target scene: takes the loading panel down once it starts.
class ReadyPage : public engine::Component {
public:
    static constexpr std::string_view kTypeName = "TestReadyPage";
    // Static, so the count carries over from one test to the next until the fixture's constructor
    // resets it.
    static inline int started = 0;

protected:
    // This runs on an object of the new scene, so the panel cannot start to leave before that
    // scene exists and has begun to run.
    void Start() override {
        ++started;
        LoadMgr::Instance()->SceneLoadFinish();
    }
};

// The menu's proxy as the loading panel sees it: it deals the given tip.
class TipProxy : public engine::mvc::Proxy, public game::ITipContentSource {
public:
    explicit TipProxy(std::string tip) : Proxy("MenuProxy"), tip_(std::move(tip)) {}
    // Gives the same tip at every call, so a test that changes scene twice can predict both.
    std::string GetTipContent() override { return tip_; }
    void OnRegister() override { engine::Provide<game::ITipContentSource>(this); }
    void OnRemove() override { engine::Withdraw<game::ITipContentSource>(this); }

private:
    std::string tip_;
};

class LoadMgrTest : public panel_test::PanelFixture {
protected:
    // The order matters: scenes are registered before one is loaded by name, and SetupUI creates
    // the panel before its page is read. The target's builder places the ReadyPage that ends the
    // change.
    LoadMgrTest() {
        ReadyPage::started = 0;
        auto& scenes = context->scenes();
        scenes.RegisterScene("Scenes/MenuScene", [](engine::SceneId) { engine::GameObject::Create("MenuPage"); });
        scenes.RegisterScene(kTarget, [](engine::SceneId) {
            engine::GameObject::Create("UIToolPage")->AddComponent<ReadyPage>();
        });
        scenes.LoadScene("Scenes/MenuScene");
        load = LoadMgr::Instance();
        load->SetupUI();
        page = load->page();
        Step();
    }
    float Alpha() const { return load->canvas->alpha; }
    // The back key counts as paused while the global manager has it disabled.
    bool Paused() const { return !game::GlobalMgr::Instance()->esckeyEnable; }

    // A row of the shared text table with the same text in every language.
    static void SetTipText(const std::string& key, const std::string& text) {
        engine::Json& table = game::GameConfigs::Get().analysisConfig;
        // Rows are added by key, which needs an object. Anything else in the table is replaced
        // first.
        if (!table.is_object()) table = engine::Json::object();
        for (const char* language : {"chinese", "chinesetraditional", "english", "japanese", "korean"})
            table[key][language] = text;
    }
    LoadMgr* load = nullptr;
    engine::Ref<game::UILoadPage> page;
};

TEST_F(LoadMgrTest, PanelIsMadeOnceHiddenUnderTheManager) {
    ASSERT_TRUE(load->canvas);
    ASSERT_TRUE(page);
    EXPECT_EQ(load->canvas->gameObject().name(), "UILoadPanel");
    EXPECT_EQ(load->canvas->transform().parent(), &load->transform());
    EXPECT_FLOAT_EQ(Alpha(), 0.f);
    EXPECT_FALSE(load->canvas->blocksRaycasts);
    // The manager writes to the page's own label, so the tests below can read the percentage
    // through either.
    EXPECT_EQ(load->progress, page->Text_progress);
    auto panel = load->canvas;
    // The fixture has already called SetupUI once. The same canvas and a single child show that a
    // repeated call builds nothing.
    load->SetupUI();
    EXPECT_EQ(load->canvas, panel);
    EXPECT_EQ(load->transform().childCount(), 1);
}

TEST_F(LoadMgrTest, SceneLoadsBehindThePanelWithAWholePercentage) {
    int actions = 0;
    auto caller = engine::GameObject::Create("Caller");
    // A marker that is no percentage: it shows where the load's own text begins, and it becomes
    // the first entry of the samples below.
    load->progress->SetText("-");
    load->FadeToScene(kTarget, caller, [&] { ++actions; });
    // These checks come before any step, so the pause, the input block and the loading animation
    // are set inside FadeToScene itself.
    EXPECT_TRUE(Paused()) << "the back key waits for the next screen";
    EXPECT_TRUE(load->canvas->blocksRaycasts);
    EXPECT_EQ(load->sceneName, kTarget);
    EXPECT_FLOAT_EQ(page->loading_ani->alpha, 1.f);
    EXPECT_TRUE(page->animation->IsPlaying(game::UILoadPage::kLoadingClip));

    // The two runs bracket the end of a one-second fade: at 0.9 s the alpha is above 0.8 and the
    // action has not run, at 1.1 s the alpha is 1 and it has.
    RunFor(0.9);
    EXPECT_EQ(actions, 0) << "the action waits for the fade in";
    EXPECT_GT(Alpha(), 0.8f);
    RunFor(0.2);
    EXPECT_FLOAT_EQ(Alpha(), 1.f);
    EXPECT_EQ(actions, 1);

    // A second passes before the load begins; then each frame shows the progress.
    std::vector<std::string> shown;
    // The label is sampled before each step and kept when it differs from the last sample, so the
    // list holds changes, not frames. The limit on samples counts those changes.
    while (!context->scenes().IsLoaded(kTarget) && shown.size() < 200) {
        if (shown.empty() || shown.back() != load->progress->text) shown.push_back(load->progress->text);
        Step();
    }
    ASSERT_TRUE(context->scenes().IsLoaded(kTarget));
    // The loop ends as soon as the scene counts as loaded. One more frame lets the label reach its
    // final text and the new page start.
    Step();
    shown.push_back(load->progress->text);
    // At least the marker, one percentage and the final 100% are needed for the checks below to
    // mean anything.
    ASSERT_GE(shown.size(), 3u);
    EXPECT_EQ(shown.back(), "100%");
    int last = -1;
    // Skips the marker, on which stoi would throw, and the final 100%, which breaks the limit of
    // 90. Starting from -1 lets 0 pass as the first value, and stoi stops at the percent sign, so
    // 45% reads as 45.
    for (std::size_t i = 1; i + 1 < shown.size(); ++i) {
        SCOPED_TRACE(shown[i]);
        ASSERT_EQ(shown[i].back(), '%');
        const int value = std::stoi(shown[i]);
        EXPECT_GT(value, last);
        EXPECT_LT(value, 90);
        last = value;
    }
    EXPECT_EQ(shown[1], "0%");

    EXPECT_EQ(context->scenes().GetActiveScene().name, kTarget) << "a loaded scene becomes the active one";
    EXPECT_TRUE(context->scenes().IsLoaded("Scenes/MenuScene")) << "additive: the caller unloads the old scene";
    EXPECT_EQ(ReadyPage::started, 1);
    // Input is let through as soon as the new page reports, while the panel is still fading out.
    EXPECT_FALSE(load->canvas->blocksRaycasts);
    // The loading animation fades faster than the panel around it: it is gone by 0.6 s while the
    // panel still shows, and the panel is gone by 1.1 s.
    RunFor(0.6);
    EXPECT_FLOAT_EQ(page->loading_ani->alpha, 0.f);
    EXPECT_GT(Alpha(), 0.f);
    RunFor(0.5);
    EXPECT_FLOAT_EQ(Alpha(), 0.f);
    EXPECT_FALSE(page->animation->isPlaying());
    EXPECT_TRUE(Paused()) << "resuming the back key is the new screen's";
}

TEST_F(LoadMgrTest, AChangeThatCannotHappenTakesThePanelDownAndResumesTheBackKey) {
    struct Case {
        const char* name;
        const char* scene;
        const char* error;
    };
    const Case cases[] = {
        {"unknown scene", "Scenes/Nowhere", "[LoadMgr.FadeToScene] no scene \"Scenes/Nowhere\""},
        {"scene already loaded", "Scenes/MenuScene", "scene \"Scenes/MenuScene\" is already loaded"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Created before the call so that the error is caught whenever it is logged, and ended
        // with the loop body so that each case expects its own message.
        testing_support::ExpectLog error(engine::LogLevel::Error, c.error);
        int actions = 0;
        load->FadeToScene(c.scene, load->gameObject(), [&] { ++actions; });
        EXPECT_TRUE(Paused());
        // Long enough for the one-second fade in and the second of waiting before a load begins,
        // so either case has failed by now.
        RunFor(2.2);
        // After a failure no new screen will come to enable the back key, so the manager does it.
        // After a successful change it stays paused.
        EXPECT_FALSE(Paused());
        EXPECT_FALSE(load->canvas->blocksRaycasts);
        RunFor(1.1);
        EXPECT_FLOAT_EQ(Alpha(), 0.f);
        EXPECT_EQ(context->scenes().GetActiveScene().name, "Scenes/MenuScene");
        // Both sides would be plain char pointers without the string_view, and == would compare
        // addresses instead of text.
        if (std::string_view(c.scene) == "Scenes/Nowhere") {
            EXPECT_EQ(actions, 0) << "the action of a change to nowhere must not take the old scene away";
        }
    }
}

TEST_F(LoadMgrTest, ActionOfADeadCallerIsDropped) {
    int actions = 0;
    auto caller = engine::GameObject::Create("Caller");
    load->FadeToScene(kTarget, caller, [&] { ++actions; });
    // Destroyed during the fade in, before the action is due. The scene still loads, so losing the
    // caller cancels the action and not the change.
    engine::Destroy(caller);
    ASSERT_TRUE(RunUntil([this] { return context->scenes().IsLoaded(kTarget); }, 3.0));
    EXPECT_EQ(actions, 0);
}

// LayoutTip is static and works on its arguments alone, so this is a plain TEST without the
// fixture's context.
TEST(LoadMgrTipLayout, AttributionGoesToALineOfItsOwnPaddedTowardsTheRight) {
    struct Case {
        const char* name;
        std::string tip;
        int lineChars;
        bool chinese;
        std::string text;
        bool centred;
    };
    // Padding is the line length minus the attribution, counted in characters and not UTF-8 bytes:
    // the dash and Joiners make 8, so 32 spaces fill a line of 40. An attribution as long as the
    // line or longer gets none. Text without a dash is centred while shorter than a line, so 60 of
    // 60 is not. With a dash, the part before it may fill the line exactly: 10 of 10 is centred,
    // 11 is not.
    const Case cases[] = {
        {"short, no dash", "Measure twice.", 60, false, "Measure twice.", true},
        {"a full line, no dash", std::string(60, 'a'), 60, false, std::string(60, 'a'), false},
        {"dash within the line", "Measure twice, cut once.—Joiners", 40, false,
         "Measure twice, cut once.\n" + std::string(40 - 8, ' ') + "—Joiners", true},
        {"dash at the line's end", std::string(10, 'x') + "—ab", 10, false, std::string(10, 'x') + "\n" +
                                                                               std::string(7, ' ') + "—ab", true},
        {"dash past the line", std::string(11, 'x') + "—ab", 10, false, std::string(11, 'x') + "\n" +
                                                                           std::string(7, ' ') + "—ab", false},
        {"attribution longer than a line", "a—" + std::string(12, 'b'), 10, false, "a\n—" + std::string(12, 'b'), true},
        {"attribution exactly a line", "a—bbbb", 5, false, "a\n—bbbb", true},
        {"chinese pads with ideographic spaces", "榫卯相合。—匠人", 8, true, "榫卯相合。\n\u3000\u3000\u3000\u3000\u3000—匠人", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto layout = LoadMgr::LayoutTip(c.tip, c.lineChars, c.chinese);
        EXPECT_EQ(layout.text, c.text);
        EXPECT_EQ(layout.centred, c.centred);
    }
}

TEST_F(LoadMgrTest, TipIsTheTextOfItsFirstTwoPartsLaidOutForThePanelWidth) {
    // The part before the dash has 67 characters, more than either line length below, so both
    // languages take the left-aligned branch.
    const std::string tip = "Two pieces, one joint, no nails at all: the tenon holds by its fit.—Old saying";
    SetTipText("T_7", tip);
    // The first two parts, T_7, are the key of the text. The last part, 9, ends the picture name
    // Tip9, which the bundle lacks, hence the warning expected in each case.
    context->facade().RegisterProxy(std::make_shared<TipProxy>("T_7_9"));
    struct Case {
        const char* language;
        int lineChars;  // 1080 units over 18, or over 45 for Chinese
        bool chinese;
    };
    for (const Case& c : {Case{"English", 60, false}, Case{"Chinese", 24, true}}) {
        SCOPED_TRACE(c.language);
        game::GameSettingData::SetLanguage(c.language);
        testing_support::ExpectLog picture(engine::LogLevel::Warning, "no tip picture \"Tip9\"");
        load->FadeToScene(kTarget, load->gameObject(), {});
        // The expected value comes from LayoutTip itself, whose rules the test above checks. What
        // is tested here is the line length and the flag the manager passes for each language.
        const auto expected = LoadMgr::LayoutTip(tip, c.lineChars, c.chinese);
        EXPECT_EQ(page->Text_poetry->text, expected.text);
        EXPECT_EQ(page->Text_poetry->alignment,
                  expected.centred ? engine::TextAnchor::UpperCenter : engine::TextAnchor::UpperLeft);
        ASSERT_TRUE(RunUntil([this] { return context->scenes().IsLoaded(kTarget); }, 3.0));
        // The next case loads the same scene, and a change to a scene that is already loaded is
        // refused.
        context->scenes().UnloadSceneAsync(kTarget);
        // Lets the unload and the panel's fade out finish, so the second case starts from a hidden
        // panel.
        RunFor(1.2);
    }
}

TEST_F(LoadMgrTest, TipOfTheWrongShapeIsSkipped) {
    context->facade().RegisterProxy(std::make_shared<TipProxy>("T7"));
    // A marker text: finding it unchanged shows that a malformed tip leaves the label alone rather
    // than clearing it.
    page->Text_poetry->SetText("before");
    testing_support::ExpectLog warning(engine::LogLevel::Warning, "tip \"T7\" is not of the form");
    load->FadeToScene(kTarget, load->gameObject(), {});
    EXPECT_EQ(page->Text_poetry->text, "before");
}

}  // namespace
}  // namespace startup_flow
