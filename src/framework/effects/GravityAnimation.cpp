#include "framework/effects/GravityAnimation.h"

#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/input/Input.h"

namespace game {

namespace {

// One axis: moves by the attitude change times the box's width per `speed`, inside the box.
float Follow(float position, float attitude, float last, float change, float minimum, float maximum, float speed,
             bool reverse, float& mean) {
    if (std::fabs(last - attitude) < change) return position;
    mean = (maximum - minimum) / speed;
    const float d = (attitude - last) * mean;
    // A box given the wrong way round must not make clamp's bounds invalid.
    const float low = std::min(minimum, maximum), high = std::max(minimum, maximum);
    return std::clamp(reverse ? position + d : position - d, low, high);
}

}  // namespace

void GravityAnimation::Start() {
    if (!target) target = engine::Ref<engine::Transform>(&transform());
    engine::Input::gyro().SetEnabled(true);
}

void GravityAnimation::Update() {
    if (!target) return;
    const engine::Quaternion attitude = engine::Input::gyro().attitude();
    const float ax = std::clamp(attitude.x, -1.f, 1.f);
    const float ay = std::clamp(attitude.y, -1.f, 1.f);
    const engine::Vector3 local = target->localPosition();
    const float x = Follow(local.x, ax, lastAttitude.x, change, minX, maxX, speed, isReverseX, meanX);
    const float y = Follow(local.y, ay, lastAttitude.y, change, minY, maxY, speed, isReverseY, meanY);
    target->SetLocalPosition({x, y, local.z});
    lastAttitude = engine::Vector3(ax, ay, 0);
}

}  // namespace game
