/*
 * Turns a pointer position into a value and a value into anchors. A press or drag goes through
 * UpdateDrag to a share of the track, then through SetNormalizedValue to Set, which clamps,
 * stores, moves the visuals and notifies. value_ may hold a number outside the range when written
 * directly, so the code reads it through value(), which clamps it to the current limits.
 */
#include "engine/ui/Slider.h"

#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"

namespace engine::ui {

namespace {
RectTransform* ParentRectOf(const Ref<RectTransform>& rt) { return rt ? rt->parentRect() : nullptr; }
}  // namespace

float Slider::Clamp(float v) const {
    // std::clamp needs its low bound first, so a range written backwards, such as 10 to 0, is
    // sorted here.
    const float lo = std::min(minValue, maxValue), hi = std::max(minValue, maxValue);
    v = std::clamp(v, lo, hi);
    return wholeNumbers ? std::round(v) : v;
}

float Slider::normalizedValue() const {
    // Avoids dividing by zero. A backwards range works below: 4 in 10 to 0 gives (4 - 10) / (0 -
    // 10) = 0.6.
    if (math::Approximately(minValue, maxValue)) return 0;
    return math::Clamp01((value() - minValue) / (maxValue - minValue));
}

void Slider::SetNormalizedValue(float v) { SetValue(math::Lerp(minValue, maxValue, v)); }

void Slider::Set(float v, bool notify) {
    const float clamped = Clamp(v);
    // Compares with the clamped reading, not the raw field: if value_ is 15 in a range of 0 to 10,
    // setting 10 tidies the field but raises no event.
    if (clamped == value()) {
        value_ = clamped;
        return;
    }
    value_ = clamped;
    // Done before notifying, so listeners find the fill and handle already in place.
    UpdateVisuals();
    if (notify) onValueChanged.Invoke(value_);
}

void Slider::OnEnable() {
    Selectable::OnEnable();
    UpdateVisuals();
}

void Slider::LateUpdate() {
    Selectable::LateUpdate();
    // Cheap when nothing moved; catches ranges, rects and values written directly.
    UpdateVisuals();
}

void Slider::UpdateVisuals() {
    const float n = normalizedValue();
    const int a = axis();
    if (fillRect && ParentRectOf(fillRect)) {
        Image* fillImage = fillRect->gameObject().GetComponent<Image>().get();
        Vector2 min{0, 0}, max{1, 1};
        if (fillImage && fillImage->type == Image::Type::Filled) {
            // A filled image keeps its full rectangle and shows the value by its fill amount, so
            // the anchors stay at 0 to 1.
            fillImage->SetFillAmount(n);
        } else if (reversed()) {
            // At 0.25 the reversed fill spans 0.75 to 1 of the track, growing from the far end.
            min[a] = 1.f - n;
        } else {
            max[a] = n;
        }
        fillRect->SetAnchors(min, max);
    }
    if (handleRect && ParentRectOf(handleRect)) {
        Vector2 min{0, 0}, max{1, 1};
        // Equal anchors pin the handle to one point along the axis, while it still spans the track
        // across it.
        min[a] = max[a] = reversed() ? 1.f - n : n;
        handleRect->SetAnchors(min, max);
    }
}

bool Slider::MayDrag(const PointerEventData& eventData) const {
    return isActiveAndEnabled() && IsInteractable() && eventData.button == InputButton::Left;
}

void Slider::UpdateDrag(const PointerEventData& eventData) {
    RectTransform* track = ParentRectOf(handleRect);
    if (!track) track = ParentRectOf(fillRect);
    if (!track) return;
    const int a = axis();
    const Rect r = track->rect();
    if (r.size()[a] <= 0) return;
    Vector2 local;
    if (!ScreenPointToLocalPointInRectangle(*track, eventData.position, local)) return;
    // For a track starting at -50 and 100 long, a pointer at 20 with a grab offset of 5 gives (20
    // + 50 - 5) / 100 = 0.65, or 0.35 after reversal.
    const float t = math::Clamp01((local - r.position() - offset_)[a] / r.size()[a]);
    SetNormalizedValue(reversed() ? 1.f - t : t);
}

void Slider::OnPointerDown(PointerEventData& eventData) {
    if (!MayDrag(eventData)) return;
    Selectable::OnPointerDown(eventData);
    offset_ = {0, 0};
    Vector2 grab;
    if (handleRect && ParentRectOf(handleRect) && RectangleContainsScreenPoint(*handleRect, eventData.position) &&
        ScreenPointToLocalPointInRectangle(*handleRect, eventData.position, grab)) {
        // Only remembers the grab point and leaves the value alone, so the handle does not jump
        // under the pointer; later drags subtract it.
        offset_ = grab;
    } else {
        UpdateDrag(eventData);
    }
}

void Slider::OnDrag(PointerEventData& eventData) {
    if (MayDrag(eventData)) UpdateDrag(eventData);
}

// Lets even a small movement drag the handle.
void Slider::OnInitializePotentialDrag(PointerEventData& eventData) { eventData.useDragThreshold = false; }

// The value is bound to the raw field, so writing it this way skips Set and its event; LateUpdate
// brings the visuals into line.
void Slider::Describe(Properties<Slider>& p) {
    DescribeSelectable(p);
    p.Ref("fillRect", &Slider::fillRect)
        .Ref("handleRect", &Slider::handleRect)
        .Enum("direction", &Slider::direction)
        .Float("minValue", &Slider::minValue)
        .Float("maxValue", &Slider::maxValue)
        .Bool("wholeNumbers", &Slider::wholeNumbers)
        .Float("value", &Slider::value_);
}

}  // namespace engine::ui
