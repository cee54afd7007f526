#pragma once
// The rename panel (kRenamePanelName): its opening fade. The panel takes no touches until it is
// fully shown, so a half-visible field cannot be typed into.
#include <string_view>

#include "engine/core/Component.h"
#include "engine/core/Properties.h"
#include "engine/ui/CanvasGroup.h"

namespace game {

class RenamePanelCtrl : public engine::Component {
public:
    static constexpr std::string_view kTypeName = "RenamePanelCtrl";
    static constexpr float kShowSeconds = 1.f;

    // The whole panel's fade, and the group of its widgets that takes the touches.
    engine::Ref<engine::ui::CanvasGroup> canvasGroup;
    engine::Ref<engine::ui::CanvasGroup> mainGroup;

    static void Describe(engine::Properties<RenamePanelCtrl>& p) {
        JOINERY_FIELDS(p, RenamePanelCtrl, canvasGroup, mainGroup);
    }

    void Show();
};

}  // namespace game
