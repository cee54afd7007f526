// The shared popups as the screens open them: the point toast and the tips panel on the stepped
// clock, the yes/no panel clicked through the input path, the shop and rename openers, delayed
// calls and the animator wait; and every opener facing a bundle without its panel.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "framework/PanelFixture.h"
#include "engine/anim/Animator.h"
#include "engine/mvc/Facade.h"
#include "engine/render/Sprite.h"
#include "engine/render/Texture2D.h"
#include "engine/tween/TweenManager.h"
#include "engine/ui/CanvasGroup.h"
#include "framework/screens/PointPanelCtrl.h"
#include "framework/screens/RenamePanelCtrl.h"
#include "framework/managers/RoutineMgr.h"
#include "framework/screens/SelectPanelCtrl.h"
#include "framework/startup/UIDialogPage.h"
#include "support/LogCapture.h"

namespace panel_test {
namespace {

using engine::Ref;
using engine::GameObject;
namespace Util = game::Util;

// The two message panels share their behaviour; each case opens one of them.
struct MessagePanel {
    const char* name;
    // The id under which the panel's close timer runs, used to ask whether a timer is pending.
    const char* tweenId;
    void (*show)(std::string text, bool showBG, bool showBtn, bool autoClose, float delay, bool normal);
};
const MessagePanel kMessagePanels[] = {
    {"UIPointPanel", "DelayCloseView",
     [](std::string text, bool showBG, bool showBtn, bool autoClose, float delay, bool normal) {
         // ShowPointPanel has a further richText parameter, so its address does not fit the
         // six-argument pointer type. The lambda lets the default fill it in and, capturing
         // nothing, converts to a plain function pointer. ShowTipsPanel fits directly.
         Util::ShowPointPanel(std::move(text), showBG, showBtn, autoClose, delay, normal);
     }},
    {"UITipsPanel", "DelayCloseTips", &Util::ShowTipsPanel},
};

class MessagePanelTest : public PanelFixture {
protected:
    // Checks count first because at would throw for a panel that was never opened. The result is
    // then null. The pointer is borrowed from the panel and must not be kept beyond its life.
    game::MessagePanelCtrl* Ctrl(const MessagePanel& p) {
        auto panel = ui->allPages().count(p.name) ? ui->allPages().at(p.name) : Ref<GameObject>();
        return panel ? panel->GetComponent<game::MessagePanelCtrl>().get() : nullptr;
    }
};

TEST_F(MessagePanelTest, ClosesItselfFadingOutOverTheLastThirtyPercentOfTheDelay) {
    for (const MessagePanel& p : kMessagePanels) {
        SCOPED_TRACE(p.name);
        // With a delay of 3 s the fade out starts at 0.7 × 3 = 2.1 s and lasts 0.9 s. The checks
        // fall at 0.4, 2.0, 2.4 and 3.1 s: shown, still full, fading, gone.
        p.show("Glue is drying", true, true, true, 3.0f, true);
        auto* ctrl = Ctrl(p);
        ASSERT_NE(ctrl, nullptr);
        RunFor(0.4);
        EXPECT_NEAR(ctrl->canvasGroup->alpha, 1.f, 1e-4) << "faded in over 0.3 s";
        RunFor(2.0 - 0.4);
        EXPECT_NEAR(ctrl->canvasGroup->alpha, 1.f, 1e-4) << "the fade-out waits 0.7 × delay";
        EXPECT_TRUE(context->tweens().IsTweening(p.tweenId));
        RunFor(0.4);
        EXPECT_LT(ctrl->canvasGroup->alpha, 1.f);
        EXPECT_TRUE(ui->IsActive(p.name));
        RunFor(0.7);
        EXPECT_FALSE(ui->IsActive(p.name)) << "hidden once the delay has passed";
        EXPECT_EQ(ctrl->canvasGroup->alpha, 0.f);
        // The message asked for a button, so closing has to switch it off again.
        EXPECT_FALSE(ctrl->btnClose->gameObject().activeSelf());
        EXPECT_FALSE(context->tweens().IsTweening(p.tweenId));
    }
}

TEST_F(MessagePanelTest, NewMessageKillsThePreviousTimerAndReusesThePanel) {
    for (const MessagePanel& p : kMessagePanels) {
        SCOPED_TRACE(p.name);
        // The first message would end at 3 s. The second comes at 2.5 s, is checked at 3.5 s when
        // it is one second old and fully shown, and ends at 5.5 s, before the last check at 5.7 s.
        p.show("First cut", true, false, true, 3.0f, true);
        Ref<GameObject> panel = ui->Get(p.name);
        RunFor(2.5);  // the first message is fading out
        p.show("Second cut", true, false, true, 3.0f, true);
        EXPECT_EQ(ui->Get(p.name), panel) << "the same panel, updated";
        RunFor(1.0);  // past the first message's end
        EXPECT_TRUE(ui->IsActive(p.name)) << "the first timer no longer closes it";
        EXPECT_NEAR(Ctrl(p)->canvasGroup->alpha, 1.f, 1e-4);
        EXPECT_EQ(Ctrl(p)->textPoint->text, "Second cut");
        RunFor(2.2);
        EXPECT_FALSE(ui->IsActive(p.name)) << "the second message's own timer ends it";
    }
}

TEST_F(MessagePanelTest, MessageWithoutAutomaticCloseStaysUntilClosedByItsButton) {
    // The start-up failure toast: background, no button, no automatic close.
    Util::ShowPointPanel("No connection to the workshop", true, false, false, 3.0f, true);
    auto* ctrl = Ctrl(kMessagePanels[0]);
    ASSERT_NE(ctrl, nullptr);
    // Twenty times the delay passed in, which has no effect while automatic closing is off.
    RunFor(60);
    EXPECT_TRUE(ui->IsActive("UIPointPanel"));
    EXPECT_TRUE(ctrl->colorBG->activeSelf());
    EXPECT_FALSE(ctrl->btnClose->gameObject().activeSelf());

    // With its button, a press closes it.
    Util::ShowPointPanel("Tap to close", false, true, false, 3.0f, true);
    Step();
    EXPECT_FALSE(ctrl->colorBG->activeSelf());
    Click(ctrl->btnClose);
    // Closing by the button takes effect at once. No time is run here for a fade.
    EXPECT_FALSE(ui->IsActive("UIPointPanel"));
    EXPECT_EQ(ctrl->canvasGroup->alpha, 0.f);
}

TEST_F(MessagePanelTest, ClosePointViewClosesOnlyAnOpenToast) {
    Util::ClosePointView();
    EXPECT_EQ(ui->allPages().count("UIPointPanel"), 0u) << "nothing is opened to be closed";
    // Both panels are open together, so closing the wrong one, or both, would show.
    Util::ShowPointPanel("Saved", true, true, false);
    Util::ShowTipsPanel("Network is slow", true, true, false);
    Step();
    Util::ClosePointView();
    EXPECT_FALSE(ui->IsActive("UIPointPanel"));
    EXPECT_TRUE(ui->IsActive("UITipsPanel")) << "the tips panel is not the toast";
}

TEST_F(MessagePanelTest, BoxFitsTheTextWithinEightHundredUnits) {
    struct Case {
        const char* label;
        std::string text;
    };
    const Case cases[] = {
        {"empty", ""},
        {"short", "Saved"},
        {"long", "The tenon is too wide for this mortise; trim the cheeks and try the joint again"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // The cases share one reused panel, so the box has to be fitted again for every message.
        Util::ShowPointPanel(c.text, true, true, false);
        auto* ctrl = Ctrl(kMessagePanels[0]);
        ASSERT_NE(ctrl, nullptr);
        const float preferred = ctrl->textPoint->preferredWidth();
        const engine::Vector2 size = ctrl->tranPointBG->rect().size();
        // The width is the text plus 200, capped at 800, so the cap is reached once the text is
        // 600 wide. Empty text leaves a box of 200. The height, text plus 130, has no cap in this
        // check.
        EXPECT_FLOAT_EQ(size.x, std::min(preferred + 200.f, 800.f));
        EXPECT_FLOAT_EQ(size.y, ctrl->textPoint->preferredHeight() + 130.f);
        if (c.text.empty()) {
            EXPECT_FLOAT_EQ(size.x, 200.f);
        }
        if (preferred > 600.f) {
            EXPECT_FLOAT_EQ(size.x, 800.f);
        }
    }
    // Guards the test itself: if the font made the long text narrower, the capped branch would be
    // skipped without notice.
    EXPECT_GT(Ctrl(kMessagePanels[0])->textPoint->preferredWidth(), 600.f) << "the long case must overflow";
}

TEST_F(MessagePanelTest, NormalStyleIsLargeAndCentredOtherwiseSmallAndLeft) {
    // Large comes first and small second on the same panel, so the second message has to undo the
    // style of the first.
    for (bool normal : {true, false}) {
        SCOPED_TRACE(normal ? "normal" : "long");
        Util::ShowTipsPanel("Rotate the piece to see the hidden cut", true, true, false, 3.0f, normal);
        auto* text = Ctrl(kMessagePanels[1])->textPoint.get();
        EXPECT_EQ(text->fontSize, normal ? 60 : 42);
        EXPECT_EQ(text->alignment, normal ? engine::TextAnchor::MiddleCenter : engine::TextAnchor::MiddleLeft);
    }
}

TEST_F(MessagePanelTest, EscapedLineBreaksBecomeLineBreaks) {
    for (const MessagePanel& p : kMessagePanels) {
        SCOPED_TRACE(p.name);
        // The first break is a backslash followed by the letter n, as escaped text carries it, and
        // the second is a real line break. The former is converted and the latter kept.
        p.show("First line\\nsecond line\nthird line", true, true, false, 3.0f, true);
        EXPECT_EQ(Ctrl(p)->textPoint->text, "First line\nsecond line\nthird line");
    }
}

// A text that is not the game's (a server's message) shows its markup as written; the reused panel
// takes markup again with the next message.
TEST_F(MessagePanelTest, APlainMessageShowsItsMarkupAndTheNextOneHasRichTextAgain) {
    const std::string marked = "<color=red>Sale</color> ends <b>today</b>";
    Util::ShowPointPanel(marked, true, false, false, 3.0f, true, /*richText=*/false);
    auto* text = Ctrl(kMessagePanels[0])->textPoint.get();
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->text, marked);
    EXPECT_FALSE(text->supportRichText);
    // Measured now because the next message reuses this text component and changes its layout.
    const float plainWidth = text->preferredWidth();

    // The same string with richText left at its default. The width shrinks because the tags stop
    // being drawn.
    Util::ShowPointPanel(marked, true, false, false);
    EXPECT_TRUE(text->supportRichText);
    EXPECT_LT(text->preferredWidth(), plainWidth) << "the tags are laid out as characters only in the plain message";
}

// The yes/no panel ----------------------------------------------------------------------------------

class SelectPanelTest : public PanelFixture {
protected:
    SelectPanelTest() { owner = GameObject::Create("Asker"); }
    // The callback holds the answer list by reference, so the list must outlive it, and the name
    // by value. It is bound to the owner: once that object is destroyed, the answer is dropped.
    game::Callback<bool> Record(std::vector<std::string>& into, std::string who) {
        return game::Callback<bool>(*owner, [&into, who](const bool& yes) { into.push_back(who + (yes ? ":yes" : ":no")); });
    }
    // Looks the panel up anew at every call, because answering destroys it and a later question
    // builds another.
    game::SelectPanelCtrl* Ctrl() {
        auto panel = ui->Get("UISelectPanel");
        return panel ? panel->GetComponent<game::SelectPanelCtrl>().get() : nullptr;
    }
    Ref<GameObject> owner;
    std::vector<std::string> answers;
};

TEST_F(SelectPanelTest, ButtonsAnswerAfterTheFadeInAndThePanelGoesBeforeTheAnswer) {
    for (bool yes : {true, false}) {
        SCOPED_TRACE(yes ? "yes" : "no");
        answers.clear();
        Ref<GameObject> panelSeenByCallback;
        // Starts as true, so a false value below proves both that the callback ran and that it
        // found the page already removed.
        bool panelAliveAtAnswer = true;
        Util::ShowSelectPanel("Spend 30 coins on this blueprint?",
                              game::Callback<bool>(*owner, [&](const bool& answer) {
                                  answers.push_back(answer ? "yes" : "no");
                                  panelAliveAtAnswer = ui->allPages().count("UISelectPanel") > 0;
                              }));
        auto* ctrl = Ctrl();
        ASSERT_NE(ctrl, nullptr);
        // A Ref rather than a raw pointer: it tests false once its object is destroyed, which is
        // checked at the end of the round.
        Ref<GameObject> panel = ui->Get("UISelectPanel");
        Ref<engine::ui::Button> button = yes ? ctrl->btnGo : ctrl->btnClose;
        EXPECT_EQ(LabelOf(ctrl->btnClose), English("G_26"));
        EXPECT_EQ(LabelOf(ctrl->btnGo), English("N_84"));
        EXPECT_EQ(ctrl->text->text, "Spend 30 coins on this blueprint?");

        Step();
        // The step has begun the fade in but not finished it, so this press must be ignored. The
        // same button is accepted after half a second.
        Click(button);
        EXPECT_TRUE(answers.empty()) << "a press during the fade-in is refused";
        RunFor(0.5);
        EXPECT_TRUE(ctrl->btnGo->interactable);
        Click(button);
        EXPECT_TRUE(answers.empty()) << "the answer waits for the fade-out";
        // Input is blocked from the first accepted press on, so a second press cannot answer again
        // during the fade out.
        EXPECT_FALSE(ctrl->mainGroup->blocksRaycasts);
        RunFor(0.35);
        EXPECT_EQ(answers, std::vector<std::string>{yes ? "yes" : "no"});
        EXPECT_FALSE(panel) << "destroyed";
        EXPECT_FALSE(panelAliveAtAnswer) << "closed before the callback runs";
    }
}

TEST_F(SelectPanelTest, SecondQuestionWhileOpenReplacesTheCallback) {
    Util::ShowSelectPanel("Leave the workshop?", Record(answers, "first"));
    RunFor(0.2);
    // Asked 0.2 s into the first question's fade in. If both callbacks were kept, the one press
    // below would record two answers.
    Util::ShowSelectPanel("Publish this level?", Record(answers, "second"));
    EXPECT_EQ(ui->allPages().count("UISelectPanel"), 1u);
    RunFor(0.6);
    Click(Ctrl()->btnGo);
    RunFor(0.4);
    EXPECT_EQ(answers, std::vector<std::string>{"second:yes"}) << "one press, one answer, to the latest question";
}

TEST_F(SelectPanelTest, PictureIsShownOnlyWhenGivenAndADeadAskerIsNotAnswered) {
    auto texture = std::make_shared<engine::Texture2D>(64, 32);
    auto picture = engine::Sprite::Create(texture, engine::Rect(0, 0, 64, 32), {0.5f, 0.5f}, 100);
    Util::ShowSelectPanel("Use this frame?", Record(answers, "asker"), picture);
    auto* ctrl = Ctrl();
    ASSERT_NE(ctrl, nullptr);
    EXPECT_TRUE(ctrl->image->gameObject().activeSelf());
    EXPECT_EQ(ctrl->image->sprite, picture);

    // The panel is still open and holds the first picture, so a question without one has to hide
    // the image.
    Util::ShowSelectPanel("No picture now", Record(answers, "asker"));
    EXPECT_FALSE(ctrl->image->gameObject().activeSelf());

    RunFor(0.6);
    // Destroyed after the panel is ready, so the press itself is valid: the panel closes as usual
    // and just the answer is lost.
    engine::Destroy(owner);
    Click(ctrl->btnGo);
    RunFor(0.4);
    EXPECT_FALSE(ui->IsActive("UISelectPanel"));
    EXPECT_TRUE(answers.empty());
}

// Shop and rename -----------------------------------------------------------------------------------

class ShopRecorder : public engine::mvc::Mediator {
public:
    explicit ShopRecorder(std::vector<std::int64_t>& tabs) : Mediator("TestShopRecorder", {}), tabs_(tabs) {}
    std::vector<std::string> ListNotificationInterests() const override { return {"SHOP_SHOW"}; }
    // The body carries the tab as an integer, the number of the ShopType passed to GoShop: 1 for
    // style and 2 for entity.
    void HandleNotification(const engine::mvc::Notification& n) override { tabs_.push_back(n.body.AsInt()); }

private:
    std::vector<std::int64_t>& tabs_;
};

class OpenerTest : public PanelFixture {};

TEST_F(OpenerTest, GoShopFadesFromThePresentAlphaAndAsksForTheTabAfterTheFade) {
    std::vector<std::int64_t> tabs;
    context->facade().RegisterMediator(std::make_shared<ShopRecorder>(tabs));
    Util::GoShop(game::ShopType::style);
    auto shop = ui->Get("UIShopPanel");
    ASSERT_TRUE(shop);
    EXPECT_EQ(shop->transform().parent(), ui->fixedRoot.get());
    auto group = shop->GetComponent<engine::ui::CanvasGroup>();
    EXPECT_FALSE(group->blocksRaycasts);
    // The checks at 0.3 and 0.45 s lie on either side of the 0.4 s fade. The tab request and the
    // release of input both come at its end.
    RunFor(0.3);
    EXPECT_TRUE(tabs.empty()) << "the tab arrives after the 0.4 s fade";
    RunFor(0.15);
    EXPECT_EQ(tabs, std::vector<std::int64_t>{1});
    EXPECT_TRUE(group->blocksRaycasts);

    // Puts the open shop at half alpha before it is opened again. A fade restarted from 0 would
    // still be below 0.5 after two frames.
    group->alpha = 0.5f;
    Util::GoShop(game::ShopType::entity);
    Step(2);
    EXPECT_GT(group->alpha, 0.5f) << "from the present alpha, not from 0";
    RunFor(0.45);
    EXPECT_EQ(tabs, (std::vector<std::int64_t>{1, 2})) << "asked again, with the new tab";
}

TEST_F(OpenerTest, RenamePanelTakesTouchesOnlyOnceFullyShown) {
    Util::ShowRenamePanel();
    auto rename = ui->GetPanel<game::RenamePanelCtrl>("UIRenamePanel");
    ASSERT_TRUE(rename);
    EXPECT_FALSE(rename->mainGroup->blocksRaycasts);
    // The fade takes about a second: halfway the alpha lies between 0 and 1 and touches are
    // refused, at 1.05 s it is full and they are accepted.
    RunFor(0.5);
    EXPECT_GT(rename->canvasGroup->alpha, 0.f);
    EXPECT_LT(rename->canvasGroup->alpha, 1.f);
    EXPECT_FALSE(rename->mainGroup->blocksRaycasts);
    RunFor(0.55);
    EXPECT_FLOAT_EQ(rename->canvasGroup->alpha, 1.f);
    EXPECT_TRUE(rename->mainGroup->blocksRaycasts);
}

// Delayed calls and the animator wait ---------------------------------------------------------------

TEST_F(OpenerTest, DelayInvokeRunsOnceOnTheTweenClockAndAnIdKeepsOnlyTheLatest) {
    Ref<GameObject> owner = GameObject::Create("Voice");
    std::vector<std::string> ran;
    // Even a delay of zero is put off to a later frame, so a caller can finish its own work before
    // the function runs.
    Util::DelayInvoke(*owner, 0.f, [&] { ran.push_back("now"); });
    EXPECT_TRUE(ran.empty()) << "never inside the call";
    Util::DelayInvoke(*owner, 1.f, [&] { ran.push_back("plain"); });
    // Due at 1.0 s, but the call with the same id at 0.5 s replaces it, and that one is due at 1.5
    // s. At 1.1 s just the plain call has been added, and at 1.6 s the second voice.
    Util::DelayInvoke(*owner, 1.f, [&] { ran.push_back("first voice"); }, "RandomPlayVoice");
    RunFor(0.5);
    Util::DelayInvoke(*owner, 1.f, [&] { ran.push_back("second voice"); }, "RandomPlayVoice");
    RunFor(0.6);
    EXPECT_EQ(ran, (std::vector<std::string>{"now", "plain"}));
    RunFor(0.5);
    EXPECT_EQ(ran, (std::vector<std::string>{"now", "plain", "second voice"}));
    RunFor(3);
    EXPECT_EQ(ran.size(), 3u) << "each runs once";

    Util::DelayInvoke(*owner, 0.5f, [&] { ran.push_back("orphan"); });
    // Destroyed before the half second is over, so the pending call has to notice the missing
    // owner when it falls due.
    engine::Destroy(owner);
    RunFor(1);
    EXPECT_EQ(ran.size(), 3u) << "dropped with its owner";
}

TEST_F(OpenerTest, YieldAniFinishWaitsForTheStateAndItsNormalizedTime) {
    // The clip lasts 1.0 s, so a normalized time of 0.3 is reached 0.3 s after Open starts. There
    // is no state named Close, so the second wait below can never be met.
    constexpr const char* kController = R"({
      "clips": [{"name": "open", "length": 1.0, "loop": false, "tracks": []}],
      "layers": [{"name": "Base", "defaultState": "Idle",
                  "states": [{"name": "Idle"}, {"name": "Open", "clip": "open"}]}]})";
    Ref<GameObject> go = GameObject::Create("Chest");
    auto animator = go->AddComponent<engine::Animator>();
    animator->SetController(engine::Json::parse(kController));
    Ref<GameObject> owner = GameObject::Create("Waiter");
    int opened = 0, never = 0;
    game::RoutineMgr::StartRoutine(
        Util::YieldAniFinish(animator, "Open", game::Callback<>(*owner, [&] { ++opened; }), 0, 0.3f));
    game::RoutineMgr::StartRoutine(
        Util::YieldAniFinish(animator, "Close", game::Callback<>(*owner, [&] { ++never; })));
    // Idle is current for this whole second. Time spent in another state must not count towards
    // the 0.3.
    RunFor(1);
    EXPECT_EQ(opened, 0) << "another state is current";
    animator->Play("Open");
    RunFor(0.2);
    EXPECT_EQ(opened, 0) << "not yet past 0.3";
    RunFor(0.2);
    EXPECT_EQ(opened, 1);
    // The clip does not loop and its time is long past 0.3, so a wait that went on checking would
    // call back again here.
    RunFor(2);
    EXPECT_EQ(opened, 1) << "runs once";
    EXPECT_EQ(never, 0);
}

