// Toggles, sliders and input fields worked through the input path.
#include "UiFixture.h"
#include "engine/ui/InputField.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Toggle.h"
#include "engine/ui/ToggleGroup.h"

namespace ui_test {
namespace {

using engine::KeyCode;
using engine::Rect;
using engine::ui::InputField;
using engine::ui::Slider;
using engine::ui::Toggle;
using engine::ui::ToggleGroup;

// Three toggles "t0" .. "t2" side by side in one group, the first one on; every value change is
// recorded as "name=on|off".
class ToggleGroupTest : public UiFixture {
protected:
    // The starting state is set before the group and the listener are attached, so changes is
    // still empty when a test begins.
    ToggleGroupTest() {
        auto groupObject = MakeRect("Tabs", Rect(0, 0, 900, 200));
        group = groupObject->AddComponent<ToggleGroup>();
        for (int i = 0; i < 3; ++i) {
            const std::string name = "t" + std::to_string(i);
            auto go = MakeRect(name, RectOf(groupObject), Rect(300.f * static_cast<float>(i), 0, 300, 200));
            go->AddComponent<engine::ui::Image>();
            auto check = MakeRect("Check", RectOf(go), Rect(0, 0, 50, 50));
            auto toggle = go->AddComponent<Toggle>();
            toggle->graphic = check->AddComponent<engine::ui::Image>();
            // Only t0 is on as the toggles join, so the group never receives two that are on.
            toggle->SetIsOnWithoutNotify(i == 0);
            toggle->SetGroup(group);
            // The name is captured by value because the loop's string is gone by the time the
            // listener runs.
            toggle->onValueChanged.AddListener(*go, [this, name](bool on) { changes.push_back(name + (on ? "=on" : "=off")); });
            toggles.push_back(toggle);
        }
        Frame();
    }
    // Gives the changes since the previous call, joined by spaces, and empties the record, so each
    // expectation covers only the clicks just made.
    std::string Changes() {
        std::string out;
        for (auto& c : changes) out += (out.empty() ? "" : " ") + c;
        changes.clear();
        return out;
    }
    // One digit per toggle in index order: "010" means that only t1 is on.
    std::string States() const {
        std::string out;
        for (auto& t : toggles) out += t->isOn() ? '1' : '0';
        return out;
    }
    // The middle of a 300 by 200 toggle; Centre(1) is (450, 100).
    Vector2 Centre(int i) const { return {300.f * static_cast<float>(i) + 150, 100}; }

