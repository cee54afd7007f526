#pragma once
// The base of widgets the pointer works (buttons, toggles, sliders, fields). It tracks whether
// the pointer is over it, pressing it, and whether it is selected, and shows that state on its
// target graphic: a colour tint (multiplied into what the graphic draws) or a sprite swap.
// A widget is interactable when its own flag is set and no canvas group above forbids it; one
// that is not shows the disabled look and ignores presses and clicks.
#include <memory>
#include <string_view>

#include "engine/core/Component.h"
#include "engine/core/Properties.h"
#include "engine/render/Sprite.h"
#include "engine/ui/EventHandlers.h"
#include "engine/ui/Graphic.h"

namespace engine::ui {

class Image;

struct ColorBlock {
    Color normalColor{1, 1, 1, 1};
    Color highlightedColor{0.9608f, 0.9608f, 0.9608f, 1};
    Color pressedColor{0.7843f, 0.7843f, 0.7843f, 1};
    Color selectedColor{0.9608f, 0.9608f, 0.9608f, 1};
    Color disabledColor{0.7843f, 0.7843f, 0.7843f, 0.502f};
    float colorMultiplier = 1.f;
    float fadeDuration = 0.1f;
};

class Selectable : public Component,
                   public IPointerDownHandler,
                   public IPointerUpHandler,
                   public IPointerEnterHandler,
                   public IPointerExitHandler,
                   public ISelectHandler,
                   public IDeselectHandler {
public:
    static constexpr std::string_view kTypeName = "Selectable";
    enum class Transition { None = 0, ColorTint = 1, SpriteSwap = 2 };
    enum class SelectionState { Normal, Highlighted, Pressed, Selected, Disabled };

    bool interactable = true;
    Transition transition = Transition::ColorTint;
    Ref<Graphic> targetGraphic;  // the graphic on this object when unset
    ColorBlock colors;
    std::shared_ptr<Sprite> highlightedSprite, pressedSprite, selectedSprite, disabledSprite;

    // The own flag and every canvas group above.
    bool IsInteractable() const;
    // Clearing the flag also gives up the selection.
    void SetInteractable(bool on);
    SelectionState currentSelectionState() const;
    bool isPointerDown() const { return pointerDown_; }
    Image* image() const;
    // Makes this the event system's selected object.
    void Select();

    void OnPointerDown(PointerEventData& eventData) override;
    void OnPointerUp(PointerEventData& eventData) override;
    void OnPointerEnter(PointerEventData& eventData) override;
    void OnPointerExit(PointerEventData& eventData) override;
    void OnSelect(BaseEventData& eventData) override;
    void OnDeselect(BaseEventData& eventData) override;

    template <class T>
    static void DescribeSelectable(Properties<T>& p);
    static void Describe(Properties<Selectable>& p) { DescribeSelectable(p); }

protected:
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    // Picks up state changes nobody announced (a canvas group turned off, the flag written).
    void LateUpdate() override;
    // Shows `state` on the target graphic; subclasses may add to it.
    virtual void DoStateTransition(SelectionState state);
    void EvaluateAndTransition();

private:
    bool pointerInside_ = false;
    bool pointerDown_ = false;
    bool hasSelection_ = false;
    bool shown_ = false;
    SelectionState shownState_ = SelectionState::Normal;
};

template <class T>
void Selectable::DescribeSelectable(Properties<T>& p) {
    using S = Selectable;
    p.Bool("interactable", &S::interactable).Enum("transition", &S::transition).Ref("targetGraphic", &S::targetGraphic);
    auto colour = [&p](std::string name, Color ColorBlock::*field) {
        p.template Accessor<Color>(
            std::move(name), PropKind::Color, [field](const T& s) { return s.colors.*field; },
            [field](T& s, const Color& c) { s.colors.*field = c; });
    };
    colour("normalColor", &ColorBlock::normalColor);
    colour("highlightedColor", &ColorBlock::highlightedColor);
    colour("pressedColor", &ColorBlock::pressedColor);
    colour("selectedColor", &ColorBlock::selectedColor);
    colour("disabledColor", &ColorBlock::disabledColor);
    p.template Accessor<float>(
        "colorMultiplier", PropKind::Float, [](const T& s) { return s.colors.colorMultiplier; },
        [](T& s, const float& v) { s.colors.colorMultiplier = v; });
    p.template Accessor<float>(
        "fadeDuration", PropKind::Float, [](const T& s) { return s.colors.fadeDuration; },
        [](T& s, const float& v) { s.colors.fadeDuration = v; });
    p.Asset("highlightedSprite", &S::highlightedSprite)
        .Asset("pressedSprite", &S::pressedSprite)
        .Asset("selectedSprite", &S::selectedSprite)
        .Asset("disabledSprite", &S::disabledSprite);
}

}  // namespace engine::ui
