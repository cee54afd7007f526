// Hints on a built level (6 x 3 x 3 cells): which cells blink in which colour, the pieces cut
// for a hint only, and the block given back exactly as it was once the blinking is over.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "carving/CarvingFixture.h"
#include "carving/CellComponents.h"
#include "engine/render/MeshRenderer.h"
#include "engine/tween/TweenManager.h"

namespace {

using engine::GameObject;
using engine::Ref;
using game::GlobalMgr;
using Names = std::vector<std::string>;

// Builds a block and a single plan from lists of cell names, asks the page for a hint and looks at
// which cells then draw themselves with the select material. Plain cells are named 1 to 54, and a
// cut piece adds its cuts to the name, as in 2_621. Carve must run before the hint, and the live
// names are noted in between, so that the block can be compared once the hint has ended. A
// listening mediator tells a hint apart from the call to finish the level.
constexpr int kCells = 6 * 3 * 3;
// A hint's two blinks and its end steps.
constexpr double kHintSeconds = 2.7;

// Gives the names in rising order with the extra ones at the end. Block({2}, {"2_621"}) is 1, 3, 4
// and so on up to 54, then "2_621": cube 2 is there as one piece only.
Names Block(std::initializer_list<int> without = {}, Names extra = {}) {
    Names names;
    for (int i = 1; i <= kCells; ++i)
        if (std::find(without.begin(), without.end(), i) == without.end()) names.push_back(std::to_string(i));
    names.insert(names.end(), extra.begin(), extra.end());
    return names;
}

// Keeps the name of each "TipCombine" it receives, the call a matching block makes. An empty list
// thus proves that a hint did not count as a finish.
class TipProbe : public engine::mvc::Mediator {
public:
    TipProbe() : Mediator("TipProbe", {}) {}
    std::vector<std::string> ListNotificationInterests() const override { return {"TipCombine"}; }
    void HandleNotification(const engine::mvc::Notification& n) override { heard.push_back(n.name); }
    std::vector<std::string> heard;
};

class HintTest : public carving_test::LevelPageFixture {
protected:
    void SetUp() override {
        LevelPageFixture::SetUp();
        // A failed ASSERT in the base leaves just the base's SetUp, so without this return the
        // code would go on with a level that may not have been built.
        if (HasFatalFailure()) return;
        probe = std::make_shared<TipProbe>();
        engine::mvc::Facade::Current()->RegisterMediator(probe);
    }
    // Made lists the pieces that must exist, live those still standing. A piece in made but not in
    // live exists as a removed one, such as 2_621 in the row where the plan needs cube 2 whole.
    void Carve(const Names& made, const Names& live, Names plan) {
        page->RestAllWood(false);
        if (!made.empty()) page->MakeDataCube(made, false);
        // The second argument is true just when the call before has already made pieces. Then this
        // call narrows the block down to the live names.
        page->MakeDataCube(live, !made.empty());
        game::ToolProxy::ConfigPlan p;
        p.ObjIndex = std::move(plan);
        proxy->configJson->WinDetail = {p};
    }
    // The order of the grid list is kept, because the restore check compares order as well as
    // content.
    static Names LiveNames() {
        Names names;
        for (const auto& cell : GlobalMgr::Instance()->gridList())
            if (cell) names.push_back(cell->name());
        return names;
    }
    Ref<GameObject> Child(std::string_view name) const {
        auto& t = proxy->combineMesh()->transform();
        for (int i = 0; i < t.childCount(); ++i)
            if (t.GetChild(i)->gameObject().name() == name) return Ref<GameObject>(&t.GetChild(i)->gameObject());
        return {};
    }
    // The names whose cells draw themselves with the select material now.
    std::set<std::string> Blinking() const {
        std::set<std::string> names;
        auto& t = proxy->combineMesh()->transform();
        for (int i = 0; i < t.childCount(); ++i) {
            GameObject& cell = t.GetChild(i)->gameObject();
            // The cells of a resting block have their own renderers switched off, so one that is
            // active, enabled and wearing the select material belongs to the hint.
            auto renderer = cell.GetComponent<engine::MeshRenderer>();
            if (cell.activeSelf() && renderer && renderer->enabled() && renderer->sharedMaterial() == proxy->selectMat)
                names.insert(cell.name());
        }
        return names;
    }
    static bool Hinting() { return engine::TweenManager::Current()->IsTweening(game::kHelpSequenceTween); }
    // Runs the hint to its end and checks the block is as it was: the same live names in the same
    // order, nothing drawn by itself, nothing left of the hint's cuts.
    void ExpectRestoredAfter(const Names& before) {
        RunFor(kHintSeconds);
        EXPECT_FALSE(Hinting());
        EXPECT_EQ(LiveNames(), before);
        EXPECT_TRUE(Blinking().empty());
        EXPECT_TRUE(proxy->spliteTempObj.empty());
        auto& t = proxy->combineMesh()->transform();
        // Removed cells remain as children, so both directions are checked: live ones must be
        // active and the others inactive. That also catches a cut piece the hint left switched on.
        for (int i = 0; i < t.childCount(); ++i) {
            GameObject& cell = t.GetChild(i)->gameObject();
            const bool live = std::find(before.begin(), before.end(), cell.name()) != before.end();
            EXPECT_EQ(cell.activeSelf(), live) << cell.name();
            if (auto renderer = cell.GetComponent<engine::MeshRenderer>()) {
                EXPECT_FALSE(renderer->enabled()) << cell.name();
                if (live) {
                    EXPECT_EQ(renderer->sharedMaterial(), proxy->normalMat) << cell.name();
                }
            }
        }
    }

