/*
 * Evaluates easing curves as pure functions of clamped time. The In forms are the base shapes, the
 * Out forms are their mirror image 1 - In(1 - t), and the InOut forms run each half at double
 * speed and half height, meeting at 0.5. Bounce is the exception in that its Out form is the base.
 */
#include "engine/tween/Ease.h"

#include <cmath>

namespace engine {

namespace {
constexpr float kPi = 3.14159265358979323846f;
constexpr float kBack = 1.70158f;            // about 10% overshoot
constexpr float kBackInOut = kBack * 1.525f;  // the same overshoot on each half
// The sine argument runs at 10 t, so one swing lasts 0.3 of the tween.
constexpr float kElastic = 2.f * kPi / 3.f;
// Here it runs at 20 t, which makes a swing 0.225 of the tween.
constexpr float kElasticInOut = 2.f * kPi / 4.5f;

float OutBounce(float t) {
    constexpr float n = 7.5625f, d = 2.75f;
    if (t < 1.f / d) return n * t * t;
    if (t < 2.f / d) {
        t -= 1.5f / d;
        return n * t * t + 0.75f;
    }
    if (t < 2.5f / d) {
        t -= 2.25f / d;
        return n * t * t + 0.9375f;
    }
    t -= 2.625f / d;
    return n * t * t + 0.984375f;
}

float Cube(float t) { return t * t * t; }
}  // namespace

float EvaluateEase(Ease ease, float t) {
    // The circular curves rely on this too, as their square roots would go negative outside the
    // range.
    t = t < 0.f ? 0.f : (t > 1.f ? 1.f : t);
    switch (ease) {
        case Ease::Linear: return t;
        case Ease::InSine: return 1.f - std::cos(t * kPi / 2.f);
        case Ease::OutSine: return std::sin(t * kPi / 2.f);
        case Ease::InOutSine: return -(std::cos(kPi * t) - 1.f) / 2.f;
        case Ease::InQuad: return t * t;
        case Ease::OutQuad: return 1.f - (1.f - t) * (1.f - t);
        // Both halves give 0.5 at the middle: 2 * 0.25 on the left, 1 - 1 / 2 on the right.
        case Ease::InOutQuad: return t < 0.5f ? 2.f * t * t : 1.f - std::pow(-2.f * t + 2.f, 2.f) / 2.f;
        case Ease::InCubic: return Cube(t);
        case Ease::OutCubic: return 1.f - Cube(1.f - t);
        case Ease::InOutCubic: return t < 0.5f ? 4.f * Cube(t) : 1.f - Cube(-2.f * t + 2.f) / 2.f;
        case Ease::InQuart: return std::pow(t, 4.f);
        case Ease::OutQuart: return 1.f - std::pow(1.f - t, 4.f);
        case Ease::InOutQuart: return t < 0.5f ? 8.f * std::pow(t, 4.f) : 1.f - std::pow(-2.f * t + 2.f, 4.f) / 2.f;
        case Ease::InQuint: return std::pow(t, 5.f);
        case Ease::OutQuint: return 1.f - std::pow(1.f - t, 5.f);
        case Ease::InOutQuint: return t < 0.5f ? 16.f * std::pow(t, 5.f) : 1.f - std::pow(-2.f * t + 2.f, 5.f) / 2.f;
        // The exponential curves never reach their ends on their own; pin them.
        case Ease::InExpo: return t == 0.f ? 0.f : std::pow(2.f, 10.f * t - 10.f);
        // Without the test the curve would stop at 1 - 2^-10, about 0.999.
        case Ease::OutExpo: return t == 1.f ? 1.f : 1.f - std::pow(2.f, -10.f * t);
        case Ease::InOutExpo:
            if (t == 0.f || t == 1.f) return t;
            return t < 0.5f ? std::pow(2.f, 20.f * t - 10.f) / 2.f : (2.f - std::pow(2.f, -20.f * t + 10.f)) / 2.f;
        case Ease::InCirc: return 1.f - std::sqrt(1.f - t * t);
        case Ease::OutCirc: return std::sqrt(1.f - (t - 1.f) * (t - 1.f));
        case Ease::InOutCirc:
            return t < 0.5f ? (1.f - std::sqrt(1.f - 4.f * t * t)) / 2.f
                            : (std::sqrt(1.f - std::pow(-2.f * t + 2.f, 2.f)) + 1.f) / 2.f;
        case Ease::InElastic:
            if (t == 0.f || t == 1.f) return t;
            // The phase makes the sine argument -0.75 * 2 pi / 3 = -pi / 2 at t = 1, so the curve
            // arrives at 1 on a peak.
            return -std::pow(2.f, 10.f * t - 10.f) * std::sin((t * 10.f - 10.75f) * kElastic);
        case Ease::OutElastic:
            if (t == 0.f || t == 1.f) return t;
            return std::pow(2.f, -10.f * t) * std::sin((t * 10.f - 0.75f) * kElastic) + 1.f;
        case Ease::InOutElastic:
            if (t == 0.f || t == 1.f) return t;
            return t < 0.5f ? -(std::pow(2.f, 20.f * t - 10.f) * std::sin((20.f * t - 11.125f) * kElasticInOut)) / 2.f
                            : std::pow(2.f, -20.f * t + 10.f) * std::sin((20.f * t - 11.125f) * kElasticInOut) / 2.f + 1.f;
        // Negative until t = 1.70158 / 2.70158, about 0.63; this is the pull back before the move.
        case Ease::InBack: return (kBack + 1.f) * Cube(t) - kBack * t * t;
        case Ease::OutBack: return 1.f + (kBack + 1.f) * Cube(t - 1.f) + kBack * (t - 1.f) * (t - 1.f);
        case Ease::InOutBack:
            return t < 0.5f ? (std::pow(2.f * t, 2.f) * ((kBackInOut + 1.f) * 2.f * t - kBackInOut)) / 2.f
                            : (std::pow(2.f * t - 2.f, 2.f) * ((kBackInOut + 1.f) * (t * 2.f - 2.f) + kBackInOut) + 2.f) / 2.f;
        case Ease::InBounce: return 1.f - OutBounce(1.f - t);
        case Ease::OutBounce: return OutBounce(t);
        case Ease::InOutBounce:
            // Each half is rescaled to a full 0..1 run of OutBounce, the first one mirrored.
            return t < 0.5f ? (1.f - OutBounce(1.f - 2.f * t)) / 2.f : (1.f + OutBounce(2.f * t - 1.f)) / 2.f;
    }
    // Reached just for a value that names no enumerator, which then acts as Linear.
    return t;
}

}  // namespace engine
