#pragma once
// The render fixture over the OpenGL backend, on a hidden window's context made once for the
// whole test program. Where no context can be made the test is skipped, except on CI (CI=true),
// where that is a failure: the machines there are set up to have one.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <optional>
#include <string>

#include "engine/core/ScopedCurrent.h"
#include "engine/platform/Window.h"
#include "engine/render/GlRenderBackend.h"
#include "engine/render/RenderPipeline.h"
#include "engine/render/RenderSettings.h"
#include "engine/render/RenderTexture.h"
#include "engine/render/Texture2D.h"
#include "engine/render/RenderFixture.h"

namespace render_test {

struct GlContext {
    std::unique_ptr<engine::Window> window;
    std::unique_ptr<engine::GlRenderBackend> backend;

    // Never destroyed: tearing the context down at exit unloads the driver, after which the
    // leak checker can no longer tell the driver's own one-time allocations from ours.
    static GlContext& Shared() {
        static GlContext* context = [] {
            auto* c = new GlContext;
            c->window = engine::Window::CreateHidden(64, 64);
            if (c->window) c->backend = engine::GlRenderBackend::Create();
            return c;
        }();
        return *context;
    }
};

inline bool OnCi() {
    const char* ci = std::getenv("CI");
    return ci && std::string(ci) == "true";
}

class GlFixture : public RenderFixture {
protected:
    void SetUp() override {
        gl = GlContext::Shared().backend.get();
        if (!gl) {
            if (OnCi()) FAIL() << "no OpenGL 3.3 context could be made (CI=true requires one)";
            GTEST_SKIP() << "no OpenGL 3.3 context (run under xvfb-run, or where SDL's offscreen driver has EGL)";
        }
        RenderFixture::SetUp();
    }
    void TearDown() override {
        if (world) RenderFixture::TearDown();
    }
    engine::RenderBackend& Backend() override { return *gl; }

    // Renders the camera into its target and reads the target back.
    std::unique_ptr<engine::Texture2D> Shoot(engine::Camera& camera) {
        EXPECT_TRUE(camera.Render());
        auto shot = std::make_unique<engine::Texture2D>();
        EXPECT_TRUE(camera.targetTexture->ReadPixels(*shot));
        return shot;
    }

    engine::GlRenderBackend* gl = nullptr;
};

// A whole screen's scene (a level, a chapter's piece) drawn by the engine's render pipeline on the
// shared context, over the screen fixture the scene needs (`Base`), at `Width` x `Height`. Skipped
// without a context as the render fixture is, a failure on CI.
template <class Base, int Width, int Height>
class ScreenRenderFixture : public Base {
protected:
    void SetUp() override {
        Base::SetUp();
        gl = GlContext::Shared().backend.get();
        if (!gl) {
            if (OnCi()) FAIL() << "no OpenGL 3.3 context could be made (CI=true requires one)";
            GTEST_SKIP() << "no OpenGL 3.3 context (run under xvfb-run)";
        }
        GlContext::Shared().window->MakeCurrent();
        pipeline = std::make_unique<engine::RenderPipeline>(*gl);
        pipelineCurrent.emplace(pipeline.get());
        pipeline->SetScreenSize(Width, Height);
    }
    void TearDown() override {
        pipelineCurrent.reset();
        pipeline.reset();
        engine::RenderSettings::Reset();
        engine::RenderTexture::ReleaseAllTemporaries();
    }

    engine::GlRenderBackend* gl = nullptr;
    std::unique_ptr<engine::RenderPipeline> pipeline;
    std::optional<engine::ScopedCurrent<engine::RenderPipeline>> pipelineCurrent;
};

}  // namespace render_test
