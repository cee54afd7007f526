#pragma once
// Small widget steps the menu page's files share.
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/ui/CanvasGroup.h"

namespace game::menu_page {

// A group's "input": whether it takes pointer input for itself and its children.
inline void SetInput(const engine::Ref<engine::ui::CanvasGroup>& group, bool on) {
    if (group) group->blocksRaycasts = on;
}

// The group on a widget's own object.
inline engine::Ref<engine::ui::CanvasGroup> GroupOf(const engine::Component* widget) {
    return widget ? widget->gameObject().GetComponent<engine::ui::CanvasGroup>() : engine::Ref<engine::ui::CanvasGroup>();
}

}  // namespace game::menu_page
