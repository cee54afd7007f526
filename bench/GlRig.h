#pragma once
// One hidden window with an OpenGL 3.3 context for the benchmarks that draw, made on first use and
// kept for the run, the size of the desktop's window (540 × 960) so that a frame drawn onto its
// screen is the size the player sees. No backend when the machine has no display or EGL.
#include <memory>

#include <benchmark/benchmark.h>

#include "engine/platform/Window.h"
#include "engine/render/GlRenderBackend.h"

namespace bench_support {

struct GlRig {
    static constexpr int kWidth = 540;
    static constexpr int kHeight = 960;

    std::unique_ptr<engine::Window> window;
    std::unique_ptr<engine::GlRenderBackend> backend;

    static GlRig& Shared() {
        static GlRig rig = [] {
            GlRig r;
            r.window = engine::Window::CreateHidden(kWidth, kHeight);
            if (r.window) r.backend = engine::GlRenderBackend::Create();
            return r;
        }();
        return rig;
    }

    // The shared rig with its context current, or null (the benchmark skipped with the reason).
    static GlRig* For(benchmark::State& state) {
        GlRig& rig = Shared();
        if (!rig.backend) {
            state.SkipWithError("no OpenGL 3.3 context (run under xvfb-run, or where SDL's offscreen driver has EGL)");
            return nullptr;
        }
        rig.window->MakeCurrent();
        return &rig;
    }
};

}  // namespace bench_support
