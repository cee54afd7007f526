// The widget helpers of MethodExtend: one click handler for every button of a page view, the
// press feedback on the stepped clock (pressed through the real input path), listener and
// interactable helpers, text and size helpers, child arrangement, fades and material tweens.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "framework/PanelFixture.h"
#include "engine/core/Properties.h"
#include "engine/render/Material.h"
#include "engine/tween/TweenManager.h"
#include "engine/ui/Button.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "framework/managers/GlobalMgr.h"
#include "framework/util/MethodExtendWidget.h"
#include "support/LogCapture.h"

namespace panel_test {
namespace {

using engine::Ref;
using engine::GameObject;
using engine::Vector2;
using engine::Vector3;
using engine::ui::Button;
namespace MethodExtend = game::MethodExtend;

// A page view as the screens declare theirs: single buttons, a list of buttons, a list left
// unset, a button left empty by the template, and a field that is no button.
class TestBindPage : public engine::Component {
public:
    static constexpr std::string_view kTypeName = "TestBindPage";
    Ref<Button> btnA, btnB, btnEmpty;
    std::vector<Ref<Button>> listButtons;
    std::vector<Ref<Button>> unsetList;
    Ref<engine::ui::Image> picture;

    // Registers every field by name, including the list left unset, the empty button and the
    // image. The binding test expects "btnEmpty" inside an error line, so a field renamed here has
    // to be renamed there as well.
    static void Describe(engine::Properties<TestBindPage>& p) {
        p.Ref("btnA", &TestBindPage::btnA)
            .Ref("btnB", &TestBindPage::btnB)
            .Ref("btnEmpty", &TestBindPage::btnEmpty)
            .RefList("listButtons", &TestBindPage::listButtons)
            .RefList("unsetList", &TestBindPage::unsetList)
            .Ref("picture", &TestBindPage::picture);
    }
};

class WidgetTest : public PanelFixture {
protected:
    // The component type is registered in the constructor, before a test body can add a
    // TestBindPage to an object.
    WidgetTest() { registry.RegisterComponent<TestBindPage>(); }

