#pragma once
// A set of toggles of which at most one is on (exactly one unless allowSwitchOff). Toggles join
// while they are enabled.
#include <string_view>
#include <vector>

#include "engine/core/Component.h"

namespace engine {
template <class T>
class Properties;
}

namespace engine::ui {

class Toggle;

class ToggleGroup : public Component {
public:
    static constexpr std::string_view kTypeName = "ToggleGroup";

    bool allowSwitchOff = false;

    bool AnyTogglesOn() const;
    std::vector<Ref<Toggle>> ActiveToggles() const;
    Ref<Toggle> GetFirstActiveToggle() const;
    // Turns the others off once `toggle` went on.
    void NotifyToggleOn(Toggle& toggle, bool notify = true);
    // One on when switching off is not allowed, and never more than one.
    void EnsureValidState();

    void RegisterToggle(Toggle& toggle);
    void UnregisterToggle(Toggle& toggle);
    const std::vector<Ref<Toggle>>& toggles() const { return toggles_; }

    static void Describe(Properties<ToggleGroup>& p);

protected:
    void Start() override { EnsureValidState(); }

private:
    std::vector<Ref<Toggle>> toggles_;
};

}  // namespace engine::ui
