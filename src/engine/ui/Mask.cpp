#include "engine/ui/Mask.h"

#include "engine/core/GameObject.h"
#include "engine/core/Properties.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"

namespace engine::ui {

bool Mask::MaskEnabled() const {
    if (!isActiveAndEnabled()) return false;
    for (const auto& c : gameObject().components())
        if (auto* g = dynamic_cast<const Graphic*>(c.get()); g && g->isActiveAndEnabled()) return true;
    return false;
}

void Mask::Awake() { EnsureRectTransform(gameObject()); }
void Mask::Describe(Properties<Mask>& p) { p.Bool("showMaskGraphic", &Mask::showMaskGraphic); }

void RectMask2D::Awake() { EnsureRectTransform(gameObject()); }

}  // namespace engine::ui
