/*
 * Enabling, disabling or a changed polled signature marks the rectangle for rebuild, and the
 * SetLayout calls then resize it through Fit, one axis at a time.
 */
#include "engine/ui/ContentSizeFitter.h"

#include "engine/core/GameObject.h"
#include "engine/ui/LayoutUtility.h"
#include "engine/ui/RectTransform.h"

namespace engine::ui {

void ContentSizeFitter::Awake() { EnsureRectTransform(gameObject()); }

void ContentSizeFitter::OnEnable() {
    WatchLayout(*this);
    SetDirty();
}

void ContentSizeFitter::OnDisable() {
    // Polling ends here, so the explicit mark below is what gets the layout redone without this
    // fitter.
    UnwatchLayout(*this);
    SetDirty();
}

void ContentSizeFitter::SetDirty() {
    if (auto* rt = AsRectTransform(&transform())) LayoutRebuilder::MarkLayoutForRebuild(*rt);
}

void ContentSizeFitter::Fit(int axis) {
    const FitMode mode = axis == 0 ? horizontalFit : verticalFit;
    // Returning before the rectangle is touched keeps whatever size it already has on this axis.
    if (mode == FitMode::Unconstrained) return;
    RectTransform& rt = EnsureRectTransform(gameObject());
    const float size = mode == FitMode::MinSize ? LayoutUtility::GetMinSize(rt, axis) : LayoutUtility::GetPreferredSize(rt, axis);
    rt.SetSizeWithCurrentAnchors(axis == 0 ? RectTransform::Axis::Horizontal : RectTransform::Axis::Vertical, size);
}

// Including the current size lets a resize from elsewhere trigger a new fit; Fit's own resize does
// not, as signatures are recorded again after each rebuild.
void ContentSizeFitter::ComputeLayoutSignature(LayoutSignature& out) const {
    out.Add(static_cast<int>(horizontalFit));
    out.Add(static_cast<int>(verticalFit));
    if (auto* rt = AsRectTransform(&transform())) {
        const Rect r = rt->rect();
        out.Add(r.width);
        out.Add(r.height);
    }
}

void ContentSizeFitter::Describe(Properties<ContentSizeFitter>& p) {
    p.Enum("horizontalFit", &ContentSizeFitter::horizontalFit).Enum("verticalFit", &ContentSizeFitter::verticalFit);
}

}  // namespace engine::ui
