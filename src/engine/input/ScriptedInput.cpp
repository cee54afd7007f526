/*
 * Turns scripted calls into per-frame buckets of raw events that play back one bucket per
 * TakeEvents call. Every call ends in Schedule, whose frame number is counted from the next
 * handover, not from the start of the script. Single events go into bucket 0, even when gestures
 * are already queued there, while a gesture starts at pendingFrames(), behind everything queued.
 */
#include "engine/input/ScriptedInput.h"

#include <algorithm>

namespace engine {

using Kind = RawInputEvent::Kind;

void ScriptedInput::Schedule(int frame, RawInputEvent event) {
    // A negative frame counts as the next one. Growing the queue leaves empty buckets for the
    // frames skipped: frame 3 on an empty queue makes four buckets, the first three without
    // events.
    auto index = static_cast<std::size_t>(std::max(frame, 0));
    if (frames_.size() <= index) frames_.resize(index + 1);
    frames_[index].push_back(std::move(event));
}

void ScriptedInput::TouchDown(int fingerId, Vector2 position) { Next(RawInputEvent::Touch(Kind::TouchDown, fingerId, position)); }
void ScriptedInput::TouchMove(int fingerId, Vector2 position) { Next(RawInputEvent::Touch(Kind::TouchMove, fingerId, position)); }
void ScriptedInput::TouchUp(int fingerId, Vector2 position) { Next(RawInputEvent::Touch(Kind::TouchUp, fingerId, position)); }
void ScriptedInput::TouchCancel(int fingerId) { Next(RawInputEvent::Touch(Kind::TouchCancel, fingerId, {0, 0})); }
void ScriptedInput::MouseDown(Vector2 position, int button) { Next(RawInputEvent::Mouse(Kind::MouseDown, position, button)); }
void ScriptedInput::MouseMove(Vector2 position) { Next(RawInputEvent::Mouse(Kind::MouseMove, position)); }
void ScriptedInput::MouseUp(Vector2 position, int button) { Next(RawInputEvent::Mouse(Kind::MouseUp, position, button)); }
void ScriptedInput::Wheel(float steps) { Next(RawInputEvent::WheelSteps(steps)); }
void ScriptedInput::KeyDown(KeyCode key) { Next(RawInputEvent::Key(Kind::KeyDown, key)); }
void ScriptedInput::KeyUp(KeyCode key) { Next(RawInputEvent::Key(Kind::KeyUp, key)); }
void ScriptedInput::TypeText(std::string text) { Next(RawInputEvent::String(Kind::Text, std::move(text))); }
void ScriptedInput::Compose(std::string text) { Next(RawInputEvent::String(Kind::Compose, std::move(text))); }

void ScriptedInput::Click(Vector2 position, int button) {
    // Read before the first Schedule, which itself lengthens the queue. With 2 frames queued, the
    // press goes into bucket 2 and the release into bucket 3.
    int start = pendingFrames();
    Schedule(start, RawInputEvent::Mouse(Kind::MouseDown, position, button));
    Schedule(start + 1, RawInputEvent::Mouse(Kind::MouseUp, position, button));
}

void ScriptedInput::Drag(Vector2 from, Vector2 to, int steps, int button) {
    int start = pendingFrames();
    // At least one move keeps the division below from dividing by zero.
    steps = std::max(steps, 1);
    Schedule(start, RawInputEvent::Mouse(Kind::MouseDown, from, button));
    // From x = 0 to x = 100 in 4 steps, the moves are at 25, 50, 75 and 100 in frames start + 1 to
    // start + 4, and the release follows in start + 5.
    for (int i = 1; i <= steps; ++i)
        Schedule(start + i, RawInputEvent::Mouse(Kind::MouseMove, from + (to - from) * (float(i) / float(steps))));
    Schedule(start + steps + 1, RawInputEvent::Mouse(Kind::MouseUp, to, button));
}

void ScriptedInput::Tap(Vector2 position, int fingerId) {
    int start = pendingFrames();
    Schedule(start, RawInputEvent::Touch(Kind::TouchDown, fingerId, position));
    Schedule(start + 1, RawInputEvent::Touch(Kind::TouchUp, fingerId, position));
}

void ScriptedInput::TouchDrag(Vector2 from, Vector2 to, int steps, int fingerId) {
    int start = pendingFrames();
    steps = std::max(steps, 1);
    Schedule(start, RawInputEvent::Touch(Kind::TouchDown, fingerId, from));
    for (int i = 1; i <= steps; ++i)
        Schedule(start + i, RawInputEvent::Touch(Kind::TouchMove, fingerId, from + (to - from) * (float(i) / float(steps))));
    Schedule(start + steps + 1, RawInputEvent::Touch(Kind::TouchUp, fingerId, to));
}

void ScriptedInput::PressKey(KeyCode key) {
    int start = pendingFrames();
    Schedule(start, RawInputEvent::Key(Kind::KeyDown, key));
    Schedule(start + 1, RawInputEvent::Key(Kind::KeyUp, key));
}

void ScriptedInput::TakeEvents(std::vector<RawInputEvent>& out) {
    if (frames_.empty()) return;
    for (auto& e : frames_.front()) out.push_back(std::move(e));
    // An empty bucket is used up as well, so a gap in the script lasts its full number of frames.
    frames_.pop_front();
}

}  // namespace engine
