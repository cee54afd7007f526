#pragma once
// The per-frame input state: touches, mouse buttons and axes, keys, typed text, the gyroscope.
//
// Frame model: the installed backend gathers raw events between frames; Input::BeginFrame(),
// called once at the start of each frame by the loop, turns them into this frame's state. "Down"
// and "Up" answers (GetKeyDown, GetMouseButtonUp, a touch's Began/Ended phase) hold for exactly
// that one frame; held state persists until its release arrives. A press and its release that
// arrive within the same frame are spread over two frames, so neither is lost.
//
// On this desktop the mouse also stands in for a finger: with simulateTouchesWithMouse (on by
// default) mouse button 0 is reported as a touch as well; with simulateMouseWithTouches (on by
// default) the first real finger also drives mouse button 0 and the mouse position.
#include <string>
#include <string_view>

#include "engine/core/Math.h"
#include "engine/core/ScopedCurrent.h"
#include "engine/input/InputBackend.h"
#include "engine/input/KeyCode.h"

namespace engine {

enum class TouchPhase { Began, Moved, Stationary, Ended, Canceled };

struct Touch {
    int fingerId = 0;
    TouchPhase phase = TouchPhase::Canceled;
    Vector2 position{0, 0};
    Vector2 deltaPosition{0, 0};  // movement since the last frame
    int tapCount = 0;             // 2 for the second of two quick taps on about the same spot
};

class Gyroscope {
public:
    bool enabled() const;
    void SetEnabled(bool enabled);
    // Identity and zero when the device has no gyroscope or it is switched off.
    Quaternion attitude() const;
    Vector3 rotationRate() const;  // radians per second about x, y, z
};

class Input {
public:
    // Pointer axes are movement in pixels this frame times this scale; the wheel axis is wheel
    // steps times it.
    static constexpr float kAxisScale = 0.1f;
    // Taps this close in time and space count up Touch::tapCount.
    static constexpr double kMultiTapSeconds = 0.5;
    static constexpr float kMultiTapPixels = 40.f;

    // Installs the backend events come from and clears all state and settings (the app context
    // calls this when it starts and with nullptr when it ends; the backend must outlive its
    // installation). nullptr installs a backend with no device.
    static void Install(InputBackend* backend);
    static InputBackend& backend();
    static void BeginFrame();

    // Touches, in the order they began. GetTouch with a bad index logs and returns a cancelled touch.
    static int touchCount();
    static Touch GetTouch(int index);
    static bool simulateMouseWithTouches();
    static void SetSimulateMouseWithTouches(bool on);
    static bool simulateTouchesWithMouse();
    static void SetSimulateTouchesWithMouse(bool on);
    // On by default. Off, only one touch is delivered at a time: a finger (or the mouse standing
    // in for one) that comes down while another touch is held is ignored for its whole press,
    // and switching it off while several are held cancels all but the first at the next frame.
    static bool multiTouchEnabled();
    static void SetMultiTouchEnabled(bool on);

    // Buttons 0 (left), 1 (right), 2 (middle); another index logs and answers false.
    static bool GetMouseButtonDown(int button);
    static bool GetMouseButton(int button);
    static bool GetMouseButtonUp(int button);
    static Vector3 mousePosition();  // z is 0

    // "Mouse X", "Mouse Y", "Mouse ScrollWheel"; another name logs and answers 0.
    static float GetAxis(std::string_view axisName);

    static bool GetKeyDown(KeyCode key);
    static bool GetKey(KeyCode key);
    static bool GetKeyUp(KeyCode key);

    // Text committed this frame (UTF-8). Backspace adds "\b" and Return "\n", as text fields expect.
    static const std::string& inputString();
    // The input method's unfinished composition, until it changes.
    static const std::string& compositionString();

    static bool isGyroAvailable();
    static Gyroscope& gyro();
};

// A guard installs through Input::Install, so its state is cleared both when the guard begins and
// when it ends; it reads nullptr while no device is installed.
template <>
struct CurrentSlot<InputBackend> {
    static InputBackend* Get();
    static void Set(InputBackend* backend) { Input::Install(backend); }
};

}  // namespace engine
