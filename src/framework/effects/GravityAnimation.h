#pragma once
// A tilt parallax: the target slides within its box as the phone tilts, following the change of
// the gyroscope's attitude since the last frame (a change smaller than `change` is ignored).
#include <string_view>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Properties.h"
#include "engine/core/Transform.h"

namespace game {

class GravityAnimation : public engine::Component {
public:
    static constexpr std::string_view kTypeName = "GravityAnimation";

    engine::Ref<engine::Transform> target;
    bool isReverseX = false;
    bool isReverseY = false;
    float maxX = 0, minX = 0, maxY = 0, minY = 0;
    float change = 0.01f;
    // The attitude change that moves the target across its whole box.
    float speed = 0.3f;

    engine::Vector3 lastAttitude{0, 0, 0};
    float meanX = 0, meanY = 0;

    static void Describe(engine::Properties<GravityAnimation>& p) {
        p.Ref("target", &GravityAnimation::target)
            .Bool("isReverseX", &GravityAnimation::isReverseX)
            .Bool("isReverseY", &GravityAnimation::isReverseY)
            .Float("maxX", &GravityAnimation::maxX)
            .Float("minX", &GravityAnimation::minX)
            .Float("maxY", &GravityAnimation::maxY)
            .Float("minY", &GravityAnimation::minY)
            .Float("change", &GravityAnimation::change)
            .Float("speed", &GravityAnimation::speed);
    }

protected:
    void Start() override;
    void Update() override;
};

}  // namespace game
