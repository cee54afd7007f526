/*
 * Resolves a graphic's rectangle, canvas and final colour on request, and marks its layout for
 * rebuild when it is enabled or disabled.
 */
#include "engine/ui/Graphic.h"

#include "engine/core/GameObject.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/LayoutRebuilder.h"
#include "engine/ui/RectTransform.h"

namespace engine::ui {

RectTransform& Graphic::rectTransform() const { return EnsureRectTransform(gameObject()); }

Canvas* Graphic::canvas() const { return CanvasOf(gameObject()); }

Color Graphic::EffectiveColor() const {
    Color c{color.r * tint_.r, color.g * tint_.g, color.b * tint_.b, color.a * tint_.a * crossFadeAlpha_};
    // Group alpha scales only the alpha channel: colour 0.5, tint 1, fade 0.5 and groups 0.5 give
    // 0.125.
    c.a *= CanvasGroup::EffectiveAlpha(gameObject());
    return c;
}

bool Graphic::IsRaycastLocationValid(const Vector2&) const { return true; }

void Graphic::SetLayoutDirty() {
    // Without a RectTransform there is no layout to mark, so the call does nothing.
    if (auto* rt = AsRectTransform(&transform())) LayoutRebuilder::MarkLayoutForRebuild(*rt);
}

void Graphic::Awake() { EnsureRectTransform(gameObject()); }

void Graphic::OnEnable() {
    SetLayoutDirty();
    SetVerticesDirty();
}

void Graphic::OnDisable() { SetLayoutDirty(); }

}  // namespace engine::ui
