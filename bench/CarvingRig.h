#pragma once
// The carving page headless for the benchmarks: the game's registry, the packaged and generated
// content (and, when asked, a bundle root of the benchmark's own), the level scenes, and the
// opening and leaving of an official level's page as the menu does it. Frames of game logic only.
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include <unistd.h>

#include "GlRig.h"
#include "support/PlanCarving.h"
#include "app/RegisterAll.h"
#include "carving/CarvingNames.h"
#include "carving/CarvingTypes.h"
#include "carving/ToolPageMediator.h"
#include "engine/app/AppContext.h"
#include "engine/core/Registry.h"
#include "engine/json/JsonText.h"
#include "engine/log/Log.h"
#include "engine/mvc/Facade.h"
#include "engine/platform/Paths.h"
#include "engine/render/RenderSettings.h"
#include "engine/scene/SceneManager.h"
#include "engine/ui/Screen.h"
#include "framework/managers/GlobalMgr.h"

namespace bench_support {

namespace fs = std::filesystem;

inline constexpr float kFrame = 1.f / 60.f;

// A bundle root with a cube level of content set 0, side³ cells: its block template, its record
// (the first shipped level's, resized, unturned, with `plans` as its plans) and its empty level
// bundle. A stroke works on world positions rounded to 4 decimals, and on a turned block the
// plane those make through the drawn cell tilts enough that far cells fall off it, so the block
// stands unturned.
inline void WriteCubeLevel(const fs::path& root, int level, int side, const std::string& templateName, const engine::Json& plans) {
    const fs::path runtime = root / "dlc0/runtime";
    fs::create_directories(runtime / "templates");
    fs::create_directories(runtime / "levelconfig");
    fs::create_directories(root / ("dlc0/craft/" + std::to_string(level)));
    engine::Json children = engine::Json::array();
    const float c = 0.03f, half = 0.5f * (side - 1) * c;
    for (int i = 0; i < side * side * side; ++i)
        children.push_back(
            {{"name", std::to_string(i + 1)},
             {"transform", {{"position", {i % side * c - half, (i / side) % side * c - half, i / (side * side) * c - half}}}},
             {"components", {{{"type", "MeshFilter"}, {"props", {{"mesh", "share/runtime:meshes/cell"}}}}, {{"type", "MeshRenderer"}}}}});
    std::ofstream(runtime / ("templates/" + templateName + ".json")) << engine::WriteJson({{"name", templateName}, {"children", children}});
    std::ifstream first(engine::Paths::AssetsDir() + "/dlc0/runtime/levelconfig/101.json");
    engine::Json record = engine::Json::parse(first);
    record["Config"]["MainParts"]["CenterRoot"] = templateName;
    record["Config"]["Subsection"] = {side, side, side};
    record["Config"]["MainParts"]["VecInfo"]["OriginRotate"] = {0.0, 0.0, 0.0};
    record["Config"]["NoEditorCube"] = engine::Json::array();
    record["WinDetail"] = plans;
    std::ofstream(runtime / ("levelconfig/" + std::to_string(level) + ".json")) << engine::WriteJson(record);
    std::ofstream(runtime / "bundle.json") << R"({"name": "dlc0/runtime", "assets": [
        {"kind": "Template", "folder": "templates", "ext": ".json"},
        {"kind": "TextAsset", "folder": "levelconfig", "ext": ".json"}]})";
    std::ofstream(root / ("dlc0/craft/" + std::to_string(level) + "/bundle.json"))
        << R"({"name": "dlc0/craft/)" << level << R"(", "assets": []})";
}

struct CarvingRigOptions {
    // Writes a bundle root of the benchmark's own (laid over the shipped content); none: none.
    std::function<void(const fs::path& root)> writeBundle;
    bool bulletPhysics = false;
};

struct CarvingRig {
    engine::Registry registry;
    fs::path temp = fs::temp_directory_path() / ("joinery_carving_bench_" + std::to_string(::getpid()));
    std::unique_ptr<engine::AppContext> context;

    explicit CarvingRig(const CarvingRigOptions& options = {}) {
        engine::Logger::Instance().SetEnabled(false);  // the build's progress lines are not what is measured
        game::RegisterAll(registry);
        fs::create_directories(temp / "config");
        std::vector<std::string> roots = {engine::Paths::AssetsDir(), JOINERY_GENERATED_ASSETS_DIR};
        if (options.writeBundle) {
            options.writeBundle(temp / "bench");
            roots.push_back((temp / "bench").string());
        }
        context = std::make_unique<engine::AppContext>(engine::AppOptions{.assetRoots = roots,
                                                                          .configDir = (temp / "config").string(),
                                                                          .registry = &registry,
                                                                          .bulletPhysics = options.bulletPhysics});
        engine::ui::Screen::SetSize(GlRig::kWidth, GlRig::kHeight);
        game::RegisterCarvingScenes(context->scenes());
        // The menu's scene, under the level scenes that come and go.
        context->world().SetActiveScene(context->world().CreateScene("MenuScene"));
        context->RunFrames(1, kFrame);
    }
    ~CarvingRig() {
        context.reset();
        engine::RenderSettings::Reset();
        engine::ui::Screen::Reset();
        fs::remove_all(temp);
    }

    // The level's page started and built, or none.
    std::shared_ptr<game::ToolPageMediator> Open(int dlcType, int level) {
        auto* global = game::GlobalMgr::Instance();
        global->dlcType = dlcType;
        global->nowLevel = level;
        const std::string_view scene = dlcType == 0 ? game::kWoodSceneName : game::kOvankSceneName;
        context->scenes().LoadScene(scene, engine::LoadSceneMode::Additive);
        context->scenes().SetActiveScene(scene);
        context->RunFrames(1, kFrame);
        auto page = engine::mvc::Facade::Current()->RetrieveMediator<game::ToolPageMediator>(game::ToolPageMediator::kTypeName);
        return page && page->built() ? page : nullptr;
    }
    // Carves plan `index` through the page (each half cell the plan keeps cut and its other half
    // removed, then the cells it does not keep removed at once), presses finish and runs frames
    // until the result is handed over; false when the finish did not end within a minute.
    bool PlayPlan(game::ToolPageMediator& page, std::size_t index) {
        if (!testing_support::CarvePlan(page, index, [this] { context->RunFrames(1, kFrame); }).empty()) return false;
        page.SendButtonClick("btn_finish");
        for (int frame = 0; frame < 60 * 60 && page.finishRunning(); ++frame) context->RunFrames(1, kFrame);
        context->RunFrames(2, kFrame);
        return !page.finishRunning();
    }
    // The page goes as the menu takes the player back.
    void Close(int dlcType) {
        engine::mvc::Facade::Current()->SendNotification(game::kDestroyToolMediatorNotification);
        context->scenes().UnloadSceneAsync(dlcType == 0 ? game::kWoodSceneName : game::kOvankSceneName);
        context->RunFrames(2, kFrame);
    }
};

}  // namespace bench_support
