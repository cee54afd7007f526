// A frame of the rendering demo as `joinery --demo` draws it: the 9 × 9 × 9 lit, normal-mapped
// wood cubes with their outline onto the screen of a hidden window the size of the desktop's
// window (540 × 960), then the UI panel (a sliced image, two labels, one of them Chinese, and a
// button) through the UI's overlay pass. Each frame is waited for to the end and timed by the wall
// clock (the rasteriser works on threads of its own). Without an OpenGL context (no display, no
// EGL) the benchmark reports that and skips.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <string>

#include <unistd.h>

#include "GlRig.h"
#include "app/DemoScene.h"
#include "app/RegisterAll.h"
#include "engine/app/AppContext.h"
#include "engine/core/Registry.h"
#include "engine/core/ScopedCurrent.h"
#include "engine/platform/Window.h"
#include "engine/render/GlRenderBackend.h"
#include "engine/render/RenderPipeline.h"
#include "engine/render/RenderSettings.h"
#include "engine/ui/Screen.h"
#include "engine/ui/UiRenderer.h"

namespace {

constexpr int kWidth = bench_support::GlRig::kWidth;
constexpr int kHeight = bench_support::GlRig::kHeight;

struct DemoRig {
    engine::Registry registry;
    std::filesystem::path configDir =
        std::filesystem::temp_directory_path() / ("joinery_demo_bench_" + std::to_string(::getpid()));
    std::unique_ptr<engine::AppContext> context;
    engine::RenderPipeline pipeline;
    engine::ScopedCurrent<engine::RenderPipeline> pipelineCurrent{&pipeline};

    explicit DemoRig(engine::RenderBackend& backend) : pipeline(backend) {
        game::RegisterAll(registry);
        std::filesystem::create_directories(configDir);
        context = std::make_unique<engine::AppContext>(
            engine::AppOptions{.configDir = configDir.string(), .registry = &registry});
        engine::ui::Screen::SetSize(kWidth, kHeight);
        pipeline.SetScreenSize(kWidth, kHeight);
        engine::ui::InstallUiPass(pipeline);
        game::RegisterDemoScene(*context);
        context->scenes().LoadScene(game::kDemoSceneName);
        // Starts, canvas fitting and the first layout, as the window's first frames do.
        context->RunFrames(2);
    }
    ~DemoRig() {
        context.reset();
        engine::RenderSettings::Reset();
        engine::ui::Screen::Reset();
        std::filesystem::remove_all(configDir);
    }
};

void BM_DemoFrame(benchmark::State& state) {
    auto* gl = bench_support::GlRig::For(state);
    if (!gl) return;
    auto& rig = *gl;
    DemoRig demo(*rig.backend);
    demo.pipeline.RenderFrame(demo.context->world());  // uploads and glyph rasterising happen here, untimed
    rig.backend->Finish();
    for (auto _ : state) {
        demo.pipeline.RenderFrame(demo.context->world());
        rig.backend->Finish();
    }
    state.counters["drawCalls"] = rig.backend->stats().drawCalls;
}

BENCHMARK(BM_DemoFrame)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
