// A whole official level played by a script, as frames of game logic.
//
//  - BM_ScriptedLevelToResult: the page opens the shipped level whose plan needs diagonal cuts
//    (the main set's V-notch), the script cuts each piece the plan keeps and removes its other
//    half, removes every cell the plan does not keep, presses finish, and the frames run (1/60 s
//    each, Bullet stepping the bodies) until the result is handed over; then the page is left.
//    Frames of game logic only: nothing is drawn.
#include <benchmark/benchmark.h>

#include "CarvingRig.h"

#include <filesystem>
#include <memory>
#include <string>

#include <unistd.h>

#include "app/RegisterAll.h"
#include "carving/CarvingNames.h"
#include "carving/CarvingTypes.h"
#include "carving/ToolPageMediator.h"
#include "engine/app/AppContext.h"
#include "engine/core/Registry.h"
#include "engine/log/Log.h"
#include "engine/mvc/Facade.h"
#include "engine/platform/Paths.h"
#include "engine/render/RenderSettings.h"
#include "engine/scene/SceneManager.h"
#include "engine/ui/Screen.h"
#include "framework/managers/GlobalMgr.h"

namespace {

namespace fs = std::filesystem;

constexpr int kLevel = 104;
using bench_support::kFrame;

void BM_ScriptedLevelToResult(benchmark::State& state) {
    bench_support::CarvingRig rig({.bulletPhysics = true});
    int wins = 0;
    for (auto _ : state) {
        auto page = rig.Open(0, kLevel);
        if (!page || !rig.PlayPlan(*page, 0)) {
            state.SkipWithError("the level did not reach its result");
            return;
        }
        wins += page->proxy()->finishWin ? 1 : 0;
        page.reset();
        rig.Close(0);
    }
    state.counters["wins"] = wins;
    state.SetLabel("content set 0, level " + std::to_string(kLevel));
}

}  // namespace

BENCHMARK(BM_ScriptedLevelToResult)->Unit(benchmark::kMillisecond);