    std::shared_ptr<TipProbe> probe;
};

// Seven cells are missing: 1 to 6 and 54. The pick, 54, takes one of the five places and the first
// four of the rest fill the others, so 5 and 6 do not blink.
TEST_F(HintTest, AtMostFiveRedCellsBlinkThePickedOneAmongThem) {
    // Seven removed cells the plan needs; the top back one is the pick, though it comes last.
    Carve({}, Block({1, 2, 3, 4, 5, 6, kCells}), Block());
    const Names before = LiveNames();
    page->ProcessAnalysis(true);
    EXPECT_TRUE(Hinting());
    EXPECT_EQ(Blinking(), (std::set<std::string>{std::to_string(kCells), "1", "2", "3", "4"}));
    EXPECT_EQ(proxy->selectMat->GetInt("_ZTest"), 8);
    EXPECT_EQ(proxy->selectMat->GetColor(engine::ShaderProperty::kColor).a, 1.f);
    EXPECT_TRUE(probe->heard.empty());
    ExpectRestoredAfter(before);
}

// The names are walked in order, and a cell further up, back or right than the current pick
// replaces it. Numbers run along x first, 6 to a row and 18 to a layer, so 54 is (5, 2, 2) and 53
// is (4, 2, 2). From 1, 53 and 54 the pick moves to 53 and then to 54.
TEST_F(HintTest, TheSortPicksTheLastNameFurtherUpBackOrRight) {
    struct Case {
        Names in;
        std::string front;
    } cases[] = {
        {{"1", std::to_string(kCells - 1), std::to_string(kCells)}, std::to_string(kCells)},
        {{std::to_string(kCells), std::to_string(kCells - 1)}, std::to_string(kCells)},
        {{std::to_string(kCells), "1", "2"}, std::to_string(kCells)},
        // Further right is enough, though lower and nearer: cell 37 is (0, 0, 2), cell 6 (5, 0, 0).
        {{"37", "6"}, "6"},
        // A name without a cell is never the pick.
        {{"1", "nothing"}, "1"},
        {{}, ""},
    };
    for (Case& c : cases) {
        // The sort works in place, so it gets a copy and the row's own list stays as the measure
        // for the order.
        Names names = c.in;
        page->SortByXYZ(names);
        ASSERT_EQ(names.size(), c.in.size());
        if (names.empty()) continue;
        EXPECT_EQ(names.front(), c.front);
        // The others keep their order.
        Names rest = c.in;
        rest.erase(std::find(rest.begin(), rest.end(), c.front));
        EXPECT_EQ(Names(names.begin() + 1, names.end()), rest);
    }
}

// Green marks something to take away, red something the plan needs that is gone. If the plan keeps
// just 2_621 of a whole cube 2, the piece 2_620 has to go, so the cube is cut for the hint and
// 2_620 blinks green.
TEST_F(HintTest, RedAndGreenHintsShowTheirCellsAndGiveTheBlockBack) {
    struct Case {
        const char* what;
        Names made, live, plan;
        std::set<std::string> blinking;
        bool green;
    };
    const Case cases[] = {
        {"a live cell beyond the plan", {}, Block({1}), Block({1, 2}), {"2"}, true},
        {"of several live cells beyond the plan, the picked one", {}, Block(), Block({1, kCells}), {std::to_string(kCells)}, true},
        {"a one-cut plan piece of a whole cube: the other piece, cut for the hint",
         {},
         Block(),
         Block({2}, {"2_621"}),
         {"2_620"},
         true},
        {"a removed piece of a cube the plan needs whole",
         Block({2}, {"2_620", "2_621"}),
         Block({2}, {"2_620"}),
         Block(),
         {"2_621"},
         false},
        {"a two-cut plan piece of a removed cube, cut for the hint", {}, Block({5}), Block({5}, {"5_531_621"}), {"5_531_621"}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Carve(c.made, c.live, c.plan);
        const Names before = LiveNames();
        // The count is read again in the middle of the hint, while its cuts still exist, because a
        // temporary cut must not change it.
        const int unsplit = GlobalMgr::Instance()->unSplitNum;
        page->ProcessAnalysis(true);
        EXPECT_EQ(Blinking(), c.blinking);
        // The blink starts from black and glows up to the colour.
        RunFor(0.3);
        const engine::Color glow = proxy->selectMat->GetColor(engine::ShaderProperty::kEmissionColor);
        EXPECT_GT(glow.r + glow.g + glow.b, 0.f);
        // The glow tells the two kinds apart: more green than red for a piece to remove, and not
        // so for a missing one.
        EXPECT_EQ(glow.g > glow.r, c.green);
        EXPECT_EQ(GlobalMgr::Instance()->unSplitNum, unsplit);
        ExpectRestoredAfter(before);
        EXPECT_TRUE(probe->heard.empty());
    }
}

// Block ignores the order of the numbers left out, so both lists are the same and nothing differs
// from the plan. The page then sends the finish call and sets finishWin in place of a hint.
TEST_F(HintTest, AMatchingBlockBlinksNothingAndAsksForTheFinish) {
    Carve({}, Block({1, 2}), Block({2, 1}));
    page->ProcessAnalysis(true);
    EXPECT_FALSE(Hinting());
    EXPECT_TRUE(Blinking().empty());
    EXPECT_EQ(probe->heard, Names{"TipCombine"});
    EXPECT_TRUE(proxy->finishWin);
}

TEST_F(HintTest, NoPlansOrNothingToShowBlinksNothing) {
    Carve({}, Block(), {});
    // Carve always writes one plan, even an empty one, so the list is emptied afterwards to get a
    // level with no plan at all.
    proxy->configJson->WinDetail.clear();
    EXPECT_EQ(page->ProcessAnalysis(true), 0);
    EXPECT_FALSE(Hinting());
    EXPECT_TRUE(probe->heard.empty());
}

// The plan needs cube 2 cut, so there are temporary pieces to clear away when the hint is broken
// off.
TEST_F(HintTest, TheBackButtonEndsAHintAtOnceWithTheBlockGivenBack) {
    Carve({}, Block(), Block({2}, {"2_621"}));
    const Names before = LiveNames();
    page->ProcessAnalysis(true);
    ASSERT_TRUE(Hinting());
    // Passing true lets the end steps run as part of the kill. The checks follow without a single
    // frame, so the block has to be back when this call returns.
    engine::TweenManager::Current()->Kill(game::kHelpSequenceTween, true);
    EXPECT_EQ(LiveNames(), before);
    EXPECT_TRUE(proxy->spliteTempObj.empty());
}

}  // namespace
