/*
 * Compares easing curves with values computed by hand, then checks properties that hold without
 * knowing a formula: fixed end points, clamped time, no large jumps, and In and Out curves being
 * reflections of each other. The value table samples selected curves at a few points, while the
 * end point test walks the whole enum by number, so a new curve is covered there without a table
 * entry.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "engine/tween/Ease.h"

namespace {

using engine::Ease;
using engine::EvaluateEase;

struct EaseCase {
    const char* name;
    Ease ease;
    float t;
    float expected;
};

// Values worked out by hand from each curve's formula.
const EaseCase kCases[] = {
    {"Linear", Ease::Linear, 0.3f, 0.3f},
    {"InQuad", Ease::InQuad, 0.5f, 0.25f},
    {"OutQuad", Ease::OutQuad, 0.5f, 0.75f},
    {"OutQuad early", Ease::OutQuad, 0.1f, 0.19f},
    {"InOutQuad first half", Ease::InOutQuad, 0.25f, 0.125f},
    {"InOutQuad second half", Ease::InOutQuad, 0.75f, 0.875f},
    {"InSine", Ease::InSine, 0.5f, 0.29289322f},
    {"OutSine", Ease::OutSine, 0.5f, 0.70710678f},
    {"InOutSine", Ease::InOutSine, 0.25f, 0.14644661f},
    {"InCubic", Ease::InCubic, 0.5f, 0.125f},
    {"OutCubic", Ease::OutCubic, 0.5f, 0.875f},
    {"InOutCubic first half", Ease::InOutCubic, 0.25f, 0.0625f},
    {"InOutCubic second half", Ease::InOutCubic, 0.75f, 0.9375f},
    {"OutBack overshoots", Ease::OutBack, 0.5f, 1.0876975f},
    {"InBack undershoots", Ease::InBack, 0.5f, -0.0876975f},
    {"OutBounce", Ease::OutBounce, 0.5f, 0.765625f},
    {"InBounce", Ease::InBounce, 0.5f, 0.234375f},
    {"InExpo", Ease::InExpo, 0.5f, 0.03125f},
    {"OutExpo", Ease::OutExpo, 0.5f, 0.96875f},
    {"InCirc", Ease::InCirc, 0.6f, 0.2f},
    {"OutCirc", Ease::OutCirc, 0.4f, 0.8f},
    {"InQuart", Ease::InQuart, 0.5f, 0.0625f},
    {"OutQuint", Ease::OutQuint, 0.5f, 0.96875f},
    {"InOutBack midpoint", Ease::InOutBack, 0.5f, 0.5f},
    {"InOutBounce midpoint", Ease::InOutBounce, 0.5f, 0.5f},
    {"InOutElastic midpoint", Ease::InOutElastic, 0.5f, 0.5f},
};

TEST(EaseTest, MatchesHandWorkedValues) {
    for (const EaseCase& c : kCases) {
        SCOPED_TRACE(c.name);
        // The expected values are rounded decimals, such as 0.29289322 for 1 - cos(45°), so they
        // can match only within a tolerance.
        EXPECT_NEAR(EvaluateEase(c.ease, c.t), c.expected, 2e-6f);
    }
}

TEST(EaseTest, EveryCurveStartsAtZeroEndsAtOneAndClampsTime) {
    // The cast relies on the enumerators running from 0 to kEaseCount - 1 without gaps.
    for (int i = 0; i < engine::kEaseCount; ++i) {
        const auto ease = static_cast<Ease>(i);
        SCOPED_TRACE(i);
        EXPECT_EQ(EvaluateEase(ease, 0.f), 0.f);
        EXPECT_NEAR(EvaluateEase(ease, 1.f), 1.f, 1e-6f);
        // Exact equality holds because a clamped time evaluates the curve at the very same point
        // as the limit itself.
        EXPECT_EQ(EvaluateEase(ease, -0.5f), EvaluateEase(ease, 0.f));
        EXPECT_EQ(EvaluateEase(ease, 1.5f), EvaluateEase(ease, 1.f));
        // Continuous in the middle: no curve jumps between neighbouring samples.
        for (int k = 1; k < 100; ++k) {
            const float a = EvaluateEase(ease, (k - 1) / 100.f), b = EvaluateEase(ease, k / 100.f);
            // Over a time step of 0.01 this allows an average slope of almost 20, enough for steep
            // curves, while two branches that fail to meet by more than that are caught.
            EXPECT_LT(std::abs(b - a), 0.2f) << "at " << k / 100.f;
        }
    }
}

TEST(EaseTest, InAndOutMirrorEachOther) {
    const Ease pairs[][2] = {{Ease::InQuad, Ease::OutQuad},   {Ease::InSine, Ease::OutSine},
                             {Ease::InCubic, Ease::OutCubic}, {Ease::InBack, Ease::OutBack},
                             {Ease::InBounce, Ease::OutBounce}, {Ease::InExpo, Ease::OutExpo},
                             {Ease::InElastic, Ease::OutElastic}};
    for (const auto& p : pairs) {
        SCOPED_TRACE(static_cast<int>(p[0]));
        // In(t) equals 1 - Out(1 - t). For the quadratic pair at 0.1, In gives 0.01 and Out at 0.9
        // gives 0.99.
        for (float t : {0.1f, 0.33f, 0.5f, 0.8f}) EXPECT_NEAR(EvaluateEase(p[0], t), 1.f - EvaluateEase(p[1], 1.f - t), 2e-6f);
    }
}

}  // namespace
