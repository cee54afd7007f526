#pragma once
// A half-line from an origin along a unit direction, as a camera casts one through a screen point.
#include "engine/core/Math.h"

namespace engine {

struct Ray {
    Vector3 origin{0, 0, 0};
    Vector3 direction{0, 0, 1};

    Ray() = default;
    // A zero direction is kept as given (it reaches nothing); any other is normalized.
    Ray(const Vector3& origin_, const Vector3& direction_) : origin(origin_), direction(direction_) {
        float len = glm::length(direction_);
        if (len > 0) direction = direction_ / len;
    }
    Vector3 GetPoint(float distance) const { return origin + direction * distance; }
};

}  // namespace engine
