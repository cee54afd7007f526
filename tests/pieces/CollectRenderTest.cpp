// A chapter's furniture piece as the chapter-complete display shows it when its camera clip has
// ended, drawn by the OpenGL backend through the piece's own camera: the piece fills a fair part
// of the picture in more than one shade of wood. With JOINERY_SHOT_DIR set, the picture is also
// written there as collect_<set>_<id>.png to be looked at.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <set>
#include <string>

#include "engine/assets/Bundle.h"
#include "engine/assets/Template.h"
#include "engine/core/ScopedCurrent.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/RenderPipeline.h"
#include "engine/render/RenderSettings.h"
#include "engine/render/RenderTexture.h"
#include "engine/scene/SceneManager.h"
#include "engine/ui/UiRenderer.h"
#include "data/GameConfigs.h"
#include "data/UserData.h"
#include "menu/MenuChapterNames.h"
#include "menu/MenuScenes.h"
#include "framework/managers/GlobalMgr.h"
#include "framework/managers/ResMgr.h"
#include "menu/ChapterPassStandIn.h"
#include "menu/Collect.h"
#include "render/GlFixture.h"
#include "render/GoldenImage.h"
#include "support/ScreenFixture.h"

namespace {

// Draws furniture pieces off screen and judges the pictures by counting pixels against limits, not
// by comparing them with a stored image. The first test loads and lights each piece itself; the
// second reaches its piece through the chapter-complete scene and draws the interface over it. In
// both, the piece's camera gets a render texture of this size, renders into it, and the pixels are
// read back and compared with a background sample. The chosen content set lives in the global
// manager, so each test sets it before it loads anything.
constexpr int kWidth = 270;
constexpr int kHeight = 480;

using CollectRenderTest = render_test::ScreenRenderFixture<testing_support::ScreenFixture, kWidth, kHeight>;

TEST_F(CollectRenderTest, APieceSeenThroughItsOwnCameraFillsThePictureWithWood) {
    struct Case {
        int set, id;
    };
    // Each pass builds one piece with its own light, takes its picture and removes both again, so
    // the counts below concern that piece alone.
    for (const Case c : {Case{0, 2}, Case{1, 1}}) {
        SCOPED_TRACE(testing::Message() << "piece " << c.id << " of set " << c.set);
        game::GlobalMgr::Instance()->dlcType = c.set;
        const std::string name = game::ChapterPassStandIn::BundleName(c.set, c.id);
        auto bundle = game::ResMgr::Instance()->LoadBundleSync(name);
        ASSERT_TRUE(bundle);
        auto tree = bundle->LoadAsset<engine::Template>(std::to_string(c.id));
        ASSERT_TRUE(tree);
        auto light = engine::GameObject::Create("Light");
        light->transform().SetLocalEulerAngles({50, -30, 0});
        light->AddComponent<engine::Light>()->type = engine::LightType::Directional;
        engine::Ref<engine::GameObject> piece = tree->Instantiate();
        ASSERT_TRUE(piece);
        auto collect = piece->GetComponent<game::Collect>();
        ASSERT_TRUE(collect && collect->objCamera);
        // The camera object is switched on before the clip is started and the picture taken, as
        // the picture is drawn through the camera component it carries.
        collect->objCamera->SetActive(true);
        collect->ShowExtraEffect(false);
        collect->PlayAnimator("cam", 1, 1);
        // Only two steps pass between starting the clip and taking the picture; the second test
        // waits for the clip's whole length instead.
        Step(2);
        auto camera = collect->objCamera->GetComponent<engine::Camera>();
        ASSERT_TRUE(camera);
        // The texture has the size the limits below are worked out from, so a count can be read as
        // a share of the picture.
        camera->targetTexture = std::make_shared<engine::RenderTexture>(kWidth, kHeight);
        ASSERT_TRUE(camera->Render());
        engine::Texture2D shot;
        ASSERT_TRUE(camera->targetTexture->ReadPixels(shot));
        if (const char* dir = std::getenv("JOINERY_SHOT_DIR"))
            render_test::WriteFile(std::filesystem::path(dir) / ("collect_" + std::to_string(c.set) + "_" + std::to_string(c.id) + ".png"),
                                   shot.EncodeToPNG());

        // What is not the background is the piece; its faces take the light differently.
        const engine::Color32 background = shot.GetPixel32(0, 0);
        int piecePixels = 0;
        std::set<int> shades;
        for (int y = 0; y < shot.height(); ++y)
            for (int x = 0; x < shot.width(); ++x) {
                const engine::Color32 p = shot.GetPixel32(x, y);
                // The sum of the three channel differences. A background of 50, 50, 50 and a pixel
                // of 60, 58, 56 give 10 + 8 + 6 = 24, which just counts as the piece; 23 would be
                // taken for background.
                const int d = std::abs(p.r - background.r) + std::abs(p.g - background.g) + std::abs(p.b - background.b);
                if (d < 24) continue;
                ++piecePixels;
                // Whole-number division puts close brightnesses into one shade: sums of 240 to 263
                // all give 10, and 264 gives 11. Slight variations therefore do not pass for
                // separately lit faces.
                shades.insert((p.r + p.g + p.b) / 24);
            }
        // The picture has 129600 pixels, so the piece must cover more than 6480 of them and, by
        // the next check, fewer than 116640.
        EXPECT_GT(piecePixels, kWidth * kHeight / 20) << "the piece is in view and large enough";
        EXPECT_LT(piecePixels, kWidth * kHeight * 9 / 10) << "and the camera is not inside it";
        EXPECT_GE(shades.size(), 4u) << "lit faces, not a flat silhouette";
        // The piece and light go at once, before the next pass, or the next picture would show two
        // pieces under two lights. The piece is also gone before the bundle it was made from is
        // unloaded.
        engine::DestroyImmediate(piece.get());
        engine::DestroyImmediate(light.get());
        game::ResMgr::Instance()->UnloadBundle(name, true);
    }
}

TEST_F(CollectRenderTest, TheChapterCompleteDisplayShowsThePieceUnderItsTitle) {
    game::UserData::Get().saveData.dlcType = 0;
    game::GlobalMgr::Instance()->dlcType = 0;
    ASSERT_TRUE(game::GameConfigs::InitNormalConfig());
    ASSERT_TRUE(game::GameConfigs::InitCraftConfig());
    // Written after the configurations are loaded, so that loading cannot replace it, and before
    // the scene that shows the title. Both languages get the same word, so the title is the same
    // in either.
    game::GameConfigs::Get().analysisConfig["CH_2"] = {{"chinese", "BRIDLE"}, {"english", "BRIDLE"}};
    game::RegisterMenuScenes(context->scenes());
    // Chosen before the scene is loaded, so the choice is already there when the display starts.
    game::GlobalMgr::Instance()->curCollectId = 2;
    context->scenes().LoadScene(game::kChapterPassSceneName, engine::LoadSceneMode::Additive);
    Step(3);
    game::ChapterPassStandIn* display = nullptr;
    // The scene is loaded beside those already open, so only its own root objects are searched for
    // the display.
    for (auto& root : context->world().RootObjects(context->scenes().GetSceneByName(game::kChapterPassSceneName).id))
        if (auto d = root->GetComponent<game::ChapterPassStandIn>()) display = d.get();
    ASSERT_TRUE(display && display->collect);
    // Waits for the camera clip's own length and a little more, so that the camera has come to
    // rest before the picture is taken.
    RunFor(display->collect->GetAnimatorSec("cam") + 0.2);
    auto camera = display->collect->objCamera->GetComponent<engine::Camera>();
    ASSERT_TRUE(camera);
    camera->targetTexture = std::make_shared<engine::RenderTexture>(kWidth, kHeight, 24);
    ASSERT_TRUE(camera->Render());
    engine::ui::UiRenderer ui;
    // The interface is drawn into the same texture after the camera has rendered, so the title
    // lies over the piece; the pixels are read only once this drawing has ended.
    gl->Begin2D(camera->targetTexture.get(), kWidth, kHeight);
    ui.Draw(context->world(), *gl, kWidth, kHeight);
    gl->End2D();
    engine::Texture2D shot;
    ASSERT_TRUE(camera->targetTexture->ReadPixels(shot));
    if (const char* dir = std::getenv("JOINERY_SHOT_DIR"))
        render_test::WriteFile(std::filesystem::path(dir) / "chapter_pass_0_2.png", shot.EncodeToPNG());
    // The title is lettered in white on the lower part of the screen (rows from the bottom), the
    // piece above it in wood.
    int lettered = 0, wood = 0;
    // Taken near the left edge at half height, away from the title's rows. It must be a spot the
    // piece does not cover, or the wood count would be measured against wood.
    const engine::Color32 background = shot.GetPixel32(2, kHeight / 2);
    for (int y = 0; y < shot.height(); ++y)
        for (int x = 0; x < shot.width(); ++x) {
            const engine::Color32 p = shot.GetPixel32(x, y);
            // The title is looked for in rows 0 to 159 and the wood from row 161 up, so white
            // letters are never counted as wood.
            if (y < kHeight / 3 && p.r > 230 && p.g > 230 && p.b > 230) ++lettered;
            const int d = std::abs(p.r - background.r) + std::abs(p.g - background.g) + std::abs(p.b - background.b);
            if (y > kHeight / 3 && d > 24) ++wood;
        }
    EXPECT_GT(lettered, 20) << "the title shows";
    EXPECT_GT(wood, kWidth * kHeight / 20) << "the piece shows";
}

}  // namespace
