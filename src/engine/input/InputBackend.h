#pragma once
// What a device backend (the window, or a test script) hands to Input: raw events in the order
// they happened, gathered between two frames. Input::BeginFrame turns them into one frame's state.
//
// Screen positions are in pixels with the origin at the bottom-left corner and y growing upwards;
// a window backend flips its own coordinates to match.
#include <string>
#include <vector>

#include "engine/core/Math.h"
#include "engine/input/KeyCode.h"

namespace engine {

struct RawInputEvent {
    enum class Kind {
        TouchDown,    // id = finger
        TouchMove,    // id = finger
        TouchUp,      // id = finger
        TouchCancel,  // id = finger; the system took the touch away
        MouseDown,    // id = button 0..2
        MouseUp,      // id = button 0..2
        MouseMove,
        Wheel,    // wheel = steps, positive away from the user
        KeyDown,  // key; repeats while held are ignored
        KeyUp,    // key
        Text,     // text = UTF-8 typed (committed) text
        Compose,  // text = the input method's composition in progress ("" when it ends)
    };
    Kind kind = Kind::MouseMove;
    int id = 0;
    Vector2 position{0, 0};
    float wheel = 0;
    KeyCode key = KeyCode::None;
    std::string text;

    static RawInputEvent Touch(Kind kind, int finger, Vector2 position) {
        RawInputEvent e;
        e.kind = kind;
        e.id = finger;
        e.position = position;
        return e;
    }
    static RawInputEvent Mouse(Kind kind, Vector2 position, int button = 0) {
        RawInputEvent e;
        e.kind = kind;
        e.id = button;
        e.position = position;
        return e;
    }
    static RawInputEvent WheelSteps(float steps) {
        RawInputEvent e;
        e.kind = Kind::Wheel;
        e.wheel = steps;
        return e;
    }
    static RawInputEvent Key(Kind kind, KeyCode key) {
        RawInputEvent e;
        e.kind = kind;
        e.key = key;
        return e;
    }
    static RawInputEvent String(Kind kind, std::string text) {
        RawInputEvent e;
        e.kind = kind;
        e.text = std::move(text);
        return e;
    }
};

class InputBackend {
public:
    virtual ~InputBackend() = default;
    // Appends every event gathered since the last call to `out`, oldest first.
    virtual void TakeEvents(std::vector<RawInputEvent>& out) = 0;
    virtual bool GyroSupported() const { return false; }
    // Read only while the gyroscope is enabled and supported.
    virtual Quaternion GyroAttitude() const { return Quaternion(1, 0, 0, 0); }
    virtual Vector3 GyroRotationRate() const { return {0, 0, 0}; }
};

// No device at all: the backend Input uses while none is installed.
class NullInputBackend final : public InputBackend {
public:
    void TakeEvents(std::vector<RawInputEvent>&) override {}
};

}  // namespace engine
