#pragma once
// Scene-wide rendering state: the ambient light every lit surface gets (fog is never drawn), and
// the render scale, the fraction of the screen's resolution the cameras that draw onto the screen
// render at (the picture is then stretched to the screen; the UI overlay stays sharp). Reset puts
// the defaults back, for an app context that starts over.
#include "engine/core/Math.h"

namespace engine {

class RenderSettings {
public:
    static Color ambientLight();  // default (0.4, 0.4, 0.4)
    static void SetAmbientLight(const Color& color);
    static float ambientIntensity();  // default 1
    static void SetAmbientIntensity(float intensity);
    static bool fog() { return false; }
    static void Reset();
};

class RenderScale {
public:
    static constexpr float kMin = 0.25f;
    // 1 by default; values are clamped to kMin .. 1 (a non-finite value is taken as 1).
    static float value();
    static void Set(float scale);
    // The scaled size of a width × height screen, at least one pixel each way.
    static Vector2Int Apply(int width, int height);
};

}  // namespace engine
