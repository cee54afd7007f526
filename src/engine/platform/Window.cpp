/*
 * Opens an SDL window with an OpenGL 3.3 core context and runs its events. Create makes one
 * attempt through TryOpen and, for a hidden window without a display server, a second on the
 * offscreen driver. Everything opened belongs to Impl, whose destructor also cleans up after a
 * half-finished attempt. PumpEvents and the input backend share PollSdlEvents, which empties SDL's
 * queue and records a quit request in Impl, where quitRequested reads it.
 */
#include "engine/platform/Window.h"

#include <algorithm>
#include <cstdlib>

#include <SDL.h>
#include <epoxy/gl.h>
#include <fmt/format.h>

#include "engine/log/Log.h"
#include "engine/platform/SdlWindowEvents.h"

namespace engine {

struct Window::Impl {
    SDL_Window* window = nullptr;
    SDL_GLContext context = nullptr;
    bool vsync = false;
    bool quit = false;

    // Reverse order of opening: the context goes before its window, and both before the video
    // subsystem. Either pointer may still be null when TryOpen gives up early.
    ~Impl() {
        if (context) SDL_GL_DeleteContext(context);
        if (window) SDL_DestroyWindow(window);
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }
};

namespace {

// A variable that is set but empty counts as no display.
bool HasDisplayServer() {
    const char* x = std::getenv("DISPLAY");
    const char* w = std::getenv("WAYLAND_DISPLAY");
    return (x && *x) || (w && *w);
}

// Call it after the video subsystem is up and before the window is created, as SDL reads these
// attributes at creation.
void SetContextAttributes() {
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_FLAGS, SDL_GL_CONTEXT_FORWARD_COMPATIBLE_FLAG);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 8);
}

// One attempt on the video driver SDL picks (or the one the hint names). The warning names
// SDL's reason so a missing display reads as such.
std::unique_ptr<Window::Impl> TryOpen(const WindowOptions& o, std::string& why) {
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        why = SDL_GetError();
        return nullptr;
    }
    // Made only once the subsystem has started, because its destructor quits that subsystem. From
    // here on, each early return undoes whatever was opened.
    auto impl = std::make_unique<Window::Impl>();
    SetContextAttributes();
    Vector2Int size = o.size;
    // One non-positive side is enough to drop the requested size and fit the reference size to the
    // first display.
    if (size.x <= 0 || size.y <= 0) {
        SDL_Rect usable{0, 0, Window::kReferenceSize.x / 2, Window::kReferenceSize.y / 2};
        if (SDL_GetDisplayUsableBounds(0, &usable) != 0) usable = {0, 0, 1280, 1024};
        size = Window::FitSize(Window::kReferenceSize, {usable.w, usable.h});
    }
    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_ALLOW_HIGHDPI;
    flags |= o.hidden ? SDL_WINDOW_HIDDEN : SDL_WINDOW_SHOWN;
    if (o.resizable) flags |= SDL_WINDOW_RESIZABLE;
    impl->window = SDL_CreateWindow(o.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, size.x, size.y, flags);
    if (!impl->window) {
        why = SDL_GetError();
        return nullptr;
    }
    impl->context = SDL_GL_CreateContext(impl->window);
    if (!impl->context) {
        why = SDL_GetError();
        return nullptr;
    }
    SDL_GL_MakeCurrent(impl->window, impl->context);
    // epoxy reads the version from the current context, hence after SDL_GL_MakeCurrent. It encodes
    // 3.3 as 33; an ES context is refused whatever its version.
    if (!epoxy_is_desktop_gl() || epoxy_gl_version() < 33) {
        why = fmt::format("the context is OpenGL {} ({}), 3.3 core is needed", epoxy_gl_version(),
                          epoxy_is_desktop_gl() ? "desktop" : "ES");
        return nullptr;
    }
    return impl;
}

}  // namespace

