#pragma once
// Small widget steps the menu page's files share.
#include <string>
#include <string_view>
#include <utility>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/tween/TweenManager.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Text.h"
#include "framework/screens/AudioMgr.h"

namespace game::menu_page {

// A group's "input": whether it takes pointer input for itself and its children.
inline void SetInput(const engine::Ref<engine::ui::CanvasGroup>& group, bool on) {
    if (group) group->blocksRaycasts = on;
}

// The group on a widget's own object.
inline engine::Ref<engine::ui::CanvasGroup> GroupOf(const engine::Component* widget) {
    return widget ? widget->gameObject().GetComponent<engine::ui::CanvasGroup>() : engine::Ref<engine::ui::CanvasGroup>();
}

inline void SetText(const engine::Ref<engine::ui::Text>& text, std::string value) {
    if (text) text->SetText(std::move(value));
}

inline void PlaySound(std::string_view id, bool loop = false) {
    if (auto* audio = AudioMgr::Instance()) audio->PlaySound(id, loop);
}

inline engine::TweenManager* Tweens() { return engine::TweenManager::Current(); }

inline bool Tweening(std::string_view id) {
    auto* tweens = Tweens();
    return tweens && tweens->IsTweening(id);
}

}  // namespace game::menu_page
