// The solution check on a large block.
//
//  - BM_FinishAnalysis1000Cells: the finish's check (ProcessAnalysis in finish mode) of a
//    10 x 10 x 10 block of 1,000 live pieces against a level of three plans of 600 to 900 names
//    (whole cells, one-cut and two-cut pieces); ten cells of the block are halved, so that no plan
//    matches and each is scored to its end.
#include <benchmark/benchmark.h>

#include "CarvingRig.h"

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

void BM_FinishAnalysis1000Cells(benchmark::State& state) {
    bench_support::CarvingRig rig({.writeBundle = [](const fs::path& root) {
        bench_support::WriteCubeLevel(root, kLevel, kSide, "analysis_cube", Plans());
    }});
    auto page = rig.Open(0, kLevel);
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
