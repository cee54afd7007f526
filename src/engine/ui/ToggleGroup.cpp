/*
 * Keeps a list of joined toggles and turns the others off when one goes on. Toggles add and remove
 * themselves and report through NotifyToggleOn; the group answers by calling Set(false) on the
 * other members. EnsureValidState, run from Start, repairs a list that begins with none or several
 * on.
 */
#include "engine/ui/ToggleGroup.h"

#include "engine/core/Properties.h"
#include "engine/ui/Toggle.h"

namespace engine::ui {

void ToggleGroup::RegisterToggle(Toggle& toggle) {
    for (auto& t : toggles_)
        if (t.get() == &toggle) return;
    toggles_.emplace_back(&toggle);
}

void ToggleGroup::UnregisterToggle(Toggle& toggle) {
    Ref<Toggle> gone(&toggle);
    std::erase_if(toggles_, [&](const Ref<Toggle>& t) { return !t || t == gone; });
}

bool ToggleGroup::AnyTogglesOn() const {
    for (auto& t : toggles_)
        if (t && t->isOn()) return true;
    return false;
}

std::vector<Ref<Toggle>> ToggleGroup::ActiveToggles() const {
    std::vector<Ref<Toggle>> on;
    for (auto& t : toggles_)
        if (t && t->isOn()) on.push_back(t);
    return on;
}

Ref<Toggle> ToggleGroup::GetFirstActiveToggle() const {
    for (auto& t : toggles_)
        if (t && t->isOn()) return t;
    return {};
}

void ToggleGroup::NotifyToggleOn(Toggle& toggle, bool notify) {
    // A snapshot: an onValueChanged listener may leave or join the group.
    const std::vector<Ref<Toggle>> members = toggles_;
    for (auto& t : members) {
        if (!t || t.get() == &toggle || !t->isOn()) continue;
        // While the reporting toggle is listed and on, the member's Set finds AnyTogglesOn true
        // and so does not switch itself back on.
        t->Set(false, notify);
    }
}

void ToggleGroup::EnsureValidState() {
    std::erase_if(toggles_, [](const Ref<Toggle>& t) { return !t; });
    // The toggle that joined first is chosen, and its listeners are told.
    if (!allowSwitchOff && !AnyTogglesOn() && !toggles_.empty()) toggles_.front()->SetIsOn(true);
    const Ref<Toggle> first = GetFirstActiveToggle();
    for (auto& t : ActiveToggles())
        if (t && !(t == first)) t->SetIsOn(false);
}

void ToggleGroup::Describe(Properties<ToggleGroup>& p) { p.Bool("allowSwitchOff", &ToggleGroup::allowSwitchOff); }

}  // namespace engine::ui