// Openers facing a bundle without their panels ---------------------------------------------------------

class MissingTemplateTest : public PanelFixture {
protected:
    // The false argument sets the fixture up without the panel templates, so every opener below
    // fails to find its panel.
    MissingTemplateTest() : PanelFixture(false) {}
};

TEST_F(MissingTemplateTest, EveryOpenerLogsTheMissingPanelAndDoesNothingElse) {
    struct Case {
        const char* panel;
        std::function<void()> open;
    };
    const Case cases[] = {
        {"UIPointPanel", [] { Util::ShowPointPanel("Saved"); }},
        {"UITipsPanel", [] { Util::ShowTipsPanel("Saved"); }},
        {"UISelectPanel", [] { Util::ShowSelectPanel("Sure?"); }},
        {"UIRenamePanel", [] { Util::ShowRenamePanel(); }},
        {"UIShopPanel", [] { Util::GoShop(game::ShopType::goods); }},
        {"UIDialogPanel", [] { game::UIDialogPage::Open(game::DialogType::Quit); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.panel);
        // The quoted name has to appear in the error, so a message about a different panel does
        // not satisfy the case.
        testing_support::ExpectLog missing(engine::LogLevel::Error, std::string("\"") + c.panel + "\" is missing");
        c.open();
        // Some openers act after a fade or a delay. The step gives anything they left behind a
        // chance to show before the pages are checked.
        Step();
        EXPECT_TRUE(ui->allPages().empty());
    }
    Util::ClosePointView();  // nothing open: nothing to do, nothing logged
}

}  // namespace
}  // namespace panel_test
