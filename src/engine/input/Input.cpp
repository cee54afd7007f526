/*
 * Turns the backend's raw event queue into a picture of the input devices that holds still for one
 * frame. BeginFrame has to run once per frame before the queries: it clears what lasted one frame,
 * applies waiting and new events through Apply, then derives a touch from the mouse and a mouse
 * button from a finger. An event that would hide an earlier change on its channel is put off to
 * the next frame, so a quick press and release are both seen. All of it lives in the one State
 * that S() returns, and the query methods only read from there.
 */
#include "engine/input/Input.h"

#include <algorithm>
#include <array>
#include <bitset>
#include <set>

#include "engine/log/Log.h"
#include "engine/loop/Time.h"

namespace engine {
namespace {

constexpr int kMouseButtons = 3;

// The flag is part of a record's identity: a real finger may arrive later with the same id as the
// simulated touch, so FindTouch compares both.
struct TouchRecord {
    Touch touch;
    bool simulated = false;  // stands for mouse button 0
};

bool IsOver(TouchPhase p) { return p == TouchPhase::Ended || p == TouchPhase::Canceled; }

// Counts quick repeated taps on about the same spot.
struct TapTracker {
    // A lastCount of 0 means there is no tap to continue.
    double lastEnd = 0;
    Vector2 lastPosition{0, 0};
    int lastCount = 0;

    int Begin(Vector2 position, double now) const {
        bool near = glm::length(position - lastPosition) <= Input::kMultiTapPixels;
        // A touch that begins near enough and soon enough after a single tap ended gives 2; too
        // far away or too late, it starts again at 1. The time runs from the end of the last
        // touch, not from its start.
        return lastCount > 0 && near && now - lastEnd <= Input::kMultiTapSeconds ? lastCount + 1 : 1;
    }
    void End(const Touch& t, double now) {
        lastEnd = now;
        lastPosition = t.position;
        // A cancelled touch is no tap, so the 0 stored here makes the next one count as the first.
        lastCount = t.phase == TouchPhase::Ended ? t.tapCount : 0;
    }
};

// The default device keeps State::backend from being null, and its address tells CurrentSlot::Get
// that nothing is installed.
NullInputBackend& NoDevice() {
    static NullInputBackend none;
    return none;
}

// Held flags last across frames, while down and up flags last for one. Mouse and finger keep
// separate flags for button 0, and the queries combine them, so letting go of one does not release
// the other.
struct State {
    InputBackend* backend = &NoDevice();
    bool simulateMouseWithTouches = true;
    bool simulateTouchesWithMouse = true;
    bool multiTouchEnabled = true;
    bool gyroEnabled = false;

    std::vector<TouchRecord> touches;
    std::vector<RawInputEvent> deferred;  // events that belong to a later frame than they arrived in
    std::vector<RawInputEvent> incoming;

    std::array<bool, kMouseButtons> mouseHeld{}, mouseDown{}, mouseUp{};
    Vector2 mouseRaw{0, 0};  // the real mouse's position
    // Until a first position is known there is nothing to measure a mouse delta from.
    bool haveMouseRaw = false;
    Vector2 mouseDelta{0, 0};
    Vector2 pointer{0, 0};  // what mousePosition reports: the real mouse or the finger driving it
    int mouseFinger = -1;   // the real finger that drives mouse button 0, or -1
    bool fingerHeld = false, fingerDown = false, fingerUp = false;
    float wheel = 0;

    std::bitset<kKeyCodeCount> keyHeld, keyDown, keyUp;
    std::string inputString;
    std::string composition;

