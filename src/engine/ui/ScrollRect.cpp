/*
 * Moves a content rectangle behind a view by drags, wheel steps and set positions, and lets it
 * glide or spring back in between. UpdateBounds measures both in the view's local space and caches
 * the result; CalculateOffset works from that cache, so the bounds must be fresh before it is
 * called. The input handlers move the content at once, while LateUpdate runs the free motion,
 * derives a velocity from the drag and reports changes. Changes are found by comparing with the
 * snapshot that UpdatePrevData takes.
 */
#include "engine/ui/ScrollRect.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Properties.h"
#include "engine/core/World.h"
#include "engine/loop/Time.h"
#include "engine/ui/CanvasUpdate.h"
#include "engine/ui/RectTransform.h"

namespace engine::ui {

namespace {

// A critically damped spring towards `target` (the closed form used for smooth camera follows).
float SmoothDamp(float current, float target, float& velocity, float smoothTime, float dt) {
    // Keeps the division below finite when the elasticity is zero.
    smoothTime = std::max(0.0001f, smoothTime);
    const float omega = 2.f / smoothTime;
    const float x = omega * dt;
    const float decay = 1.f / (1.f + x + 0.48f * x * x + 0.235f * x * x * x);
    const float change = current - target;
    const float temp = (velocity + omega * change) * dt;
    velocity = (velocity - omega * temp) * decay;
    float out = target + (change + temp) * decay;
    // Never overshoot the target.
    if ((target - current > 0.f) == (out > target)) {
        out = target;
        velocity = dt > 0 ? (out - target) / dt : 0.f;
    }
    return out;
}

// Pulling past the edge moves the content less and less, never more than the view's size.
float RubberDelta(float overStretching, float viewSize) {
    if (viewSize <= 0) return 0;
    // In a view of 100, an overshoot of 100 shows as about 35: 1 - 1 / 1.55 = 0.355. The sign
    // follows the pull.
    return (1.f - 1.f / (std::abs(overStretching) * 0.55f / viewSize + 1.f)) * viewSize *
           (overStretching < 0 ? -1.f : 1.f);
}

}  // namespace

RectTransform& ScrollRect::viewRect() const {
    if (viewport) return *viewport;
    return EnsureRectTransform(gameObject());
}

bool ScrollRect::IsActiveWithContent() const { return isActiveAndEnabled() && content; }

void ScrollRect::Awake() { EnsureRectTransform(gameObject()); }
// A fresh snapshot, so that moves made while disabled are not reported as changes.
void ScrollRect::OnEnable() { UpdatePrevData(); }

void ScrollRect::OnDisable() {
    // A drag cut short by disabling must not go on, nor the content glide, once enabled again.
    dragging_ = false;
    scrolling_ = false;
    velocity_ = {0, 0};
}

// Const for the sake of the position getters, though it rewrites the cached bounds.
void ScrollRect::UpdateBounds() const {
    RectTransform& view = viewRect();
    const Rect vr = view.rect();
    viewBounds_ = {vr.position(), vr.position() + vr.size()};
    if (!content) {
        contentBounds_ = {};
        return;
    }
    Bounds b;
    bool first = true;
    view.SyncPoseChain();
    const Matrix4x4 toView = view.worldToLocalMatrix();
    // The content may be scaled or rotated against the view, so its bounds are taken over all four
    // corners.
    for (const Vector3& corner : content->GetWorldCorners()) {
        const Vector2 p(toView * Vector4(corner, 1.f));
        b.min = first ? p : glm::min(b.min, p);
        b.max = first ? p : glm::max(b.max, p);
        first = false;
    }
    // Content smaller than the view is treated as filling it, placed by its pivot.
    Vector2 size = b.size();
    Vector2 centre = b.center();
    const Vector2 excess = viewBounds_.size() - size;
    const Vector2 pivot = content->pivot();
    for (int axis = 0; axis < 2; ++axis) {
        if (excess[axis] > 0) {
            // Grows the bounds about the pivot. In a view from 0 to 100, content from 40 to 100
            // with pivot 1 has an excess of 40: the centre goes from 70 to 50 and the bounds
            // become 0 to 100, with the top edge held.
            centre[axis] -= excess[axis] * (pivot[axis] - 0.5f);
            size[axis] = viewBounds_.size()[axis];
        }
    }
    contentBounds_ = {centre - size * 0.5f, centre + size * 0.5f};
}

// The shift that would bring the content back over the view after a move by `delta`; zero when it
// already covers it. The small tolerances keep rounding noise from starting a correction.
Vector2 ScrollRect::CalculateOffset(const Vector2& delta) const {
    Vector2 offset{0, 0};
    if (movementType == MovementType::Unrestricted) return offset;
    const Vector2 min = contentBounds_.min + delta;
    const Vector2 max = contentBounds_.max + delta;
    if (horizontal) {
        // With a view from 0 to 100 and content from 10 to 210 there is a gap of 10 on the left,
        // and the offset is -10.
        const float minOffset = viewBounds_.min.x - min.x;
        const float maxOffset = viewBounds_.max.x - max.x;
        if (minOffset < -0.001f)
            offset.x = minOffset;
        else if (maxOffset > 0.001f)
            offset.x = maxOffset;
    }
    if (vertical) {
        const float minOffset = viewBounds_.min.y - min.y;
        const float maxOffset = viewBounds_.max.y - max.y;
        // Vertically the top edge wins: a list starts at its top.
        if (maxOffset > 0.001f)
            offset.y = maxOffset;
        else if (minOffset < -0.001f)
            offset.y = minOffset;
    }
    return offset;
}

void ScrollRect::SetContentAnchoredPosition(Vector2 position) {
    const Vector2 current = content->anchoredPosition();
    if (!horizontal) position.x = current.x;
    if (!vertical) position.y = current.y;
    if (position != current) {
        content->SetAnchoredPosition(position);
        // Keeps the cached bounds in step with the move for whatever reads them next.
        UpdateBounds();
    }
}

void ScrollRect::UpdatePrevData() {
    prevPosition_ = content ? content->anchoredPosition() : Vector2(0, 0);
    UpdateBounds();
    prevViewBounds_ = viewBounds_;
    prevContentBounds_ = contentBounds_;
}

void ScrollRect::LateUpdate() {
    if (!content) return;
    // The root canvas above ran the full update earlier in this phase.
    CanvasUpdateRegistry::RebuildMarkedLayouts(gameObject().world());
    UpdateBounds();
    const float dt = Time::unscaledDeltaTime();
    Vector2 offset = CalculateOffset({0, 0});
    // A zero time step would divide by zero in the spring, and during a drag the pointer alone
    // places the content.
    if (dt > 0 && !dragging_ && (offset != Vector2(0, 0) || velocity_ != Vector2(0, 0))) {
        const Vector2 start = content->anchoredPosition();
        Vector2 position = start;
        for (int axis = 0; axis < 2; ++axis) {
            if (movementType == MovementType::Elastic && offset[axis] != 0) {
                // The spring starts from the current velocity, so a fling runs on past the edge
                // before it turns back.
                float speed = velocity_[axis];
                // Wheel steps soften the spring for this frame, so it pulls less hard against
                // them.
                const float smoothTime = scrolling_ ? elasticity * 3.f : elasticity;
                position[axis] = SmoothDamp(start[axis], start[axis] + offset[axis], speed, smoothTime, dt);
                if (std::abs(speed) < 1) speed = 0;
                velocity_[axis] = speed;
            } else if (inertia) {
                // The rate is the share of speed left after one second, whatever the frame rate:
                // 0.25 over half a second leaves half.
                velocity_[axis] *= std::pow(decelerationRate, dt);
                // Slow motion is cut to zero; the decay alone would only approach it.
                if (std::abs(velocity_[axis]) < 1) velocity_[axis] = 0;
                position[axis] += velocity_[axis] * dt;
            } else {
                velocity_[axis] = 0;
            }
        }
        // The bounds were measured at `start`, so the trial move is passed as a delta from there.
        if (movementType == MovementType::Clamped) position += CalculateOffset(position - start);
        SetContentAnchoredPosition(position);
    }
    if (dragging_ && inertia && dt > 0) {
        const Vector2 dragVelocity = (content->anchoredPosition() - prevPosition_) / dt;
        // Blends over several frames to smooth out jerky pointer moves: a step of 0.02 s takes 20%
        // of the new velocity, and 0.1 s or more takes all of it.
        velocity_ = glm::mix(velocity_, dragVelocity, std::min(1.f, dt * 10.f));
    }
    // Comes after the drag velocity, which needs the old prevPosition_. The snapshot is renewed
    // before the listeners run, so a move made by one of them is noticed on the next pass.
    if (viewBounds_ != prevViewBounds_ || contentBounds_ != prevContentBounds_ ||
        content->anchoredPosition() != prevPosition_) {
        UpdatePrevData();
        onValueChanged.Invoke(normalizedPosition());
    }
    scrolling_ = false;
}

void ScrollRect::OnInitializePotentialDrag(PointerEventData& eventData) {
    if (eventData.button != InputButton::Left) return;
    // Pressing on gliding content stops it, even if no drag follows.
    velocity_ = {0, 0};
}

void ScrollRect::OnBeginDrag(PointerEventData& eventData) {
    if (eventData.button != InputButton::Left || !IsActiveWithContent()) return;
    UpdateBounds();
    Vector2 local;
    if (!ScreenPointToLocalPointInRectangle(viewRect(), eventData.position, local)) return;
    pointerStartLocalCursor_ = local;
    contentStartPosition_ = content->anchoredPosition();
    dragging_ = true;
}

void ScrollRect::OnDrag(PointerEventData& eventData) {
    if (!dragging_ || eventData.button != InputButton::Left || !IsActiveWithContent()) return;
    Vector2 local;
    if (!ScreenPointToLocalPointInRectangle(viewRect(), eventData.position, local)) return;
    UpdateBounds();
    // Measured from the start of the drag rather than step by step, so errors do not add up. The
    // view's space does not move with the content, which keeps the two cursor points comparable.
    Vector2 position = contentStartPosition_ + (local - pointerStartLocalCursor_);
    const Vector2 offset = CalculateOffset(position - content->anchoredPosition());
    position += offset;
    if (movementType == MovementType::Elastic) {
        // The offset has already put the content at the edge; taking away the damped offset lets
        // it stick out again by less than the pull. In a view of 100, an offset of -100 leaves it
        // about 35 past the edge.
        for (int axis = 0; axis < 2; ++axis)
            if (offset[axis] != 0) position[axis] -= RubberDelta(offset[axis], viewBounds_.size()[axis]);
    }
    SetContentAnchoredPosition(position);
}

void ScrollRect::OnEndDrag(PointerEventData& eventData) {
    if (eventData.button != InputButton::Left) return;
    // The velocity is kept, so the content glides on from the drag.
    dragging_ = false;
}

void ScrollRect::OnScroll(PointerEventData& eventData) {
    if (!IsActiveWithContent()) return;
    CanvasUpdateRegistry::PerformUpdate(gameObject().world());
    UpdateBounds();
    // Wheel steps away from the user reveal what lies above.
    Vector2 delta = eventData.scrollDelta;
    delta.y = -delta.y;
    if (vertical && !horizontal) {
        // A view that scrolls one way takes the stronger of the two wheel axes, so a sideways
        // wheel also moves a vertical list: (3, -1) scrolls by 3.
        if (std::abs(delta.x) > std::abs(delta.y)) delta.y = delta.x;
        delta.x = 0;
    }
    if (horizontal && !vertical) {
        if (std::abs(delta.y) > std::abs(delta.x)) delta.x = delta.y;
        delta.y = 0;
    }
    if (eventData.IsScrolling()) scrolling_ = true;
    Vector2 position = content->anchoredPosition() + delta * scrollSensitivity;
    if (movementType == MovementType::Clamped) position += CalculateOffset(position - content->anchoredPosition());
    SetContentAnchoredPosition(position);
}

float ScrollRect::horizontalNormalizedPosition() const {
    UpdateBounds();
    const float hidden = contentBounds_.size().x - viewBounds_.size().x;
    // Content that fits has no range to divide by, so the answer is one end or the other.
    if (hidden <= 0 || math::Approximately(contentBounds_.size().x, viewBounds_.size().x))
        return viewBounds_.min.x > contentBounds_.min.x ? 1.f : 0.f;
    return (viewBounds_.min.x - contentBounds_.min.x) / hidden;
}

float ScrollRect::verticalNormalizedPosition() const {
    UpdateBounds();
    const float hidden = contentBounds_.size().y - viewBounds_.size().y;
    if (hidden <= 0 || math::Approximately(contentBounds_.size().y, viewBounds_.size().y))
        return viewBounds_.min.y > contentBounds_.min.y ? 1.f : 0.f;
    // 0 shows the bottom and 1 the top: with the view from 0 to 100 and content from -50 to 150,
    // 100 is hidden and the position is 0.5.
    return (viewBounds_.min.y - contentBounds_.min.y) / hidden;
}

void ScrollRect::SetNormalizedPosition(const Vector2& p) {
    SetNormalizedPositionOnAxis(p.x, 0);
    SetNormalizedPositionOnAxis(p.y, 1);
}

void ScrollRect::SetNormalizedPositionOnAxis(float value, int axis) {
    if (!content) return;
    CanvasUpdateRegistry::PerformUpdate(gameObject().world());
    UpdateBounds();
    const float hidden = contentBounds_.size()[axis] - viewBounds_.size()[axis];
    const float wantedMin = viewBounds_.min[axis] - value * hidden;
    Vector2 position = content->anchoredPosition();
    // The getters' formula turned round. In that example, value 1 wants the content's lower edge
    // at -100 instead of -50, so the anchored position drops by 50. The value is not clamped, and
    // an axis switched off for scrolling can still be set here.
    const float target = position[axis] + wantedMin - contentBounds_.min[axis];
    if (std::abs(position[axis] - target) > 0.01f) {
        position[axis] = target;
        content->SetAnchoredPosition(position);
        // Otherwise a glide under way would carry the content off the position just set.
        velocity_[axis] = 0;
        UpdateBounds();
    }
}

void ScrollRect::Describe(Properties<ScrollRect>& p) {
    p.Ref("content", &ScrollRect::content)
        .Ref("viewport", &ScrollRect::viewport)
        .Bool("horizontal", &ScrollRect::horizontal)
        .Bool("vertical", &ScrollRect::vertical)
        .Enum("movementType", &ScrollRect::movementType)
        .Float("elasticity", &ScrollRect::elasticity)
        .Bool("inertia", &ScrollRect::inertia)
        .Float("decelerationRate", &ScrollRect::decelerationRate)
        .Float("scrollSensitivity", &ScrollRect::scrollSensitivity);
}

}  // namespace engine::ui
