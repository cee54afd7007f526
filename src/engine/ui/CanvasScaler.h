#pragma once
// How large canvas units are on the screen. With ScaleWithScreenSize the canvas is laid out for
// a reference resolution and scaled to the real screen: matching the width (0), the height (1)
// or a blend measured in doublings (so that a screen twice as wide and half as high as the
// reference scales by 1 at 0.5); Expand keeps the whole reference area visible, Shrink fills the
// screen with it.
#include <string_view>

#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace engine {
template <class T>
class Properties;
}

namespace engine::ui {

class CanvasScaler : public Component {
public:
    static constexpr std::string_view kTypeName = "CanvasScaler";
    enum class ScaleMode { ConstantPixelSize = 0, ScaleWithScreenSize = 1 };
    enum class ScreenMatchMode { MatchWidthOrHeight = 0, Expand = 1, Shrink = 2 };

    ScaleMode uiScaleMode = ScaleMode::ScaleWithScreenSize;
    float scaleFactor = 1.f;  // ConstantPixelSize
    Vector2 referenceResolution{1080, 1920};
    ScreenMatchMode screenMatchMode = ScreenMatchMode::MatchWidthOrHeight;
    float matchWidthOrHeight = 0.f;
    float referencePixelsPerUnit = 100.f;

    // The scale for a screen of that size in pixels; never zero or negative.
    float ComputeScaleFactor(const Vector2& screen) const;

    static void Describe(Properties<CanvasScaler>& p);
};

}  // namespace engine::ui
