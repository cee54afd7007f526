#pragma once
// The look of a text underline: colour, position, width, height and pivot. Kept with the widget
// templates that describe one; nothing draws it.
#include "engine/core/Math.h"

namespace game {

struct UnderlineProperty {
    engine::Color _color = engine::Color::White();
    engine::Vector2 _position{0, 0};
    float _width = 0.f;
    float _height = 0.f;
    engine::Vector2 _privot{0.5f, 0.5f};
};

}  // namespace game
