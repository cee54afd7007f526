/*
 * Works out one size figure for a rectangle by scanning the components of its object. The public
 * getters pick the ILayoutElement getter for the axis, 0 for width and anything else for height,
 * and hand it to LayoutProperty. Nothing is cached, so a result reflects the elements as they are
 * at the call.
 */
#include "engine/ui/LayoutUtility.h"

#include <algorithm>
#include <limits>

#include "engine/core/GameObject.h"
#include "engine/ui/LayoutInterfaces.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiKinds.h"

namespace engine::ui {

namespace {
float LayoutProperty(const RectTransform& rect, float (ILayoutElement::*get)() const, float fallback) {
    float value = fallback;
    int best = std::numeric_limits<int>::min();
    const GameObject& go = rect.gameObject();
    bool checkedActive = false;
    for (const auto& c : go.components()) {
        if (!(KindsOf(*c) & kLayoutElementKind) || !LiveAndEnabled(*c)) continue;
        // The hierarchy is checked once, and not at all for objects without an enabled layout
        // element.
        if (!checkedActive) {
            if (!go.activeInHierarchy()) return fallback;
            checkedActive = true;
        }
        const auto* element = dynamic_cast<const ILayoutElement*>(c.get());
        const int priority = element->GetLayoutPriority();
        if (priority < best) continue;
        const float v = (element->*get)();
        // A negative value means no opinion. It leaves best alone, so lower priorities can still
        // decide: with -1 at priority 1 and 40 and 60 at priority 0, the result is 60.
        if (v < 0) continue;
        if (priority > best) {
            value = v;
            best = priority;
        } else {
            value = std::max(value, v);
        }
    }
    return value;
}
}  // namespace

float LayoutUtility::GetMinSize(const RectTransform& rect, int axis) {
    return LayoutProperty(rect, axis == 0 ? &ILayoutElement::GetMinWidth : &ILayoutElement::GetMinHeight, 0);
}

float LayoutUtility::GetPreferredSize(const RectTransform& rect, int axis) {
    const float preferred = LayoutProperty(
        rect, axis == 0 ? &ILayoutElement::GetPreferredWidth : &ILayoutElement::GetPreferredHeight, 0);
    // A minimum of 80 with a preferred size of 50 gives 80.
    return std::max(GetMinSize(rect, axis), preferred);
}

float LayoutUtility::GetFlexibleSize(const RectTransform& rect, int axis) {
    return LayoutProperty(rect, axis == 0 ? &ILayoutElement::GetFlexibleWidth : &ILayoutElement::GetFlexibleHeight, 0);
}

}  // namespace engine::ui
