// The carving page's block build and a frame of a built level.
//
//  - BM_BlockBuildLargestLevel: opening the shipped level with the most cells, from the page's
//    start to the end of its build (block, sub parts, combined meshes, outlines).
//  - BM_BlockBuild10Cube: the same for a 10 x 10 x 10 block (a level of the benchmark's own).
//  - BM_LevelFrame: a frame of the largest shipped level drawn by the OpenGL backend onto the
//    screen of a hidden window the size of the desktop's window (540 x 960), with its draw calls
//    beside its time: the combined meshes draw a block in a few calls, where the rendering demo's
//    9 x 9 x 9 block of single cubes takes one a cell. Skipped without an OpenGL context.
//  - BM_Undo30Steps: undoing a full history of 30 records on the 10 x 10 x 10 block, back to the
//    block as it was built: ten cuts each followed by the removal of one of its pieces, and ten
//    removals of a whole cell; each undo rebuilds the scene from names, cutting pieces again.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include <unistd.h>

#include "CarvingRig.h"
#include "GlRig.h"
#include "app/RegisterAll.h"
#include "carving/CarvingNames.h"
#include "carving/CarvingTypes.h"
#include "carving/CellComponents.h"
#include "carving/ToolPageMediator.h"
#include "carving/ToolProxyRecords.h"
#include "data/GameConfigs.h"
#include "engine/app/AppContext.h"
#include "engine/assets/BundleManager.h"
#include "engine/assets/TextAsset.h"
#include "engine/core/Registry.h"
#include "engine/core/ScopedCurrent.h"
#include "engine/json/JsonText.h"
#include "engine/log/Log.h"
#include "engine/mvc/Facade.h"
#include "engine/platform/Paths.h"
#include "engine/render/RenderPipeline.h"
#include "engine/render/RenderSettings.h"
#include "engine/scene/SceneManager.h"
#include "engine/ui/Screen.h"
#include "framework/managers/GlobalMgr.h"
#include "framework/managers/ResMgr.h"

