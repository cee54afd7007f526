/*
 * Keeps a switch's state, its check mark's alpha and its group in step. A click and the public
 * setters all end in Set, which stores the value, lets an enabled group react, fades the mark and
 * then tells listeners. Enabling joins the group, and registeredWith_ remembers the group really
 * joined, so leaving reaches that one even after group_ points elsewhere.
 */
#include "engine/ui/Toggle.h"

#include "engine/core/Properties.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/ToggleGroup.h"

namespace engine::ui {

void Toggle::OnEnable() {
    Selectable::OnEnable();
    if (group_) {
        group_->RegisterToggle(*this);
        registeredWith_ = group_;
        // Joining while on settles the group quietly: nobody chose anything.
        if (isOn_ && group_->isActiveAndEnabled()) group_->NotifyToggleOn(*this, false);
    }
    PlayEffect();
}

void Toggle::OnDisable() {
    if (registeredWith_) registeredWith_->UnregisterToggle(*this);
    registeredWith_ = {};
    Selectable::OnDisable();
}

void Toggle::SetGroup(const Ref<ToggleGroup>& group) {
    if (registeredWith_) registeredWith_->UnregisterToggle(*this);
    registeredWith_ = {};
    group_ = group;
    if (group_ && isActiveAndEnabled()) {
        group_->RegisterToggle(*this);
        registeredWith_ = group_;
        if (isOn_) group_->NotifyToggleOn(*this);
    }
}

void Toggle::Set(bool on, bool notify) {
    if (isOn_ == on) return;
    const bool was = isOn_;
    isOn_ = on;
    // The new value is already stored, so AnyTogglesOn counts it: switching off the only toggle on
    // finds none on, and the branch below puts it back.
    if (group_ && group_->isActiveAndEnabled() && isActiveAndEnabled()) {
        // The last one on stays on unless the group allows none.
        if (isOn_ || (!group_->AnyTogglesOn() && !group_->allowSwitchOff)) {
            isOn_ = true;
            group_->NotifyToggleOn(*this, notify);
        }
    }
    PlayEffect();
    // A refused switch-off ends equal to `was`, so listeners hear nothing.
    if (notify && isOn_ != was) onValueChanged.Invoke(isOn_);
}

void Toggle::PlayEffect() {
    if (!graphic) return;
    graphic->CrossFadeAlpha(isOn_ ? 1.f : 0.f);
}

void Toggle::OnPointerClick(PointerEventData& eventData) {
    if (eventData.button != InputButton::Left) return;
    if (!isActiveAndEnabled() || !IsInteractable()) return;
    SetIsOn(!isOn_);
}

void Toggle::Describe(Properties<Toggle>& p) {
    DescribeSelectable(p);
    p.Bool("isOn", &Toggle::isOn_)
        .Enum("toggleTransition", &Toggle::toggleTransition)
        .Ref("graphic", &Toggle::graphic)
        .Ref("group", &Toggle::group_);
}

}  // namespace engine::ui
