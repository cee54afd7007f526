/*
 * Derives the scale from the component's own fields and the given screen size, keeping no state,
 * so an edited field counts from the next call.
 */
#include "engine/ui/CanvasScaler.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Properties.h"

namespace engine::ui {

float CanvasScaler::ComputeScaleFactor(const Vector2& screen) const {
    float scale = scaleFactor;
    // A reference side of zero or less gives no usable ratio, so scaleFactor applies instead.
    if (uiScaleMode == ScaleMode::ScaleWithScreenSize && referenceResolution.x > 0 && referenceResolution.y > 0) {
        const Vector2 ratio = screen / referenceResolution;
        switch (screenMatchMode) {
            case ScreenMatchMode::MatchWidthOrHeight: {
                const float match = std::clamp(matchWidthOrHeight, 0.f, 1.f);
                // Blending logarithms weighs doubling and halving equally: ratios 2 and 1 at match
                // 0.5 give 2^0.5, about 1.41, not the average 1.5.
                scale = std::exp2(math::Lerp(std::log2(ratio.x), std::log2(ratio.y), match));
                break;
            }
            case ScreenMatchMode::Expand:
                scale = std::min(ratio.x, ratio.y);
                break;
            case ScreenMatchMode::Shrink:
                scale = std::max(ratio.x, ratio.y);
                break;
        }
    }
    // A screen side of zero can yield 0 or NaN here; callers divide by the scale, so 1 replaces
    // it.
    return scale > 0 && std::isfinite(scale) ? scale : 1.f;
}

void CanvasScaler::Describe(Properties<CanvasScaler>& p) {
    p.Enum("uiScaleMode", &CanvasScaler::uiScaleMode)
        .Float("scaleFactor", &CanvasScaler::scaleFactor)
        .Vec2("referenceResolution", &CanvasScaler::referenceResolution)
        .Enum("screenMatchMode", &CanvasScaler::screenMatchMode)
        .Float("matchWidthOrHeight", &CanvasScaler::matchWidthOrHeight)
        .Float("referencePixelsPerUnit", &CanvasScaler::referencePixelsPerUnit);
}

}  // namespace engine::ui
