#pragma once
// Rendering state: the ambient light every lit surface gets (fog is never drawn), kept per world,
// so that each app context starts from the defaults; and the render scale of the display, the
// fraction of the screen's resolution the cameras that draw onto the screen render at (the
// picture is then stretched to the screen; the UI overlay stays sharp).
#include "engine/core/Math.h"

namespace engine {

class World;

// The static accessors read and write World::Current()'s settings: without a current world they
// read the defaults, and a change is refused with a log line.
class RenderSettings {
public:
    static Color ambientLight();  // default (0.4, 0.4, 0.4)
    static void SetAmbientLight(const Color& color);
    static float ambientIntensity();  // default 1
    static void SetAmbientIntensity(float intensity);
    static bool fog() { return false; }
    // The current world's back to the defaults (nothing without one).
    static void Reset();

    static Color ambientLight(World& world);
    static float ambientIntensity(World& world);
};

class RenderScale {
public:
    static constexpr float kMin = 0.25f;
    // Of the display, so it stays from one app context to the next; Set(1) restores it.
    // 1 by default; values are clamped to kMin .. 1 (a non-finite value is taken as 1).
    static float value();
    static void Set(float scale);
    // The scaled size of a width × height screen, at least one pixel each way.
    static Vector2Int Apply(int width, int height);
};

}  // namespace engine
