/*
 * Turns pointer, selection and interactable changes into one look on the target graphic. The event
 * handlers set a flag and call EvaluateAndTransition, which reduces the flags to a single state
 * and hands it to DoStateTransition only if it differs from the look last shown. shown_ and
 * shownState_ remember that look, and LateUpdate repeats the check. Selection takes a detour:
 * Select only asks the event system, and hasSelection_ becomes true when OnSelect arrives.
 */
#include "engine/ui/Selectable.h"

#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"

namespace engine::ui {

namespace {
Color Scaled(const Color& c, float m) { return {c.r * m, c.g * m, c.b * m, c.a * m}; }
}  // namespace

void Selectable::Awake() {
    EnsureRectTransform(gameObject());
    if (!targetGraphic) targetGraphic = gameObject().GetComponent<Graphic>();
}

void Selectable::OnEnable() {
    // Forgetting the last look forces a transition even when the state equals shownState_, so the
    // graphic gets its look on every enable.
    shown_ = false;
    EvaluateAndTransition();
}

// Goes straight to DoStateTransition with Normal, because evaluating would choose Disabled for a
// widget that is not interactable.
void Selectable::OnDisable() {
    // Without this, a hover or press held at the moment of disabling would still count at the next
    // enable.
    pointerInside_ = pointerDown_ = hasSelection_ = false;
    // A disabled widget draws as it would at rest.
    if (IsAlive()) DoStateTransition(SelectionState::Normal);
    shown_ = false;
}

void Selectable::LateUpdate() { EvaluateAndTransition(); }

bool Selectable::IsInteractable() const { return interactable && CanvasGroup::GroupsAllowInteraction(gameObject()); }

void Selectable::SetInteractable(bool on) {
    if (interactable == on) return;
    interactable = on;
    if (!on) {
        EventSystem* es = EventSystem::CurrentOf(gameObject().world());
        // Gives up the selection only if this object holds it, and leaves it alone while the event
        // system is in the middle of a selection change.
        if (es && es->currentSelectedGameObject().get() == &gameObject() && !es->alreadySelecting())
            es->SetSelectedGameObject({});
    }
    EvaluateAndTransition();
}

Selectable::SelectionState Selectable::currentSelectionState() const {
    // The order of these tests is the priority. A widget that is hovered, selected and held shows
    // Pressed; once released it shows Selected, not Highlighted, until it loses the selection.
    if (!IsInteractable()) return SelectionState::Disabled;
    if (pointerDown_) return SelectionState::Pressed;
    if (hasSelection_) return SelectionState::Selected;
    if (pointerInside_) return SelectionState::Highlighted;
    return SelectionState::Normal;
}

// Null when the target is another kind of graphic, in which case a sprite swap does nothing.
Image* Selectable::image() const { return dynamic_cast<Image*>(targetGraphic.get()); }

void Selectable::Select() {
    EventSystem* es = EventSystem::CurrentOf(gameObject().world());
    // A request made during another selection change is dropped, not queued.
    if (!es || es->alreadySelecting()) return;
    es->SetSelectedGameObject(Ref<GameObject>(&gameObject()));
}

void Selectable::EvaluateAndTransition() {
    if (!isActiveAndEnabled()) return;
    const SelectionState state = currentSelectionState();
    if (shown_ && state == shownState_) return;
    shown_ = true;
    shownState_ = state;
    DoStateTransition(state);
}

void Selectable::DoStateTransition(SelectionState state) {
    if (!targetGraphic) return;
    switch (transition) {
        case Transition::None:
            break;
        case Transition::ColorTint: {
            const Color* c = &colors.normalColor;
            switch (state) {
                case SelectionState::Normal: c = &colors.normalColor; break;
                case SelectionState::Highlighted: c = &colors.highlightedColor; break;
                case SelectionState::Pressed: c = &colors.pressedColor; break;
                case SelectionState::Selected: c = &colors.selectedColor; break;
                case SelectionState::Disabled: c = &colors.disabledColor; break;
            }
            targetGraphic->CrossFadeColor(Scaled(*c, colors.colorMultiplier));
            break;
        }
        case Transition::SpriteSwap: {
            Image* img = image();
            if (!img) break;
            // Stays null for Normal and for a state with no sprite assigned, which clears the
            // override left by the previous state.
            std::shared_ptr<Sprite> s;
            switch (state) {
                case SelectionState::Normal: break;
                case SelectionState::Highlighted: s = highlightedSprite; break;
                case SelectionState::Pressed: s = pressedSprite; break;
                case SelectionState::Selected: s = selectedSprite; break;
                case SelectionState::Disabled: s = disabledSprite; break;
            }
            img->overrideSprite = std::move(s);
            img->SetVerticesDirty();
            break;
        }
    }
}

void Selectable::OnPointerDown(PointerEventData& eventData) {
    if (eventData.button != InputButton::Left) return;
    if (IsInteractable()) Select();
    // Set even when the widget is not interactable, since Disabled outranks it. If the widget
    // becomes interactable while still held, it shows Pressed.
    pointerDown_ = true;
    EvaluateAndTransition();
}

void Selectable::OnPointerUp(PointerEventData& eventData) {
    if (eventData.button != InputButton::Left) return;
    pointerDown_ = false;
    EvaluateAndTransition();
}

void Selectable::OnPointerEnter(PointerEventData&) {
    pointerInside_ = true;
    EvaluateAndTransition();
}

void Selectable::OnPointerExit(PointerEventData&) {
    pointerInside_ = false;
    EvaluateAndTransition();
}

void Selectable::OnSelect(BaseEventData&) {
    hasSelection_ = true;
    EvaluateAndTransition();
}

void Selectable::OnDeselect(BaseEventData&) {
    hasSelection_ = false;
    EvaluateAndTransition();
}

}  // namespace engine::ui
