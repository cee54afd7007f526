#pragma once
// Easing curves: each maps normalized time t in [0, 1] to progress, 0 at t = 0 and 1 at t = 1.
// Back and Elastic overshoot in between, so progress may leave [0, 1].
namespace engine {

enum class Ease {
    Linear,
    InSine, OutSine, InOutSine,
    InQuad, OutQuad, InOutQuad,
    InCubic, OutCubic, InOutCubic,
    InQuart, OutQuart, InOutQuart,
    InQuint, OutQuint, InOutQuint,
    InExpo, OutExpo, InOutExpo,
    InCirc, OutCirc, InOutCirc,
    InElastic, OutElastic, InOutElastic,
    InBack, OutBack, InOutBack,
    InBounce, OutBounce, InOutBounce,
};

inline constexpr int kEaseCount = static_cast<int>(Ease::InOutBounce) + 1;

// t outside [0, 1] is clamped first.
float EvaluateEase(Ease ease, float t);

}  // namespace engine
