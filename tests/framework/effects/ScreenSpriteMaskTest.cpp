// The screen sprite mask over the null render backend: what the mask camera draws, the texture
// and sprite it keeps, and what it leaves behind when switched off.
#include "framework/effects/ScreenSpriteMask.h"

#include <gtest/gtest.h>

#include <cmath>

#include "framework/EffectFixture.h"
#include "engine/render/SpriteMask.h"

namespace {

using engine::Ref;

// Sides out of range are clamped, not refused: 5000 comes back as 4096, 0 and −7 as 1, and a side
// already within 1 to 4096 as it was. So a zero or negative setting still gives a one-pixel
// texture.
TEST(ScreenSpriteMask, TextureSideIsKeptBetweenOneAnd4096) {
    struct Case {
        int asked, used;
    };
    for (const Case& c : {Case{5000, 4096}, Case{4096, 4096}, Case{256, 256}, Case{2, 2}, Case{1, 1}, Case{0, 1},
                          Case{-7, 1}}) {
        SCOPED_TRACE(c.asked);
        EXPECT_EQ(game::ScreenSpriteMask::TextureSideFor(c.asked), c.used);
    }
}

class SpriteMaskTest : public effect_test::EffectFixture {
protected:
    SpriteMaskTest() {
        pipeline.SetScreenSize(90, 160);
        auto camGo = engine::GameObject::Create("Main");
        camGo->SetTag(std::string(engine::Camera::kMainCameraTag));
        camera = camGo->AddComponent<engine::Camera>();
        camera->fieldOfView = 60;
        camera->cullingMask = ~0;
        // The mask object is built inactive and switched on last, so ScreenSpriteMask first
        // becomes active with its size and culling mask already set, and with the SpriteMask it
        // has to find beside it in place.
        maskGo = Inactive("Mask");
        spriteMask = maskGo->AddComponent<engine::SpriteMask>();
        mask = maskGo->AddComponent<game::ScreenSpriteMask>();
        mask->textureSize = 8;
        // Different from the main camera's ~0, so the test can tell that the hidden camera takes
        // this component's mask and not the one of the camera it copies.
        mask->cullingMask = engine::LayerMask(9);
        maskGo->SetActive(true);
    }
    const engine::NullRenderBackend::CameraRecord* MaskPass() const { return backend.FindPass("CameraMask"); }

