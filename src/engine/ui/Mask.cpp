/*
 * Both components clip to a rectangle, so waking makes sure the object has a RectTransform to take
 * it from.
 */
#include "engine/ui/Mask.h"

#include "engine/core/GameObject.h"
#include "engine/core/Properties.h"
#include "engine/ui/RectTransform.h"

namespace engine::ui {

void Mask::Awake() { EnsureRectTransform(gameObject()); }
void Mask::Describe(Properties<Mask>& p) { p.Bool("showMaskGraphic", &Mask::showMaskGraphic); }

void RectMask2D::Awake() { EnsureRectTransform(gameObject()); }

}  // namespace engine::ui
