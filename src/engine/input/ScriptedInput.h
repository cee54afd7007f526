#pragma once
// A backend driven by a test: events are queued per frame and handed over by the following
// Input::BeginFrame calls, frame by frame. Single events go to the next frame; gestures (Click,
// Tap, Drag, PressKey) are spread over several frames and run one after another, each starting in
// the first frame after everything already queued.
#include <deque>
#include <vector>

#include "engine/input/InputBackend.h"

namespace engine {

class ScriptedInput final : public InputBackend {
public:
    // Events for the next frame.
    void TouchDown(int fingerId, Vector2 position);
    void TouchMove(int fingerId, Vector2 position);
    void TouchUp(int fingerId, Vector2 position);
    void TouchCancel(int fingerId);
    void MouseDown(Vector2 position, int button = 0);
    void MouseMove(Vector2 position);
    void MouseUp(Vector2 position, int button = 0);
    void Wheel(float steps);
    void KeyDown(KeyCode key);
    void KeyUp(KeyCode key);
    void TypeText(std::string text);
    void Compose(std::string text);
    // Any raw event, `frame` frames after the next one (0 = the next frame).
    void Schedule(int frame, RawInputEvent event);

    // Gestures with the mouse (which the desktop also reports as a finger): press in one frame,
    // release in the next.
    void Click(Vector2 position, int button = 0);
    // Press at `from`, then `steps` frames each moving an equal part of the way, then release at
    // `to` in the frame after the last move.
    void Drag(Vector2 from, Vector2 to, int steps, int button = 0);
    // The same gestures with a real finger.
    void Tap(Vector2 position, int fingerId = 0);
    void TouchDrag(Vector2 from, Vector2 to, int steps, int fingerId = 0);
    // Key down in one frame, up in the next.
    void PressKey(KeyCode key);

    // Frames still queued (0 once everything has been handed over).
    int pendingFrames() const { return static_cast<int>(frames_.size()); }
    void Clear() { frames_.clear(); }

    void TakeEvents(std::vector<RawInputEvent>& out) override;

private:
    void Next(RawInputEvent e) { Schedule(0, std::move(e)); }
    std::deque<std::vector<RawInputEvent>> frames_;  // front = the next frame
};

}  // namespace engine
