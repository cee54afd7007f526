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
#include <set>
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

// Carves plan 0 through the page and plays the finish; false when the script could not.
struct FinishScript {
    bench_support::CarvingRig& rig;

    static std::set<std::string> Live() {
        std::set<std::string> names;
        for (const auto& cell : game::GlobalMgr::Instance()->GetMainGrid())
            if (cell) names.insert(cell->name());
        return names;
    }
    bool Play(game::ToolPageMediator& page) {
        const auto& plan = page.proxy()->configJson->WinDetail.at(0);
        for (const std::string& name : plan.ObjIndex) {
            const std::size_t bar = name.find('_');
            if (bar == std::string::npos || name.size() != bar + 4) continue;
            page.ReadyRecordScene();
            page.CutCubeLine(name.substr(0, bar), name[bar + 1] - '0', name[bar + 2] - '0');
            page.SetSelectMode({name.substr(0, bar + 3) + (name[bar + 3] == '0' ? "1" : "0")});
            page.SelectCubeRemove(false);
            rig.context->RunFrames(1, kFrame);
        }
        const std::set<std::string> keep(plan.ObjIndex.begin(), plan.ObjIndex.end());
        std::vector<std::string> drop;
        for (const std::string& name : Live())
            if (!keep.count(name)) drop.push_back(name);
        page.SetSelectMode(drop);
        page.SelectCubeRemove(false);
        rig.context->RunFrames(1, kFrame);
        page.SendButtonClick("btn_finish");
        for (int frame = 0; frame < 60 * 60 && page.finishRunning(); ++frame) rig.context->RunFrames(1, kFrame);
        rig.context->RunFrames(2, kFrame);
        return !page.finishRunning();
    }
};

void BM_ScriptedLevelToResult(benchmark::State& state) {
    bench_support::CarvingRig rig({.bulletPhysics = true});
    FinishScript script{rig};
    int wins = 0;
    for (auto _ : state) {
        auto page = rig.Open(0, kLevel);
        if (!page || !script.Play(*page)) {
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
