// Pointer events through the real input path: what a click reaches, what stops it, and safety
// when handlers destroy what is being delivered to.
#include <functional>

#include "UiFixture.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/ExecuteEvents.h"
#include "engine/ui/Mask.h"
#include "engine/ui/Raycast.h"
#include "engine/ui/Selectable.h"

namespace ui_test {
namespace {

using engine::Rect;
using engine::ui::Button;
using engine::ui::CanvasGroup;
using engine::ui::PointerEventData;

// Records the pointer events an object gets, as "name:Event".
class EventRecorder : public engine::Component,
                      public engine::ui::IPointerEnterHandler,
                      public engine::ui::IPointerExitHandler,
                      public engine::ui::IPointerDownHandler,
                      public engine::ui::IPointerUpHandler,
                      public engine::ui::IPointerClickHandler {
public:
    static constexpr std::string_view kTypeName = "EventRecorder";
    // Not owned, and must be set before the first event arrives, since Note uses it unchecked.
    // Several recorders can share one vector, which then keeps their events in a single order of
    // delivery.
    std::vector<std::string>* log = nullptr;
    // Optional. It runs after the Down entry has been written, so a test that destroys the tree
    // from here still finds the press in the log.
    std::function<void()> onDown;
    void OnPointerEnter(PointerEventData&) override { Note("Enter"); }
    void OnPointerExit(PointerEventData&) override { Note("Exit"); }
    void OnPointerDown(PointerEventData&) override {
        Note("Down");
        if (onDown) onDown();
    }
    void OnPointerUp(PointerEventData&) override { Note("Up"); }
    void OnPointerClick(PointerEventData&) override { Note("Click"); }

private:
    void Note(const char* what) { log->push_back(gameObject().name() + ":" + what); }
};

using EventSystemTest = UiFixture;

// What lies on top of a button decides whether a click gets through: an overlay whose canvas
// group blocks raycasts stops it; one that does not lets it fall through to the button.
TEST_F(EventSystemTest, CanvasGroupBlocksRaycastsDecidesWhetherAClickFallsThrough) {
    // The expected text is the list of button names that were clicked; an empty one means that the
    // overlay kept the click.
    struct Case {
        const char* name;
        bool blocks;
        const char* clicked;
    };
    for (const Case& c : {Case{"blocking overlay", true, ""}, Case{"see-through overlay", false, "btn"}}) {
        SCOPED_TRACE(c.name);
        // The button covers x 100 to 500 and y 100 to 300, so the click at (300, 200) is in its
        // middle. The overlay is added after it and spans the whole area, which puts it on top at
        // that point.
        auto button = MakeButton("btn", Rect(100, 100, 400, 200));
        auto overlay = MakeRect("overlay", Rect(0, 0, 1080, 1920));
        overlay->AddComponent<engine::ui::Image>();
        overlay->AddComponent<CanvasGroup>()->blocksRaycasts = c.blocks;
        // A child of the overlay is covered by the group too.
        MakeRect("overlayChild", RectOf(overlay), Rect(0, 0, 1080, 1920))->AddComponent<engine::ui::Image>();
        Frame();

        Click({300, 200});
        EXPECT_EQ(Clicks(), c.clicked);
        // True in both cases: either the overlay's graphics or the button under them take the hit.
        // A blocked click is still a pointer over the UI.
        EXPECT_EQ(eventSystem->IsPointerOverGameObject(), true);
        engine::Destroy(Ref<engine::GameObject>(&button->gameObject()));
        engine::Destroy(overlay);
        Frame();
    }
}

// A disabled button still takes the hit and swallows the click; it does not bubble on to the
// enclosing button. The panel sits at (100, 100) inside the parent and the button fills the panel,
// so (300, 200) lies within both buttons.
TEST_F(EventSystemTest, ANonInteractableButtonGetsNoClickAndKeepsItFromItsParent) {
    struct Case {
        const char* name;
        std::function<void(Button&, engine::GameObject& panel)> disable;
    };
    const std::vector<Case> cases = {
        {"own flag", [](Button& b, engine::GameObject&) { b.interactable = false; }},
        {"canvas group", [](Button&, engine::GameObject& panel) { panel.AddComponent<CanvasGroup>()->interactable = false; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto parent = MakeButton("parent", Rect(0, 0, 1080, 1000));
        auto panel = MakeRect("panel", RectOf(parent->gameObject()), Rect(100, 100, 400, 200));
        auto button = MakeButton("btn", RectOf(panel), Rect(0, 0, 400, 200));
        c.disable(*button, *panel);
        Frame();
        // The button's own flag and a canvas group above it lead to the same Disabled state.
        EXPECT_EQ(button->currentSelectionState(), engine::ui::Selectable::SelectionState::Disabled);

        Click({300, 200});
        EXPECT_EQ(Clicks(), "");
        // Either case may have cleared one of the two flags, so both are set again; the group
        // exists only in the second case. The same click now reaches the button, which shows that
        // the flag, not the layout, stopped it before.
        button->interactable = true;
        if (auto group = panel->GetComponent<CanvasGroup>()) group->interactable = true;
        Click({300, 200});
        EXPECT_EQ(Clicks(), "btn");
        // Destroying the parent takes the panel and the inner button with it, so the next case
        // builds its own tree.
        engine::Destroy(Ref<engine::GameObject>(&parent->gameObject()));
        Frame();
    }
}

// The squares overlap between 300 and 500 on both axes, so (350, 350) lies in both and (150, 150)
// in the first alone. RaycastAll lists the front hit first, and that is the one a click goes to.
TEST_F(EventSystemTest, TheLaterSiblingIsOnTopUntilTheOrderChanges) {
    auto first = MakeButton("first", Rect(100, 100, 400, 400));
    auto second = MakeButton("second", Rect(300, 300, 400, 400));
    Frame();
    const auto hits = engine::ui::RaycastAll({350, 350});
    // A fatal check, because the next lines index both hits.
    ASSERT_EQ(hits.size(), 2u);
    EXPECT_EQ(hits[0].gameObject->name(), "second");
    EXPECT_EQ(hits[1].gameObject->name(), "first");

    Click({350, 350});
    EXPECT_EQ(Clicks(), "second");
    Click({150, 150});  // only the first one is there
    // Clicks reports what was clicked since it was last asked, so the earlier "second" does not
    // show up again here.
    EXPECT_EQ(Clicks(), "first");

    // Reordering the siblings is enough to change which button is hit; no object is moved or
    // created again.
    first->transform().SetAsLastSibling();
    Click({350, 350});
    EXPECT_EQ(Clicks(), "first");
}

// The extra canvas is made the first sibling, so hierarchy order would put it behind the other
// one. If its button still wins, the sorting order must be compared before the place in the tree.
TEST_F(EventSystemTest, AHigherSortOrderCanvasIsOnTopWhateverItsPlaceInTheHierarchy) {
    auto top = engine::GameObject::Create("TopCanvas");
    top->transform().SetAsFirstSibling();
    top->AddComponent<engine::ui::Canvas>()->sortingOrder = 10;
    top->AddComponent<engine::ui::CanvasScaler>();
    MakeButton("below", Rect(100, 100, 400, 400));
    MakeButton("above", engine::ui::EnsureRectTransform(*top), Rect(100, 100, 400, 400));
    Frame();
    Click({200, 200});
    EXPECT_EQ(Clicks(), "above");

    // Lowering the order on the living canvas flips the result for the same point, so the order is
    // read again for later clicks and not fixed when the canvas is added.
    top->GetComponent<engine::ui::Canvas>()->sortingOrder = -1;
    Click({200, 200});
    EXPECT_EQ(Clicks(), "below");
}

// Each way a graphic can be there and still not take the hit, so the button under it clicks.
TEST_F(EventSystemTest, GraphicsThatDoNotTakeHitsLetTheClickThrough) {
    // The make function receives a cover that already has an Image and would take the hit, and
    // switches that off in its own way. The point must lie on the button below.
    struct Case {
        const char* name;
        std::function<void(engine::GameObject& cover)> make;
        Vector2 point;
    };
    const std::vector<Case> cases = {
        {"inactive", [](engine::GameObject& g) { g.SetActive(false); }, {300, 200}},
        {"graphic disabled", [](engine::GameObject& g) { g.GetComponent<engine::ui::Image>()->SetEnabled(false); }, {300, 200}},
        {"not a raycast target", [](engine::GameObject& g) { g.GetComponent<engine::ui::Image>()->raycastTarget = false; }, {300, 200}},
        {"canvas disabled",
         [](engine::GameObject& g) { g.AddComponent<engine::ui::Canvas>()->SetEnabled(false); }, {300, 200}},
        // The cover sits in a small masked area: outside the mask it is clipped away.
        {"clipped by RectMask2D",
         [this](engine::GameObject& g) {
             // The mask reaches only to 150 on both axes, so the point (300, 200) is on the
             // cover's rectangle but outside the mask.
             auto mask = MakeRect("mask", Rect(0, 0, 150, 150));
             mask->AddComponent<engine::ui::RectMask2D>();
             g.transform().SetParent(&mask->transform(), true);
         },
         {300, 200}},
        {"clipped by Mask",
         [this](engine::GameObject& g) {
             auto mask = MakeRect("mask", Rect(0, 0, 150, 150));
             // The mask's own image is taken out of raycasts, so the cover is the one graphic in
             // this branch that could wrongly stop the click.
             mask->AddComponent<engine::ui::Image>()->raycastTarget = false;
             mask->AddComponent<engine::ui::Mask>();
             g.transform().SetParent(&mask->transform(), true);
         },
         {300, 200}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto button = MakeButton("btn", Rect(100, 100, 400, 200));
        auto cover = MakeRect("cover", Rect(0, 0, 1080, 1920));
        cover->AddComponent<engine::ui::Image>();
        c.make(*cover);
        Frame();
        Click(c.point);
        EXPECT_EQ(Clicks(), "btn");
        // Some cases put the cover under a new mask object, so destroying the cover and button
        // alone would leave the mask behind. Clearing the canvas's children catches both layouts;
        // the check passes over children that are already destroyed.
        for (auto& child : CanvasRect().children())
            if (child->IsAlive()) engine::Destroy(child.get());
        Frame();
    }
}

// The counterpart to the clipped cases: the button spans x 100 to 900 but the mask ends at 500. So
// x = 600 is on the button and clipped away, while x = 300 is inside both and clicks.
TEST_F(EventSystemTest, AMaskStillPassesHitsInsideIt) {
    auto mask = MakeRect("mask", Rect(0, 0, 500, 500));
    mask->AddComponent<engine::ui::RectMask2D>();
    MakeButton("btn", RectOf(mask), Rect(100, 100, 800, 200));
    Frame();
    Click({600, 200});  // on the button, but outside the mask
    EXPECT_EQ(Clicks(), "");
    Click({300, 200});
    EXPECT_EQ(Clicks(), "btn");
}

// The inner image covers 200 to 400 on both axes, since its place is relative to the outer one at
// 100. It takes the hit at (250, 250) but has no handler, so events go up to the outer recorder.
TEST_F(EventSystemTest, EventsBubbleToTheNearestHandlerAndFollowThePointerInAndOut) {
    std::vector<std::string> log;
    auto outer = MakeRect("outer", Rect(100, 100, 600, 600));
    outer->AddComponent<engine::ui::Image>();
    outer->AddComponent<EventRecorder>()->log = &log;
    auto inner = MakeRect("inner", RectOf(outer), Rect(100, 100, 200, 200));
    inner->AddComponent<engine::ui::Image>();  // no handler of its own
    auto other = MakeRect("other", Rect(800, 100, 200, 200));
    other->AddComponent<engine::ui::Image>();
    other->AddComponent<EventRecorder>()->log = &log;

    script.MouseMove({250, 250});  // over inner: outer hears it all
    Frames(2);
    Click({250, 250});
    script.MouseMove({900, 200});
    Frames(2);
    // Enter appears once although the click comes later at the same point: staying over an object
    // does not enter it again. When the pointer moves on, the old object's Exit comes before the
    // new one's Enter.
    EXPECT_EQ(log, (std::vector<std::string>{"outer:Enter", "outer:Down", "outer:Up", "outer:Click", "outer:Exit",
                                             "other:Enter"}));
    EXPECT_TRUE(eventSystem->IsPointerOverGameObject());
    // A point outside both rectangles, so nothing is under the pointer any more.
    script.MouseMove({1050, 1800});
    Frames(2);
    EXPECT_FALSE(eventSystem->IsPointerOverGameObject());
}

// The press lands on a and the release on b. Neither gets a click: a was not under the release,
// and b was not the object pressed.
TEST_F(EventSystemTest, ReleasingAwayFromThePressedObjectDoesNotClick) {
    MakeButton("a", Rect(100, 100, 200, 200));
    MakeButton("b", Rect(500, 100, 200, 200));
    script.MouseDown({150, 150});
    script.Schedule(1, engine::RawInputEvent::Mouse(engine::RawInputEvent::Kind::MouseUp, {550, 150}));
    Play();
    EXPECT_EQ(Clicks(), "");
}

TEST_F(EventSystemTest, DestroyingTheButtonFromItsOwnClickHandlerIsSafe) {
    auto panel = MakeRect("panel", Rect(0, 0, 1080, 1920));
    auto button = MakeButton("close", RectOf(panel), Rect(100, 100, 400, 200));
    // This object lives outside the panel, so the second listener is tied to something that
    // survives the first one's Destroy.
    Ref<engine::GameObject> owner = engine::GameObject::Create("Owner");
    int later = 0;
    button->onClick.AddListener(*panel, [&] { engine::Destroy(panel); });
    // A listener after the destroying one still hears this click; the button's own hover and
    // press bookkeeping must cope with the dead object afterwards.
    button->onClick.AddListener(*owner, [&] { ++later; });
    // Hovering first makes the event system hold the button as its hovered object before the click
    // destroys it, so both the hover and the press records end up pointing at something dead.
    script.MouseMove({200, 200});
    Frame();
    Click({200, 200});
    // The references test as empty once the object is destroyed; the button goes together with the
    // panel above it.
    EXPECT_FALSE(panel);
    EXPECT_FALSE(button);
    EXPECT_EQ(later, 1);
    EXPECT_EQ(Clicks(), "close");
    // Moving away makes the event system leave an object that no longer exists, and the click on
    // the old place must find nothing there.
    script.MouseMove({900, 900});
    Frames(3);
    Click({200, 200});
    EXPECT_EQ(Clicks(), "");
}

TEST_F(EventSystemTest, DestroyingTheTreeFromAPointerDownHandlerIsSafe) {
    std::vector<std::string> log;
    auto panel = MakeRect("panel", Rect(0, 0, 1080, 1920));
    auto target = MakeRect("target", RectOf(panel), Rect(100, 100, 400, 200));
    target->AddComponent<engine::ui::Image>();
    auto recorder = target->AddComponent<EventRecorder>();
    recorder->log = &log;
    // A second handler on the same object must not be called once its object is dead.
    auto second = target->AddComponent<EventRecorder>();
    second->log = &log;
    recorder->onDown = [&] { engine::Destroy(panel); };
    script.MouseMove({200, 200});
    Frame();
    // The drag goes on after the press has destroyed its target, so moves and the release are
    // still processed with a dead pressed object.
    Drag({200, 200}, {200, 600}, 4);
    EXPECT_FALSE(panel);
    // Enter reaches both recorders. Down reaches the first, which destroys the panel, so the
    // second gets no Down, and no Up, Click or Exit follows for either.
    EXPECT_EQ(log, (std::vector<std::string>{"target:Enter", "target:Enter", "target:Down"}));
}

// Selection outlasts the click that made it: the button stays in the Selected state after the
// release. A press at a point with no selectable clears the selection and returns the button to
// Normal.
TEST_F(EventSystemTest, PressingASelectableSelectsItAndPressingNothingDeselects) {
    auto button = MakeButton("btn", Rect(100, 100, 400, 200));
    Click({200, 200});
    EXPECT_EQ(eventSystem->currentSelectedGameObject().get(), &button->gameObject());
    EXPECT_EQ(button->currentSelectionState(), engine::ui::Selectable::SelectionState::Selected);
    Click({900, 1500});
    EXPECT_FALSE(eventSystem->currentSelectedGameObject());
    EXPECT_EQ(button->currentSelectionState(), engine::ui::Selectable::SelectionState::Normal);
}

// One frame after each input is enough for the tint to reach the new state's colour. The pressed
// and highlighted colours are set to distinct greys so that the states cannot be confused.
TEST_F(EventSystemTest, TheColourTintFollowsTheButtonsState) {
    auto button = MakeButton("btn", Rect(100, 100, 400, 200));
    button->colors.pressedColor = {0.5f, 0.5f, 0.5f, 1};
    button->colors.highlightedColor = {0.9f, 0.9f, 0.9f, 1};
    auto image = button->gameObject().GetComponent<engine::ui::Image>();
    Frame();
    EXPECT_EQ(image->tint(), engine::Color(1, 1, 1, 1));
    script.MouseMove({200, 200});
    Frame();
    EXPECT_EQ(image->tint(), engine::Color(0.9f, 0.9f, 0.9f, 1));
    script.MouseDown({200, 200});
    Frame();
    EXPECT_EQ(image->tint(), engine::Color(0.5f, 0.5f, 0.5f, 1));
    // The tint also has to arrive in the colour the image reports as effective, not just in its
    // own field.
    EXPECT_EQ(image->EffectiveColor(), engine::Color(0.5f, 0.5f, 0.5f, 1));
    script.MouseUp({200, 200});
    Frame();
    // The pointer still rests on the button here, yet the disabled colour wins over whatever state
    // hovering or selection would give.
    button->interactable = false;
    Frame();
    EXPECT_EQ(image->tint(), button->colors.disabledColor);
}

// The swap changes which sprite is active and leaves the image's own sprite field untouched, so
// there is something to fall back to. The three sprites are separate objects cut from one texture,
// which lets the comparisons tell them apart.
TEST_F(EventSystemTest, ASpriteSwapShowsTheStatesSprite) {
    auto texture = std::make_shared<engine::Texture2D>(8, 8);
    auto normal = engine::Sprite::Create(texture, Rect(0, 0, 4, 4));
    auto pressed = engine::Sprite::Create(texture, Rect(4, 4, 4, 4));
    auto disabled = engine::Sprite::Create(texture, Rect(0, 4, 4, 4));
    auto button = MakeButton("btn", Rect(100, 100, 400, 200));
    auto image = button->gameObject().GetComponent<engine::ui::Image>();
    image->sprite = normal;
    button->transition = engine::ui::Selectable::Transition::SpriteSwap;
    button->pressedSprite = pressed;
    button->disabledSprite = disabled;
    script.MouseDown({200, 200});
    Frame();
    EXPECT_EQ(image->activeSprite(), pressed);
    script.MouseUp({200, 200});
    Frame();
    EXPECT_EQ(image->activeSprite(), normal);  // no selected sprite: the image's own
    button->interactable = false;
    Frame();
    EXPECT_EQ(image->activeSprite(), disabled);
    // Even while the disabled sprite is shown, the assigned one is kept.
    EXPECT_EQ(image->sprite, normal);
}

// A second enabled event system does not take over and does not handle input beside the first.
// Once the first is disabled, the second becomes current and must process clicks by itself, again
// giving exactly one per click.
TEST_F(EventSystemTest, TheFirstEnabledEventSystemIsCurrentAndTheOnlyOneProcessing) {
    auto second = engine::GameObject::Create("Second")->AddComponent<engine::ui::EventSystem>();
    EXPECT_EQ(engine::ui::EventSystem::current(), eventSystem.get());
    MakeButton("btn", Rect(100, 100, 400, 200));
    Click({200, 200});
    EXPECT_EQ(Clicks(), "btn");  // once, not once per event system
    eventSystem->SetEnabled(false);
    EXPECT_EQ(engine::ui::EventSystem::current(), second.get());
    Click({200, 200});
    EXPECT_EQ(Clicks(), "btn");
}

}  // namespace
}  // namespace ui_test
