#pragma once
// An on/off switch. A click flips it; its check mark (`graphic`) is shown while it is on. In a
// ToggleGroup turning one on turns the others off, and unless the group allows it the last one
// on cannot be turned off.
#include <string_view>

#include "engine/ui/Selectable.h"
#include "engine/ui/UiEvent.h"

namespace engine::ui {

class ToggleGroup;

class Toggle : public Selectable, public IPointerClickHandler {
public:
    static constexpr std::string_view kTypeName = "Toggle";
    enum class ToggleTransition { None = 0, Fade = 1 };

    ToggleTransition toggleTransition = ToggleTransition::Fade;
    Ref<Graphic> graphic;  // the check mark
    UiEvent<bool> onValueChanged;  // only when the value really changed

    bool isOn() const { return isOn_; }
    void SetIsOn(bool on) { Set(on, true); }
    void SetIsOnWithoutNotify(bool on) { Set(on, false); }

    const Ref<ToggleGroup>& group() const { return group_; }
    void SetGroup(const Ref<ToggleGroup>& group);

    void OnPointerClick(PointerEventData& eventData) override;

    static void Describe(Properties<Toggle>& p);

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    friend class ToggleGroup;
    void Set(bool on, bool notify);
    void PlayEffect();

    bool isOn_ = false;
    Ref<ToggleGroup> group_;
    Ref<ToggleGroup> registeredWith_;
};

}  // namespace engine::ui
