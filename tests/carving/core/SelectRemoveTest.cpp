// Box selection over the block's grid, the removal of the selection with the merge of split
// cells whose halves both stayed, and the undo of a cut and a removal by the names of the scene.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "carving/CarvingFixture.h"
#include "carving/CellComponents.h"

namespace {

using engine::GameObject;
using engine::Ref;
using game::DrawOnModel;
using game::GlobalMgr;
using Mode = game::ToolProxy::CutLineMode;

class SelectRemoveTest : public carving_test::CarvingFixture {
protected:
    void SetUp() override {
        CarvingFixture::SetUp();
        page = PlayLevel(0, 103);  // a 6 x 3 x 3 block
        ASSERT_TRUE(page && page->built());
        proxy = Proxy();
    }
    static std::vector<std::string> GridNames() {
        std::vector<std::string> names;
        for (const auto& cell : GlobalMgr::Instance()->gridList())
            if (cell) names.push_back(cell->name());
        std::sort(names.begin(), names.end());
        return names;
    }
    static Ref<GameObject> Live(std::string_view name) {
        for (const auto& cell : GlobalMgr::Instance()->gridList())
            if (cell && cell->name() == name) return cell;
        return {};
    }
    // Cell (x, y, z) of the 6 x 3 x 3 block.
    static std::string At(int x, int y, int z) { return std::to_string(1 + x + 6 * y + 18 * z); }
    std::vector<std::string> Selected() const {
        std::vector<std::string> names;
        for (const auto& cell : proxy->selectGrid)
            if (cell) names.push_back(cell->name());
        std::sort(names.begin(), names.end());
        return names;
    }

