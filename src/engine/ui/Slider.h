#pragma once
// A value between minValue and maxValue picked by dragging. Pressing the track jumps the value to
// the pointer; pressing the handle drags it from where it was grabbed. The fill rectangle is
// anchored to cover the part up to the value, the handle is anchored at the value.
#include <string_view>

#include "engine/ui/Selectable.h"
#include "engine/ui/UiEvent.h"

namespace engine::ui {

class RectTransform;

class Slider : public Selectable, public IDragHandler, public IInitializePotentialDragHandler {
public:
    static constexpr std::string_view kTypeName = "Slider";
    enum class Direction { LeftToRight = 0, RightToLeft = 1, BottomToTop = 2, TopToBottom = 3 };

    Ref<RectTransform> fillRect;
    Ref<RectTransform> handleRect;
    Direction direction = Direction::LeftToRight;
    float minValue = 0.f;
    float maxValue = 1.f;
    bool wholeNumbers = false;
    UiEvent<float> onValueChanged;  // only when the value really changed

    // Always within the range (and whole when wholeNumbers).
    float value() const { return Clamp(value_); }
    void SetValue(float v) { Set(v, true); }
    float normalizedValue() const;
    void SetNormalizedValue(float v);

    void OnPointerDown(PointerEventData& eventData) override;
    void OnDrag(PointerEventData& eventData) override;
    void OnInitializePotentialDrag(PointerEventData& eventData) override;

    static void Describe(Properties<Slider>& p);

protected:
    void OnEnable() override;
    void LateUpdate() override;

private:
    float Clamp(float v) const;
    void Set(float v, bool notify);
    void UpdateVisuals();
    void UpdateDrag(const PointerEventData& eventData);
    bool MayDrag(const PointerEventData& eventData) const;
    int axis() const { return direction == Direction::LeftToRight || direction == Direction::RightToLeft ? 0 : 1; }
    bool reversed() const { return direction == Direction::RightToLeft || direction == Direction::TopToBottom; }

    float value_ = 0.f;
    Vector2 offset_{0, 0};     // where the handle was grabbed, in its own space
};

}  // namespace engine::ui