    Ref<ToggleGroup> group;
    std::vector<Ref<Toggle>> toggles;
    std::vector<std::string> changes;
};

TEST_F(ToggleGroupTest, OnlyOneToggleOfTheGroupIsOn) {
    EXPECT_EQ(States(), "100");
    Click(Centre(1));
    EXPECT_EQ(States(), "010");
    // The order is part of the expectation: the old toggle reports off before the clicked one
    // reports on.
    EXPECT_EQ(Changes(), "t0=off t1=on");
    // The check marks show it.
    EXPECT_EQ(toggles[0]->graphic->crossFadeAlpha(), 0.f);
    EXPECT_EQ(toggles[1]->graphic->crossFadeAlpha(), 1.f);
    Click(Centre(2));
    EXPECT_EQ(States(), "001");
    EXPECT_EQ(Changes(), "t1=off t2=on");
}

TEST_F(ToggleGroupTest, TheLastOneOnStaysOnUnlessTheGroupAllowsNone) {
    // Clicking the toggle that is already on must neither change it nor notify anyone.
    Click(Centre(0));
    EXPECT_EQ(States(), "100");
    EXPECT_EQ(Changes(), "");
    group->allowSwitchOff = true;
    Click(Centre(0));
    EXPECT_EQ(States(), "000");
    EXPECT_EQ(Changes(), "t0=off");
    EXPECT_FALSE(group->AnyTogglesOn());
}

TEST_F(ToggleGroupTest, AGroupWithNoneOnTurnsTheFirstOnWhenItStarts) {
    // Placed at y 500, clear of the fixture's own group, which covers y 0 to 200.
    auto groupObject = MakeRect("Other", Rect(0, 500, 600, 200));
    auto other = groupObject->AddComponent<ToggleGroup>();
    std::vector<Ref<Toggle>> members;
    for (int i = 0; i < 2; ++i) {
        auto go = MakeRect("m" + std::to_string(i), RectOf(groupObject), Rect(300.f * static_cast<float>(i), 0, 300, 200));
        auto t = go->AddComponent<Toggle>();
        t->SetIsOnWithoutNotify(false);
        t->SetGroup(other);
        members.push_back(t);
    }
    // Both members are still off here; the group makes its choice during this frame, and takes the
    // one that joined first.
    Frame();
    EXPECT_TRUE(members[0]->isOn());
    EXPECT_FALSE(members[1]->isOn());
}

TEST_F(ToggleGroupTest, ATogglesOwnListenerMayLeaveTheGroupDuringDelivery) {
    // The listener takes t2 out of the group while the change of t1 is still being delivered, so
    // the group's membership changes in the middle of a click.
    toggles[1]->onValueChanged.AddListener(*toggles[1], [this](bool) { toggles[2]->SetGroup({}); });
    Click(Centre(1));
    EXPECT_EQ(States(), "010");
    Click(Centre(2));  // no longer in the group: both stay on
    EXPECT_EQ(States(), "011");
}

// A horizontal slider: a 1000-pixel track at x 40 .. 1040 with a background, its fill and a
// 40-pixel handle.
class SliderTest : public UiFixture {
protected:
    // Fill and handle each sit in an area stretched over the whole track, so their anchors read as
    // fractions of its 1000 pixels. A value of 0.75 is an anchor at 0.75.
    SliderTest() {
        auto go = MakeRect("Slider", Rect(40, 500, 1000, 60));
        go->AddComponent<engine::ui::Image>();  // the track's background takes the presses
        slider = go->AddComponent<Slider>();
        auto fillArea = engine::GameObject::Create("Fill Area", &go->transform());
        engine::ui::EnsureRectTransform(*fillArea).Stretch();
        auto fill = engine::GameObject::Create("Fill", &fillArea->transform());
        fill->AddComponent<engine::ui::Image>();
        slider->fillRect = &engine::ui::EnsureRectTransform(*fill);
        // With no size of its own the fill is exactly as large as the span between its anchors.
        slider->fillRect->SetSizeDelta({0, 0});
        auto handleArea = engine::GameObject::Create("Handle Area", &go->transform());
        engine::ui::EnsureRectTransform(*handleArea).Stretch();
        auto handle = engine::GameObject::Create("Handle", &handleArea->transform());
        handle->AddComponent<engine::ui::Image>();
        slider->handleRect = &engine::ui::EnsureRectTransform(*handle);
        // The handle keeps its 40 pixels of width wherever its anchors are moved.
        slider->handleRect->SetSizeDelta({40, 0});
        // The handle shows the slider's state, although the background receives the presses too.
        slider->targetGraphic = handle->GetComponent<engine::ui::Image>();
        slider->onValueChanged.AddListener(*go, [this](float v) { values.push_back(v); });
        Frame();
    }
    Ref<Slider> slider;
    std::vector<float> values;
};

TEST_F(SliderTest, DraggingTheHandleFollowsThePointerAndTheVisualsFollowTheValue) {
    EXPECT_EQ(slider->value(), 0.f);
    // Grab the handle where it is (at the track's start) and drag three quarters along.
    Drag({40, 530}, {790, 530}, 5);
    // (790 - 40) / 1000 = 0.75. The press itself lands on value 0 and changes nothing, so the five
    // steps of the drag account for all the notifications.
    EXPECT_NEAR(slider->value(), 0.75f, 1e-4f);
    ASSERT_FALSE(values.empty());
    EXPECT_NEAR(values.back(), 0.75f, 1e-4f);
    // Each step of the drag moved it: no threshold to cross first.
    EXPECT_EQ(values.size(), 5u);
    EXPECT_NEAR(slider->fillRect->anchorMax().x, 0.75f, 1e-4f);
    // The handle is centred on the value: 40 + 0.75 * 1000 = 790 on the screen.
    EXPECT_NEAR(slider->handleRect->screenRect().center().x, 790, 0.01f);
}

TEST_F(SliderTest, PressingTheTrackJumpsToThePointerAndWholeNumbersRound) {
    slider->minValue = 0;
    slider->maxValue = 10;
    slider->wholeNumbers = true;
    // 437 / 1000 of the range 0 to 10 is 4.37, which rounds to 4.
    Click({40 + 437, 530});
    EXPECT_EQ(slider->value(), 4.f);
    // Press and release together notify once, with the rounded value.
    EXPECT_EQ(values, (std::vector<float>{4.f}));
    // (1035 - 40) / 1000 * 10 = 9.95, which rounds to 10.
    Click({1035, 530});  // nearly at the end: rounds to the maximum
    EXPECT_EQ(slider->value(), 10.f);
}

TEST_F(SliderTest, ReversedDirectionsCountFromTheFarEnd) {
    slider->direction = Slider::Direction::RightToLeft;
    // The pointer is a quarter along from the left, so three quarters from the right, where this
    // direction starts counting.
    Click({40 + 250, 530});
    EXPECT_NEAR(slider->value(), 0.75f, 1e-4f);
    // The fill grows from the right edge, so it is the left anchor that moves, to 1 - 0.75.
    EXPECT_NEAR(slider->fillRect->anchorMin().x, 0.25f, 1e-4f);
}

TEST_F(SliderTest, ANonInteractableSliderIgnoresThePointer) {
    slider->interactable = false;
    // The same drag as in the first slider test, where it moves the value to 0.75.
    Drag({40, 530}, {790, 530}, 5);
    EXPECT_EQ(slider->value(), 0.f);
    EXPECT_TRUE(values.empty());
}

// A single-line field at (100, 800) with a text and a placeholder display; its edits are
// recorded.
class InputFieldTest : public UiFixture {
protected:
    InputFieldTest() {
        auto go = MakeRect("Field", Rect(100, 800, 800, 100));
        go->AddComponent<engine::ui::Image>();
        field = go->AddComponent<InputField>();
        text = MakeRect("Text", RectOf(go), Rect(0, 0, 800, 100))->AddComponent<TextProbe>();
        // The text and the placeholder cover the whole field; neither may take the press meant for
        // the field's own image.
        text->raycastTarget = false;
        auto hint = MakeRect("Placeholder", RectOf(go), Rect(0, 0, 800, 100))->AddComponent<TextProbe>();
        hint->raycastTarget = false;
        field->textComponent = text;
        field->placeholder = hint;
        field->onValueChanged.AddListener(*go, [this](std::string t) { edits.push_back(std::move(t)); });
        field->onEndEdit.AddListener(*go, [this](std::string t) { ended.push_back(std::move(t)); });
        Frame();
    }
    // Queues the text and plays the script through. It does not focus anything, so the text
    // reaches the field only after a click on it.
    void Type(const std::string& s) {
        script.TypeText(s);
        Play();
    }
    Ref<InputField> field;
    Ref<TextProbe> text;
    std::vector<std::string> edits, ended;
};

TEST_F(InputFieldTest, AClickFocusesTypedTextStopsAtTheLimitAndReturnEndsTheEdit) {
    field->characterLimit = 5;
    Type("ignored");  // not focused yet
    EXPECT_EQ(field->text(), "");
    EXPECT_TRUE(field->placeholder->enabled());

    Click({500, 850});
    EXPECT_TRUE(field->isFocused());
    EXPECT_EQ(eventSystem->currentSelectedGameObject().get(), &field->gameObject());
    Type("hello world");
    EXPECT_EQ(field->text(), "hello");
    EXPECT_EQ(text->shown, "hello");
    EXPECT_FALSE(field->placeholder->enabled());
    // One notification for each character accepted; the refused " world" gives none.
    EXPECT_EQ(edits, (std::vector<std::string>{"h", "he", "hel", "hell", "hello"}));

    script.PressKey(KeyCode::Backspace);
    Play();
    EXPECT_EQ(field->text(), "hell");
    // The field is single-line by default here, so Return ends the edit and hands over the final
    // text instead of adding a line.
    script.PressKey(KeyCode::Return);
    Play();
    EXPECT_FALSE(field->isFocused());
    EXPECT_EQ(ended, (std::vector<std::string>{"hell"}));
    Type("x");  // no longer editing
    EXPECT_EQ(field->text(), "hell");

    // A press on the field edits again; a press elsewhere ends that edit too.
    Click({500, 850});
    // The text is kept between edits and typing goes on at its end: "hell" becomes "hello".
    Type("o");
    // y 1500 is well outside the field, which covers y 800 to 900.
    Click({500, 1500});
    EXPECT_FALSE(field->isFocused());
    EXPECT_EQ(ended, (std::vector<std::string>{"hell", "hello"}));
}

TEST_F(InputFieldTest, TheLimitCountsCharactersNotBytes) {
    field->characterLimit = 3;
    Click({500, 850});
    // Five characters of three bytes each in UTF-8; the first three are kept, nine bytes in all.
    Type("日本語です");
    EXPECT_EQ(field->text(), "日本語");
    // Backspace has to remove a whole character, not its last byte.
    script.PressKey(KeyCode::Backspace);
    Play();
    EXPECT_EQ(field->text(), "日本");
    // Two characters are already in, so only the first of these fits. It counts as one, though it
    // takes four bytes in UTF-8 and two units in UTF-16.
    Type("\xF0\x9F\x98\x80\xF0\x9F\x98\x80");  // two characters outside the BMP
    EXPECT_EQ(field->text(), "日本\xF0\x9F\x98\x80");
}

TEST_F(InputFieldTest, ContentTypesKeepOnlyWhatTheyAllow) {
    struct Case {
        InputField::ContentType type;
        const char* typed;
        // What text() returns afterwards; shown is what the display gets, and differs only for the
        // password.
        const char* kept;
        const char* shown;
    };
    using T = InputField::ContentType;
    // The filters depend on position. An integer keeps a minus only at the front and drops the
    // point; a decimal keeps the first point only. A name loses its leading space, the second of
    // two spaces and the second apostrophe, and its words get capitals, but not the letter after
    // the apostrophe.
    const std::vector<Case> cases = {
        {T::Standard, "a b-1.", "a b-1.", "a b-1."},
        {T::IntegerNumber, "-12a-3.4", "-1234", "-1234"},
        {T::DecimalNumber, "1.2.3-x", "1.23", "1.23"},
        {T::Alphanumeric, "a b_c1!", "abc1", "abc1"},
        {T::Name, " john  o'neil's", "John O'neils", "John O'neils"},
        {T::Password, "pa55", "pa55", "****"},
    };
    Click({500, 850});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        // The field stays focused from the one click above. Emptying it first makes each case
        // start at position zero, which the rules for signs and names depend on.
        field->SetTextWithoutNotify("");
        field->contentType = c.type;
        Type(c.typed);
        EXPECT_EQ(field->text(), c.kept);
        EXPECT_EQ(text->shown, c.shown);
    }
}

TEST_F(InputFieldTest, TheCompositionShowsAfterTheTextUntilItIsCommitted) {
    Click({500, 850});
    Type("ab");
    script.Compose("にほ");
    Frames(2);
    // The composition is only displayed: text() stays "ab" until characters are committed.
    EXPECT_EQ(text->shown, "abにほ");
    EXPECT_EQ(field->text(), "ab");
    // Committing is played as an input method would do it: the composition is emptied and the
    // converted text arrives as typed characters, so "にほ" must not remain in front of "日本".
    script.Compose("");
    script.TypeText("日本");
    Play();
    EXPECT_EQ(field->text(), "ab日本");
    EXPECT_EQ(text->shown, "ab日本");
}

TEST_F(InputFieldTest, AMultiLineFieldTakesNewLines) {
    field->lineType = InputField::LineType::MultiLineNewline;
    Click({500, 850});
    Type("a");
    // Here Return adds a line break and the edit goes on, so onEndEdit stays silent.
    script.PressKey(KeyCode::Return);
    Play();
    Type("b");
    EXPECT_EQ(field->text(), "a\nb");
    EXPECT_TRUE(field->isFocused());
    EXPECT_TRUE(ended.empty());
}

TEST_F(InputFieldTest, SetTextKeepsToTheLimitAndNotifiesOnlyOnChange) {
    field->characterLimit = 4;
    // Set from code without focus, the text is still cut to four characters and the display
    // updated.
    field->SetText("abcdef");
    EXPECT_EQ(field->text(), "abcd");
    // Equal to the text already held, so edits keeps its single entry.
    field->SetText("abcd");
    EXPECT_EQ(edits, (std::vector<std::string>{"abcd"}));
    EXPECT_EQ(text->shown, "abcd");
}

}  // namespace
}  // namespace ui_test