    Ref<engine::Camera> camera;
    Ref<engine::GameObject> maskGo;
    Ref<engine::SpriteMask> spriteMask;
    Ref<game::ScreenSpriteMask> mask;
};

TEST_F(SpriteMaskTest, EachCameraGetsAMaskRenderedByAHiddenCopyOfIt) {
    EXPECT_EQ(mask->mask, spriteMask);
    EXPECT_FALSE(mask->texture) << "nothing is made before a camera draws";
    pipeline.RenderFrame(world());

    ASSERT_TRUE(mask->maskCamera);
    EXPECT_EQ(mask->maskCamera->gameObject().name(), "CameraMask");
    EXPECT_FALSE(mask->maskCamera->enabled());
    EXPECT_EQ(mask->maskCamera->cullingMask, engine::LayerMask(9));
    EXPECT_EQ(mask->maskCamera->targetTexture, nullptr) << "the temporary target goes back after the render";
    ASSERT_TRUE(mask->texture);
    EXPECT_EQ(mask->texture->width(), 8);
    EXPECT_EQ(mask->texture->height(), 8);
    // Cleared to transparent black, and nothing drawn over it by the null backend.
    EXPECT_EQ(mask->texture->GetPixel32(3, 3), (engine::Color32{0, 0, 0, 0}));
    ASSERT_NE(mask->sprite(), nullptr);
    EXPECT_EQ(spriteMask->sprite, mask->sprite());
    EXPECT_EQ(mask->sprite()->texture(), mask->texture);
    EXPECT_EQ(mask->sprite()->rect(), engine::Rect(0, 0, 8, 8));
    // At 100 pixels a unit the 8-pixel sprite is 0.08 units tall, the height the screen-space test
    // reckons with.
    EXPECT_FLOAT_EQ(mask->sprite()->pixelsPerUnit(), 100.f);

    const auto* pass = MaskPass();
    ASSERT_NE(pass, nullptr);
    ASSERT_NE(pass->target, nullptr);
    EXPECT_EQ(pass->target->width(), 8);
    EXPECT_NE(backend.FindPass("Main"), nullptr);
    EXPECT_FALSE(mask->rendering);
}

TEST_F(SpriteMaskTest, ANewTextureSizeRemakesTextureAndSprite) {
    pipeline.RenderFrame(world());
    const auto firstSprite = mask->sprite();
    const auto texture = mask->texture;
    mask->textureSize = 16;
    pipeline.RenderFrame(world());
    EXPECT_EQ(mask->texture, texture) << "resized in place";
    EXPECT_EQ(mask->texture->width(), 16);
    // The texture object survives the resize but the sprite does not: its rect was 8 by 8, and a
    // new one covers the 16 by 16 texture.
    ASSERT_NE(mask->sprite(), firstSprite);
    EXPECT_EQ(mask->sprite()->rect(), engine::Rect(0, 0, 16, 16));
}

TEST_F(SpriteMaskTest, ScreenSpacePutsTheMaskWhereItFillsTheView) {
    mask->screenSpace = true;
    camera->transform().SetPosition({1, 2, 3});
    pipeline.RenderFrame(world());
    // A sprite 0.08 units tall fills a 60° view at 0.04 / tan 30°.
    const float distance = 0.04f / std::tan(30.f * engine::math::kDeg2Rad);
    // With the camera unrotated, x and y are the camera's own, and z is 3 plus 0.04 / 0.577, about
    // 3.069.
    const engine::Vector3 p = maskGo->transform().position();
    EXPECT_NEAR(p.x, 1, 1e-4f);
    EXPECT_NEAR(p.y, 2, 1e-4f);
    EXPECT_NEAR(p.z, 3 + distance, 1e-4f);
}

TEST_F(SpriteMaskTest, SwitchingOffDropsEverythingItMade) {
    pipeline.RenderFrame(world());
    ASSERT_TRUE(mask->maskCamera);
    // Taken before the switch-off, since it shows afterwards that the camera's object itself was
    // destroyed: the Ref then tests false.
    auto cameraObject = Ref<engine::GameObject>(&mask->maskCamera->gameObject());
    mask->SetEnabled(false);
    EXPECT_FALSE(cameraObject);
    EXPECT_EQ(spriteMask->sprite, nullptr);
    EXPECT_EQ(mask->sprite(), nullptr);
    EXPECT_EQ(mask->texture, nullptr);
    // The first frame recorded a mask pass, so a new frame is begun by hand before asking again;
    // otherwise the old record would be found.
    backend.BeginFrame(90, 160);
    camera->Render();
    EXPECT_EQ(MaskPass(), nullptr) << "no longer serving cameras";

    mask->SetEnabled(true);
    pipeline.RenderFrame(world());
    EXPECT_NE(MaskPass(), nullptr);
    EXPECT_EQ(spriteMask->sprite, mask->sprite());
}

TEST_F(SpriteMaskTest, CameraKindsOutsideTheMaskAreSkipped) {
    // cameraMask is static and so shared between masks; it is put back before the checks, so a
    // failed check can't leave it changed for later tests.
    const int saved = game::ScreenSpriteMask::cameraMask;
    game::ScreenSpriteMask::cameraMask = game::ScreenSpriteMask::kSceneViewCamera;
    pipeline.RenderFrame(world());
    game::ScreenSpriteMask::cameraMask = saved;
    EXPECT_EQ(MaskPass(), nullptr);
    EXPECT_TRUE(mask->texture) << "the objects are made all the same";
}

}  // namespace
