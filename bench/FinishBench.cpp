// A whole official level played by a script, as frames of game logic.
//
//  - BM_ScriptedLevelToResult: the page opens the shipped level whose plan needs diagonal cuts
//    (the main set's V-notch), the script cuts each piece the plan keeps and removes its other
//    half, removes every cell the plan does not keep, presses finish, and the frames run (1/60 s
//    each, Bullet stepping the bodies) until the result is handed over; then the page is left.
//    Frames of game logic only: nothing is drawn.
#include <benchmark/benchmark.h>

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
constexpr float kFrame = 1.f / 60.f;

struct FinishRig {
    engine::Registry registry;
    fs::path temp = fs::temp_directory_path() / ("joinery_finish_bench_" + std::to_string(::getpid()));
    std::unique_ptr<engine::AppContext> context;

    FinishRig() {
        engine::Logger::Instance().SetEnabled(false);
        game::RegisterAll(registry);
        fs::create_directories(temp / "config");
        context = std::make_unique<engine::AppContext>(
            engine::AppOptions{.assetRoots = {engine::Paths::AssetsDir(), JOINERY_GENERATED_ASSETS_DIR},
                               .configDir = (temp / "config").string(),
                               .registry = &registry,
                               .bulletPhysics = true});
        engine::ui::Screen::SetSize(540, 960);
        game::RegisterCarvingScenes(context->scenes());
        context->world().SetActiveScene(context->world().CreateScene("MenuScene"));
        context->RunFrames(1, kFrame);
    }
    ~FinishRig() {
        context.reset();
        engine::RenderSettings::Reset();
        engine::ui::Screen::Reset();
        fs::remove_all(temp);
    }

    std::shared_ptr<game::ToolPageMediator> Open() {
        auto* global = game::GlobalMgr::Instance();
        global->dlcType = 0;
        global->nowLevel = kLevel;
        context->scenes().LoadScene(game::kWoodSceneName, engine::LoadSceneMode::Additive);
        context->scenes().SetActiveScene(game::kWoodSceneName);
        context->RunFrames(1, kFrame);
        auto page = engine::mvc::Facade::Current()->RetrieveMediator<game::ToolPageMediator>(game::ToolPageMediator::kTypeName);
        return page && page->built() ? page : nullptr;
    }
    static std::set<std::string> Live() {
        std::set<std::string> names;
        for (const auto& cell : game::GlobalMgr::Instance()->GetMainGrid())
            if (cell) names.insert(cell->name());
        return names;
    }
    // Carves plan 0 and plays the finish; false when the script could not.
    bool Play(game::ToolPageMediator& page) {
        const auto& plan = page.proxy()->configJson->WinDetail.at(0);
        for (const std::string& name : plan.ObjIndex) {
            const std::size_t bar = name.find('_');
            if (bar == std::string::npos || name.size() != bar + 4) continue;
            page.ReadyRecordScene();
            page.CutCubeLine(name.substr(0, bar), name[bar + 1] - '0', name[bar + 2] - '0');
            page.SetSelectMode({name.substr(0, bar + 3) + (name[bar + 3] == '0' ? "1" : "0")});
            page.SelectCubeRemove(false);
            context->RunFrames(1, kFrame);
        }
        const std::set<std::string> keep(plan.ObjIndex.begin(), plan.ObjIndex.end());
        std::vector<std::string> drop;
        for (const std::string& name : Live())
            if (!keep.count(name)) drop.push_back(name);
        page.SetSelectMode(drop);
        page.SelectCubeRemove(false);
        context->RunFrames(1, kFrame);
        page.SendButtonClick("btn_finish");
        for (int frame = 0; frame < 60 * 60 && page.finishRunning(); ++frame) context->RunFrames(1, kFrame);
        context->RunFrames(2, kFrame);
        return !page.finishRunning();
    }
    void Close() {
        engine::mvc::Facade::Current()->SendNotification(game::kDestroyToolMediatorNotification);
        context->scenes().UnloadSceneAsync(game::kWoodSceneName);
        context->RunFrames(2, kFrame);
    }
};

void BM_ScriptedLevelToResult(benchmark::State& state) {
    FinishRig rig;
    int wins = 0;
    for (auto _ : state) {
        auto page = rig.Open();
        if (!page || !rig.Play(*page)) {
            state.SkipWithError("the level did not reach its result");
            return;
        }
        wins += page->proxy()->finishWin ? 1 : 0;
        page.reset();
        rig.Close();
    }
    state.counters["wins"] = wins;
    state.SetLabel("content set 0, level " + std::to_string(kLevel));
}

}  // namespace

BENCHMARK(BM_ScriptedLevelToResult)->Unit(benchmark::kMillisecond);
