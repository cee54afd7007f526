#pragma once
// What pointer handlers are told. Objects are held as Refs: a handler may destroy any of them.
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Math.h"

namespace engine::ui {

class Graphic;

// One hit of a UI ray cast, topmost first in a list.
struct RaycastResult {
    Ref<GameObject> gameObject;
    Ref<Graphic> graphic;
    int sortingOrder = 0;  // of the canvas the graphic draws in
    int depth = 0;         // draw order over all canvases: larger is drawn later, on top
    Vector2 screenPosition{0, 0};
    bool isValid() const { return static_cast<bool>(gameObject); }
};

class BaseEventData {
public:
    virtual ~BaseEventData() = default;
    // A handler that consumed the event says so; delivery still goes on, as listeners may ask.
    void Use() { used_ = true; }
    bool used() const { return used_; }
    void Reset() { used_ = false; }
    Ref<GameObject> selectedObject;

private:
    bool used_ = false;
};

enum class InputButton { Left = 0, Right = 1, Middle = 2 };

class PointerEventData : public BaseEventData {
public:
    Vector2 position{0, 0};
    Vector2 delta{0, 0};
    Vector2 pressPosition{0, 0};
    Vector2 scrollDelta{0, 0};
    InputButton button = InputButton::Left;
    int clickCount = 0;
    double clickTime = 0;
    bool eligibleForClick = false;
    bool dragging = false;
    // A drag handler may start dragging at once, without waiting for the threshold (a slider).
    bool useDragThreshold = true;

    Ref<GameObject> pointerEnter;     // the object the pointer is over and was told so
    Ref<GameObject> pointerPress;     // the object that took the press (or will take the click)
    Ref<GameObject> rawPointerPress;  // the object hit at the press, handler or not
    Ref<GameObject> pointerDrag;      // the object that gets the drag events
    RaycastResult pointerCurrentRaycast;
    RaycastResult pointerPressRaycast;
    std::vector<Ref<GameObject>> hovered;  // pointerEnter and every parent told of the entry

    bool IsPointerMoving() const { return delta.x != 0 || delta.y != 0; }
    bool IsScrolling() const { return scrollDelta.x != 0 || scrollDelta.y != 0; }
};

}  // namespace engine::ui
