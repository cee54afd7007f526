/*
 * Plays scripted events through the engine's static Input queries and checks the answers frame by
 * frame. A test queues events on the script, then calls Frame, which takes in the events due and
 * fixes what the queries report until the next Frame. Input is shared by the whole process, so the
 * fixture installs the script before a test and removes it afterwards, and tests that loop over
 * cases install it again to drop what the last case left. The tests at the end cover how touches
 * are filtered when multi-touch is off.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "engine/core/ScopedCurrent.h"
#include "engine/input/Input.h"
#include "engine/input/ScriptedInput.h"
#include "support/LogCapture.h"

namespace {

using engine::Input;
using engine::KeyCode;
using engine::TouchPhase;
using engine::Vector2;

// A scripted backend installed as the input source, and a frame step.
class InputFixture : public ::testing::Test {
protected:
    void SetUp() override { current_.emplace(&script); }
    void TearDown() override { current_.reset(); }
    void Frame() { Input::BeginFrame(); }

    engine::ScriptedInput script;
    // Declared after script, so it is destroyed first and the installed backend does not outlive
    // the object it refers to. TearDown already empties it; the optional allows the installation
    // to begin in SetUp and end there.
    std::optional<engine::ScopedCurrent<engine::InputBackend>> current_;
};

struct ButtonFrame {
    // The order matters for the brace lists in the tests: the press frame is true, true, false, a
    // held frame false, true, false, and the release frame false, false, true.
    bool down, held, up;
};

void ExpectMouse(const ButtonFrame& want, int button = 0) {
    EXPECT_EQ(Input::GetMouseButtonDown(button), want.down);
    EXPECT_EQ(Input::GetMouseButton(button), want.held);
    EXPECT_EQ(Input::GetMouseButtonUp(button), want.up);
}

void ExpectKey(KeyCode key, const ButtonFrame& want) {
    EXPECT_EQ(Input::GetKeyDown(key), want.down);
    EXPECT_EQ(Input::GetKey(key), want.held);
    EXPECT_EQ(Input::GetKeyUp(key), want.up);
}

// Each answer for a press held over several frames: Down and Up for exactly one frame each.
TEST_F(InputFixture, DownAndUpLastOneFrameAndHeldStatePersists) {
    script.MouseDown({10, 10});
    // The first argument counts frames from the next one: 0 arrives with the coming Frame, so 3
    // arrives with the fourth, index 3 in the list below.
    script.Schedule(3, engine::RawInputEvent::Mouse(engine::RawInputEvent::Kind::MouseUp, {10, 10}));
    script.Schedule(0, engine::RawInputEvent::Key(engine::RawInputEvent::Kind::KeyDown, KeyCode::Escape));
    script.Schedule(3, engine::RawInputEvent::Key(engine::RawInputEvent::Kind::KeyUp, KeyCode::Escape));
    const std::vector<ButtonFrame> frames = {
        {true, true, false}, {false, true, false}, {false, true, false}, {false, false, true}, {false, false, false}};
    for (std::size_t i = 0; i < frames.size(); ++i) {
        SCOPED_TRACE("frame " + std::to_string(i));
        Frame();
        ExpectMouse(frames[i]);
        ExpectKey(KeyCode::Escape, frames[i]);
        // A key that is never pressed must stay quiet while another one goes through its whole
        // press.
        ExpectKey(KeyCode::Return, {false, false, false});
    }
}

TEST_F(InputFixture, PressAndReleaseInOneFrameAreSpreadOverTwo) {
    script.MouseDown({5, 5});
    script.MouseUp({5, 5});
    script.KeyDown(KeyCode::Escape);
    script.KeyUp(KeyCode::Escape);
    script.TouchDown(3, {7, 7});
    script.TouchUp(3, {8, 7});
    // With this on, the mouse press would add a touch of its own and the count below would be 2.
    Input::SetSimulateTouchesWithMouse(false);

    Frame();
    // Both events are already in, yet the release is held back a frame. Otherwise a quick click
    // would be down and up at once, or never seen as held.
    ExpectMouse({true, true, false});
    ExpectKey(KeyCode::Escape, {true, true, false});
    ASSERT_EQ(Input::touchCount(), 1);
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Began);

    Frame();
    ExpectMouse({false, false, true});
    ExpectKey(KeyCode::Escape, {false, false, true});
    ASSERT_EQ(Input::touchCount(), 1);
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Ended);
    // The ending touch carries the position of the release, (8, 7), not that of the press.
    EXPECT_EQ(Input::GetTouch(0).position, Vector2(8, 7));

    Frame();
    ExpectMouse({false, false, false});
    EXPECT_EQ(Input::touchCount(), 0);
}

TEST_F(InputFixture, EscapeIsReportedOncePerPressDespiteRepeats) {
    script.KeyDown(KeyCode::Escape);
    // A second press with no release between, as a held key sends; it must not start a new Down.
    script.Schedule(1, engine::RawInputEvent::Key(engine::RawInputEvent::Kind::KeyDown, KeyCode::Escape));  // auto-repeat
    script.Schedule(2, engine::RawInputEvent::Key(engine::RawInputEvent::Kind::KeyUp, KeyCode::Escape));
    Frame();
    EXPECT_TRUE(Input::GetKeyDown(KeyCode::Escape));
    Frame();
    // Held and Down part here: the repeat keeps the key held without announcing it again.
    EXPECT_FALSE(Input::GetKeyDown(KeyCode::Escape));
    EXPECT_TRUE(Input::GetKey(KeyCode::Escape));
    Frame();
    EXPECT_TRUE(Input::GetKeyUp(KeyCode::Escape));
    EXPECT_FALSE(Input::GetKeyDown(KeyCode::Escape));
}

// A one-finger drag of (+20, -20) pixels per frame reads 2 and -2 on the pointer axes whether it
// comes from a finger, from the mouse (also reported as a finger), or a finger not driving the mouse.
TEST_F(InputFixture, PointerAxesFollowTheDragOfTouchOrMouse) {
    struct Case {
        const char* name;
        bool mouse;
        bool simulateMouseWithTouches;
    };
    for (const Case& c : {Case{"finger", false, true}, Case{"mouse", true, true}, Case{"finger, no mouse emulation", false, false}}) {
        SCOPED_TRACE(c.name);
        // Drops the buttons, touches and last positions of the previous case, so the new drag does
        // not start with a jump.
        Input::Install(&script);
        Input::SetSimulateMouseWithTouches(c.simulateMouseWithTouches);
        // Both drags go from (100, 100) to (160, 40) in three steps, which makes (20, -20) for
        // each move.
        if (c.mouse)
            script.Drag({100, 100}, {160, 40}, 3);
        else
            script.TouchDrag({100, 100}, {160, 40}, 3, 4);

        Frame();  // press
        // The pointer jumps to the press position, but that jump is not a drag and must not reach
        // the axes.
        EXPECT_FLOAT_EQ(Input::GetAxis("Mouse X"), 0);
        ASSERT_EQ(Input::touchCount(), 1);
        EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Began);
        for (int step = 1; step <= 3; ++step) {
            SCOPED_TRACE("move " + std::to_string(step));
            Frame();
            // The axis is a tenth of the pixels moved in this frame: 20 px reads as 2.
            EXPECT_FLOAT_EQ(Input::GetAxis("Mouse X"), 2.f);
            EXPECT_FLOAT_EQ(Input::GetAxis("Mouse Y"), -2.f);
            ASSERT_EQ(Input::touchCount(), 1);
            engine::Touch t = Input::GetTouch(0);
            EXPECT_EQ(t.phase, TouchPhase::Moved);
            EXPECT_EQ(t.deltaPosition, Vector2(20, -20));
            EXPECT_EQ(t.position, Vector2(100 + 20 * step, 100 - 20 * step));
            // The left button is held for a real mouse, or for a finger that stands in for it. In
            // the third case the axes move while the button stays up.
            EXPECT_EQ(Input::GetMouseButton(0), c.mouse || c.simulateMouseWithTouches);
        }
        Frame();  // release where the last move ended
        EXPECT_FLOAT_EQ(Input::GetAxis("Mouse X"), 0);
        EXPECT_FLOAT_EQ(Input::GetAxis("Mouse Y"), 0);
        ASSERT_EQ(Input::touchCount(), 1);
        EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Ended);
        // The release follows the same rule as the press, so a finger without mouse emulation
        // gives no button event.
        EXPECT_EQ(Input::GetMouseButtonUp(0), c.mouse || c.simulateMouseWithTouches);
        Frame();  // a still frame
        EXPECT_EQ(Input::touchCount(), 0);
        EXPECT_FLOAT_EQ(Input::GetAxis("Mouse X"), 0);
        // Press, three moves and release use up five frames, so nothing may be left to leak into
        // the next case.
        EXPECT_EQ(script.pendingFrames(), 0);
    }
}

TEST_F(InputFixture, TheFirstFingerDrivesTheMouseAndTheAxes) {
    script.TouchDown(7, {10, 10});
    script.Schedule(1, engine::RawInputEvent::Touch(engine::RawInputEvent::Kind::TouchDown, 2, {300, 300}));
    script.Schedule(2, engine::RawInputEvent::Touch(engine::RawInputEvent::Kind::TouchMove, 2, {350, 300}));
    script.Schedule(2, engine::RawInputEvent::Touch(engine::RawInputEvent::Kind::TouchMove, 7, {10, 15}));
    Frame();
    EXPECT_TRUE(Input::GetMouseButtonDown(0));
    Frame();
    // The second finger lands in this frame, but the emulated button is already held by the first
    // and is not pressed again.
    EXPECT_FALSE(Input::GetMouseButtonDown(0));
    ASSERT_EQ(Input::touchCount(), 2);
    // Touches are listed in the order they began, not by finger id, so 7 comes before 2.
    EXPECT_EQ(Input::GetTouch(0).fingerId, 7);
    EXPECT_EQ(Input::GetTouch(1).fingerId, 2);
    EXPECT_EQ(Input::GetTouch(1).phase, TouchPhase::Began);
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Stationary);
    Frame();
    // Finger 2 moved 50 px sideways in this frame. A zero here shows that its movement is not
    // mixed into the axes.
    EXPECT_FLOAT_EQ(Input::GetAxis("Mouse X"), 0.f);
    // Finger 7 went from y = 10 to 15, and a tenth of 5 px is 0.5.
    EXPECT_FLOAT_EQ(Input::GetAxis("Mouse Y"), 0.5f);
    EXPECT_EQ(Input::mousePosition(), engine::Vector3(10, 15, 0));
}

TEST_F(InputFixture, MouseIsReportedAsATouchOnlyWhenAskedFor) {
    for (bool simulate : {true, false}) {
        SCOPED_TRACE(simulate ? "simulated" : "not simulated");
        Input::Install(&script);
        // Has to follow Install, which puts this switch back to its default of on.
        Input::SetSimulateTouchesWithMouse(simulate);
        script.Click({40, 50});
        Frame();
        EXPECT_TRUE(Input::GetMouseButtonDown(0));
        EXPECT_EQ(Input::touchCount(), simulate ? 1 : 0);
        if (simulate) {
            // The touch made from the mouse has finger id 0.
            EXPECT_EQ(Input::GetTouch(0).fingerId, 0);
            EXPECT_EQ(Input::GetTouch(0).position, Vector2(40, 50));
        }
        Frame();
        EXPECT_TRUE(Input::GetMouseButtonUp(0));
        // The touch is still listed in the release frame, so that its end can be seen, and is gone
        // in the one after.
        EXPECT_EQ(Input::touchCount(), simulate ? 1 : 0);
        Frame();
        EXPECT_EQ(Input::touchCount(), 0);
    }
}

TEST_F(InputFixture, OtherMouseButtonsAreNotTouches) {
    // Button 1 is reported as a mouse button, but neither as button 0 nor as a touch.
    script.Click({1, 1}, 1);
    Frame();
    ExpectMouse({true, true, false}, 1);
    ExpectMouse({false, false, false}, 0);
    EXPECT_EQ(Input::touchCount(), 0);
}

TEST_F(InputFixture, QuickRepeatedTapsOnOneSpotCountUp) {
    script.Tap({100, 100});
    script.Tap({105, 100});
    script.Tap({600, 100});
    // The second tap is 5 px from the first and counts as a repeat. The third is 495 px away from
    // the second and starts again at 1.
    const std::vector<int> counts = {1, 2, 1};
    for (std::size_t i = 0; i < counts.size(); ++i) {
        SCOPED_TRACE("tap " + std::to_string(i));
        Frame();
        ASSERT_EQ(Input::touchCount(), 1);
        EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Began);
        EXPECT_EQ(Input::GetTouch(0).tapCount, counts[i]);
        // A tap takes two frames, press and release; this one consumes the release, so the next
        // pass begins with a press.
        Frame();
    }
}

TEST_F(InputFixture, TypedTextLastsOneFrameWithBackspaceAndReturnInOrder) {
    script.TypeText("ab");
    script.KeyDown(KeyCode::Backspace);
    // Three UTF-8 bytes for one character, which must come through whole and in its place between
    // the two keys.
    script.TypeText("\xE4\xBD\xA0");  // a CJK character
    script.KeyDown(KeyCode::Return);
    script.Compose("ni");
    Frame();
    // Backspace and Return are put into the string as \b and \n where they were pressed, so a text
    // field can replay the edits in order.
    EXPECT_EQ(Input::inputString(), "ab\b\xE4\xBD\xA0\n");
    EXPECT_EQ(Input::compositionString(), "ni");
    Frame();
    // Typed text belongs to a single frame, while the unfinished composition stays because it is a
    // state and not an event.
    EXPECT_EQ(Input::inputString(), "");
    EXPECT_EQ(Input::compositionString(), "ni");  // until the input method says otherwise
    script.Compose("");
    Frame();
    EXPECT_EQ(Input::compositionString(), "");
}

TEST_F(InputFixture, WheelAxisIsStepsTimesATenthForOneFrame) {
    struct Case {
        std::vector<float> steps;
        float axis;
    };
    for (const Case& c : {Case{{1}, 0.1f}, Case{{1, 2}, 0.3f}, Case{{-1}, -0.1f}, Case{{}, 0.f}}) {
        SCOPED_TRACE(c.axis);
        // Steps that arrive in the same frame add up: 1 and 2 make 3, which reads as 0.3. The case
        // without steps stays at zero.
        for (float s : c.steps) script.Wheel(s);
        Frame();
        EXPECT_FLOAT_EQ(Input::GetAxis("Mouse ScrollWheel"), c.axis);
        Frame();
        EXPECT_FLOAT_EQ(Input::GetAxis("Mouse ScrollWheel"), 0.f);
    }
}

TEST_F(InputFixture, MisuseLogsAndAnswersSafely) {
    {
        testing_support::ExpectLog log(engine::LogLevel::Error, "no axis named \"Horizontal\"");
        // An unknown axis name is logged and reads as no movement, so the caller can carry on.
        EXPECT_EQ(Input::GetAxis("Horizontal"), 0.f);
    }
    {
        testing_support::ExpectLog log(engine::LogLevel::Error, "no mouse button 3");
        EXPECT_FALSE(Input::GetMouseButton(3));
    }
    {
        testing_support::ExpectLog log(engine::LogLevel::Error, "[Input.GetTouch] index 0 out of range");
        EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Canceled);
    }
    // None is a valid question with the answer no, so it stands outside the scopes that expect an
    // error.
    EXPECT_FALSE(Input::GetKey(KeyCode::None));
}

TEST_F(InputFixture, DesktopGyroscopeIsStill) {
    Input::gyro().SetEnabled(true);
    // Enabling is remembered even without a sensor, so callers must ask isGyroAvailable to learn
    // whether there is one.
    EXPECT_TRUE(Input::gyro().enabled());
    EXPECT_FALSE(Input::isGyroAvailable());
    EXPECT_EQ(Input::gyro().attitude(), engine::Quaternion(1, 0, 0, 0));
    EXPECT_EQ(Input::gyro().rotationRate(), engine::Vector3(0, 0, 0));
}

TEST_F(InputFixture, InstallingAnotherBackendStartsClean) {
    // Neither press is ever released, so the held state can only go away through the new
    // installation.
    script.MouseDown({3, 3});
    script.KeyDown(KeyCode::A);
    Frame();
    // Changed from its default so that the last check can tell whether Install restores it.
    Input::SetSimulateTouchesWithMouse(false);
    // Null is accepted as no backend: BeginFrame still runs and simply finds no input.
    Input::Install(nullptr);
    Input::BeginFrame();
    EXPECT_FALSE(Input::GetMouseButton(0));
    EXPECT_FALSE(Input::GetKey(KeyCode::A));
    EXPECT_EQ(Input::touchCount(), 0);
    EXPECT_TRUE(Input::simulateTouchesWithMouse());
}

}  // namespace

namespace multitouch {

using engine::RawInputEvent;
using Kind = engine::RawInputEvent::Kind;

// Ids in the order Input lists them, so one comparison checks which touches exist and how they are
// sorted.
std::vector<int> Fingers() {
    std::vector<int> ids;
    for (int i = 0; i < Input::touchCount(); ++i) ids.push_back(Input::GetTouch(i).fingerId);
    return ids;
}

// A second finger on a switched-off screen is ignored for its whole press (its moves and its
// release included), and the next press after the first one ends is delivered again.
TEST_F(InputFixture, WithMultiTouchOffOnlyTheFirstTouchIsDelivered) {
    // Keeps the list to real fingers, so the ids below come from the scripted touches alone.
    Input::SetSimulateTouchesWithMouse(false);
    Input::SetMultiTouchEnabled(false);
    script.TouchDown(4, {10, 10});
    script.Schedule(1, RawInputEvent::Touch(Kind::TouchDown, 9, {300, 300}));
    script.Schedule(2, RawInputEvent::Touch(Kind::TouchMove, 9, {340, 300}));
    script.Schedule(3, RawInputEvent::Touch(Kind::TouchUp, 4, {10, 10}));
    script.Schedule(4, RawInputEvent::Touch(Kind::TouchMove, 9, {360, 300}));  // still held, still ignored
    script.Schedule(5, RawInputEvent::Touch(Kind::TouchDown, 2, {50, 60}));
    script.Schedule(6, RawInputEvent::Touch(Kind::TouchUp, 9, {360, 300}));
    // Finger 4 is still listed in frame 3, where it ends. Frame 4 is empty although 9 is still
    // down, because a press that was ignored at its start is not picked up halfway. Finger 2
    // begins afresh in frame 5, and the release of 9 in frame 6 changes nothing.
    const std::vector<std::vector<int>> frames = {{4}, {4}, {4}, {4}, {}, {2}, {2}};
    for (std::size_t i = 0; i < frames.size(); ++i) {
        SCOPED_TRACE("frame " + std::to_string(i));
        Frame();
        EXPECT_EQ(Fingers(), frames[i]);
        if (i == 2) {
            // Finger 9 moves 40 px in this frame.
            EXPECT_FLOAT_EQ(Input::GetAxis("Mouse X"), 0.f) << "the ignored finger moves nothing";
            EXPECT_EQ(Input::mousePosition(), engine::Vector3(10, 10, 0));
        }
    }
    // The loop ended with finger 2 in its second frame without a move, hence Stationary and not
    // Began.
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Stationary);
    EXPECT_EQ(Input::GetTouch(0).position, Vector2(50, 60));

    // On again (the default), both fingers of a two-finger press are there.
    Input::SetMultiTouchEnabled(true);
    script.TouchDown(5, {100, 100});
    Frame();
    // Finger 2 was never lifted, so it keeps its place in front of the new finger 5.
    EXPECT_EQ(Fingers(), (std::vector<int>{2, 5}));
}

// The mouse standing in for a finger counts as a touch: it neither joins a held finger nor lets
// one join it, while the mouse buttons themselves are still reported.
TEST_F(InputFixture, WithMultiTouchOffTheMouseTouchAndAFingerExcludeEachOther) {
    struct Case {
        const char* name;
        bool mouseFirst;
    };
    for (const Case& c : {Case{"mouse first", true}, Case{"finger first", false}}) {
        SCOPED_TRACE(c.name);
        Input::Install(&script);
        Input::SetMultiTouchEnabled(false);
        if (c.mouseFirst) script.MouseDown({20, 20});
        else script.TouchDown(3, {80, 80});
        // The second press comes one frame after the first, so which of the two holds the touch is
        // not left to the order of events within a frame.
        script.Schedule(1, c.mouseFirst ? RawInputEvent::Touch(Kind::TouchDown, 3, {80, 80})
                                        : RawInputEvent::Mouse(Kind::MouseDown, {20, 20}));
        Frame();
        Frame();
        ASSERT_EQ(Input::touchCount(), 1);
        EXPECT_EQ(Input::GetTouch(0).position, c.mouseFirst ? Vector2(20, 20) : Vector2(80, 80));
        // True in both orders: the real button is reported even when its touch is refused, and a
        // first finger drives the left button as well.
        EXPECT_TRUE(Input::GetMouseButton(0));
        // Empties the script so that no event carries over into the next case.
        script.Clear();
    }
}

TEST_F(InputFixture, SwitchingMultiTouchOffCancelsAllButTheFirstHeldTouch) {
    Input::SetSimulateTouchesWithMouse(false);
    script.TouchDown(1, {10, 10});
    script.TouchDown(6, {200, 10});
    script.TouchDown(8, {400, 10});
    Frame();
    ASSERT_EQ(Fingers(), (std::vector<int>{1, 6, 8}));
    // The switch acts on touches already held, not just on presses that come later.
    Input::SetMultiTouchEnabled(false);
    Frame();
    // The cancelled touches stay in the list for one frame with the phase Canceled, so a drag in
    // progress can be told that it is over; after that they are removed.
    ASSERT_EQ(Fingers(), (std::vector<int>{1, 6, 8}));
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Stationary);
    EXPECT_EQ(Input::GetTouch(1).phase, TouchPhase::Canceled);
    EXPECT_EQ(Input::GetTouch(2).phase, TouchPhase::Canceled);
    script.TouchMove(6, {220, 10});  // a cancelled finger stays gone
    Frame();
    EXPECT_EQ(Fingers(), (std::vector<int>{1}));
    // Multi-touch was left off above, so the check that follows shows that Install turns it on
    // again.
    Input::Install(&script);
    EXPECT_TRUE(Input::multiTouchEnabled()) << "a new installation starts with the default";
}

}  // namespace multitouch
