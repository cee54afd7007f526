// The ambient light tween, lights set from their description text and the render scale of the
// quality setting.
#include "framework/util/UtilLighting.h"

#include <gtest/gtest.h>

#include "framework/EffectFixture.h"
#include "engine/render/Light.h"
#include "engine/render/RenderSettings.h"
#include "framework/managers/GlobalMgr.h"
#include "support/LogCapture.h"

namespace {

using testing_support::ExpectLog;

class LightingTest : public effect_test::EffectFixture {
protected:
    // Ambient light and render scale are global state that would leak into later tests. Resetting
    // them in the destructor covers tests that end early on a failed assertion as well.
    ~LightingTest() override {
        engine::RenderSettings::Reset();
        engine::RenderScale::Set(1.f);
    }
};

TEST_F(LightingTest, QualityZeroRendersAtTwoThirdsAndKeepsTheWindow) {
    // The recorded resolution takes part in the scaling, so it is set together with an equal
    // screen size.
    game::GlobalMgr::Instance()->NativResolution = {1080, 2340};
    pipeline.SetScreenSize(1080, 2340);
    EXPECT_EQ(game::Util::SetQualityResolution(0), engine::Vector2Int(720, 1560));
    EXPECT_EQ(engine::RenderScale::Apply(1080, 2340), engine::Vector2Int(720, 1560));
    EXPECT_EQ(engine::Camera::screenSize(), engine::Vector2Int(1080, 2340)) << "the screen itself is untouched";
    // These levels run after level 0 has lowered the scale, so they also prove that the scale
    // returns to 1.
    for (int level : {1, 2}) {
        SCOPED_TRACE(level);
        EXPECT_EQ(game::Util::SetQualityResolution(level), engine::Vector2Int(1080, 2340));
        EXPECT_FLOAT_EQ(engine::RenderScale::value(), 1.f);
    }
}

TEST_F(LightingTest, QualityWithoutARecordedResolutionUsesTheScreen) {
    // Nothing is recorded here, so the screen size stands in: 900 * 2 / 3 = 600 and 1500 * 2 / 3 =
    // 1000.
    pipeline.SetScreenSize(900, 1500);
    EXPECT_EQ(game::Util::SetQualityResolution(0), engine::Vector2Int(600, 1000));
    EXPECT_EQ(engine::RenderScale::Apply(900, 1500), engine::Vector2Int(600, 1000));
}

TEST_F(LightingTest, AmbientLightEasesToTheColourWhileItsOwnerLives) {
    engine::RenderSettings::SetAmbientLight({0, 0, 0, 1});
    auto owner = engine::GameObject::Create("Showroom");
    game::Util::SmoothAmbientIntensity(*owner, {1, 0.5f, 0.25f, 1}, 0.5f);
    context->RunFor(0.25);
    const engine::Color half = engine::RenderSettings::ambientLight();
    // Halfway through the half second, the bounds are wide on purpose: they show that the light is
    // on its way without fixing the easing curve.
    EXPECT_GT(half.r, 0.05f);
    EXPECT_LT(half.r, 0.95f);
    context->RunFor(0.5);
    // 0.75 s have passed, beyond the end of the tween, and the exact comparison demands that it
    // lands on the target itself.
    EXPECT_EQ(engine::RenderSettings::ambientLight(), engine::Color(1, 0.5f, 0.25f, 1));

    game::Util::SmoothAmbientIntensity(*owner, {0, 0, 0, 1}, 1.f);
    context->RunFor(0.2);
    // Read before the owner is destroyed. The tween still has most of its second to go, so if it
    // survived, the next second would carry the light on to black.
    const engine::Color stopped = engine::RenderSettings::ambientLight();
    engine::Destroy(owner);
    context->RunFor(1.0);
    EXPECT_EQ(engine::RenderSettings::ambientLight(), stopped) << "the tween went with its owner";
}

TEST_F(LightingTest, LightTakesItsDescriptionText) {
    auto light = engine::GameObject::Create("Key")->AddComponent<engine::Light>();
    // The fields are position, Euler angles, intensity, colour and range. This short form names no
    // light kind, and the light ends up directional.
    EXPECT_TRUE(game::Util::SetLightData(*light, "1,2,3|0,90,0|2.5|1,0.5,0,1|7"));
    const engine::Vector3 p = light->transform().position();
    EXPECT_NEAR(p.x, 1, 1e-5f);
    EXPECT_NEAR(p.y, 2, 1e-5f);
    EXPECT_NEAR(p.z, 3, 1e-5f);
    EXPECT_NEAR(light->transform().eulerAngles().y, 90, 1e-3f);
    EXPECT_FLOAT_EQ(light->intensity, 2.5f);
    EXPECT_EQ(light->color, engine::Color(1, 0.5f, 0, 1));
    EXPECT_FLOAT_EQ(light->range, 7);
    EXPECT_EQ(light->type, engine::LightType::Directional);

    // In the long form the eighth field is the kind, where 2 means a point light; the fifth is
    // still the range.
    EXPECT_TRUE(game::Util::SetLightData(*light, "0,0,0|0,0,0|1|1,1,1,1|3|45|1|2"));
    EXPECT_EQ(light->type, engine::LightType::Point);
    EXPECT_FLOAT_EQ(light->range, 3);
}

TEST_F(LightingTest, UnknownLightKindsAndBadTextsAreRefused) {
    auto light = engine::GameObject::Create("Key")->AddComponent<engine::Light>();
    {
        // The block ends this guard before the next one is declared, keeping the two expected
        // errors apart.
        ExpectLog guard(engine::LogLevel::Error, "light kind 0");
        // The text itself parses, so its values are applied although the call returns false; a
        // false result therefore does not mean an unchanged light.
        EXPECT_FALSE(game::Util::SetLightData(*light, "0,0,0|0,0,0|4|1,1,1,1|3|45|1|0"));
    }
    EXPECT_FLOAT_EQ(light->intensity, 4) << "the rest of the text is taken";
    EXPECT_EQ(light->type, engine::LightType::Directional);
    ExpectLog guard(engine::LogLevel::Error, "[Util.ParseLightData]");
    // The position has two numbers instead of three. Parsing fails before anything is applied, so
    // the intensity stays at 4 and does not become 9.
    EXPECT_FALSE(game::Util::SetLightData(*light, "0,0|0,0,0|9|1,1,1,1|3"));
    EXPECT_FLOAT_EQ(light->intensity, 4);
}

}  // namespace
