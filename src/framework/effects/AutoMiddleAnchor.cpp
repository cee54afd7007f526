/*
 * Both updates read the target's rect each frame and write only their own transform, doing nothing
 * while canvas or target is unset.
 */
#include "framework/effects/AutoMiddleAnchor.h"

#include "engine/core/GameObject.h"

namespace game {

void AutoMiddleAnchor::Update() {
    if (!canvas || !target) return;
    auto* own = engine::ui::AsRectTransform(&transform());
    if (!own) return;
    const engine::Vector2 position = own->anchoredPosition();
    own->SetAnchoredPosition({position.x, target->rect().height});
}

void AutoMiddleSize::Update() {
    if (!canvas || !target) return;
    auto* own = engine::ui::AsRectTransform(&transform());
    if (!own) return;
    const engine::Rect canvasRect = canvas->rectTransform().rect();
    // A canvas 1000 high with a target 200 high at y 300 leaves 1000 - 300 - 100 = 600.
    const float height = canvasRect.height - target->anchoredPosition().y - target->rect().height * 0.5f;
    own->SetSizeDelta({canvasRect.width, height});
}

}  // namespace game
