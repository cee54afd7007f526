// The main set's chapter list scrolled from its front border to its end border as frames of game
// logic: a table of 22 chapters (10 cells, 2500 + 8 × 400 + 1130 pixels), the menu page's
// mediator as the list's data source, 60 pixels a frame. Cells that leave the view are recycled
// into the ones that come in; the counter "made" is the cells made after a first way through (0).
#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <string>

#include <unistd.h>

#include "app/RegisterAll.h"
#include "data/GameConfigs.h"
#include "data/GlobalData.h"
#include "data/UserData.h"
#include "engine/app/AppContext.h"
#include "engine/core/GameObject.h"
#include "engine/core/Registry.h"
#include "engine/log/Log.h"
#include "engine/mvc/Facade.h"
#include "engine/platform/Paths.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/ListView.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Screen.h"
#include "framework/managers/GlobalMgr.h"
#include "menu/ChapterTemplates.h"
#include "menu/LevelCellView.h"
#include "menu/MenuPageMediator.h"
#include "menu/MenuProxy.h"
#include "menu/UIMenuPage.h"

namespace {

namespace fs = std::filesystem;
constexpr float kFrame = 1.f / 60.f;
constexpr int kChapters = 22;
constexpr float kPixelsPerFrame = 60.f;

// Both anchors sit at the parent's lower left corner, so the size delta is the full size and does
// not depend on the parent; the position of half the size puts a rect with a centred pivot flush
// with that corner.
engine::ui::RectTransform& Sized(engine::GameObject& go, engine::Vector2 size) {
    auto& rect = engine::ui::EnsureRectTransform(go);
    rect.SetAnchors({0, 0}, {0, 0});
    rect.SetSizeDelta(size);
    rect.SetAnchoredPosition({size.x * 0.5f, size.y * 0.5f});
    return rect;
}

// The registry is declared before the context, which keeps a pointer to it, so it is built first
// and destroyed last.
struct ChapterListRig {
    engine::Registry registry;
    // The process id keeps two runs at the same time out of each other's directory, which the
    // destructor deletes whole.
    fs::path temp = fs::temp_directory_path() / ("joinery_chapter_bench_" + std::to_string(::getpid()));
    std::unique_ptr<engine::AppContext> context;
    engine::Ref<engine::ui::ListView> list;
    std::shared_ptr<game::MenuPageMediator> mediator;

    ChapterListRig() {
        engine::Logger::Instance().SetEnabled(false);
        game::RegisterAll(registry);
        fs::create_directories(temp / "config");
        // Written before the context is made, because the context takes this directory as its last
        // asset root.
        menu_test::WriteChapterTemplates(temp / "bench");
        context = std::make_unique<engine::AppContext>(engine::AppOptions{
            .assetRoots = {engine::Paths::AssetsDir(), JOINERY_GENERATED_ASSETS_DIR, (temp / "bench").string()},
            .configDir = (temp / "config").string(),
            .registry = &registry});
        engine::ui::Screen::SetSize(1080, 1920);
        context->world().SetActiveScene(context->world().CreateScene("MenuScene"));

        // The configuration is shared, so chapters already in it are dropped first; otherwise the
        // list would hold more than kChapters.
        auto& chapters = game::GameConfigs::Get().mainConfig;
        chapters.clear();
        std::vector<int> levels;
        int stage = 1;
        for (int k = 1; k <= kChapters; ++k) {
            game::ChapterConfig chapter;
            chapter.id = k;
            // Two level ids a chapter, which stay distinct across chapters: chapter 3 gets 301 and
            // 302.
            chapter.configId = {100 * k + 1, 100 * k + 2};
            for (int id : chapter.configId) {
                // Stages run on across chapters from 1, in the order of the levels array: chapter
                // 3 has stages 5 and 6, and level 2202 ends at 44.
                game::GlobalData::Get().stageIdToId[id] = stage++;
                levels.push_back(id);
            }
            chapters.push_back(std::move(chapter));
        }
        game::GlobalData::Get().configArray = levels;
        game::UserData::Get().curCraftData().mainTitleIdx = 7;

        auto root = engine::GameObject::Create("UIMenuPage");
        Sized(*root, {1080, 1920});
        root->AddComponent<engine::ui::CanvasGroup>();
        auto page = root->AddComponent<game::UIMenuPage>();
        auto scroller = engine::GameObject::Create("Scroller", &root->transform());
        Sized(*scroller, {1080, 1200});
        auto scrollRect = scroller->AddComponent<engine::ui::ScrollRect>();
        auto container = engine::GameObject::Create("Container", &scroller->transform());
        scrollRect->content = engine::Ref<engine::ui::RectTransform>(&engine::ui::EnsureRectTransform(*container));
        list = scroller->AddComponent<engine::ui::ListView>();
        list->scrollDirection = engine::ui::ListViewDirection::Horizontal;
        // The page must hold the list before the mediator is made on this root and registered.
        page->scroller = list;

        context->facade().RegisterProxy(std::make_shared<game::MenuProxy>());
        mediator = std::make_shared<game::MenuPageMediator>(std::string(game::MenuPageMediator::kTypeName), root);
        context->facade().RegisterMediator(mediator);
        context->RunFrames(1, kFrame);
    }
    ~ChapterListRig() {
        // The rig's own hold on the mediator goes before the context it was registered with.
        mediator.reset();
        context.reset();
        engine::ui::Screen::Reset();
        fs::remove_all(temp);
    }
    std::size_t CellsMade() const {
        // Counts the views present, not the times one was filled, so a recycled view adds nothing.
        return list->container()->gameObject().GetComponentsInChildren<game::LevelCellView>(true).size();
    }
};

// One way from the front border to the end border and back to the start; the frames it took.
long ScrollEndToEnd(ChapterListRig& rig) {
    long frames = 0;
    // The offset stops at the last multiple of the step within the maximum: for a maximum of 5750
    // it runs from 0 to 5700, which is 96 frames.
    for (float offset = 0; offset <= rig.list->maxScrollOffset(); offset += kPixelsPerFrame) {
        rig.list->SetScrollOffset(offset);
        rig.context->RunFrames(1, kFrame);
        ++frames;
    }
    // The way back is a single jump, the one frame added to the result, and leaves the list at the
    // start for the next pass.
    rig.list->SetScrollOffset(0);
    rig.context->RunFrames(1, kFrame);
    return frames + 1;
}

void BM_ChapterListEndToEnd(benchmark::State& state) {
    ChapterListRig rig;
    rig.list->ReloadData(false);
    rig.context->RunFrames(1, kFrame);
    // The first way through makes the views the widest stretch in view needs.
    ScrollEndToEnd(rig);
    const std::size_t first = rig.CellsMade();
    // Without views the loop would time empty frames and still report 0 for "made".
    if (first == 0) {
        state.SkipWithError("the chapter list made no cells");
        return;
    }
    long frames = 0;
    for (auto _ : state) frames += ScrollEndToEnd(rig);
    // The sum over all iterations is divided by their number, so this reads as frames in one pass.
    state.counters["frames"] = benchmark::Counter(static_cast<double>(frames), benchmark::Counter::kAvgIterations);
    // Not averaged: views added over the whole timed run.
    state.counters["made"] = static_cast<double>(rig.CellsMade() - first);
    state.SetLabel(std::to_string(rig.list->numberOfCells()) + " cells, " + std::to_string(first) + " views");
}

}  // namespace

// The time is for a whole pass; divide it by the "frames" counter for the cost of one frame.
BENCHMARK(BM_ChapterListEndToEnd)->Unit(benchmark::kMillisecond);
