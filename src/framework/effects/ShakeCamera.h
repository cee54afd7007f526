#pragma once
// A camera shake: while `shake` seconds remain, the camera's local position jumps about its
// rest position by up to `shakeAmount`; the time runs down `decreaseFactor` times as fast as the
// clock, and the camera returns to rest when it is over. Set `shake` to start one.
#include <string_view>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Properties.h"
#include "engine/core/Transform.h"

namespace game {

class ShakeCamera : public engine::Component {
public:
    static constexpr std::string_view kTypeName = "ShakeCamera";

    engine::Ref<engine::Transform> camTransform;
    float shake = 0.f;
    float shakeAmount = 0.3f;
    float decreaseFactor = 1.f;

    engine::Vector3 originalPos{0, 0, 0};

    static void Describe(engine::Properties<ShakeCamera>& p) {
        p.Ref("camTransform", &ShakeCamera::camTransform)
            .Float("shake", &ShakeCamera::shake)
            .Float("shakeAmount", &ShakeCamera::shakeAmount)
            .Float("decreaseFactor", &ShakeCamera::decreaseFactor);
    }

protected:
    void Awake() override;
    void OnEnable() override;
    void Update() override;

private:
    // The camera stands off its rest position because of a shake: it is put back once, so a
    // camera at rest stays free for whatever else moves it.
    bool displaced_ = false;
};

}  // namespace game
