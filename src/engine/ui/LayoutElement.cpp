/*
 * Requests a layout pass when hand-set sizes come into or go out of force, and lists the fields
 * for templates.
 */
#include "engine/ui/LayoutElement.h"

#include "engine/ui/LayoutRebuilder.h"
#include "engine/ui/RectTransform.h"

namespace engine::ui {

void LayoutElement::SetDirty() {
    if (auto* rt = AsRectTransform(&transform())) LayoutRebuilder::MarkLayoutForRebuild(*rt);
}

void LayoutElement::Describe(Properties<LayoutElement>& p) {
    // The template name differs from the field's because ignoreLayout() is already the
    // ILayoutIgnorer method.
    p.Bool("ignoreLayout", &LayoutElement::ignore)
        .Float("minWidth", &LayoutElement::minWidth)
        .Float("minHeight", &LayoutElement::minHeight)
        .Float("preferredWidth", &LayoutElement::preferredWidth)
        .Float("preferredHeight", &LayoutElement::preferredHeight)
        .Float("flexibleWidth", &LayoutElement::flexibleWidth)
        .Float("flexibleHeight", &LayoutElement::flexibleHeight)
        .Int("layoutPriority", &LayoutElement::layoutPriority);
}

}  // namespace engine::ui
