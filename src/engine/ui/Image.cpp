/*
 * Answers layout and drawing questions about the sprite on show, which is the override while one
 * is set. Sizes come from sprite pixels divided by pixelsPerUnit(), so the preferred sizes and
 * SetNativeSize share one scale. The setters mark vertices or layout dirty; fields written
 * directly mark nothing here.
 */
#include "engine/ui/Image.h"

#include <algorithm>

#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"

namespace engine::ui {

void Image::SetSprite(std::shared_ptr<Sprite> s) {
    if (s == sprite) return;
    sprite = std::move(s);
    SetVerticesDirty();
    SetLayoutDirty();
}

void Image::SetFillAmount(float amount) {
    fillAmount = std::clamp(amount, 0.f, 1.f);
    SetVerticesDirty();
}

float Image::blurPixels() const {
    // NaN compares false both ways: it is drawn sharp.
    const float factor = blurFactor > 0 ? std::min(blurFactor, 1.f) : 0.f;
    return blurSize > 0 ? factor * blurSize : 0.f;
}

// A sprite at 200 on a canvas whose reference is 100 gives 2, so 64 sprite pixels measure 32
// units.
float Image::pixelsPerUnit() const {
    const auto& s = activeSprite();
    const float spritePpu = s ? s->pixelsPerUnit() : 100.f;
    const Canvas* c = canvas();
    const float reference = c ? c->referencePixelsPerUnit : 100.f;
    return reference > 0 ? spritePpu / reference : 1.f;
}

Vector2 Image::nativeSize() const {
    const auto& s = activeSprite();
    if (!s) return {0, 0};
    return s->rect().size() / pixelsPerUnit();
}

void Image::SetNativeSize() {
    if (!activeSprite()) return;
    RectTransform& rt = rectTransform();
    rt.SetAnchorMax(rt.anchorMin());
    rt.SetSizeDelta(nativeSize());
    SetLayoutDirty();
}

float Image::GetPreferredWidth() const {
    const auto& s = activeSprite();
    if (!s) return 0;
    // Only the two side borders count, since the middle can stretch to any width.
    if (type == Type::Sliced) return (s->border().x + s->border().z) / pixelsPerUnit();
    return nativeSize().x;
}

float Image::GetPreferredHeight() const {
    const auto& s = activeSprite();
    if (!s) return 0;
    if (type == Type::Sliced) return (s->border().y + s->border().w) / pixelsPerUnit();
    return nativeSize().y;
}

}  // namespace engine::ui
