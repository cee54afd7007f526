/*
 * Checks that fitting the reference size to a display gives the expected window size, and that the
 * shared hidden window has a usable OpenGL context, a missing window being a failure on CI and a
 * skip elsewhere.
 */
#include "engine/platform/Window.h"

#include <gtest/gtest.h>

#include "GlFixture.h"

namespace {

using engine::Vector2Int;
using engine::Window;

TEST(WindowSize, PortraitReferenceFitsTheDisplayByWholeFractions) {
    struct Case {
        const char* display;
        Vector2Int available, expect;
    };
    // On 1366 by 728, half of 1080 by 1920 is 960 high and too tall, so a third, 360 by 640, is
    // taken. The tiny display gets its full height instead: 1080 * 100 / 1920 = 56.25, cut to 56.
    const Case cases[] = {
        {"4K", {3840, 2100}, {1080, 1920}},
        {"1440p", {2560, 1400}, {540, 960}},
        {"1080p", {1920, 1040}, {540, 960}},
        {"768p", {1366, 728}, {360, 640}},
        {"tiny", {100, 100}, {56, 100}},
        {"exactly half", {540, 960}, {540, 960}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.display);
        EXPECT_EQ(Window::FitSize(Window::kReferenceSize, c.available), c.expect);
    }
    EXPECT_EQ(Window::FitSize({0, 0}, {800, 600}), Vector2Int(1, 1));
}

TEST(HiddenWindow, HasACurrentContextOfItsSize) {
    auto& shared = render_test::GlContext::Shared();
    if (!shared.window) {
        if (render_test::OnCi()) FAIL() << "no OpenGL window could be made (CI=true requires one)";
        GTEST_SKIP() << "no OpenGL window";
    }
    EXPECT_GE(shared.window->drawableSize().x, 64);
    EXPECT_FALSE(shared.window->quitRequested());
    EXPECT_TRUE(shared.window->PumpEvents());
    EXPECT_NE(shared.backend->description().find("OpenGL"), std::string::npos);
}

}  // namespace
