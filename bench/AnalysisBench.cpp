// The solution check on a large block.
//
//  - BM_FinishAnalysis1000Cells: the finish's check (ProcessAnalysis in finish mode) of a
//    10 x 10 x 10 block of 1,000 live pieces against a level of three plans of 600 to 900 names
//    (whole cells, one-cut and two-cut pieces); ten cells of the block are halved, so that no plan
//    matches and each is scored to its end.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include <unistd.h>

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
#include "framework/managers/GlobalMgr.h"

namespace {

namespace fs = std::filesystem;

constexpr int kLevel = 9002;
constexpr int kSide = 10;
constexpr int kLayer = kSide * kSide;

std::string Cell(int x, int y, int z) { return std::to_string(1 + x + y * kSide + z * kLayer); }

// Three plans: the block below its top layer; the same with the layer below halved by one cut;
// and with some of those halves cut once more.
engine::Json Plans() {
    engine::Json plans = engine::Json::array();
    for (int kind = 0; kind < 3; ++kind) {
        engine::Json names = engine::Json::array();
        for (int z = 0; z < kSide - 1; ++z)
            for (int y = 0; y < kSide; ++y)
                for (int x = 0; x < kSide; ++x) {
                    if (kind > 0 && z < 3) continue;
                    const std::string cell = Cell(x, y, z);
                    if (kind == 0 || z < kSide - 2) names.push_back(cell);
                    else if (kind == 1 || x % 2) names.push_back(cell + "_621");
                    else names.push_back(cell + "_531_621");
                }
        plans.push_back({{"ObjIndex", names}, {"Direction", "Y"}});
    }
    return plans;
}

// A bundle root with the 10 x 10 x 10 level of content set 0: its block template, its record (the
// first shipped level's, resized, with the plans above) and its empty level bundle.
void WriteLevel(const fs::path& root) {
    const fs::path runtime = root / "dlc0/runtime";
    fs::create_directories(runtime / "templates");
    fs::create_directories(runtime / "levelconfig");
    fs::create_directories(root / ("dlc0/craft/" + std::to_string(kLevel)));
    engine::Json children = engine::Json::array();
    const float c = 0.03f, half = 0.5f * (kSide - 1) * c;
    for (int i = 0; i < kSide * kLayer; ++i)
        children.push_back(
            {{"name", std::to_string(i + 1)},
             {"transform", {{"position", {i % kSide * c - half, (i / kSide) % kSide * c - half, i / kLayer * c - half}}}},
             {"components", {{{"type", "MeshFilter"}, {"props", {{"mesh", "share/runtime:meshes/cell"}}}}, {{"type", "MeshRenderer"}}}}});
    std::ofstream(runtime / "templates/analysis_cube.json") << engine::WriteJson({{"name", "analysis_cube"}, {"children", children}});
    std::ifstream first(engine::Paths::AssetsDir() + "/dlc0/runtime/levelconfig/101.json");
    engine::Json level = engine::Json::parse(first);
    level["Config"]["MainParts"]["CenterRoot"] = "analysis_cube";
    level["Config"]["Subsection"] = {kSide, kSide, kSide};
    level["Config"]["MainParts"]["VecInfo"]["OriginRotate"] = {0.0, 0.0, 0.0};
    level["Config"]["NoEditorCube"] = engine::Json::array();
    level["WinDetail"] = Plans();
    std::ofstream(runtime / ("levelconfig/" + std::to_string(kLevel) + ".json")) << engine::WriteJson(level);
    std::ofstream(runtime / "bundle.json") << R"({"name": "dlc0/runtime", "assets": [
        {"kind": "Template", "folder": "templates", "ext": ".json"},
        {"kind": "TextAsset", "folder": "levelconfig", "ext": ".json"}]})";
    std::ofstream(root / ("dlc0/craft/" + std::to_string(kLevel) + "/bundle.json"))
        << R"({"name": "dlc0/craft/)" << kLevel << R"(", "assets": []})";
}

struct AnalysisRig {
    engine::Registry registry;
    fs::path temp = fs::temp_directory_path() / ("joinery_analysis_bench_" + std::to_string(::getpid()));
    std::unique_ptr<engine::AppContext> context;

    AnalysisRig() {
        engine::Logger::Instance().SetEnabled(false);
        game::RegisterAll(registry);
        fs::create_directories(temp / "config");
        WriteLevel(temp / "bench");
        context = std::make_unique<engine::AppContext>(engine::AppOptions{
            .assetRoots = {engine::Paths::AssetsDir(), JOINERY_GENERATED_ASSETS_DIR, (temp / "bench").string()},
            .configDir = (temp / "config").string(),
            .registry = &registry});
        game::RegisterCarvingScenes(context->scenes());
        context->world().SetActiveScene(context->world().CreateScene("MenuScene"));
        context->RunFrames(1);
    }
    ~AnalysisRig() {
        context.reset();
        engine::RenderSettings::Reset();
        fs::remove_all(temp);
    }
    std::shared_ptr<game::ToolPageMediator> Open() {
        auto* global = game::GlobalMgr::Instance();
        global->dlcType = 0;
        global->nowLevel = kLevel;
        context->scenes().LoadScene(game::kWoodSceneName, engine::LoadSceneMode::Additive);
        context->scenes().SetActiveScene(game::kWoodSceneName);
        context->RunFrames(1);
        auto page = engine::mvc::Facade::Current()->RetrieveMediator<game::ToolPageMediator>(game::ToolPageMediator::kTypeName);
        return page && page->built() ? page : nullptr;
    }
};

void BM_FinishAnalysis1000Cells(benchmark::State& state) {
    AnalysisRig rig;
    auto page = rig.Open();
    if (!page) {
        state.SkipWithError("the level did not build");
        return;
    }
    // Ten cells of the layer below the top halved, one half of each removed.
    std::vector<std::string> live;
    for (int z = 0; z < kSide; ++z)
        for (int y = 0; y < kSide; ++y)
            for (int x = 0; x < kSide; ++x) live.push_back(Cell(x, y, z) + (z == kSide - 2 && y == 0 ? "_621" : ""));
    page->MakeDataCube(live, false);
    const auto& grid = game::GlobalMgr::Instance()->gridList();
    if (grid.size() != live.size()) {
        state.SkipWithError("the block was not carved as planned");
        return;
    }
    int result = 0;
    for (auto _ : state) {
        result = page->ProcessAnalysis(false);
        benchmark::DoNotOptimize(result);
    }
    state.counters["cells"] = static_cast<double>(grid.size());
    state.counters["plans"] = static_cast<double>(page->lastAnalysis().plans.size());
    state.counters["closest"] = result;
}

BENCHMARK(BM_FinishAnalysis1000Cells)->Unit(benchmark::kMicrosecond);

}  // namespace
