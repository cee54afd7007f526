// The carving page's undo history: recording and its cap, undo of cuts and removals by the names
// of the scene, the rebuild of pieces in the order their cuts were made, reset, and the stars.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "carving/CarvingFixture.h"
#include "carving/CellComponents.h"
#include "data/GameConfigs.h"
#include "data/GlobalData.h"
#include "engine/render/MeshFilter.h"

namespace {

using engine::GameObject;
using engine::Ref;
using game::GlobalMgr;
using Mode = game::ToolProxy::CutLineMode;

class UndoTest : public carving_test::LevelPageFixture {
protected:
    static Ref<GameObject> Live(std::string_view name) {
        for (const auto& cell : GlobalMgr::Instance()->gridList())
            if (cell && cell->name() == name) return cell;
        return {};
    }
    // The live piece whose name has the given label among its parts and starts with `from`'s.
    static std::string PieceWith(const std::string& from, const std::string& label) {
        for (const auto& cell : GlobalMgr::Instance()->gridList())
            if (cell && cell->name().rfind(from.substr(0, from.find('_')) + "_", 0) == 0 &&
                cell->name().find("_" + label) != std::string::npos)
                return cell->name();
        return {};
    }
    // A whole cut as the line tool makes it: the scene recorded, then the split.
    void Cut(const std::string& name, int a, int b) {
        page->ReadyRecordScene();
        page->CutCubeLine(name, a, b);
    }
    // The piece's corners in world space, rounded, as a set.
    static std::set<std::array<long, 3>> Corners(const Ref<GameObject>& object) {
        std::set<std::array<long, 3>> corners;
        auto filter = object ? object->GetComponent<engine::MeshFilter>() : Ref<engine::MeshFilter>();
        if (!filter || !filter->mesh) return corners;
        for (const auto& v : filter->mesh->vertices()) {
            const auto w = object->transform().TransformPoint(v);
            corners.insert({std::lround(w.x * 1e4), std::lround(w.y * 1e4), std::lround(w.z * 1e4)});
        }
        return corners;
    }

};

TEST_F(UndoTest, ACutCountsNoOperationAndItsUndoRestoresTheSceneBeforeIt) {
    const auto before = GridNames();
    Cut("1", 6, 0);
    ASSERT_EQ(proxy->recordList.size(), 1u);
    EXPECT_EQ(proxy->recordList[0].mode, Mode::Cut);
    EXPECT_EQ(proxy->handleCount, 0);
    EXPECT_NE(GridNames(), before);
    page->OnRevokeClick(true);
    EXPECT_EQ(GridNames(), before);
    EXPECT_TRUE(proxy->recordList.empty());
    EXPECT_EQ(proxy->revokeCount, 1);
    EXPECT_EQ(proxy->handleCount, 0);
    EXPECT_TRUE(proxy->boxMode);
    EXPECT_TRUE(proxy->spliteTempObj.empty());
    EXPECT_TRUE(Live("1"));
    // No piece is left under the holder, shown or hidden.
    auto& holder = proxy->combineMesh()->transform();
    for (int i = 0; i < holder.childCount(); ++i)
        EXPECT_EQ(holder.GetChild(i)->gameObject().name().find('_'), std::string::npos) << holder.GetChild(i)->gameObject().name();
}

// The name sorts the cut labels; the rebuild must cut in the order the player did, or the piece
// an undo brings back may have another shape under the same name.
TEST_F(UndoTest, AnUndoRebuildsPiecesInTheOrderTheirCutsWereMade) {
    Cut("1", 6, 0);
    const std::string first = PieceWith("1", "60");
    ASSERT_FALSE(first.empty());
    Cut(first, 1, 0);
    const std::string second = PieceWith("1", "10");
    ASSERT_FALSE(second.empty());
    // The name sorts "10" before "60"; the cuts were made the other way round.
    const std::string third = second;
    ASSERT_EQ(proxy->cutHistory[third].size(), 2u);
    EXPECT_EQ(proxy->cutHistory[third][0].substr(0, 2), "60");
    EXPECT_EQ(proxy->cutHistory[third][1].substr(0, 2), "10");
    EXPECT_LT(third.find("_10"), third.find("_60"));
    const auto scene = GridNames();
    std::map<std::string, std::set<std::array<long, 3>>> shapes;
    for (const auto& name : scene) shapes[name] = Corners(Live(name));

    Cut("2", 6, 0);
    page->OnRevokeClick(true);
    EXPECT_EQ(GridNames(), scene);
    for (const auto& name : scene) EXPECT_EQ(Corners(Live(name)), shapes[name]) << name;
}

TEST_F(UndoTest, WithTheLineToolOnARemovalIsNotUndoneTheToolGoesBackToBoxSelection) {
    page->SetSelectMode({"5"});
    page->SelectCubeRemove(false);
    const auto after = GridNames();
    page->EnableDrawLine();
    ASSERT_FALSE(proxy->boxMode);
    page->OnRevokeClick(true);
    EXPECT_TRUE(proxy->boxMode);
    EXPECT_EQ(GridNames(), after);
    EXPECT_EQ(proxy->recordList.size(), 1u);
    EXPECT_EQ(proxy->revokeCount, 0);
    // In box selection the same press undoes it.
    page->OnRevokeClick(true);
    EXPECT_TRUE(Live("5"));
    EXPECT_TRUE(proxy->recordList.empty());
}

TEST_F(UndoTest, ThirtyOneRemovalsKeepThirtyRecordsAndThirtyUndosEmptyTheHistory) {
    const auto all = GridNames();
    std::vector<std::string> removed;
    for (const auto& name : all) {
        if (removed.size() == 31) break;
        page->SetSelectMode({name});
        page->SelectCubeRemove(false);
        removed.push_back(name);
    }
    ASSERT_EQ(removed.size(), 31u);
    EXPECT_EQ(proxy->recordList.size(), 30u);
    for (int i = 0; i < 30; ++i) page->OnRevokeClick(true);
    EXPECT_TRUE(proxy->recordList.empty());
    // Back to the scene after the first removal: the first cell stays gone.
    EXPECT_EQ(GridNames().size(), all.size() - 1);
    EXPECT_FALSE(Live(removed.front()));
    EXPECT_EQ(proxy->handleCount, 1);
    EXPECT_EQ(proxy->revokeCount, 30);
}

TEST_F(UndoTest, TheCapDropsTheOldestAndNeverLeavesARemoveWithoutItsCut) {
    for (int i = 0; i < 31; ++i) page->RecordSceneCube(Mode::Normal);
    EXPECT_EQ(proxy->recordList.size(), 30u);
    EXPECT_EQ(proxy->recordList.front().handle, 1);
    EXPECT_EQ(proxy->handleCount, 31);

    proxy->recordList.clear();
    page->RecordSceneCube(std::vector<std::string>{"1"});  // a cut ...
    page->RecordSceneCube(Mode::Remove);                   // ... and two removals of its pieces
    page->RecordSceneCube(Mode::Remove);
    for (int i = 0; i < 28; ++i) page->RecordSceneCube(Mode::Normal);
    ASSERT_EQ(proxy->recordList.size(), 28u);  // the cut went, and both removals with it
    EXPECT_EQ(proxy->recordList.front().mode, Mode::Normal);

    // Two resets in a row record once; a reset on an empty history records nothing.
    proxy->recordList.clear();
    page->RecordSceneCube(Mode::Rest);
    EXPECT_TRUE(proxy->recordList.empty());
    page->RecordSceneCube(Mode::Normal);
    page->RecordSceneCube(Mode::Rest);
    page->RecordSceneCube(Mode::Rest);
    EXPECT_EQ(proxy->recordList.size(), 2u);
}

TEST_F(UndoTest, ResetShowsEveryWholeCellDropsThePiecesAndZeroesTheCounters) {
    const auto whole = GridNames();
    page->SetSelectMode({"3"});
    page->SelectCubeRemove(false);
    Cut("1", 6, 0);
    page->SetCutMode(false);
    page->EnableBoxSelect(false, false);
    const auto carved = GridNames();
    proxy->handleCount = 7;
    proxy->revokeCount = 2;
    page->RestAllWood(true);
    EXPECT_EQ(GridNames(), whole);
    EXPECT_EQ(proxy->handleCount, 0);
    EXPECT_EQ(proxy->revokeCount, 0);
    ASSERT_EQ(proxy->recordList.size(), 3u);
    EXPECT_EQ(proxy->recordList.back().mode, Mode::Rest);
    EXPECT_EQ(proxy->recordList.back().handle, 7);
    EXPECT_EQ(page->StarsFor(proxy->handleCount, proxy->revokeCount, 5, 0), 3);
    // Undoing the reset gives back the count it recorded; the undo itself counts.
    page->OnRevokeClick(true);
    EXPECT_EQ(proxy->handleCount, 7);
    EXPECT_EQ(proxy->revokeCount, 1);
    EXPECT_FALSE(Live("3"));
    EXPECT_EQ(GridNames(), carved);
}

// Each row: operations and undos against the stage's limits, and the stars.
TEST_F(UndoTest, StarsFollowTheCountsAgainstTheStagesLimits) {
    auto& stages = game::GlobalData::Get().stageIdToId;
    stages[GlobalMgr::Instance()->nowLevel] = 9103;
    auto& rows = game::GameConfigs::Get().stageConfig;
    rows["9103"] = {{"handle", "5"}, {"revoke", "0"}};
    const struct Row {
        int handle, revoke, stars;
    } table[] = {{0, 0, 3}, {5, 0, 3}, {5, 1, 2}, {4, 3, 2}, {6, 0, 1}, {6, 9, 1}, {30, 0, 1}};
    for (const Row& row : table) {
        proxy->handleCount = row.handle;
        proxy->revokeCount = row.revoke;
        EXPECT_EQ(page->GetFinishRate(), row.stars) << row.handle << " operations, " << row.revoke << " undos";
    }
    rows["9103"] = {{"handle", 5}, {"revoke", 1}};  // numbers read as well as texts
    proxy->handleCount = 5, proxy->revokeCount = 1;
    EXPECT_EQ(page->GetFinishRate(), 3);
    rows.erase("9103");
    EXPECT_EQ(page->GetFinishRate(), 0);  // a stage missing from the table scores nothing
    stages.erase(GlobalMgr::Instance()->nowLevel);
    EXPECT_EQ(page->GetFinishRate(), 0);
}

TEST_F(UndoTest, TheSwitchesNotificationSetsThreeOrFour) {
    proxy->moveMode = true;
    engine::mvc::Facade::Current()->SendNotification(
        game::kSetWoodHandleNotification, engine::Value::List({engine::Value(false), engine::Value(false), engine::Value(true)}));
    EXPECT_FALSE(proxy->canClickDown);
    EXPECT_FALSE(proxy->canRotateScreen);
    EXPECT_TRUE(proxy->canRaycast);
    EXPECT_TRUE(proxy->canRemove);
    EXPECT_FALSE(proxy->moveMode);
    engine::mvc::Facade::Current()->SendNotification(
        game::kSetWoodHandleNotification,
        engine::Value::List({engine::Value(true), engine::Value(true), engine::Value(false), engine::Value(false)}));
    EXPECT_TRUE(proxy->canClickDown);
    EXPECT_FALSE(proxy->canRemove);
}

}  // namespace
