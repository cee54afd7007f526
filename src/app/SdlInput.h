#pragma once
// The window's input for the engine's Input: SDL mouse, wheel, keys and typed text turned into the
// engine's raw events (the mouse also stands for touch 0, as Input simulates touches). It lives in
// the app because only the app may see both the window and the input module.
#include <vector>

#include "engine/input/InputBackend.h"
#include "engine/platform/Window.h"

namespace game {

class SdlInput final : public engine::InputBackend {
public:
    explicit SdlInput(engine::Window& window);
    ~SdlInput() override;

    // Drains the window's events (its close button asks the window to quit); false once it has.
    bool Pump();
    void TakeEvents(std::vector<engine::RawInputEvent>& out) override;

private:
    engine::Window& window_;
    std::vector<engine::RawInputEvent> pending_;
};

}  // namespace game
