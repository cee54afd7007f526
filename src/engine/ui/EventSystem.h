#pragma once
// Turns each frame's pointer input into UI events. One EventSystem is current at a time (the
// first enabled one); it runs in its own Update, so Input::BeginFrame must have run for the frame.
//
// The pointer is the mouse, which the desktop also drives with the first finger. Each frame:
//   - a UI ray cast at the pointer finds the object under it;
//   - a press sends PointerDown to the nearest handler at or above that object (the object that
//     will also get the click, falling back to the nearest click handler), selects nothing unless
//     the pressed object is selectable, and prepares the nearest drag handler;
//   - moving past pixelDragThreshold from the press begins a drag: the drag handler gets
//     BeginDrag and Drag, and a pressed object that is not the drag handler gets PointerUp and
//     loses the click;
//   - a release sends PointerUp, then Click if the release is over the object pressed (or
//     Drop to the object under a drag), then EndDrag;
//   - PointerEnter / PointerExit follow the pointer over objects and their parents;
//   - the wheel sends Scroll to the nearest scroll handler.
// Events go to a snapshot of the handlers; a handler may destroy anything, itself included.
#include <string_view>
#include <vector>

#include "engine/core/Component.h"
#include "engine/ui/EventData.h"

namespace engine {
template <class T>
class Properties;
class World;
}

namespace engine::ui {

class EventSystem : public Component {
public:
    static constexpr std::string_view kTypeName = "EventSystem";
    static constexpr double kDoubleClickSeconds = 0.3;

    int pixelDragThreshold = 10;

    // The one that processes input, or null when none is enabled: the first enabled, in the
    // order they were enabled, of World::Current() (of `world`).
    static EventSystem* current();
    static EventSystem* CurrentOf(World& world);

    Ref<GameObject> currentSelectedGameObject() const { return selected_ ? selected_ : Ref<GameObject>(); }
    // Deselects the old object and selects the new one (null deselects). Refused, with a log line,
    // from inside a select or deselect handler.
    void SetSelectedGameObject(const Ref<GameObject>& go);
    bool alreadySelecting() const { return selecting_; }

    // Whether the pointer is over a UI graphic that takes pointer hits, right now.
    bool IsPointerOverGameObject() const;
    std::vector<RaycastResult> RaycastAll(const Vector2& screenPoint) const;
    // The pointer's state as of the last processed frame.
    const PointerEventData& pointerEventData() const { return pointer_; }

    static void Describe(Properties<EventSystem>& p);

protected:
    void OnEnable() override;
    void OnDisable() override;
    void Update() override;

private:
    void Process();
    void ProcessPress(const Ref<GameObject>& over);
    void ProcessRelease(const Ref<GameObject>& over);
    void ProcessDrag();
    void HandlePointerExitAndEnter(const Ref<GameObject>& newEnter);
    void DeselectIfSelectionChanged(const Ref<GameObject>& over);

    PointerEventData pointer_;
    bool havePosition_ = false;
    Ref<GameObject> lastPress_;
    Ref<GameObject> selected_;
    bool selecting_ = false;
};

}  // namespace engine::ui
