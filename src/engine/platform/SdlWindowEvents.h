#pragma once
// Platform-private: the SDL events of a Window, for the SDL input backend. Game code never
// includes this (it would see SDL); platform links SDL2 privately, so the target whose source does
// include it links SDL2 itself.
#include <functional>

#include <SDL.h>

#include "engine/platform/Window.h"

namespace engine {

// Takes every pending event: the window's own (close) are handled as PumpEvents handles them and
// then passed on like the rest. False once quitting was asked for.
bool PollSdlEvents(Window& window, const std::function<void(const SDL_Event&)>& onEvent);

}  // namespace engine