Window::Window(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
Window::~Window() = default;

std::unique_ptr<Window> Window::Create(const WindowOptions& options) {
    std::string why;
    auto impl = TryOpen(options, why);
    // Only hidden windows get the second attempt: a visible one without a display would have
    // nowhere to appear.
    if (!impl && options.hidden && !HasDisplayServer()) {
        SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
        // Kept apart from the first reason so that the warning can give both.
        std::string second;
        impl = TryOpen(options, second);
        SDL_SetHint(SDL_HINT_VIDEODRIVER, "");
        if (!impl) why += "; offscreen driver: " + second;
    }
    if (!impl) {
        LogWarning(fmt::format("[Window.Create] no OpenGL 3.3 window: {}", why));
        return nullptr;
    }
    std::unique_ptr<Window> w(new Window(std::move(impl)));
    // A refused swap interval does not fail the creation; vsync() then stays false.
    w->SetVsync(options.vsync);
    if (options.fullscreen) w->SetFullscreen(true);
    return w;
}

std::unique_ptr<Window> Window::CreateHidden(int width, int height) {
    WindowOptions o;
    o.title = "Joinery (offscreen)";
    // Clamped to 1 because TryOpen takes 0 as a request to choose the size itself: (0, 600) opens
    // as 1 by 600.
    o.size = {std::max(width, 1), std::max(height, 1)};
    o.resizable = false;
    o.vsync = false;
    o.hidden = true;
    return Create(o);
}

// Prefers whole divisions of the reference, which keep the scale even: 1920x1080 into 1300x1000
// fails at divisor 1 and gives 960x540 at divisor 2.
Vector2Int Window::FitSize(Vector2Int reference, Vector2Int available) {
    if (reference.x <= 0 || reference.y <= 0) return {1, 1};
    for (int divisor = 1; divisor <= 8; ++divisor) {
        Vector2Int s{reference.x / divisor, reference.y / divisor};
        if (s.x <= available.x && s.y <= available.y) return s;
    }
    // Even an eighth is too large, so the tighter side sets a fractional scale: 1600x1000 into
    // 100x100 scales by 0.0625 to 100x62, the fraction cut off. Neither side drops below 1.
    float scale = std::min(static_cast<float>(available.x) / static_cast<float>(reference.x),
                           static_cast<float>(available.y) / static_cast<float>(reference.y));
    return {std::max(1, static_cast<int>(static_cast<float>(reference.x) * scale)),
            std::max(1, static_cast<int>(static_cast<float>(reference.y) * scale))};
}

Vector2Int Window::size() const {
    int w = 0, h = 0;
    SDL_GetWindowSize(impl_->window, &w, &h);
    return {w, h};
}

// In pixels, which on a high-DPI display can exceed what size() reports; viewports need this one.
Vector2Int Window::drawableSize() const {
    int w = 0, h = 0;
    SDL_GL_GetDrawableSize(impl_->window, &w, &h);
    return {w, h};
}

bool Window::fullscreen() const { return (SDL_GetWindowFlags(impl_->window) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0; }

void Window::SetFullscreen(bool on) {
    if (SDL_SetWindowFullscreen(impl_->window, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) != 0)
        LogWarning(fmt::format("[Window.SetFullscreen] {}", SDL_GetError()));
}

bool Window::SetVsync(bool on) {
    // Acts on the current context, so this window's must be current. On refusal vsync() keeps the
    // last accepted setting.
    if (SDL_GL_SetSwapInterval(on ? 1 : 0) != 0) return false;
    impl_->vsync = on;
    return true;
}

bool Window::vsync() const { return impl_->vsync; }


void Window::MakeCurrent() { SDL_GL_MakeCurrent(impl_->window, impl_->context); }

void Window::Swap() { SDL_GL_SwapWindow(impl_->window); }

bool Window::PumpEvents() { return PollSdlEvents(*this, {}); }

bool Window::quitRequested() const { return impl_->quit; }
// The request is latched: once set, every later poll returns false.
void Window::RequestQuit() { impl_->quit = true; }

void* Window::nativeWindow() const { return impl_->window; }

bool PollSdlEvents(Window& window, const std::function<void(const SDL_Event&)>& onEvent) {
    SDL_Event e;
    auto* native = static_cast<SDL_Window*>(window.nativeWindow());
    while (SDL_PollEvent(&e)) {
        if (e.type == SDL_QUIT) window.RequestQuit();
        // SDL has one queue for all windows, so a close counts only when its id is this window's.
        if (e.type == SDL_WINDOWEVENT && e.window.event == SDL_WINDOWEVENT_CLOSE && e.window.windowID == SDL_GetWindowID(native))
            window.RequestQuit();
        if (onEvent) onEvent(e);
    }
    // Tested after the queue is empty, so events behind a close request still reach onEvent.
    return !window.quitRequested();
}

}  // namespace engine
