/*
 * Gathers the children a group arranges, turns offsets from the top-left corner into anchored
 * positions, and asks for a new layout when the group is switched on or off. The horizontal input
 * pass must run first, as it fills the child list that subclasses reach through rectChildren().
 * Totals stored with SetLayoutInputForAxis are what the size getters return. While enabled the
 * group is also registered with WatchLayout, and its signature covers settings and child sizes
 * that can be written directly.
 */
#include "engine/ui/LayoutGroup.h"

#include "engine/core/GameObject.h"
#include "engine/ui/LayoutElement.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiKinds.h"

namespace engine::ui {

namespace {
// The object is known to be active.
bool IgnoresLayout(const GameObject& go) {
    // The kind bits are tested first, so the dynamic_cast runs just for candidates; a disabled
    // ignorer has no effect.
    for (const auto& c : go.components())
        if ((KindsOf(*c) & kLayoutIgnorerKind) && LiveAndEnabled(*c))
            if (auto* ignorer = dynamic_cast<const ILayoutIgnorer*>(c.get()); ignorer && ignorer->ignoreLayout())
                return true;
    return false;
}
}  // namespace

std::vector<Ref<RectTransform>> LayoutChildren(const RectTransform& parent) {
    std::vector<Ref<RectTransform>> out;
    for (const auto& child : parent.children()) {
        if (!child->IsAlive() || !child->activeInHierarchy()) continue;
        auto* rt = AsRectTransform(&child->transform());
        if (!rt || IgnoresLayout(*child)) continue;
        out.emplace_back(rt);
    }
    return out;
}

RectTransform& LayoutGroup::rectTransform() const { return EnsureRectTransform(gameObject()); }

void LayoutGroup::SetDirty() {
    if (auto* rt = AsRectTransform(&transform())) LayoutRebuilder::MarkLayoutForRebuild(*rt);
}

void LayoutGroup::Awake() { EnsureRectTransform(gameObject()); }

void LayoutGroup::OnEnable() {
    WatchLayout(*this);
    SetDirty();
}

void LayoutGroup::OnDisable() {
    UnwatchLayout(*this);
    SetDirty();
}

void LayoutGroup::CalculateLayoutInputHorizontal() { rectChildren_ = LayoutChildren(rectTransform()); }

void LayoutGroup::SetLayoutInputForAxis(float min, float preferred, float flexible, int axis) {
    totalMin_[axis] = min;
    totalPreferred_[axis] = preferred;
    totalFlexible_[axis] = flexible;
}

float LayoutGroup::GetAlignmentOnAxis(int axis) const {
    // Values run row by row, three to a row: 5 gives 5 % 3 = 2, so 1 horizontally, and 5 / 3 = 1,
    // so 0.5 vertically.
    const int a = static_cast<int>(childAlignment);
    return axis == 0 ? static_cast<float>(a % 3) * 0.5f : static_cast<float>(a / 3) * 0.5f;
}

float LayoutGroup::GetStartOffset(int axis, float requiredSpaceWithoutPadding) const {
    const float paddingOnAxis = static_cast<float>(axis == 0 ? padding.horizontal() : padding.vertical());
    const float available = rectTransform().rect().size()[axis];
    // With 200 available, padding 10 left and 20 right and content of 100, 70 is left over;
    // centred content starts at 10 + 35 = 45. Content too large makes this negative, and unless
    // the alignment is 0 the start moves before the padding edge.
    const float surplus = available - (requiredSpaceWithoutPadding + paddingOnAxis);
    return static_cast<float>(axis == 0 ? padding.left : padding.top) + surplus * GetAlignmentOnAxis(axis);
}

void LayoutGroup::SetChildAlongAxis(RectTransform& child, int axis, float pos, float size, float scale) const {
    child.SetAnchors({0, 1}, {0, 1});
    Vector2 delta = child.sizeDelta();
    delta[axis] = size;
    // The size must be stored before the position is worked out, because the call below reads it
    // back from sizeDelta.
    child.SetSizeDelta(delta);
    SetChildPositionAlongAxis(child, axis, pos, scale);
}

void LayoutGroup::SetChildPositionAlongAxis(RectTransform& child, int axis, float pos, float scale) const {
    child.SetAnchors({0, 1}, {0, 1});
    // For pos 10, size 40, pivot 0.25 and scale 1, x becomes 10 + 10 = 20 and y becomes -10 - 30 =
    // -40.
    const float size = child.sizeDelta()[axis];
    Vector2 position = child.anchoredPosition();
    // Down from the top edge vertically, right from the left edge horizontally.
    position[axis] = axis == 0 ? pos + size * child.pivot()[axis] * scale : -pos - size * (1.f - child.pivot()[axis]) * scale;
    child.SetAnchoredPosition(position);
}

void LayoutGroup::ComputeLayoutSignature(LayoutSignature& out) const {
    const RectTransform& rt = rectTransform();
    const Rect r = rt.rect();
    out.Add(r.width);
    out.Add(r.height);
    out.Add(padding.left);
    out.Add(padding.right);
    out.Add(padding.top);
    out.Add(padding.bottom);
    out.Add(static_cast<int>(childAlignment));
    AddSettings(out);
    for (const auto& child : rt.children()) {
        // The address makes a child added, removed or moved among its siblings change the
        // signature.
        out.Add(static_cast<const void*>(child.get()));
        out.Add(child->IsAlive() && child->activeSelf());
        if (!child->IsAlive()) continue;
        if (auto* crt = AsRectTransform(&child->transform())) {
            out.Add(crt->sizeDelta().x);
            out.Add(crt->sizeDelta().y);
            out.Add(crt->pivot().x);
            out.Add(crt->pivot().y);
            out.Add(crt->localScale().x);
            out.Add(crt->localScale().y);
        }
        for (const auto& c : child->components()) {
            if (!(KindsOf(*c) & kLayoutElementComponentKind)) continue;
            // The static_cast relies on this kind bit being set for LayoutElement components
            // alone.
            auto* e = static_cast<const LayoutElement*>(c.get());
            out.Add(LiveAndEnabled(*e));
            out.Add(e->ignoreLayout());
            out.Add(e->minWidth);
            out.Add(e->minHeight);
            out.Add(e->preferredWidth);
            out.Add(e->preferredHeight);
            out.Add(e->flexibleWidth);
            out.Add(e->flexibleHeight);
            out.Add(e->layoutPriority);
        }
    }
}

}  // namespace engine::ui
