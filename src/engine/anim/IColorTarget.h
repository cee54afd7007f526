#pragma once
// A component whose colour an animation clip, a tween or a skeleton fade may drive (UI images and
// texts, canvas groups through their alpha, skeleton animations). Components implement it beside
// Component; animation finds it by dynamic_cast among an object's components.
#include "engine/core/Math.h"

namespace engine {

class IColorTarget {
public:
    virtual ~IColorTarget() = default;
    virtual Color GetColor() const = 0;
    virtual void SetColor(const Color& color) = 0;
};

}  // namespace engine