    TapTracker fingerTaps, mouseTaps;
};

State& S() {
    static State state;
    return state;
}

// The pointer leads into the `touches` vector, so it must not be used after a record is added or
// erased.
TouchRecord* FindTouch(int fingerId, bool simulated) {
    for (auto& r : S().touches)
        if (r.touch.fingerId == fingerId && r.simulated == simulated) return &r;
    return nullptr;
}

// There is at most one such record, as SimulateTouchFromMouse adds one only when this finds none.
TouchRecord* FindSimulatedTouch() {
    for (auto& r : S().touches)
        if (r.simulated) return &r;
    return nullptr;
}

// With multi-touch off, a new touch may begin only while no other is held.
bool MayBeginTouch() {
    // A touch that ended this frame is still in the list but does not count as held.
    const State& s = S();
    return s.multiTouchEnabled ||
           std::none_of(s.touches.begin(), s.touches.end(), [](const TouchRecord& r) { return !IsOver(r.touch.phase); });
}

// Which press states changed during this BeginFrame; a second change on the same channel, and
// everything after it on that channel, waits for the next frame so that the order stays intact.
struct FrameChanges {
    // A begin or an end marks a finger as changed; moves do not. Blocked means an event of this
    // finger was already put off, so its later ones must follow.
    std::set<int> touchChanged, touchBlocked;
    std::array<bool, kMouseButtons> buttonChanged{};
    // One flag serves the whole mouse, because moves have to keep their place among the clicks.
    // With down, up and move of one button in a single batch, the down applies and both others
    // wait.
    bool mouseBlocked = false;
    std::bitset<kKeyCodeCount> keyChanged, keyBlocked;
};

void MovePointer(Vector2 position) {
    State& s = S();
    // Deltas add up, so several moves in one frame give their total.
    if (s.haveMouseRaw) s.mouseDelta += position - s.mouseRaw;
    s.mouseRaw = position;
    s.haveMouseRaw = true;
    s.pointer = position;
}

// Returns false when the event must wait for the next frame.
bool ApplyTouch(const RawInputEvent& e, FrameChanges& fc) {
    State& s = S();
    using K = RawInputEvent::Kind;
    if (fc.touchBlocked.count(e.id)) return false;
    TouchRecord* rec = FindTouch(e.id, false);
    Touch* t = rec ? &rec->touch : nullptr;
    switch (e.kind) {
        case K::TouchDown:
            // BeginFrame has removed older ended touches, so this one ended in the current frame.
            // Its record has to stay visible until the next frame, and the new press waits.
            if (t && IsOver(t->phase)) {
                fc.touchBlocked.insert(e.id);
                return false;
            }
            if (t) {  // a repeated down of a finger already down: take it as a move
                t->deltaPosition += e.position - t->position;
                t->position = e.position;
                // Began is kept, or a finger that lands and moves in one frame would never be
                // reported as begun.
                if (t->phase != TouchPhase::Began) t->phase = TouchPhase::Moved;
                return true;
            }
            // Ignored for its whole press: its moves and its release find no record.
            if (!MayBeginTouch()) return true;
            {
                TouchRecord r;
                r.touch.fingerId = e.id;
                r.touch.phase = TouchPhase::Began;
                r.touch.position = e.position;
                r.touch.tapCount = s.fingerTaps.Begin(e.position, Time::unscaledTime());
                s.touches.push_back(r);
            }
            fc.touchChanged.insert(e.id);
            return true;
        case K::TouchMove:
            if (!t || IsOver(t->phase)) return true;  // a move of no finger: nothing to report
            t->deltaPosition += e.position - t->position;
            t->position = e.position;
            if (t->phase != TouchPhase::Began) t->phase = TouchPhase::Moved;
            return true;
        case K::TouchUp:
        case K::TouchCancel:
            if (!t || IsOver(t->phase)) return true;
            // The finger went down in this frame, so its release waits. The frame shows Began and
            // the next one Ended; otherwise a quick tap would vanish.
            if (fc.touchChanged.count(e.id)) {
                fc.touchBlocked.insert(e.id);
                return false;
            }
            if (e.kind == K::TouchUp) {
                t->deltaPosition += e.position - t->position;
                t->position = e.position;
                t->phase = TouchPhase::Ended;
            } else {
                // The event's position is not used here, so the touch keeps its last known one.
                t->phase = TouchPhase::Canceled;
            }
            // This reads the phase, position and tap count, so it must follow the updates above.
            s.fingerTaps.End(*t, Time::unscaledTime());
            fc.touchChanged.insert(e.id);
            return true;
        default:
            return true;
    }
}

bool ApplyMouse(const RawInputEvent& e, FrameChanges& fc) {
    State& s = S();
    using K = RawInputEvent::Kind;
    if (fc.mouseBlocked) return false;
    if (e.kind == K::MouseMove) {
        MovePointer(e.position);
        return true;
    }
    if (e.id < 0 || e.id >= kMouseButtons) return true;  // buttons beyond the middle one are not reported
    auto b = static_cast<std::size_t>(e.id);
    bool down = e.kind == K::MouseDown;
    // A repeat still moves the pointer but raises no down or up flag.
    if (s.mouseHeld[b] == down) {  // no change of state (a repeat, or a release never pressed)
        MovePointer(e.position);
        return true;
    }
    // This returns before MovePointer, so until the next frame the pointer stays where the events
    // applied so far left it. A first change of another button in the same frame is not held up.
    if (fc.buttonChanged[b]) {
        fc.mouseBlocked = true;
        return false;
    }
    MovePointer(e.position);
    s.mouseHeld[b] = down;
    (down ? s.mouseDown : s.mouseUp)[b] = true;
    fc.buttonChanged[b] = true;
    return true;
}

bool ApplyKey(const RawInputEvent& e, FrameChanges& fc) {
    State& s = S();
    auto k = static_cast<std::size_t>(e.key);
    // Reported as handled, since an unknown key would only be put off again and again.
    if (e.key == KeyCode::None || k >= kKeyCodeCount) return true;
    if (fc.keyBlocked[k]) return false;
    bool down = e.kind == RawInputEvent::Kind::KeyDown;
    // Repeated downs of a held key end here, so one press of Backspace adds one '\b' however long
    // it is held.
    if (s.keyHeld[k] == down) return true;
    if (fc.keyChanged[k]) {
        fc.keyBlocked[k] = true;
        return false;
    }
    s.keyHeld[k] = down;
    (down ? s.keyDown : s.keyUp)[k] = true;
    fc.keyChanged[k] = true;
    // Both characters go into inputString in order with the typed text, so a reader can apply the
    // string from start to end.
    if (down && e.key == KeyCode::Backspace) s.inputString += '\b';
    if (down && (e.key == KeyCode::Return || e.key == KeyCode::KeypadEnter)) s.inputString += '\n';
    return true;
}

// A false result asks BeginFrame to keep the event for the next frame. Wheel, text and composition
// never wait, because they add up or replace and several fit into one frame.
bool Apply(const RawInputEvent& e, FrameChanges& fc) {
    State& s = S();
    using K = RawInputEvent::Kind;
    switch (e.kind) {
        case K::TouchDown:
        case K::TouchMove:
        case K::TouchUp:
        case K::TouchCancel:
            return ApplyTouch(e, fc);
        case K::MouseDown:
        case K::MouseUp:
        case K::MouseMove:
            return ApplyMouse(e, fc);
        case K::KeyDown:
        case K::KeyUp:
            return ApplyKey(e, fc);
        case K::Wheel:
            s.wheel += e.wheel;
            return true;
        case K::Text:
            s.inputString += e.text;
            return true;
        case K::Compose:
            // The composition is replaced, not extended, and BeginFrame does not clear it, so it
            // stands until the next Compose event.
            s.composition = e.text;
            return true;
    }
    return true;
}

// Gives the lowest id no real touch has: with fingers 0 and 1 down, it returns 2.
int FreeFingerId() {
    int id = 0;
    while (FindTouch(id, false)) ++id;
    return id;
}

// Mouse button 0 reported as a touch.
void SimulateTouchFromMouse() {
    State& s = S();
    TouchRecord* sim = FindSimulatedTouch();
    if (!s.simulateTouchesWithMouse) {
        // Switching off cancels the touch instead of erasing it, so callers see it end; BeginFrame
        // drops it one frame later.
        if (sim && !IsOver(sim->touch.phase)) sim->touch.phase = TouchPhase::Canceled;
        return;
    }
    if (!sim) {
        // Only the press itself starts a touch. If another finger blocks it at that moment,
        // holding the button longer does not start one later.
        if (!s.mouseDown[0] || !MayBeginTouch()) return;
        TouchRecord r;
        r.simulated = true;
        r.touch.fingerId = FreeFingerId();
        r.touch.phase = TouchPhase::Began;
        // The real mouse position is used instead of `pointer`, which a finger may have moved.
        r.touch.position = s.mouseRaw;
        r.touch.tapCount = s.mouseTaps.Begin(s.mouseRaw, Time::unscaledTime());
        s.touches.push_back(r);
        return;
    }
    Touch& t = sim->touch;
    // BeginFrame may have cancelled this touch because multi-touch is off, and that phase must
    // stand.
    if (IsOver(t.phase)) return;
    if (t.phase != TouchPhase::Began) {
        t.deltaPosition = s.mouseDelta;
        if (s.mouseDelta != Vector2(0, 0)) t.phase = TouchPhase::Moved;
    }
    t.position = s.mouseRaw;
    // The end comes after the move, so it overrides Moved while the last delta and position are
    // kept.
    if (s.mouseUp[0]) {
        t.phase = TouchPhase::Ended;
        s.mouseTaps.End(t, Time::unscaledTime());
    }
}

// The first real finger reported as mouse button 0 and the mouse position.
void SimulateMouseFromTouches() {
    State& s = S();
    if (!s.simulateMouseWithTouches) {
        // Switching off while a finger holds the button reports one release, so no caller is left
        // waiting for it.
        if (s.fingerHeld) s.fingerUp = true;
        s.fingerHeld = false;
        s.mouseFinger = -1;
        return;
    }
    if (s.mouseFinger >= 0) {
        TouchRecord* rec = FindTouch(s.mouseFinger, false);
        if (!rec || IsOver(rec->touch.phase)) {
            s.fingerUp = true;
            s.fingerHeld = false;
            s.mouseFinger = -1;
        }
        // A finger that lifted still has its record in this frame, so the pointer ends up where it
        // was released.
        if (rec) s.pointer = rec->touch.position;
        // After a release the search goes on, so a finger that began in the same frame can take
        // over; button 0 then reports both up and down.
        if (s.mouseFinger >= 0) return;
    }
    for (auto& r : s.touches) {
        // A finger held since an earlier frame does not take over when the driving one lifts; a
        // new press is needed. The simulated touch is skipped, or the mouse would drive itself.
        if (r.simulated || r.touch.phase != TouchPhase::Began) continue;
        s.mouseFinger = r.touch.fingerId;
        s.fingerHeld = s.fingerDown = true;
        s.pointer = r.touch.position;
        return;
    }
}

bool ValidButton(int button, const char* method) {
    if (button >= 0 && button < kMouseButtons) return true;
    LogError(fmt::format("[Input.{}] no mouse button {} (0 left, 1 right, 2 middle)", method, button));
    return false;
}

// Index 0 doubles as "no such key": values out of range map to it, and the key queries answer
// false for it.
std::size_t KeyIndex(KeyCode key) {
    auto k = static_cast<std::size_t>(key);
    return k < kKeyCodeCount ? k : 0;
}

}  // namespace

// Replacing the state also resets the switches, the gyroscope setting and waiting events, so
// settings must be made after this call. The backend is stored as a plain pointer and not deleted
// here, so it has to stay alive while installed.
void Input::Install(InputBackend* backend) {
    S() = State{};
    if (backend) S().backend = backend;
}

InputBackend& Input::backend() { return *S().backend; }

// Gives null while the default device is in use, where backend() would return that device.
InputBackend* CurrentSlot<InputBackend>::Get() { return S().backend == &NoDevice() ? nullptr : S().backend; }

void Input::BeginFrame() {
    State& s = S();
    // What ended last frame is gone; what stays is still until an event says otherwise.
    std::erase_if(s.touches, [](const TouchRecord& r) { return IsOver(r.touch.phase); });
    for (auto& r : s.touches) {
        r.touch.phase = TouchPhase::Stationary;
        r.touch.deltaPosition = {0, 0};
    }
    s.mouseDown = {};
    s.mouseUp = {};
    s.mouseDelta = {0, 0};
    s.fingerDown = s.fingerUp = false;
    s.wheel = 0;
    s.keyDown.reset();
    s.keyUp.reset();
    s.inputString.clear();

    // Switched off while several were held: the first one stays.
    if (!s.multiTouchEnabled)
        for (std::size_t i = 1; i < s.touches.size(); ++i) s.touches[i].touch.phase = TouchPhase::Canceled;

    // `incoming` was emptied last frame, so the swap puts the waiting events in it before
    // TakeEvents is called. They keep their place ahead of newer ones only if the backend appends
    // to the vector.
    s.incoming.swap(s.deferred);
    s.deferred.clear();
    s.backend->TakeEvents(s.incoming);
    // Starts fresh each frame, so what was blocked gets its turn. Down, up and down of one finger
    // in a single batch take three frames: Began, Ended, then Began again.
    FrameChanges fc;
    for (const auto& e : s.incoming)
        if (!Apply(e, fc)) s.deferred.push_back(e);
    s.incoming.clear();

    // Both steps read the flags and touches that the events have just set, so they have to come
    // after the loop.
    SimulateTouchFromMouse();
    SimulateMouseFromTouches();
}

int Input::touchCount() { return static_cast<int>(S().touches.size()); }

// An index out of range is logged and answered with a default Touch, so callers should loop up to
// touchCount().
Touch Input::GetTouch(int index) {
    if (index < 0 || index >= touchCount()) {
        LogError(fmt::format("[Input.GetTouch] index {} out of range ({} touches)", index, touchCount()));
        return Touch{};
    }
    return S().touches[static_cast<std::size_t>(index)].touch;
}

bool Input::simulateMouseWithTouches() { return S().simulateMouseWithTouches; }
void Input::SetSimulateMouseWithTouches(bool on) { S().simulateMouseWithTouches = on; }
bool Input::simulateTouchesWithMouse() { return S().simulateTouchesWithMouse; }
void Input::SetSimulateTouchesWithMouse(bool on) { S().simulateTouchesWithMouse = on; }
bool Input::multiTouchEnabled() { return S().multiTouchEnabled; }
void Input::SetMultiTouchEnabled(bool on) { S().multiTouchEnabled = on; }

bool Input::GetMouseButtonDown(int button) {
    if (!ValidButton(button, "GetMouseButtonDown")) return false;
    // The finger that drives the mouse counts for button 0 only.
    return S().mouseDown[static_cast<std::size_t>(button)] || (button == 0 && S().fingerDown);
}

bool Input::GetMouseButton(int button) {
    if (!ValidButton(button, "GetMouseButton")) return false;
    return S().mouseHeld[static_cast<std::size_t>(button)] || (button == 0 && S().fingerHeld);
}

bool Input::GetMouseButtonUp(int button) {
    if (!ValidButton(button, "GetMouseButtonUp")) return false;
    return S().mouseUp[static_cast<std::size_t>(button)] || (button == 0 && S().fingerUp);
}

Vector3 Input::mousePosition() { return {S().pointer.x, S().pointer.y, 0}; }

float Input::GetAxis(std::string_view axisName) {
    State& s = S();
    if (axisName == "Mouse X" || axisName == "Mouse Y") {
        // A simulated touch in front is not added below, because its delta is the mouse delta
        // itself and would count twice.
        Vector2 delta = s.mouseDelta;
        // On a touch screen the pointer axes follow the first finger.
        if (!s.touches.empty() && !s.touches.front().simulated) delta += s.touches.front().touch.deltaPosition;
        return (axisName == "Mouse X" ? delta.x : delta.y) * kAxisScale;
    }
    if (axisName == "Mouse ScrollWheel") return s.wheel * kAxisScale;
    LogError(fmt::format("[Input.GetAxis] no axis named \"{}\"", axisName));
    return 0;
}

bool Input::GetKeyDown(KeyCode key) { return KeyIndex(key) && S().keyDown[KeyIndex(key)]; }
bool Input::GetKey(KeyCode key) { return KeyIndex(key) && S().keyHeld[KeyIndex(key)]; }
bool Input::GetKeyUp(KeyCode key) { return KeyIndex(key) && S().keyUp[KeyIndex(key)]; }

// The reference leads to the live string, which BeginFrame clears and refills; copy it to keep it
// longer than a frame.
const std::string& Input::inputString() { return S().inputString; }
const std::string& Input::compositionString() { return S().composition; }

bool Input::isGyroAvailable() { return S().backend->GyroSupported(); }

// The object holds no state used here: its switch lives in State, so Install turns it off again.
Gyroscope& Input::gyro() {
    static Gyroscope gyro;
    return gyro;
}

bool Gyroscope::enabled() const { return S().gyroEnabled; }
void Gyroscope::SetEnabled(bool enabled) { S().gyroEnabled = enabled; }

Quaternion Gyroscope::attitude() const {
    const State& s = S();
    // The backend is asked only if the switch is on and the device has a gyroscope; otherwise the
    // answer is a fixed value.
    return s.gyroEnabled && s.backend->GyroSupported() ? s.backend->GyroAttitude() : Quaternion(1, 0, 0, 0);
}

Vector3 Gyroscope::rotationRate() const {
    const State& s = S();
    return s.gyroEnabled && s.backend->GyroSupported() ? s.backend->GyroRotationRate() : Vector3(0, 0, 0);
}

}  // namespace engine