    std::shared_ptr<game::ToolPageMediator> page;
    std::shared_ptr<game::ToolProxy> proxy;
};

TEST_F(SelectRemoveTest, ABoxSelectsTheCellsBetweenItsCornersOnEveryAxis) {
    // Each row: the two corners (either order on each axis) and the cells between them.
    const struct Row {
        const char* name;
        std::array<int, 3> a, b;
        std::size_t count;
    } rows[] = {
        {"one cell", {2, 1, 1}, {2, 1, 1}, 1},
        {"a row", {0, 0, 0}, {5, 0, 0}, 6},
        {"a row backwards", {5, 0, 0}, {0, 0, 0}, 6},
        {"a box across all axes, corners swapped", {4, 2, 0}, {1, 0, 2}, 4 * 3 * 3},
        {"the whole block", {0, 0, 0}, {5, 2, 2}, 54},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        page->ClearSelectMode();
        page->SetCalcCube({At(row.a[0], row.a[1], row.a[2]), At(row.b[0], row.b[1], row.b[2])});
        EXPECT_EQ(proxy->selectGrid.size(), row.count);
        for (const auto& cell : GlobalMgr::Instance()->gridList()) {
            const bool in = std::find(proxy->selectGrid.begin(), proxy->selectGrid.end(), cell) != proxy->selectGrid.end();
            EXPECT_EQ(cell->GetComponent<DrawOnModel>()->selectMode, in) << cell->name();
            if (!in) continue;
            const auto v = proxy->virtualVecList[cell->name()];
            for (int axis = 0; axis < 3; ++axis) {
                EXPECT_GE(v[axis], std::min(row.a[axis], row.b[axis]));
                EXPECT_LE(v[axis], std::max(row.a[axis], row.b[axis]));
            }
        }
    }
    // Outside box mode nothing is selected.
    page->ClearSelectMode();
    proxy->boxMode = false;
    page->SetCalcCube({At(0, 0, 0), At(5, 2, 2)});
    EXPECT_TRUE(proxy->selectGrid.empty());
}

TEST_F(SelectRemoveTest, ABoxStaysOnTheSideOfThePendingCutItStartedOn) {
    for (const auto& cell : GlobalMgr::Instance()->gridList()) {
        const auto v = proxy->virtualVecList[cell->name()];
        cell->GetComponent<DrawOnModel>()->isPositive = v.x + v.y >= 3;  // a diagonal cut across the front
    }
    page->SetCalcCube({At(5, 2, 0), At(0, 0, 2)});
    ASSERT_FALSE(proxy->selectGrid.empty());
    for (const auto& cell : proxy->selectGrid) EXPECT_TRUE(cell->GetComponent<DrawOnModel>()->isPositive) << cell->name();
    std::size_t positive = 0;
    for (const auto& cell : GlobalMgr::Instance()->gridList()) positive += cell->GetComponent<DrawOnModel>()->isPositive;
    EXPECT_EQ(proxy->selectGrid.size(), positive);
    page->SetCalcCube({At(0, 0, 0), At(5, 2, 2)});  // from the other side
    EXPECT_EQ(proxy->selectGrid.size(), 54 - positive);
}

TEST_F(SelectRemoveTest, RemovingTheSelectionCountsOneOperationAndRecordsTheSceneBefore) {
    const auto before = GridNames();
    page->SetCalcCube({At(0, 0, 0), At(1, 0, 0)});
    page->SelectCubeRemove(true);
    EXPECT_EQ(GridNames().size(), before.size() - 2);
    EXPECT_FALSE(Live(At(0, 0, 0)));
    EXPECT_TRUE(proxy->selectGrid.empty());
    EXPECT_FALSE(proxy->canClickDown);  // for a moment after a tap's removal
    EXPECT_TRUE(proxy->canRaycast);
    ASSERT_EQ(proxy->recordList.size(), 1u);
    EXPECT_EQ(proxy->recordList[0].mode, Mode::Normal);
    EXPECT_EQ(proxy->handleCount, 1);
    for (int i = 0; i < 20; ++i) Step();
    EXPECT_TRUE(proxy->canClickDown);
    page->OnRevokeClick(true);
    EXPECT_EQ(GridNames(), before);
    EXPECT_EQ(proxy->handleCount, 0);
}

// A cut, then a removal of one of its pieces: the split cells whose pieces both stayed are whole
// again; one undo takes back the removal and the cut together, a second the removal before.
TEST_F(SelectRemoveTest, ACutThenARemovalThenTwoUndosRestoreTheScenesByName) {
    page->SetCalcCube({At(5, 2, 2), At(5, 2, 2)});
    page->SelectCubeRemove(false);
    const auto start = GridNames();
    const std::string cell = At(0, 2, 0);
    page->ReadyRecordScene();
    GlobalMgr::Instance()->unSplitNum = 2;
    page->CutCubeLine(cell, 6, 0);
    page->CutCubeLine(At(1, 2, 0), 6, 0);
    ASSERT_EQ(proxy->spliteTempObj.size(), 2u);
    const auto cutScene = GridNames();
    ASSERT_EQ(cutScene.size(), start.size() + 2);
    EXPECT_EQ(proxy->handleCount, 1);

    // Remove one piece of the first cell.
    std::string piece;
    for (const auto& name : cutScene)
        if (name.rfind(cell + "_", 0) == 0) piece = name;
    ASSERT_FALSE(piece.empty());
    page->SetSelectMode({piece});
    page->SelectCubeRemove(false);
    ASSERT_EQ(proxy->recordList.size(), 3u);
    EXPECT_EQ(proxy->recordList.back().mode, Mode::Remove);
    EXPECT_EQ(proxy->handleCount, 2);
    // The second cell lost no half: whole again, its pieces gone.
    EXPECT_TRUE(Live(At(1, 2, 0)));
    for (const auto& name : GridNames()) EXPECT_NE(name.rfind(At(1, 2, 0) + "_", 0), 0u) << name;
    EXPECT_FALSE(Live(cell));
    EXPECT_FALSE(Live(piece));
    EXPECT_TRUE(proxy->spliteTempObj.empty());

    page->OnRevokeClick(true);
    EXPECT_EQ(GridNames(), start);
    EXPECT_EQ(proxy->handleCount, 1);
    EXPECT_EQ(proxy->recordList.size(), 1u);
    page->OnRevokeClick(true);
    auto all = start;
    all.push_back(At(5, 2, 2));
    std::sort(all.begin(), all.end());
    EXPECT_EQ(GridNames(), all);
    EXPECT_EQ(proxy->handleCount, 0);
    EXPECT_EQ(proxy->revokeCount, 2);
    EXPECT_TRUE(proxy->recordList.empty());
}

}  // namespace
