#pragma once
// The desktop window and its OpenGL 3.3 core context (through SDL2). The game is made for a phone
// in portrait: without a size of its own the window takes the 1080 × 1920 reference scaled down to
// the largest of 1, 1/2, 1/3 … that fits the display (540 × 960 on most desktop displays).
//
// A hidden window serves as the GL context of offscreen rendering (tests, benchmarks). Where no
// X11 or Wayland display is reachable, a hidden window is tried once more on SDL's offscreen
// video driver (EGL), which gives a context on machines with no display at all.
//
// SDL events reach the input backend through the platform-private SdlWindowEvents.h; nothing
// here exposes SDL.
#include <memory>
#include <string>

#include "engine/core/Math.h"

namespace engine {

struct WindowOptions {
    std::string title = "Joinery";
    Vector2Int size{0, 0};  // 0 × 0: the reference portrait size fitted to the display
    bool resizable = true;
    bool fullscreen = false;  // desktop full screen (the display's own mode)
    bool vsync = true;
    bool hidden = false;
};

class Window {
public:
    static constexpr Vector2Int kReferenceSize{1080, 1920};

    // Null (and a warning naming SDL's reason) when there is no video device or no OpenGL 3.3
    // core context can be made.
    static std::unique_ptr<Window> Create(const WindowOptions& options = {});
    // A hidden width × height window whose context is current: for offscreen rendering.
    static std::unique_ptr<Window> CreateHidden(int width, int height);
    ~Window();
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    // The largest of reference × 1, 1/2, 1/3 … 1/8 that fits inside `available`; when none does,
    // the reference scaled down to fit exactly (at least 1 × 1).
    static Vector2Int FitSize(Vector2Int reference, Vector2Int available);

    Vector2Int size() const;          // in the desktop's coordinates
    Vector2Int drawableSize() const;  // in pixels (larger on high-density displays)

    bool fullscreen() const;
    void SetFullscreen(bool on);
    // False when the driver refuses (vsync then stays as it was).
    bool SetVsync(bool on);
    bool vsync() const;

    void MakeCurrent();
    void Swap();

    // Handles the window's own events (close asks to quit) and drops the rest; use
    // PollSdlEvents (SdlWindowEvents.h) to see them. False once quitting was asked for.
    bool PumpEvents();
    bool quitRequested() const;
    void RequestQuit();

    // SDL's window and context, for the platform-private helpers.
    void* nativeWindow() const;

    struct Impl;  // opaque outside Window.cpp

private:
    explicit Window(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> impl_;
};

}  // namespace engine
