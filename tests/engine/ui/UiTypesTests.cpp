// Every UI type is in the registry with a sound table: made by name, its fields copied into
// clones, its widget references remapped into the copy.
#include "UiFixture.h"
#include "engine/core/Properties.h"
#include "engine/ui/Toggle.h"

namespace ui_test {
namespace {

using UiTypesTest = UiFixture;

// The loop below looks each name up in the registry as it is spelled here. A UI type missing from
// this list is not covered by the test.
constexpr std::string_view kTypes[] = {
    "RectTransform", "Canvas", "CanvasScaler", "CanvasGroup", "Image", "RawImage", "Mask", "RectMask2D",
    "Selectable", "Button", "Toggle", "ToggleGroup", "Slider", "InputField", "ScrollRect",
    "HorizontalLayoutGroup", "VerticalLayoutGroup", "GridLayoutGroup", "LayoutElement", "ContentSizeFitter",
    "EventSystem"};

// Each type made by name on its own object, each value property written, then the object cloned:
// the clone's value reads back the same through the table.
TEST_F(UiTypesTest, EveryTypeIsMadeByNameAndClonedWithItsValues) {
    for (std::string_view name : kTypes) {
        SCOPED_TRACE(std::string(name));
        const engine::ComponentType* type = registry.FindComponent(name);
        ASSERT_NE(type, nullptr);
        ASSERT_TRUE(type->create);
        auto go = engine::GameObject::Create("holder", &CanvasRect());
        auto added = go->AddComponent(name);
        ASSERT_TRUE(added);
        // For RectTransform the object's transform is taken instead of the component AddComponent
        // returned, so the checks run on the transform the object really uses.
        engine::Component& c = name == "RectTransform" ? go->transform() : *added;
        EXPECT_EQ(registry.TypeOf(c), type);
        // A different value of each kind, written through the table.
        for (const engine::PropertyInfo& p : type->properties) {
            // A property needs both directions to be changed here. The names are seen from the
            // table's side: write gives the component's value as Json, read stores Json into the
            // component.
            if (!p.read || !p.write) continue;
            engine::Json v = p.write(c);
            // Each kind gets a value that differs from the current one, so a clone left at its
            // defaults would fail. Integers are tested before other numbers because is_number
            // accepts them too; they stay at 0 or 1, so 7 becomes 0.
            if (v.is_boolean()) {
                v = !v.get<bool>();
            } else if (v.is_number_integer()) {
                v = v.get<int>() == 0 ? 1 : 0;
            } else if (v.is_number()) {
                v = v.get<double>() + 0.25;
            } else if (v.is_string()) {
                v = "changed";
            } else if (v.is_array()) {
                // Arrays are taken to hold numbers only: {0, 1} becomes {0.125, 1.125}.
                for (auto& e : v) e = e.get<double>() + 0.125;
            } else {
                continue;
            }
            EXPECT_TRUE(p.read(c, v)) << p.name;
        }
        auto copy = engine::Instantiate(*go, &CanvasRect());
        ASSERT_TRUE(copy);
        engine::Component* copied = nullptr;
        for (auto& cc : copy->components())
            if (registry.TypeOf(*cc) == type) copied = cc.get();
        ASSERT_NE(copied, nullptr);
        for (const engine::PropertyInfo& p : type->properties) {
            // The clone is compared with the live original, not with the Json written above, so a
            // property that adjusts what it is given still passes if both sides agree.
            if (!p.write) continue;
            EXPECT_EQ(p.write(*copied), p.write(c)) << p.name;
        }
        engine::Destroy(go);
        engine::Destroy(copy);
        Frame();
    }
}

TEST_F(UiTypesTest, ACloneOfAWidgetPointsAtItsOwnPartsAndHasNoListeners) {
    auto go = MakeRect("toggle", engine::Rect(100, 100, 300, 100));
    auto image = go->AddComponent<engine::ui::Image>();
    image->color = {1, 0, 0, 1};
    auto check = MakeRect("Check", RectOf(go), engine::Rect(0, 0, 50, 50));
    auto toggle = go->AddComponent<engine::ui::Toggle>();
    toggle->graphic = check->AddComponent<engine::ui::Image>();
    toggle->colors.pressedColor = {0, 1, 0, 1};
    int heard = 0;
    // The listener counts through a reference to the local, so any call from the copy would show
    // in heard.
    toggle->onValueChanged.AddListener(*go, [&](bool) { ++heard; });

    auto copy = engine::Instantiate(*go, &CanvasRect());
    auto copiedToggle = copy->GetComponent<engine::ui::Toggle>();
    ASSERT_TRUE(copiedToggle);
    EXPECT_EQ(copiedToggle->graphic.get(), copy->transform().Find("Check")->gameObject().GetComponent<engine::ui::Image>().get());
    // targetGraphic is never set in this test: the toggle takes the Image on its own object, and
    // the copy has to refer to its own one.
    EXPECT_EQ(copiedToggle->targetGraphic.get(), copy->GetComponent<engine::ui::Image>().get());
    EXPECT_EQ(copiedToggle->colors.pressedColor, engine::Color(0, 1, 0, 1));
    EXPECT_EQ(copy->GetComponent<engine::ui::Image>()->color, engine::Color(1, 0, 0, 1));
    // Flipping the current state makes a real change whichever way the toggle stood, so a listener
    // carried into the copy would be called.
    copiedToggle->SetIsOn(!copiedToggle->isOn());
    EXPECT_EQ(heard, 0);
}

}  // namespace
}  // namespace ui_test
