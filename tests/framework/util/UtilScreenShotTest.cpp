// Screenshots over the null render backend, and texture copies.
#include "framework/util/UtilScreenShot.h"

#include <gtest/gtest.h>

#include "framework/EffectFixture.h"
#include "support/LogCapture.h"

namespace {

using testing_support::ExpectLog;

// Sets a 1080 by 1920 screen and a camera that clears to opaque red, so the pixels of a shot are
// known without putting anything in the scene.
class ScreenShotTest : public effect_test::EffectFixture {
protected:
    ScreenShotTest() {
        pipeline.SetScreenSize(1080, 1920);
        camera = engine::GameObject::Create("Main Camera")->AddComponent<engine::Camera>();
        camera->clearFlags = engine::CameraClearFlags::SolidColor;
        camera->backgroundColor = {1, 0, 0, 1};
    }
    engine::Ref<engine::Camera> camera;
};

TEST_F(ScreenShotTest, ShotIsTheScreenTimesTheFactorsTruncated) {
    struct Case {
        float fx, fy;
        int w, h;
    };
    // Truncation shows in the first case: 1080 * 1.13 is 1220.4 and gives 1220. The last one
    // scales each axis by its own factor, to 540 and 480.
    for (const Case& c : {Case{1.13f, 1.f, 1220, 1920}, Case{1.f, 1.f, 1080, 1920}, Case{0.5f, 0.25f, 540, 480}}) {
        SCOPED_TRACE(testing::Message() << c.fx << " x " << c.fy);
        auto shot = game::Util::GetScreenShot(*camera, c.fx, c.fy);
        ASSERT_NE(shot, nullptr);
        EXPECT_EQ(shot->width(), c.w);
        EXPECT_EQ(shot->height(), c.h);
        EXPECT_EQ(shot->format(), engine::TextureFormat::RGBA32);
        // Reads the last pixel, so a clear that covered only part of the picture would be noticed.
        EXPECT_EQ(shot->GetPixel32(c.w - 1, c.h - 1), (engine::Color32{255, 0, 0, 255}));
    }
}

TEST_F(ScreenShotTest, CameraKeepsItsTargetAndRectangleAfterTheShot) {
    auto target = std::make_shared<engine::RenderTexture>(64, 64, 0);
    camera->targetTexture = target;
    // Neither the target nor the rectangle is a default here, so code that reset the camera
    // instead of restoring it would fail.
    camera->rect = engine::Rect(0.25f, 0.1f, 0.5f, 0.6f);
    auto shot = game::Util::GetScreenShot(*camera);
    ASSERT_NE(shot, nullptr);
    EXPECT_EQ(shot->width(), 1080) << "the screen's size, not the camera's target's";
    EXPECT_EQ(camera->targetTexture, target);
    EXPECT_EQ(camera->rect, engine::Rect(0.25f, 0.1f, 0.5f, 0.6f));

    camera->targetTexture = nullptr;
    camera->rect = engine::Rect(0, 0, 1, 1);
    // The picture is ignored; this call only matters for what it leaves on the camera.
    game::Util::GetScreenShot(*camera, 0.5f, 0.5f);
    EXPECT_EQ(camera->targetTexture, nullptr);
    EXPECT_EQ(camera->rect, engine::Rect(0, 0, 1, 1)) << "a full-screen camera stays full screen";
}

TEST_F(ScreenShotTest, FailuresGiveNoPicture) {
    {
        // A factor of 0 makes the width 0 whatever the screen size is.
        ExpectLog guard(engine::LogLevel::Error, "no picture size");
        EXPECT_EQ(game::Util::GetScreenShot(*camera, 0.f, 1.f), nullptr);
    }
    // Comes after the size case because no shot can succeed once the current pipeline is gone.
    engine::RenderPipeline::SetCurrent(nullptr);
    ExpectLog guard(engine::LogLevel::Error, "no render pipeline");
    EXPECT_EQ(game::Util::GetScreenShot(*camera), nullptr);
    // The failing path must not leave a temporary target on the camera either.
    EXPECT_EQ(camera->targetTexture, nullptr);
}

TEST(UtilDuplicateTexture, CopyIsReadableRgbaWithTheSamePixels) {
    // RGB24 has no alpha channel, so the alphas 40 and 4 written below are lost and both the
    // source and the copy read 255.
    engine::Texture2D source(3, 2, engine::TextureFormat::RGB24);
    source.SetPixel32(2, 1, {10, 20, 30, 40});
    source.SetPixel32(0, 0, {1, 2, 3, 4});
    auto copy = game::Util::DuplicateTexture(source);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->width(), 3);
    EXPECT_EQ(copy->height(), 2);
    EXPECT_EQ(copy->format(), engine::TextureFormat::RGBA32);
    EXPECT_EQ(copy->GetPixel32(2, 1), (engine::Color32{10, 20, 30, 255}));
    EXPECT_EQ(copy->GetPixel32(0, 0), (engine::Color32{1, 2, 3, 255}));
    copy->SetPixel32(0, 0, {9, 9, 9, 9});
    EXPECT_EQ(source.GetPixel32(0, 0), (engine::Color32{1, 2, 3, 255})) << "the copy stands alone";
}

}  // namespace
