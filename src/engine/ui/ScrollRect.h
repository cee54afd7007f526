#pragma once
// A scroll view: dragging (or the wheel) moves `content` inside `viewport` (this object when
// unset). Elastic content springs back when pulled past its edges, Clamped content cannot be
// pulled past them, Unrestricted content goes anywhere. After a drag the content glides on with
// the drag's velocity, which decays by decelerationRate each second until it is below one pixel
// per second.
//
// Presses on a child that only clicks (a button) still start a drag here: once the pointer moves
// past the drag threshold the drag belongs to this scroll view and the button does not click.
//
// normalizedPosition is (0, 0) with the content's bottom-left at the viewport's bottom-left and
// (1, 1) at the top-right; content smaller than the viewport reads 0 (or 1 when it sits above
// or right of the viewport's start).
#include <string_view>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/ui/EventHandlers.h"
#include "engine/ui/UiEvent.h"

namespace engine {
template <class T>
class Properties;
}

namespace engine::ui {

class RectTransform;

class ScrollRect : public Component,
                   public IInitializePotentialDragHandler,
                   public IBeginDragHandler,
                   public IDragHandler,
                   public IEndDragHandler,
                   public IScrollHandler {
public:
    static constexpr std::string_view kTypeName = "ScrollRect";
    enum class MovementType { Unrestricted = 0, Elastic = 1, Clamped = 2 };

    Ref<RectTransform> content;
    Ref<RectTransform> viewport;
    bool horizontal = true;
    bool vertical = true;
    MovementType movementType = MovementType::Elastic;
    float elasticity = 0.1f;  // seconds the spring takes, about
    bool inertia = true;
    float decelerationRate = 0.135f;  // velocity kept after one second
    float scrollSensitivity = 1.f;    // pixels per wheel step
    UiEvent<Vector2> onValueChanged;  // the normalized position, whenever the content moved

    RectTransform& viewRect() const;
    const Vector2& velocity() const { return velocity_; }
    void SetVelocity(const Vector2& v) { velocity_ = v; }
    bool isDragging() const { return dragging_; }
    void StopMovement() { velocity_ = {0, 0}; }

    Vector2 normalizedPosition() const { return {horizontalNormalizedPosition(), verticalNormalizedPosition()}; }
    void SetNormalizedPosition(const Vector2& p);
    float horizontalNormalizedPosition() const;
    void SetHorizontalNormalizedPosition(float value) { SetNormalizedPositionOnAxis(value, 0); }
    float verticalNormalizedPosition() const;
    void SetVerticalNormalizedPosition(float value) { SetNormalizedPositionOnAxis(value, 1); }

    // The content's and the viewport's extents in the viewport's local space, as last measured.
    struct Bounds {
        Vector2 min{0, 0}, max{0, 0};
        Vector2 size() const { return max - min; }
        Vector2 center() const { return (min + max) * 0.5f; }
        bool operator==(const Bounds&) const = default;
    };

    void OnInitializePotentialDrag(PointerEventData& eventData) override;
    void OnBeginDrag(PointerEventData& eventData) override;
    void OnDrag(PointerEventData& eventData) override;
    void OnEndDrag(PointerEventData& eventData) override;
    void OnScroll(PointerEventData& eventData) override;

    static void Describe(Properties<ScrollRect>& p);

protected:
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void LateUpdate() override;

private:
    bool IsActiveWithContent() const;
    void UpdateBounds() const;
    // How far the content must move to sit within the view's edges after moving by `delta`.
    Vector2 CalculateOffset(const Vector2& delta) const;
    void SetContentAnchoredPosition(Vector2 position);
    void SetNormalizedPositionOnAxis(float value, int axis);
    void UpdatePrevData();

    Vector2 velocity_{0, 0};
    bool dragging_ = false;
    bool scrolling_ = false;
    Vector2 pointerStartLocalCursor_{0, 0};
    Vector2 contentStartPosition_{0, 0};
    mutable Bounds contentBounds_, viewBounds_;
    Bounds prevContentBounds_, prevViewBounds_;
    Vector2 prevPosition_{0, 0};
};

}  // namespace engine::ui
