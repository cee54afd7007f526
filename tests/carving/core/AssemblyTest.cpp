// Whole finishes of the shipped levels by a scripted solver: each level carved into its plan
// through the page's own cuts and removals is won with the stars its counts earn, and a carving
// that matches no plan is lost with the closest plan proven.
#include <gtest/gtest.h>

#include <fmt/format.h>

#include "carving/core/FinishFixture.h"
#include "data/GameConfigs.h"
#include "data/UserData.h"
#include "engine/loop/Time.h"
#include "engine/assets/BundleManager.h"
#include "framework/managers/ResMgr.h"
#include "framework/util/MethodExtendValue.h"

namespace {

using engine::Vector3;

class AssemblyTest : public carving_test::FinishFixture {
protected:
    std::vector<int> ShippedLevels(int dlcType) {
        std::vector<int> levels;
        auto bundle = context->bundles().Load(game::ResMgr::DLCRuntimeName(dlcType));
        if (!bundle) return levels;
        for (const std::string& name : bundle->GetAllAssetNames())
            if (auto level = game::GameConfigs::LevelIdOfAsset(name)) levels.push_back(*level);
        return levels;
    }
    static void ExpectNear(const Vector3& a, const Vector3& b) {
        EXPECT_NEAR(a.x, b.x, 1e-4f);
        EXPECT_NEAR(a.y, b.y, 1e-4f);
        EXPECT_NEAR(a.z, b.z, 1e-4f);
    }
};

TEST_F(AssemblyTest, EveryShippedLevelCarvedIntoItsPlanIsWonWithTheStarsOfItsCounts) {
    UseBullet();  // as the game runs: the physics-mode level's bodies move on it
    ProvideProgress();
    int won = 0, physics = 0;
    for (int dlcType : {0, 1}) {
        // The content set's chapter and stage tables, as the menu loads them: the stars' limits.
        game::UserData::Get().saveData.dlcType = dlcType;
        ASSERT_TRUE(game::GameConfigs::InitCraftConfig());
        for (int level : ShippedLevels(dlcType)) {
            SCOPED_TRACE(fmt::format("content set {}, level {}", dlcType, level));
            progress = {};
            auto page = PlayLevel(dlcType, level);
            ASSERT_TRUE(page && page->built());
            CarvePlan(*page, 0);
            const int stars = page->GetFinishRate();
            EXPECT_GE(stars, 1);
            ASSERT_TRUE(PlayFinish(*page, 30));
            const auto& proxy = *page->proxy();
            const auto& config = proxy.configJson->Config;
            EXPECT_TRUE(proxy.finishWin);
            EXPECT_EQ(proxy.choosePlan, 0);
            EXPECT_EQ(proxy.rateStar, stars);
            EXPECT_EQ(progress.rates, (std::vector<std::pair<int, int>>{{level, stars}}));
            EXPECT_EQ(progress.nextTitle, 1);
            EXPECT_EQ(progress.saves, std::vector<bool>{false});
            EXPECT_TRUE(proxy.showTime);
            EXPECT_TRUE(ui->Get(game::kWinPanelName));
            ui->Close(game::kWinPanelName);
            EXPECT_EQ(TimeScale(), 1.f);
            // Every sub part the order moved stands at its last win target.
            for (std::size_t i = 0; i < config.SubParts.size(); ++i)
                if (!config.SubParts[i].WinDirection.empty())
                    ExpectNear(proxy.objParts[i]->transform().localPosition(),
                               game::MethodExtend::ToVector3(config.SubParts[i].WinDirection.back().MotionAction));
            won += proxy.finishWin ? 1 : 0;
            physics += config.PhysicsMode ? 1 : 0;
            Leave(dlcType);
        }
    }
    EXPECT_GE(won, 15);
    EXPECT_GE(physics, 1) << "no shipped level plays its finish in physics mode";
}

// An exact match on an order that moves the block: it goes to its target in its time, the watch
// counts it once the tween is over, and 0.5 s later the result is handed over.
TEST_F(AssemblyTest, AMatchWithTheBlocksOrderMovesItToItsTargetAndEndsHalfASecondAfter) {
    ProvideProgress();
    auto page = PlayLevel(0, 201);
    ASSERT_TRUE(page && page->built());
    auto& config = page->proxy()->configJson->Config;
    config.ExecuteOrder = "M";
    config.MainParts.WinDirection = {{0, "0,0.06,0", 1.5}};
    CarvePlan(*page, 0);
    page->SendButtonClick("btn_finish");
    ASSERT_TRUE(RunUntil([&page] { return page->proxy()->rbCanMove; }, 5));
    const double started = engine::Time::time();
    ASSERT_TRUE(RunUntil([&page] { return !page->proxy()->rbCanMove; }, 10));
    // Slowed to 0.3 after a third of the move: the move takes 0.5 + 1.0 / 0.3 s.
    EXPECT_GT(engine::Time::time() - started, 0.5 + 1.0 / 0.3 - 0.1);
    ExpectNear(page->proxy()->obj->localPosition(), {0, 0.06f, 0});
    EXPECT_EQ(TimeScale(), 1.f);
    EXPECT_TRUE(page->finishRunning());
    RunFor(0.45);
    EXPECT_TRUE(page->finishRunning());
    ASSERT_TRUE(RunToResult(*page, 1));
    EXPECT_TRUE(page->proxy()->finishWin);
    EXPECT_EQ(page->proxy()->rateStar, page->GetFinishRate());
    EXPECT_EQ(progress.rates.size(), 1u);
}

// A carving that matches no plan is proven with the closest plan and lost: no stars, the plan's
// direction and the failure motions.
TEST_F(AssemblyTest, AWrongCarvingIsLostWithTheClosestPlanProven) {
    const struct Row {
        const char* name;
        bool carve;           // carved into plan 0 first, else the whole block
        std::size_t closest;  // plan 1 is the whole block
    } rows[] = {
        {"the plan but one cell too many removed", true, 0},
        {"the whole block but one cell", false, 1},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        progress = {};
        ProvideProgress();
        auto page = PlayLevel(0, 103);
        ASSERT_TRUE(page && page->built());
        auto& level = *page->proxy()->configJson;
        level.WinDetail.push_back(level.WinDetail[0]);
        level.WinDetail[1].ObjIndex.clear();
        for (const std::string& name : LiveNames()) level.WinDetail[1].ObjIndex.push_back(name);
        if (row.carve) CarvePlan(*page, 0);
        page->SetSelectMode({level.WinDetail[0].ObjIndex.front()});
        page->SelectCubeRemove(false);
        Step();
        ASSERT_TRUE(PlayFinish(*page, 30));
        EXPECT_FALSE(page->proxy()->finishWin);
        EXPECT_EQ(page->proxy()->choosePlan, static_cast<int>(row.closest));
        EXPECT_EQ(page->proxy()->rateStar, 0);
        EXPECT_EQ(progress.rates, (std::vector<std::pair<int, int>>{{103, 0}}));
        EXPECT_EQ(progress.nextTitle, 0);
        EXPECT_EQ(TimeScale(), 1.f);
        Leave(0);
    }
}

}  // namespace
