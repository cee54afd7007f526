/*
 * Sizes and places children in a single run, with the same code for rows and columns. Each method
 * takes an axis (0 for width, 1 for height) and the run's direction, and from these decides
 * whether it works along the run or across it. CalcAlongAxis gathers the children's sizes into the
 * group's totals. SetChildrenAlongAxis reads those totals back to share out the real size, so the
 * totals for an axis must be up to date first.
 */
#include "engine/ui/HorizontalOrVerticalLayoutGroup.h"

#include <algorithm>

#include "engine/ui/LayoutUtility.h"
#include "engine/ui/RectTransform.h"

namespace engine::ui {

// A new setting that affects the layout must be added here too, or the signature will not change
// with it.
void HorizontalOrVerticalLayoutGroup::AddSettings(LayoutSignature& out) const {
    out.Add(spacing);
    out.Add(childForceExpandWidth);
    out.Add(childForceExpandHeight);
    out.Add(childControlWidth);
    out.Add(childControlHeight);
    out.Add(childScaleWidth);
    out.Add(childScaleHeight);
    out.Add(reverseArrangement);
}

void HorizontalOrVerticalLayoutGroup::GetChildSizes(const RectTransform& child, int axis, float& min,
                                                    float& preferred, float& flexible) const {
    const bool control = axis == 0 ? childControlWidth : childControlHeight;
    const bool expand = axis == 0 ? childForceExpandWidth : childForceExpandHeight;
    if (control) {
        min = LayoutUtility::GetMinSize(child, axis);
        preferred = LayoutUtility::GetPreferredSize(child, axis);
        flexible = LayoutUtility::GetFlexibleSize(child, axis);
    } else {
        // A child whose size is not controlled offers its current size as both minimum and
        // preferred, so there is nothing to shrink.
        min = preferred = child.sizeDelta()[axis];
        flexible = 0;
    }
    // Forced expansion raises the share to at least 1; a child that asks for 3 keeps 3. An
    // uncontrolled child gets a larger cell, not a larger size.
    if (expand) flexible = std::max(flexible, 1.f);
}

void HorizontalOrVerticalLayoutGroup::CalcAlongAxis(int axis, bool vertical) {
    const float paddingOnAxis = static_cast<float>(axis == 0 ? padding.horizontal() : padding.vertical());
    const bool useScale = axis == 0 ? childScaleWidth : childScaleHeight;
    // Across the run the largest child decides; along it the sizes add up.
    const bool across = vertical != (axis == 1);
    float totalMin = paddingOnAxis, totalPreferred = paddingOnAxis, totalFlexible = 0;
    int counted = 0;
    for (const auto& child : rectChildren()) {
        if (!child) continue;
        float min, preferred, flexible;
        GetChildSizes(*child, axis, min, preferred, flexible);
        if (useScale) {
            const float s = child->localScale()[axis];
            min *= s;
            preferred *= s;
            flexible *= s;
        }
        if (across) {
            totalMin = std::max(totalMin, min + paddingOnAxis);
            totalPreferred = std::max(totalPreferred, preferred + paddingOnAxis);
            totalFlexible = std::max(totalFlexible, flexible);
        } else {
            // The gap goes before each child but the first, and destroyed children add none: three
            // of 50 with spacing 10 and padding 20 make 190.
            totalMin += min + (counted > 0 ? spacing : 0.f);
            totalPreferred += preferred + (counted > 0 ? spacing : 0.f);
            totalFlexible += flexible;
        }
        ++counted;
    }
    // Preferred is never reported below minimum, even if a child's own values are the wrong way
    // round.
    SetLayoutInputForAxis(totalMin, std::max(totalMin, totalPreferred), totalFlexible, axis);
}

void HorizontalOrVerticalLayoutGroup::SetChildrenAlongAxis(int axis, bool vertical) {
    const float size = rectTransform().rect().size()[axis];
    const bool control = axis == 0 ? childControlWidth : childControlHeight;
    const bool useScale = axis == 0 ? childScaleWidth : childScaleHeight;
    const float alignment = GetAlignmentOnAxis(axis);
    const bool across = vertical != (axis == 1);
    const float paddingOnAxis = static_cast<float>(axis == 0 ? padding.horizontal() : padding.vertical());

    // A copy, so reversing it leaves the group's own child order alone.
    std::vector<Ref<RectTransform>> children = rectChildren();
    if (reverseArrangement) std::reverse(children.begin(), children.end());

    if (across) {
        const float inner = size - paddingOnAxis;
        for (auto& child : children) {
            if (!child) continue;
            float min, preferred, flexible;
            GetChildSizes(*child, axis, min, preferred, flexible);
            const float scale = useScale ? child->localScale()[axis] : 1.f;
            // A flexible child fills the inner size, others stop at preferred, and none goes below
            // its minimum even if it overflows. With size 200, padding 20, minimum 50 and
            // preferred 100, the result is 180 if flexible, otherwise 100.
            const float required = std::clamp(inner, min, std::max(min, flexible > 0 ? size : preferred));
            const float start = GetStartOffset(axis, required * scale);
            if (control) {
                SetChildAlongAxis(*child, axis, start, required, scale);
            } else {
                // The child keeps its size and is aligned within its cell: 100 in a cell of 180 at
                // alignment 0.5 moves by 40.
                const float inCell = (required - child->sizeDelta()[axis]) * alignment;
                SetChildPositionAlongAxis(*child, axis, start + inCell, scale);
            }
        }
        return;
    }

    float pos = static_cast<float>(axis == 0 ? padding.left : padding.top);
    float flexibleShare = 0;
    // Room beyond the preferred total either shifts the whole run by the alignment, when nothing
    // is flexible, or is split by flexible weight: 100 spare over weights 1 and 3 gives 25 and 75.
    const float surplus = size - totalPreferredSize(axis);
    if (surplus > 0) {
        if (totalFlexibleSize(axis) == 0)
            pos = GetStartOffset(axis, totalPreferredSize(axis) - paddingOnAxis);
        else if (totalFlexibleSize(axis) > 0)
            flexibleShare = surplus / totalFlexibleSize(axis);
    }
    // Short of room every child shrinks from preferred towards minimum by the same fraction.
    float toPreferred = 0;
    // The test avoids a division by zero; with equal totals the fraction stays 0. For size 250
    // between minimum 200 and preferred 300 it is 0.5, so a child ranging from 40 to 80 gets 60.
    if (totalMinSize(axis) != totalPreferredSize(axis))
        toPreferred = math::Clamp01((size - totalMinSize(axis)) / (totalPreferredSize(axis) - totalMinSize(axis)));
    for (auto& child : children) {
        if (!child) continue;
        float min, preferred, flexible;
        GetChildSizes(*child, axis, min, preferred, flexible);
        const float scale = useScale ? child->localScale()[axis] : 1.f;
        const float childSize = math::Lerp(min, preferred, toPreferred) + flexible * flexibleShare;
        if (control) {
            SetChildAlongAxis(*child, axis, pos, childSize, scale);
        } else {
            const float inCell = (childSize - child->sizeDelta()[axis]) * alignment;
            SetChildPositionAlongAxis(*child, axis, pos + inCell, scale);
        }
        // Advances by the scaled size, as the totals were built, while the spacing itself is not
        // scaled.
        pos += childSize * scale + spacing;
    }
}

}  // namespace engine::ui
