// A built level as the player sees it, drawn by the OpenGL backend and compared with a committed
// picture: the carved block's combined mesh with its cell outlines and the mating part beside it,
// lit by the day preset, with their shadow.
#include <gtest/gtest.h>

#include <memory>

#include "carving/CarvingFixture.h"
#include "carving/LevelLighting.h"
#include "data/GameSettingData.h"
#include "engine/core/ScopedCurrent.h"
#include "engine/render/Camera.h"
#include "engine/render/RenderPipeline.h"
#include "engine/render/RenderSettings.h"
#include "engine/render/RenderTexture.h"
#include "framework/screens/ScreenNames.h"
#include "render/GlFixture.h"
#include "render/GoldenImage.h"

namespace {

constexpr int kWidth = 270;
constexpr int kHeight = 480;

using LevelGoldenTest = render_test::ScreenRenderFixture<carving_test::CarvingFixture, kWidth, kHeight>;

TEST_F(LevelGoldenTest, AMortiseAndTenonLevelLooksLikeWoodWithOutlines) {
    // Played from the menu in daylight, so the picture does not follow the clock.
    engine::mvc::Facade::Current()->RegisterProxy(std::make_shared<engine::mvc::Proxy>(std::string(game::kMenuProxyName)));
    game::GameSettingData::SetSceneTimeState(0);
    auto page = PlayLevel(0, 201);
    ASSERT_TRUE(page && page->built());
    RunFor(5.5f);  // the intro zoom settles
    auto camera = engine::Camera::main();
    ASSERT_TRUE(camera);
    camera->targetTexture = std::make_shared<engine::RenderTexture>(kWidth, kHeight);
    ASSERT_TRUE(camera->Render());
    engine::Texture2D shot;
    ASSERT_TRUE(camera->targetTexture->ReadPixels(shot));
    EXPECT_TRUE(render_test::MatchesGolden(shot, "carving_level_201"));
    // The block draws in a few calls, not one per cell.
    EXPECT_LE(gl->stats().drawCalls, 16);
}

}  // namespace
