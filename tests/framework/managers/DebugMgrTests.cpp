#include <gtest/gtest.h>

#include "framework/ManagerFixture.h"
#include "engine/loop/Time.h"
#include "framework/managers/DebugMgr.h"
#include "engine/render/DebugGui.h"
#include "framework/config/BundleVersion.h"

namespace manager_test {
namespace {

using game::DebugMgr;

class DebugMgrTest : public ManagerFixture {};

TEST_F(DebugMgrTest, MeasuresTheFrameRateEveryHalfSecond) {
    // Steps of 1/8 s, exact in binary: 8 frames per second.
    constexpr float kStep = 0.125f;
    DebugMgr* debug = DebugMgr::Instance();
    ASSERT_NE(debug, nullptr);
    context->RunFrames(1, kStep);  // Start (at 0.125 s), then the first frame's count
    EXPECT_EQ(debug->style.fontSize, 20);
    EXPECT_EQ(debug->style.textColor, engine::Color(0, 1, 0, 1));
    context->RunFrames(4, kStep);  // 0.625 s: not past the half second yet
    EXPECT_FLOAT_EQ(debug->f_Fps, 0.f);
    context->RunFrames(1, kStep);  // 0.75 s: six frames counted over 0.625 s
    EXPECT_FLOAT_EQ(debug->f_Fps, 9.6f);
    EXPECT_EQ(debug->i_Frames, 0);
    context->RunFrames(5, kStep);  // 1.375 s: five frames over 0.625 s
    EXPECT_FLOAT_EQ(debug->f_Fps, 8.f);
}

// The rate it measures is the one it asks for: starting, it replaces whatever frame rate was
// asked before (a low-frame setting of 30) with 60.
TEST_F(DebugMgrTest, StartingAsksTheClockForSixtyFramesASecond) {
    engine::Time::SetTargetFrameRate(30);
    ASSERT_NE(DebugMgr::Instance(), nullptr);
    EXPECT_EQ(engine::Time::targetFrameRate(), 30) << "nothing changes before it starts";
    Step();
    EXPECT_EQ(engine::Time::targetFrameRate(), 60);
}

TEST_F(DebugMgrTest, ShowsTheRateInTheGuiPassWhileBothSwitchesAreOn) {
    DebugMgr* debug = DebugMgr::Instance();
    Step();
    debug->f_Fps = 59.5f;
    auto label = debug->OnGUI();
    ASSERT_TRUE(label);
    EXPECT_EQ(label->text, "FPS:60");
    EXPECT_EQ(label->rect, engine::Rect(0, 100, 200, 200));
    EXPECT_EQ(label->style.fontSize, 20);
    debug->f_Fps = 58.4f;
    EXPECT_EQ(debug->OnGUI()->text, "FPS:58");
    debug->showFPS = false;
    EXPECT_FALSE(debug->OnGUI());
    debug->showFPS = true;
    debug->showDebugInfo = false;
    EXPECT_FALSE(debug->OnGUI());
}

// The label is drawn through the engine's debug labels, one a frame however many frames pass
// without a render (the game headless), and only in a debug build.
TEST_F(DebugMgrTest, LabelsEachFrameInDebugBuildsOnly) {
    for (bool debugBuild : {true, false}) {
        SCOPED_TRACE(debugBuild ? "debug build" : "release build");
        context->EmplaceService<game::BundleVersion>().isDebug = debugBuild;
        DebugMgr* debug = DebugMgr::Instance();
        ASSERT_NE(debug, nullptr);
        context->RunFrames(5);
        const auto& labels = engine::DebugGui::labels();
        if (!debugBuild) {
            EXPECT_TRUE(labels.empty());
            continue;
        }
        ASSERT_EQ(labels.size(), 1u);
        EXPECT_EQ(labels[0].text.rfind("FPS:", 0), 0u);
        EXPECT_EQ(labels[0].rect, engine::Rect(0, 100, 200, 200));
        debug->showFPS = false;
        context->RunFrames(1);
        EXPECT_TRUE(engine::DebugGui::labels().empty());
        debug->showFPS = true;
    }
}

}  // namespace
}  // namespace manager_test