    Vector3 ScaleOf(const Ref<Button>& b) { return b->transform().localScale(); }
    // Sends the mouse down at the centre of the button and runs one step. That step counts towards
    // the feedback time, so a test that calls Step(2) after Press has advanced the clock by three
    // steps. The button stays held until Release.
    void Press(const Ref<Button>& b) {
        input.MouseDown(CentreOf(b->gameObject()));
        Step();
    }
    // The counterpart of Press: it also runs one step, so the growing back has one step behind it
    // when this returns.
    void Release(const Ref<Button>& b) {
        input.MouseUp(CentreOf(b->gameObject()));
        Step();
    }
};

// Binds the page twice, clicks each of its four real buttons once, then destroys the owner and
// clicks again. It covers single fields, a filled list, an empty field, an unset list, double
// binding and the lifetime of the handler.
TEST_F(WidgetTest, BindUIClickGivesEveryButtonOfThePageTheOneHandler) {
    Ref<GameObject> pageObject = MakeRect("Page", {540, 960}, {1080, 1920});
    auto page = pageObject->AddComponent<TestBindPage>();
    page->btnA = MakeButton("A", {200, 200});
    page->btnB = MakeButton("B", {500, 200});
    page->listButtons = {MakeButton("C", {200, 500}), MakeButton("D", {500, 500})};
    Ref<GameObject> owner = GameObject::Create("Mediator");
    std::vector<std::string> pressed;
    // One handler serves all the buttons, so the name of the pressed object is what tells them
    // apart. A missing pointerPress is recorded as "?" and would fail the comparison below rather
    // than crash.
    auto handler = [&](engine::ui::PointerEventData& e) { pressed.push_back(e.pointerPress ? e.pointerPress->name() : "?"); };
    {
        // The scope ends before the second binding, which logs the empty field again and has its
        // own expectation.
        testing_support::ExpectLog empty(engine::LogLevel::Error, "[<color=red>btnEmpty</color>] <Button> is not find!");
        MethodExtend::BindUIClick(*page, *owner, handler);
        EXPECT_EQ(empty.count(), 1) << "one line for the empty field, none for the unset list";
    }
    // Bound a second time: still one call per press.
    testing_support::ExpectLog again(engine::LogLevel::Error, "btnEmpty");
    // If a second binding added a handler instead of replacing the first, each click would be
    // recorded twice and the list would hold eight names rather than four.
    MethodExtend::BindUIClick(*page, *owner, handler);

    for (const auto& b : {page->btnA, page->btnB, page->listButtons[0], page->listButtons[1]}) Click(b);
    EXPECT_EQ(pressed, (std::vector<std::string>{"A", "B", "C", "D"}));

    // Only the owner is destroyed; the page and its buttons live on. A count still at four after
    // the next click shows that the binding follows the owner and not the button.
    engine::Destroy(owner);
    Click(page->btnA);
    EXPECT_EQ(pressed.size(), 4u) << "the handler went with its owner";
}

// Checks the feedback part way through and at its end, in both directions. Strict bounds on the
// intermediate values prove that the scale is tweened and does not jump, and the end values prove
// that it arrives.
TEST_F(WidgetTest, PressShrinksInEightyMillisecondsAndReleaseReturnsInAHundred) {
    auto button = MakeButton("Go", {540, 960});
    MethodExtend::MonitorButtonFX(*button);
    Step();
    Press(button);
    Step(2);
    const float during = ScaleOf(button).x;
    EXPECT_LT(during, 1.f);
    EXPECT_GT(during, 0.9f);
    // With the step inside Press and the two before the first check, seven steps have now passed,
    // enough for the 0.08 s shrink to end.
    Step(4);
    EXPECT_EQ(ScaleOf(button), (Vector3{0.9f, 0.9f, 0.9f})) << "all three axes, 0.08 s";
    Release(button);
    Step(2);
    EXPECT_GT(ScaleOf(button).x, 0.9f);
    EXPECT_LT(ScaleOf(button).x, 1.f);
    // Eight steps after the mouse went up, counting the one in Release, the 0.1 s return is over.
    Step(5);
    EXPECT_EQ(ScaleOf(button), (Vector3{1, 1, 1}));

    // Released before the shrink ends: the shrink is completed, then the button grows back.
    Press(button);
    // Only the single step of Press lies between down and up, so the shrink is still running here.
    // The button must nevertheless end at exactly 1 and not keep a half-shrunk scale.
    Release(button);
    Step(7);
    EXPECT_EQ(ScaleOf(button), (Vector3{1, 1, 1}));
}

// Three ways to make a button refuse input, each of which must also silence the feedback. The
// scale is checked after the release too, since a return played without a shrink could alter it as
// well.
TEST_F(WidgetTest, NoFeedbackForAButtonThatTakesNoPress) {
    struct Case {
        const char* label;
        // A plain function pointer is enough because the lambdas in the table capture nothing.
        void (*disable)(Button&);
    };
    const Case cases[] = {
        {"not interactable", [](Button& b) { b.SetInteractable(false); }},
        {"switched off", [](Button& b) { b.SetEnabled(false); }},
        {"in a group that forbids it",
         [](Button& b) { b.gameObject().AddComponent<engine::ui::CanvasGroup>()->interactable = false; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        auto button = MakeButton(c.label, {540, 960});
        MethodExtend::MonitorButtonFX(*button);
        // The button is disabled after it has been monitored, so the feedback must respect the
        // state at the time of the press; a check made only when monitoring begins would miss it.
        c.disable(*button);
        Step();
        Press(button);
        Step(6);
        EXPECT_EQ(ScaleOf(button), (Vector3{1, 1, 1}));
        Release(button);
        Step(6);
        EXPECT_EQ(ScaleOf(button), (Vector3{1, 1, 1}));
        // Every case puts its button at the same place, so the old one has to go before the next
        // is pressed there.
        engine::Destroy(&button->gameObject());
        Step();
    }
}

// Two buttons with different settings are monitored side by side, which also shows that the scale
// and threshold of one do not leak into the other.
TEST_F(WidgetTest, FeedbackKeepsAMirroredWidgetMirroredAndHonoursTheThreshold) {
    auto mirrored = MakeButton("Back", {300, 960});
    mirrored->transform().SetLocalScale({-1, 1, 1});
    MethodExtend::MonitorButtonFX(*mirrored);
    auto subtle = MakeButton("Tab", {800, 960});
    MethodExtend::MonitorButtonFX(*subtle, 0.075f);
    Step();

    Press(mirrored);
    Step(6);
    // The x scale goes from -1 to -0.9: the size shrinks and the sign stays. A tween towards a
    // plain 0.9 would pass through zero and flip the widget round.
    EXPECT_EQ(ScaleOf(mirrored), (Vector3{-0.9f, 0.9f, 0.9f}));
    Release(mirrored);
    Step(7);
    EXPECT_EQ(ScaleOf(mirrored), (Vector3{-1, 1, 1}));

    Press(subtle);
    Step(6);
    // A threshold of 0.075 gives a pressed scale of 0.975, a much shallower press than the 0.9 of
    // the default.
    EXPECT_FLOAT_EQ(ScaleOf(subtle).y, 0.975f);
    Release(subtle);
    Step(7);

    // Feedback is removed once the button is back at rest, so a scale of 1 after the next press
    // can only mean that no shrink was started.
    MethodExtend::UnMonitorButton(*subtle);
    Press(subtle);
    Step(6);
    EXPECT_EQ(ScaleOf(subtle), (Vector3{1, 1, 1})) << "feedback removed";
    Release(subtle);
}

// Covers the refusals first, then the normal route through a game object, where the helper has to
// find the Button itself.
TEST_F(WidgetTest, ListenersOfMissingButtonsAreRefusedWithALogLine) {
    Ref<GameObject> plain = GameObject::Create("NoButton");
    // Three refusals are expected: adding to an empty button reference, adding to an object that
    // has no Button, and removing from an empty reference. All share one message.
    testing_support::ExpectLog null(engine::LogLevel::Error, "Button object is null!", 3);
    MethodExtend::AddListener(Ref<Button>(), *plain, [] {});
    MethodExtend::AddListener(plain, *plain, [] {});
    MethodExtend::RemoveAllListeners(Ref<Button>());

    auto button = MakeButton("Ok", {540, 960});
    int clicks = 0;
    MethodExtend::AddListener(Ref<GameObject>(&button->gameObject()), *plain, [&] { ++clicks; });
    Click(button);
    EXPECT_EQ(clicks, 1);
    MethodExtend::RemoveAllListeners(button);
    // The count staying at 1 shows that the listener added through the game object is gone,
    // although the removal was made through the Button.
    Click(button);
    EXPECT_EQ(clicks, 1);
}

// The dimming reaches a child of the button, here an object named Image. Disabling sets it to grey
// at half alpha and enabling sets it to opaque white, so the expected colours are fixed values.
TEST_F(WidgetTest, SetInteractableDimsTheButtonsImageChild) {
    auto button = MakeButton("Buy", {540, 960});
    auto icon = MakeRect("Image", {0, 0}, {50, 50}, &button->transform())->AddComponent<engine::ui::Image>();
    MethodExtend::SetInteractable(*button, false);
    EXPECT_FALSE(button->interactable);
    EXPECT_EQ(icon->color, (engine::Color{0.7f, 0.7f, 0.7f, 0.5f}));
    MethodExtend::SetInteractable(*button, true);
    EXPECT_TRUE(button->interactable);
    EXPECT_EQ(icon->color, (engine::Color{1, 1, 1, 1}));
}

// The path is relative to the source and excludes its own name: "Bar/Title" starts below Top. An
// unknown path and an object without the wanted type both give an empty reference, while an empty
// source also logs an error, worded differently for an object and for a transform.
TEST_F(WidgetTest, FindComponentFollowsThePathAndRefusesAMissingSource) {
    Ref<GameObject> top = MakeRect("Top", {540, 960}, {400, 400});
    auto label = MakeRect("Title", {0, 0}, {100, 50}, &MakeRect("Bar", {0, 0}, {100, 50}, &top->transform())->transform())
                     ->AddComponent<engine::ui::Image>();
    EXPECT_EQ(MethodExtend::FindComponent<engine::ui::Image>(top, "Bar/Title"), label);
    EXPECT_FALSE(MethodExtend::FindComponent<engine::ui::Image>(top, "Bar/Nothing"));
    EXPECT_FALSE(MethodExtend::FindComponent<Button>(top, "Bar/Title")) << "the object lacks the type";
    testing_support::ExpectLog object(engine::LogLevel::Error, "Source object is null!");
    testing_support::ExpectLog transform(engine::LogLevel::Error, "Source transform is null!");
    EXPECT_FALSE(MethodExtend::FindComponent<engine::ui::Image>(Ref<GameObject>(), "Bar"));
    EXPECT_FALSE(MethodExtend::FindComponent<engine::ui::Image>(Ref<engine::Transform>(), "Bar"));
}

// Each started step of 50 units over the maximum takes 2 off the font size. An excess of 100
// counts as three steps, giving 40 - 6 = 34; 25 counts as one, giving 38. From 26 the same three
// steps would lead to 20, which the floor lifts to 24. A text that fits keeps its size.
TEST_F(WidgetTest, SetFontsizeShrinksByStartedStepsButNotBelowTwentyFour) {
    struct Case {
        const char* label;
        int size;
        float excess;  // preferred width minus the maximum
        int expected;
    };
    const Case cases[] = {
        {"three steps", 40, 100, 34},
        {"a started step counts", 40, 25, 38},
        {"floor", 26, 100, 24},
        {"fits", 40, -1, 40},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        auto text = MakeRect(c.label, {540, 960}, {2000, 200})->AddComponent<engine::ui::Text>();
        text->fontSize = c.size;
        text->text = "Mortise and tenon";
        // The width is measured after size and text are set, and the maximum is derived from it,
        // so the cases do not depend on the metrics of a particular font.
        const float preferred = text->preferredWidth();
        ASSERT_GT(preferred, 0.f);
        MethodExtend::SetFontsize(*text, preferred - c.excess, 50, 2);
        EXPECT_EQ(text->fontSize, c.expected);
    }
}

// Plain children count with their rect and a text child with its preferred size. The note's own
// rect of 300 by 40 therefore appears in neither sum.
TEST_F(WidgetTest, SizeByChildAddsTheChildrenAndTheirTexts) {
    Ref<GameObject> column = MakeRect("Column", {540, 960}, {300, 10});
    MakeRect("Row0", {0, 0}, {120, 100}, &column->transform());
    MakeRect("Row1", {0, 0}, {80, 50}, &column->transform());
    auto text = MakeRect("Note", {0, 0}, {300, 40}, &column->transform())->AddComponent<engine::ui::Text>();
    text->fontSize = 40;
    text->text = "Oak";
    auto* rect = engine::ui::AsRectTransform(&column->transform());

    // The second argument is added once to the total: 100 + 50 + the text height + 10. The width
    // call below omits it and gets the bare sum.
    MethodExtend::SetHeightByChild(*column, 10);
    EXPECT_FLOAT_EQ(rect->rect().height, 100 + 50 + text->preferredHeight() + 10);
    EXPECT_FLOAT_EQ(rect->rect().width, 300) << "the width is kept";

    MethodExtend::SetWidthByChild(*column);
    EXPECT_FLOAT_EQ(rect->rect().width, 120 + 80 + text->preferredWidth());
}

// The free space is split into one more gap than there are cells, so the ends get a gap too. Three
// cells of 60 in 300 leave 120, or four gaps of 30, and the first centre is at -150 + 30 + 30 =
// -90. Four cells leave 60, or five gaps of 12, with centres 72 apart from -108.
TEST_F(WidgetTest, ArrangeChildrenLeavesEqualGapsSymmetricAboutTheCentre) {
    struct Case {
        int count;
        bool horizontal;
        std::vector<float> expected;
    };
    const Case cases[] = {
        {3, true, {-90, 0, 90}},
        {4, true, {-108, -36, 36, 108}},
        {3, false, {90, 0, -90}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.count) + (c.horizontal ? " across" : " down"));
        Ref<GameObject> row = MakeRect("Row", {540, 960}, {300, 300});
        for (int i = 0; i < c.count; ++i) MakeRect("Cell" + std::to_string(i), {0, 0}, {60, 60}, &row->transform());
        MethodExtend::ArrangeChildren(&row->transform(), 0, c.horizontal);
        for (int i = 0; i < c.count; ++i) {
            auto* cell = engine::ui::AsRectTransform(row->transform().GetChild(i));
            const Vector2 p = cell->anchoredPosition();
            // Downwards the first child has the largest y, because y grows upwards; the order of
            // the children therefore reads from top to bottom.
            EXPECT_NEAR(c.horizontal ? p.x : p.y, c.expected[i], 1e-3) << "cell " << i;
        }
        engine::Destroy(row);
    }
    testing_support::ExpectLog missing(engine::LogLevel::Error, "transform == null！排列子节点失败！");
    // A missing transform is answered with a log line and no crash.
    MethodExtend::ArrangeChildren(static_cast<engine::Transform*>(nullptr));
}

// Follows one group through show, fade and hide. Touches are blocked off at the start of the show
// and of the fade and return when each ends, so a half-visible board cannot be pressed.
TEST_F(WidgetTest, CanvasGroupFadesTakeTouchesOnlyWhenDone) {
    auto group = MakeRect("Board", {540, 960}, {400, 400})->AddComponent<engine::ui::CanvasGroup>();
    // The group starts inactive, so the check after Show proves that the helper activates the
    // object itself.
    group->gameObject().SetActive(false);
    MethodExtend::Show(group, 0.5f);
    EXPECT_TRUE(group->gameObject().activeSelf());
    EXPECT_EQ(group->alpha, 0.f);
    EXPECT_FALSE(group->blocksRaycasts);
    // Slightly longer than the 0.5 s fade, so the tween and the work done at its end have both
    // run.
    RunFor(0.55);
    EXPECT_FLOAT_EQ(group->alpha, 1.f);
    EXPECT_TRUE(group->blocksRaycasts);

    MethodExtend::Fade(group, 0.4f, 0.5f);
    EXPECT_FALSE(group->blocksRaycasts);
    RunFor(0.55);
    EXPECT_FLOAT_EQ(group->alpha, 0.4f);
    EXPECT_TRUE(group->blocksRaycasts);

    // The alpha was left at 0.4 by the fade, but the hide sets it to 1 before it begins.
    MethodExtend::Hide(group, 0.5f);
    EXPECT_EQ(group->alpha, 1.f) << "a hide starts from fully shown";
    RunFor(0.55);
    EXPECT_FALSE(group->gameObject().activeSelf());
    // The hide leaves raycasts switched on although the object is now inactive, so the group is
    // not stuck refusing touches if it is activated by other means.
    EXPECT_TRUE(group->blocksRaycasts);

    MethodExtend::Show(Ref<engine::ui::CanvasGroup>(), 1);  // no group: nothing happens
}

TEST_F(WidgetTest, ResetSizeDeltaFollowsTheCanvasWidth) {
    auto* rect = engine::ui::AsRectTransform(&MakeRect("Card", {540, 960}, {300, 200})->transform());
    // The canvas width has to be set before the call, since the helper scales by it. At 540 both
    // sides are halved, the height as well as the width.
    game::GlobalMgr::Instance()->canvasWidth = 540;
    MethodExtend::ResetSizeDelta(*rect);
    EXPECT_EQ(rect->sizeDelta(), (Vector2{150, 100}));
}

// The sentence needs more than one line at size 40 in a width of 300, and the short word does not.
// The text is read back after the call because a measurement that swaps the text temporarily must
// restore it.
TEST_F(WidgetTest, IsMultipleLineMeasuresWithoutChangingTheText) {
    auto text = MakeRect("Tip", {540, 960}, {300, 400})->AddComponent<engine::ui::Text>();
    text->fontSize = 40;
    text->text = "Cut along the grain, then turn the piece over and cut again";
    EXPECT_TRUE(MethodExtend::IsMultipleLine(*text));
    EXPECT_EQ(text->text, "Cut along the grain, then turn the piece over and cut again");
    text->text = "Oak";
    EXPECT_FALSE(MethodExtend::IsMultipleLine(*text));
}

// Goes from the rendering mode to the two colour tweens on a single material, which is held by a
// shared pointer and is no component of a scene object.
TEST_F(WidgetTest, MaterialTweensTargetTheMaterial) {
    auto material = std::make_shared<engine::Material>("Standard");
    MethodExtend::SetMaterialRenderingMode(*material, game::RenderingMode::Cutout);
    EXPECT_EQ(material->renderQueue, 2450);
    EXPECT_TRUE(material->IsKeywordEnabled("_ALPHATEST_ON"));
    EXPECT_FALSE(material->IsKeywordEnabled("_ALPHABLEND_ON"));

    // The starting colour is deliberately not white, so the check for white below shows that the
    // tween replaces the colour channels and does not merely change the alpha.
    material->SetColor("_Color", {0.2f, 0.3f, 0.4f, 1});
    MethodExtend::DOColorAlpha(material, 0.2f, 1);
    RunFor(0.5);
    const engine::Color half = material->GetColor("_Color");
    EXPECT_EQ((engine::Vector3{half.r, half.g, half.b}), (engine::Vector3{1, 1, 1})) << "white with the alpha";
    EXPECT_GT(half.a, 0.2f);
    EXPECT_LT(half.a, 1.f);
    // The tween is found through the material as its target. Were it registered under another
    // target, it would survive this call and the alpha would move on during the next second.
    context->tweens().KillByTarget(engine::Ref<engine::Object>(material.get()));
    RunFor(1);
    EXPECT_EQ(material->GetColor("_Color").a, half.a) << "killing the material's tweens stops it";

    MethodExtend::DOEmissionColor(material, {1, 0.5f, 0, 1}, 0.5f);
    RunFor(0.55);
    EXPECT_EQ(material->GetColor("_Emission"), (engine::Color{1, 0.5f, 0, 1}));
}

}  // namespace
}  // namespace panel_test
