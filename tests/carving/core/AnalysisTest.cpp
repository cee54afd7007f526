// The solution check in finish mode on a built level (6 x 3 x 3 cells): which plan the block is
// held to, whether it is won, and whether the closest plan needs cells that cutting can no
// longer give; and the search for a piece on the way to a plan piece.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "carving/CarvingFixture.h"
#include "carving/CellComponents.h"

namespace {

using game::GlobalMgr;
using Names = std::vector<std::string>;

constexpr int kCells = 6 * 3 * 3;

// Cells 1..kCells without the given ones, then the extra names.
Names Block(std::initializer_list<int> without = {}, Names extra = {}) {
    Names names;
    for (int i = 1; i <= kCells; ++i)
        if (std::find(without.begin(), without.end(), i) == without.end()) names.push_back(std::to_string(i));
    names.insert(names.end(), extra.begin(), extra.end());
    return names;
}

Names Reversed(Names names) {
    std::reverse(names.begin(), names.end());
    return names;
}

game::ToolProxy::ConfigPlan Plan(Names names) {
    game::ToolProxy::ConfigPlan plan;
    plan.ObjIndex = std::move(names);
    return plan;
}

class AnalysisTest : public carving_test::LevelPageFixture {
protected:
    // The block: `made` shown first (so their pieces exist under the holder), then exactly `live`.
    void Carve(const Names& made, const Names& live) {
        if (!made.empty()) page->MakeDataCube(made, false);
        page->MakeDataCube(live, !made.empty());
    }
    static Names LiveNames() {
        Names names;
        for (const auto& cell : GlobalMgr::Instance()->gridList())
            if (cell) names.push_back(cell->name());
        return names;
    }

};

struct FinishCase {
    const char* what;
    Names made;  // shown before the live set, to leave removed pieces behind
    Names live;
    std::vector<game::ToolProxy::ConfigPlan> plans;
    int result;
    bool win;
    bool dismiss;
    Names error;  // the result plan's, after the cut list is taken out
    Names lack;
};

TEST_F(AnalysisTest, FinishModeHoldsTheBlockToTheMatchingOrClosestPlan) {
    const FinishCase cases[] = {
        {"the plan's names in another order", {}, Block({1, 2}), {Plan(Reversed(Block({1, 2})))}, 0, true, false, {}, {}},
        {"an exact match after a plan that scores more",
         {},
         Block({1, 2}),
         {Plan(Block()), Plan(Reversed(Block({1, 2})))},
         1,
         true,
         false,
         {},
         {}},
        {"two plans with the best score: the earlier",
         {},
         Block({1, 2}),
         {Plan(Block({5, 6})), Plan(Block({1, 3})), Plan(Block({1, 4}))},
         1,
         false,
         true,
         {"2"},
         {"3"}},
        {"every plan scores 0: plan 0",
         {},
         Block({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18}),
         {Plan({"1", "2"}), Plan({"3", "4", "5"})},
         0,
         false,
         true,
         {"1", "2"},
         Block({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18})},
        {"no plans", {}, Block(), {}, 0, false, false, {}, {}},
        {"one live cell beyond the plan", {}, Block({1, 2}), {Plan(Block({1, 2, 3}))}, 0, false, false, {}, {"3"}},
        {"a one-cut plan piece whose cube is whole", {}, Block({1}), {Plan(Block({1, 2}, {"2_621"}))}, 0, false, false, {},
         {"2_621"}},
        {"a whole cell the plan needs was removed", {}, Block({1, 2}), {Plan(Block({1}))}, 0, false, true, {"2"}, {}},
        {"one of two pieces of a cube the plan needs whole was removed",
         Block({2}, {"2_620", "2_621"}),
         Block({2}, {"2_620"}),
         {Plan(Block())},
         0,
         false,
         true,
         {"2_621"},
         {"2_620"}},
        // Cell 12's removed piece is no piece of cell 2.
        {"a removed cell whose number ends another cell's",
         Block({12}, {"12_620", "12_621"}),
         Block({2, 12}, {"12_620"}),
         {Plan(Block({12}, {"12_620"}))},
         0,
         false,
         true,
         {"2"},
         {}},
        {"a two-cut plan piece that the live cell can still give",
         {},
         Block(),
         {Plan(Block({5}, {"5_531_621"}))},
         0,
         false,
         false,
         {},
         {}},
        {"a two-cut plan piece on the way from a live piece",
         Block({5}, {"5_530", "5_531"}),
         Block({5}, {"5_530", "5_531"}),
         {Plan(Block({5}, {"5_531_621"}))},
         0,
         false,
         false,
         {},
         {"5_530"}},
        {"a two-cut plan piece whose cube was removed",
         {},
         Block({5}),
         {Plan(Block({5}, {"5_531_621"}))},
         0,
         false,
         true,
         {"5_531_621"},
         {}},
    };
    for (const FinishCase& c : cases) {
        SCOPED_TRACE(c.what);
        page->RestAllWood(false);
        Carve(c.made, c.live);
        ASSERT_EQ(LiveNames().size(), c.live.size());
        proxy->configJson->WinDetail = c.plans;
        proxy->finishWin = true;
        proxy->dismissCube = !c.dismiss;
        EXPECT_EQ(page->ProcessAnalysis(false), c.result);
        EXPECT_EQ(proxy->finishWin, c.win);
        if (!c.win) {
            EXPECT_EQ(proxy->dismissCube, c.dismiss);
        }
        const auto& analysis = page->lastAnalysis();
        if (c.plans.empty()) {
            EXPECT_TRUE(analysis.plans.empty());
            continue;
        }
        ASSERT_GT(analysis.plans.size(), static_cast<std::size_t>(c.result));
        EXPECT_EQ(analysis.plans[c.result].error, c.error);
        EXPECT_EQ(analysis.plans[c.result].lack, c.lack);
        // The check reads the block; it changes nothing of it.
        EXPECT_EQ(LiveNames().size(), c.live.size());
    }
}

TEST_F(AnalysisTest, TheMeasureCountsLivePlanNamesAndWholeCubesOfOneCutPieces) {
    // Plan 0: 51 live names. Plan 1: 51 live names, a removed cell and a one-cut piece of a whole
    // cube: 52. Plan 2: 50 live names and two such pieces: 52 too, so the earlier plan 1 is closest.
    page->RestAllWood(false);
    Carve({}, Block({1, 2}));
    proxy->configJson->WinDetail = {Plan(Block({1, 2, 3}, {"1_621"})), Plan(Block({2, 3}, {"3_620"})),
                                    Plan(Block({1, 2, 3, 4}, {"3_620", "4_531"}))};
    EXPECT_EQ(page->ProcessAnalysis(false), 1);
    const auto& plans = page->lastAnalysis().plans;
    ASSERT_EQ(plans.size(), 3u);
    EXPECT_EQ(plans[0].score, 51);
    EXPECT_EQ(plans[0].count, 51);
    EXPECT_EQ(plans[0].error, Names{"1_621"});
    EXPECT_EQ(plans[0].lack, Names{"3"});
    EXPECT_EQ(plans[1].score, 52);
    EXPECT_EQ(plans[1].count, 51);
    EXPECT_EQ(plans[1].error, Names{"1"});
    EXPECT_EQ(plans[1].lack, Names{"3_620"});
    EXPECT_EQ(plans[2].score, 52);
    EXPECT_EQ(plans[2].count, 50);
    EXPECT_EQ(plans[2].lack, (Names{"3_620", "4_531"}));
    EXPECT_FALSE(proxy->finishWin);
    EXPECT_TRUE(proxy->dismissCube);
}

TEST_F(AnalysisTest, TheSelectedLookIsClearedTheSelectionKept) {
    page->SetSelectMode({"5", "6"});
    const auto selected = proxy->selectGrid;
    page->ProcessAnalysis(false);
    for (const auto& cell : GlobalMgr::Instance()->gridList())
        if (auto draw = cell->GetComponent<game::DrawOnModel>()) {
            EXPECT_FALSE(draw->selectMode) << cell->name();
        }
    EXPECT_EQ(proxy->selectGrid, selected);
}

TEST(IsProcessCube, FindsTheFirstLivePieceOnTheWayToTheTarget) {
    struct Case {
        const char* target;
        Names live;
        std::optional<std::string> found;
    } cases[] = {
        {"5_531_621", {"4", "5_531", "5_530"}, "5_531"},
        {"5_531_621", {"5_530", "5_621", "5_531"}, "5_621"},
        {"5_531_621", {"5", "5_530", "15_531"}, std::nullopt},
        // A whole cell is no piece on the way.
        {"5_531_621", {"5"}, std::nullopt},
        {"5_420_531_621", {"5_420_531", "5_531"}, "5_420_531"},
    };
    for (const Case& c : cases) EXPECT_EQ(game::ToolPageMediator::IsProcessCube(c.target, c.live), c.found) << c.target;
}

}  // namespace
