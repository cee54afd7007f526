/*
 * These components run once a frame and overwrite a widget's size or sibling index, so a change
 * made elsewhere lasts only until their next update.
 */
#include "framework/effects/ImageFitterText.h"

#include "engine/core/GameObject.h"
#include "engine/ui/RectTransform.h"

namespace game {

void ImageFitterText::Update() {
    if (!text || !image) return;
    // A text size delta of (300, 40) gives the image (492, 40).
    image->rectTransform().SetSizeDelta(text->rectTransform().sizeDelta() + kMargin);
}

void TextSizeFilter::Update() {
    auto* own = engine::ui::AsRectTransform(&transform());
    if (!own) return;
    const engine::Vector2 size = own->sizeDelta() + offset;
    for (int i = 0; i < transform().childCount(); ++i) {
        engine::Transform* child = transform().GetChild(i);
        if (!child || !child->gameObject().IsAlive() || !child->gameObject().GetComponent<engine::ui::Text>()) continue;
        if (auto* rect = engine::ui::AsRectTransform(child)) rect->SetSizeDelta(size);
    }
}

void TransfromSoft::Update() {
    // The test skips the reorder while the object already sits at its index.
    if (transform().GetSiblingIndex() != softIndex) transform().SetSiblingIndex(softIndex);
}

}  // namespace game