namespace {

using bench_support::CarvingRig;
using bench_support::CarvingRigOptions;
using bench_support::WriteCubeLevel;
namespace fs = std::filesystem;

constexpr int kBenchLevel = 9001;
constexpr int kBenchSide = 10;

// A rig with a 10 x 10 x 10 level of the benchmark's own; its sub part is the first level's.
CarvingRigOptions CubeLevel() {
    return {.writeBundle = [](const fs::path& root) {
        WriteCubeLevel(root, kBenchLevel, kBenchSide, "bench_cube", engine::Json::array({{{"ObjIndex", {"1"}}}}));
    }};
}

// The 10 x 10 x 10 level built and its page's mediator, or none (the benchmark skipped).
std::shared_ptr<game::ToolPageMediator> OpenBenchPage(CarvingRig& rig, benchmark::State& state) {
    auto page = rig.Open(0, kBenchLevel);
    if (!page) state.SkipWithError("the level did not build");
    return page;
}

// The shipped level with the most cells.
std::pair<int, int> LargestLevel(CarvingRig& rig) {
    std::pair<int, int> best{0, 0};
    int cells = 0;
    for (int set : {0, 1}) {
        auto bundle = rig.context->bundles().Load(game::ResMgr::DLCRuntimeName(set));
        for (const std::string& name : bundle->GetAllAssetNames()) {
            auto id = game::GameConfigs::LevelIdOfAsset(name);
            if (!id || *id == kBenchLevel) continue;
            auto record = game::ToolProxyRecords::ParseLevel(bundle->LoadAsset<engine::TextAsset>(name)->text(), "bench");
            if (!record) continue;
            const auto& s = record->Config.Subsection;
            if (s[0] * s[1] * s[2] > cells) {
                cells = s[0] * s[1] * s[2];
                best = {set, *id};
            }
        }
    }
    return best;
}

void BuildLoop(benchmark::State& state, CarvingRig& rig, int dlcType, int level) {
    for (auto _ : state) {
        if (!rig.Open(dlcType, level)) {
            state.SkipWithError("the level did not build");
            return;
        }
        state.PauseTiming();
        rig.Close(dlcType);
        state.ResumeTiming();
    }
}

void BM_BlockBuildLargestLevel(benchmark::State& state) {
    CarvingRig rig(CubeLevel());
    const auto [set, level] = LargestLevel(rig);
    state.SetLabel("content set " + std::to_string(set) + ", level " + std::to_string(level));
    BuildLoop(state, rig, set, level);
}

void BM_BlockBuild10Cube(benchmark::State& state) {
    CarvingRig rig(CubeLevel());
    BuildLoop(state, rig, 0, kBenchLevel);
}

void BM_LevelFrame(benchmark::State& state) {
    auto* gl = bench_support::GlRig::For(state);
    if (!gl) return;
    CarvingRig rig(CubeLevel());
    engine::RenderPipeline pipeline(*gl->backend);
    engine::ScopedCurrent<engine::RenderPipeline> current(&pipeline);
    pipeline.SetScreenSize(bench_support::GlRig::kWidth, bench_support::GlRig::kHeight);
    const auto [set, level] = LargestLevel(rig);
    if (!rig.Open(set, level)) {
        state.SkipWithError("the level did not build");
        return;
    }
    state.SetLabel("content set " + std::to_string(set) + ", level " + std::to_string(level));
    pipeline.RenderFrame(rig.context->world());  // uploads happen here, untimed
    gl->backend->Finish();
    for (auto _ : state) {
        pipeline.RenderFrame(rig.context->world());
        gl->backend->Finish();
    }
    state.counters["drawCalls"] = gl->backend->stats().drawCalls;
}

// One stroke on the top face of the 10 x 10 x 10 block, corner to corner along the whole top
// diagonal: every editable cell of that diagonal plane (of 10 x 10) is split, the page counts the splits down
// and re-combines the block once at the end.
void BM_StrokeSplitsAFullDiagonal(benchmark::State& state) {
    CarvingRig rig(CubeLevel());
    for (auto _ : state) {
        state.PauseTiming();
        auto page = OpenBenchPage(rig, state);
        if (!page) return;
        page->EnableDrawLine();
        engine::Ref<engine::GameObject> cell;
        const std::string first = std::to_string(1 + kBenchSide * (kBenchSide - 1));  // cell (0, 9, 0)
        for (const auto& c : game::GlobalMgr::Instance()->GetMainGrid())
            if (c && c->name() == first) cell = c;
        auto draw = cell ? cell->GetComponent<game::DrawOnModel>() : engine::Ref<game::DrawOnModel>();
        if (!draw) {
            state.SkipWithError("no top cell to draw on");
            return;
        }
        const float h = 0.015f;
        const engine::Transform& t = cell->transform();
        const engine::Vector3 start = t.TransformPoint({-h + 0.002f, h, -h + 0.002f});
        const engine::Vector3 dir = t.TransformDirection(glm::normalize(engine::Vector3(1, 0, 1)));
        state.ResumeTiming();
        draw->OnPointerDown(start, t.TransformDirection({0, 1, 0}));
        draw->OnDrag(start + dir * 0.01f);
        draw->OnDrag(start + dir * (0.0425f * kBenchSide));
        draw->OnPointerUp();
        state.PauseTiming();
        const auto split = page->proxy()->spliteTempObj.size();
        if (split != static_cast<std::size_t>(kBenchSide * kBenchSide) || game::GlobalMgr::Instance()->unSplitNum != 0) {
            state.SkipWithError("the stroke did not split the whole diagonal plane");
            return;
        }
        state.counters["cellsSplit"] = static_cast<double>(split);
        rig.Close(0);
        state.ResumeTiming();
    }
}

void BM_Undo30Steps(benchmark::State& state) {
    CarvingRig rig(CubeLevel());
    for (auto _ : state) {
        state.PauseTiming();
        auto page = OpenBenchPage(rig, state);
        if (!page) return;
        auto proxy = page->proxy();
        auto* global = game::GlobalMgr::Instance();
        auto live = [&](const std::string& name) {
            for (const auto& c : global->gridList())
                if (c && c->name() == name) return c;
            return engine::Ref<engine::GameObject>();
        };
        // Cells of the top layer, away from the record's fixed cells.
        for (int i = 0; i < 10; ++i) {
            const std::string cell = std::to_string(1 + i * kBenchSide + kBenchSide * kBenchSide * (kBenchSide - 1));
            page->ReadyRecordScene();
            global->unSplitNum = 1;
            page->CutCubeLine(cell, 6, 0);
            std::string piece;
            for (const auto& c : global->gridList())
                if (c && c->name().rfind(cell + "_", 0) == 0) piece = c->name();
            if (!piece.empty()) page->SetSelectMode({piece});
            page->SelectCubeRemove(false);
        }
        for (int i = 0; i < 10; ++i) {
            const std::string cell = std::to_string(2 + i * kBenchSide + kBenchSide * kBenchSide * (kBenchSide - 1));
            if (live(cell)) page->SetSelectMode({cell});
            page->SelectCubeRemove(false);
        }
        if (proxy->recordList.size() != 30) {
            state.SkipWithError("the history is not 30 records long");
            return;
        }
        state.ResumeTiming();
        int undos = 0;
        while (!proxy->recordList.empty()) {
            page->OnRevokeClick(true);
            ++undos;
        }
        state.PauseTiming();
        state.counters["undos"] = undos;
        state.counters["cells"] = static_cast<double>(global->gridList().size());
        rig.Close(0);
        state.ResumeTiming();
    }
}

BENCHMARK(BM_BlockBuildLargestLevel)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BlockBuild10Cube)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StrokeSplitsAFullDiagonal)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LevelFrame)->Unit(benchmark::kMillisecond)->UseRealTime();

BENCHMARK(BM_Undo30Steps)->Unit(benchmark::kMillisecond);

}  // namespace
