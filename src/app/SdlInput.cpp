/*
 * Translates SDL events into the engine's raw input events and holds them until they are
 * collected. Pump appends to the queue in arrival order, converting positions and key codes on the
 * way, and TakeEvents hands over the batch and empties it. Text input stays on for the object's
 * lifetime, so typed characters arrive besides the key presses.
 */
#include "app/SdlInput.h"

#include "engine/platform/SdlWindowEvents.h"

namespace game {
namespace {

using engine::KeyCode;
using Kind = engine::RawInputEvent::Kind;

// The ranges map by offset, which holds only while KeyCode lists these keys consecutively in SDL's
// order: SDLK_c is 2 past SDLK_a and becomes KeyCode::A + 2. A key without a counterpart gives
// None, which Pump drops.
KeyCode ToKeyCode(SDL_Keycode k) {
    if (k >= SDLK_a && k <= SDLK_z) return static_cast<KeyCode>(static_cast<int>(KeyCode::A) + (k - SDLK_a));
    if (k >= SDLK_0 && k <= SDLK_9) return static_cast<KeyCode>(static_cast<int>(KeyCode::Alpha0) + (k - SDLK_0));
    if (k >= SDLK_F1 && k <= SDLK_F12) return static_cast<KeyCode>(static_cast<int>(KeyCode::F1) + (k - SDLK_F1));
    if (k >= SDLK_KP_1 && k <= SDLK_KP_9)
        return static_cast<KeyCode>(static_cast<int>(KeyCode::Keypad1) + (k - SDLK_KP_1));
    switch (k) {
        // SDL numbers keypad 0 after keypad 9, so the offset used for 1 to 9 would not fit it.
        case SDLK_KP_0: return KeyCode::Keypad0;
        case SDLK_KP_ENTER: return KeyCode::KeypadEnter;
        case SDLK_BACKSPACE: return KeyCode::Backspace;
        case SDLK_TAB: return KeyCode::Tab;
        case SDLK_RETURN: return KeyCode::Return;
        case SDLK_ESCAPE: return KeyCode::Escape;
        // Android's back button, treated as Escape.
        case SDLK_AC_BACK: return KeyCode::Escape;
        case SDLK_SPACE: return KeyCode::Space;
        case SDLK_DELETE: return KeyCode::Delete;
        case SDLK_INSERT: return KeyCode::Insert;
        case SDLK_HOME: return KeyCode::Home;
        case SDLK_END: return KeyCode::End;
        case SDLK_PAGEUP: return KeyCode::PageUp;
        case SDLK_PAGEDOWN: return KeyCode::PageDown;
        case SDLK_UP: return KeyCode::UpArrow;
        case SDLK_DOWN: return KeyCode::DownArrow;
        case SDLK_RIGHT: return KeyCode::RightArrow;
        case SDLK_LEFT: return KeyCode::LeftArrow;
        case SDLK_LSHIFT: return KeyCode::LeftShift;
        case SDLK_RSHIFT: return KeyCode::RightShift;
        case SDLK_LCTRL: return KeyCode::LeftControl;
        case SDLK_RCTRL: return KeyCode::RightControl;
        case SDLK_LALT: return KeyCode::LeftAlt;
        case SDLK_RALT: return KeyCode::RightAlt;
        default: return KeyCode::None;
    }
}

}  // namespace

// SDL sends text events only while text input is started.
SdlInput::SdlInput(engine::Window& window) : window_(window) { SDL_StartTextInput(); }

SdlInput::~SdlInput() { SDL_StopTextInput(); }

bool SdlInput::Pump() {
    auto* native = static_cast<SDL_Window*>(window_.nativeWindow());
    // SDL reports window points from the top; the engine wants drawable pixels from the bottom.
    auto toScreen = [&](int x, int y) {
        // In an 800 × 600 window with a 1600 × 1200 drawable, the point (100, 50) becomes (200,
        // 1100): both scales are 2 and y is 600 - 50 before scaling. A window size of zero falls
        // back to a scale of 1.
        int w = 1, h = 1;
        SDL_GetWindowSize(native, &w, &h);
        const auto drawable = window_.drawableSize();
        const float sx = w > 0 ? static_cast<float>(drawable.x) / static_cast<float>(w) : 1.f;
        const float sy = h > 0 ? static_cast<float>(drawable.y) / static_cast<float>(h) : 1.f;
        return engine::Vector2(static_cast<float>(x) * sx, static_cast<float>(h - y) * sy);
    };
    // SDL counts left, middle, right as 1, 2, 3, while the result is 0 for left, 1 for right and 2
    // for middle; extra side buttons also give 2.
    auto button = [](Uint8 b) { return b == SDL_BUTTON_LEFT ? 0 : b == SDL_BUTTON_RIGHT ? 1 : 2; };
    return engine::PollSdlEvents(window_, [&](const SDL_Event& e) {
        switch (e.type) {
            case SDL_MOUSEBUTTONDOWN:
                // Touches arrive as finger events too; their made-up mouse twins are dropped.
                if (e.button.which == SDL_TOUCH_MOUSEID) break;
                pending_.push_back(engine::RawInputEvent::Mouse(Kind::MouseDown, toScreen(e.button.x, e.button.y),
                                                                button(e.button.button)));
                break;
            case SDL_MOUSEBUTTONUP:
                if (e.button.which == SDL_TOUCH_MOUSEID) break;
                pending_.push_back(engine::RawInputEvent::Mouse(Kind::MouseUp, toScreen(e.button.x, e.button.y),
                                                                button(e.button.button)));
                break;
            case SDL_MOUSEMOTION:
                if (e.motion.which == SDL_TOUCH_MOUSEID) break;
                pending_.push_back(engine::RawInputEvent::Mouse(Kind::MouseMove, toScreen(e.motion.x, e.motion.y)));
                break;
            case SDL_MOUSEWHEEL:
                pending_.push_back(engine::RawInputEvent::WheelSteps(static_cast<float>(e.wheel.y)));
                break;
            case SDL_KEYDOWN:
            case SDL_KEYUP: {
                // A held key yields one KeyDown; its repeated characters still come through as
                // text events.
                if (e.key.repeat) break;
                const KeyCode key = ToKeyCode(e.key.keysym.sym);
                if (key == KeyCode::None) break;
                pending_.push_back(engine::RawInputEvent::Key(e.type == SDL_KEYDOWN ? Kind::KeyDown : Kind::KeyUp, key));
                break;
            }
            case SDL_TEXTINPUT: pending_.push_back(engine::RawInputEvent::String(Kind::Text, e.text.text)); break;
            // Carries an input method's unfinished text; the committed text arrives as
            // SDL_TEXTINPUT.
            case SDL_TEXTEDITING: pending_.push_back(engine::RawInputEvent::String(Kind::Compose, e.edit.text)); break;
            default: break;
        }
    });
}

// Appends to `out` without clearing it, and empties the queue so that no event is delivered twice.
void SdlInput::TakeEvents(std::vector<engine::RawInputEvent>& out) {
    out.insert(out.end(), pending_.begin(), pending_.end());
    pending_.clear();
}

}  // namespace game
