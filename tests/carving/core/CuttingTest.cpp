// Cutting cells along drawn lines: the stroke on a 3 x 3 x 3 block of the canonical cube (snapping,
// labels, cut list, line end, piece names), its failure paths, the texture windows of the cut
// faces, the canonical piece names, and the carving page's bookkeeping and cut mode.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <optional>

#include "carving/CarvingFixture.h"
#include "carving/CellComponents.h"
#include "data/GlobalData.h"
#include "engine/physics/MeshCollider.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/MeshSplitter.h"
#include "support/LogCapture.h"

namespace {

using engine::GameObject;
using engine::Ref;
using engine::Vector3;
using game::DrawOnModel;
using game::GlobalMgr;
using game::PlaneSplitter;

constexpr float kCell = 0.03f;
constexpr float h = kCell / 2;

// Hears what the cutting components say.
class CutProbe : public engine::mvc::Mediator {
public:
    CutProbe() : Mediator("CutProbe", {}) {}
    std::vector<std::string> ListNotificationInterests() const override {
        return {std::string(game::kSetMakegroupStateNotification), std::string(game::kReadyCubeSplitNotification),
                std::string(game::kOnCubeSplitNotification), std::string(game::kOnSplitOverNotification),
                std::string(game::kLineUiGreyNotification)};
    }
    void HandleNotification(const engine::mvc::Notification& n) override {
        heard.push_back(n.name);
        auto* global = GlobalMgr::Instance();
        if (n.name == game::kOnCubeSplitNotification) {
            const auto& list = n.body.AsList();
            std::vector<std::string> names;
            for (const auto& piece : list[1].AsList()) names.push_back(piece.AsObject<GameObject>()->name());
            splits.push_back({list[0].AsObject<GameObject>()->name(), names});
            outstanding.push_back(global->unSplitNum);
            if (auto proxy = page ? page->proxy() : nullptr) pending.push_back(static_cast<int>(proxy->spliteTempObj.size()));
        }
    }
    void Reset() {
        heard.clear(), splits.clear(), outstanding.clear(), pending.clear();
    }
    int Count(std::string_view name) const { return static_cast<int>(std::count(heard.begin(), heard.end(), name)); }
    std::vector<std::string> heard;
    std::vector<std::pair<std::string, std::vector<std::string>>> splits;
    std::vector<int> outstanding, pending;
    std::shared_ptr<game::ToolPageMediator> page;
};

// The block: cells 1..27 of the canonical cube, x fastest, under "Plank/CombineMesh" at the
// origin, the main grid in cell order, and the page proxy's grid positions.
class CutFixture : public testing_support::ScreenFixture {
protected:
    void SetUp() override {
        ScreenFixture::SetUp();
        auto* facade = engine::mvc::Facade::Current();
        GlobalMgr::Instance()->nowLevel = 101;  // the proxy reads a level's record
        proxy = std::make_shared<game::ToolProxy>();
        facade->RegisterProxy(proxy);
        probe = std::make_shared<CutProbe>();
        facade->RegisterMediator(probe);
        BuildBlock();
    }
    void TearDown() override {
        GlobalMgr::Instance()->ZeroData();
        ScreenFixture::TearDown();
    }
    // A fresh block, the stroke state and what the probe heard cleared.
    void BuildBlock() {
        if (plank) engine::DestroyImmediate(plank.get());
        GlobalMgr::Instance()->ZeroData();
        GlobalMgr::Instance()->unSplitNum = 0;
        probe->Reset();
        plank = GameObject::Create("Plank");
        auto holder = GameObject::Create("CombineMesh", &plank->transform());
        const std::shared_ptr<engine::Mesh> mesh = engine::Mesh::CreateCube(kCell);
        for (int z = 0; z < 3; ++z)
            for (int y = 0; y < 3; ++y)
                for (int x = 0; x < 3; ++x) {
                    const int n = 1 + x + 3 * y + 9 * z;
                    auto cell = GameObject::Create(std::to_string(n), &holder->transform());
                    cell->transform().SetLocalPosition({x * kCell, y * kCell, z * kCell});
                    cell->AddComponent<engine::MeshFilter>()->mesh = mesh;
                    cell->AddComponent<engine::MeshCollider>()->sharedMesh = mesh;
                    cell->AddComponent<DrawOnModel>();
                    cell->AddComponent<PlaneSplitter>();
                    GlobalMgr::Instance()->GetMainGrid().push_back(cell);
                    proxy->virtualVecList[cell->name()] = Vector3(x, y, z);
                }
        wood = plank->AddComponent<game::Wood>();
        ASSERT_TRUE(wood->InitData(Cell("1")));
        DrawOnModel::ClearLinePoint();
    }

    Ref<GameObject> Cell(const std::string& name) const {
        for (const auto& cell : GlobalMgr::Instance()->GetMainGrid())
            if (cell && cell->name() == name) return cell;
        return {};
    }
    Vector3 Centre(int n) const {
        const int i = n - 1;
        return {(i % 3) * kCell, ((i / 3) % 3) * kCell, (i / 9) * kCell};
    }
    // A stroke: pressed at `from` on the face of `normal`, dragged through the points, released.
    void Stroke(const Ref<GameObject>& cell, const Vector3& normal, const Vector3& from, const std::vector<Vector3>& drags) {
        auto draw = cell->GetComponent<DrawOnModel>();
        draw->OnPointerDown(from, normal);
        for (const Vector3& p : drags) draw->OnDrag(p);
        draw->OnPointerUp();
    }
    // A short stroke on the top face of a cell from near its corner 6 towards corner 2.
    void Flick(int cell) {
        const Vector3 start = Centre(cell) + Vector3(-h + 0.002f, h, -h + 0.002f);
        const Vector3 dir = glm::normalize(Vector3(1, 0, 1));
        Stroke(Cell(std::to_string(cell)), {0, 1, 0}, start, {start + dir * 0.01f, start + dir * 0.02f});
    }
    std::vector<std::string> GridNames() const {
        std::vector<std::string> names;
        for (const auto& cell : GlobalMgr::Instance()->GetMainGrid())
            if (cell) names.push_back(cell->name());
        return names;
    }

    std::shared_ptr<game::ToolProxy> proxy;
    std::shared_ptr<CutProbe> probe;
    Ref<GameObject> plank;
    Ref<game::Wood> wood;
};

void ExpectNear(const Vector3& a, const Vector3& b) {
    EXPECT_NEAR(a.x, b.x, 1e-4f);
    EXPECT_NEAR(a.y, b.y, 1e-4f);
    EXPECT_NEAR(a.z, b.z, 1e-4f);
}

TEST_F(CutFixture, TheTablesComeFromTheCanonicalCubesVertexOrder) {
    const game::CutStroke& s = DrawOnModel::Shared();
    ASSERT_EQ(s.pointList.size(), 8u);
    const Vector3 corners[8] = {{h, -h, -h}, {h, h, -h}, {h, h, h}, {h, -h, h}, {-h, -h, h}, {-h, h, h}, {-h, h, -h}, {-h, -h, -h}};
    for (int i = 0; i < 8; ++i) ExpectNear(s.pointList[static_cast<std::size_t>(i)], corners[i]);
    EXPECT_EQ(s.normalList.size(), 6u);
    EXPECT_EQ(s.pvList, std::vector<int>{15});
}

// Each row: the drawn cell and face, the press and drag points (world), what the stroke snaps to
// and is labelled, which cells it cuts, where the shown line ends.
TEST_F(CutFixture, StrokesSnapLabelCutAndEndAsTheTableSays) {
    struct Row {
        const char* name;
        int cell;
        Vector3 normal;
        Vector3 press, drag;       // offsets from the cell's centre; drag is in whole cells
        float along;               // how far along the drag direction (world) the finger goes
        std::string label;
        std::vector<int> cut;      // cells, in grid order
        Vector3 lineEnd;           // offset from cell 1's centre
        bool removeMiddle;
    } rows[] = {
        {"a flick on the top ends at the far corner", 7, {0, 1, 0}, {-h + 0.002f, h, -h + 0.002f}, {1, 0, 1}, 0.02f, "62", {1, 4, 7},
         Vector3(h, 2 * kCell + h, h), false},
        {"from the opposite face the same plane has the same label", 1, {0, -1, 0}, {-h + 0.002f, -h, -h + 0.002f}, {1, 0, 1}, 0.02f,
         "62", {1, 4, 7}, Vector3(h, -h, h), false},
        {"past the middle of the third cell: all three and the cells below", 7, {0, 1, 0}, {-h + 0.002f, h, -h + 0.002f}, {1, 0, 1},
         2.5f * kCell * 1.41421356f, "62", {1, 4, 7, 11, 14, 17, 21, 24, 27}, Vector3(2 * kCell + h, 2 * kCell + h, 2 * kCell + h), false},
        {"with the middle cell gone it ends after the first, yet the third is cut", 7, {0, 1, 0}, {-h + 0.002f, h, -h + 0.002f},
         {1, 0, 1}, 2.5f * kCell * 1.41421356f, "62", {1, 4, 7, 11, 14, 21, 24, 27}, Vector3(h, 2 * kCell + h, h), true},
        {"on a back face the label is the front face's, the cut goes through the depth", 1, {0, 0, -1},
         {h - 0.002f, -h + 0.002f, -h}, {-1, 1, 0}, 0.02f, "53", {1, 10, 19}, Vector3(-h, h, -h), false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        BuildBlock();
        if (row.removeMiddle) {
            auto& grid = GlobalMgr::Instance()->GetMainGrid();
            grid.erase(std::find(grid.begin(), grid.end(), Cell("17")));
        }
        const Vector3 press = Centre(row.cell) + row.press;
        const Vector3 dir = glm::normalize(row.drag);
        Stroke(Cell(std::to_string(row.cell)), row.normal, press, {press + dir * 0.5f * row.along, press + dir * row.along});
        const game::CutStroke& s = DrawOnModel::Shared();
        EXPECT_EQ(s.lineName, row.label);
        ExpectNear(s.linePoints2.size() == 2 ? s.linePoints2[1] : Vector3(99), Centre(1) + row.lineEnd);
        std::vector<std::string> expected;
        for (int n = 1; n <= 27; ++n) {
            const bool cut = std::find(row.cut.begin(), row.cut.end(), n) != row.cut.end();
            if (!cut && !(row.removeMiddle && n == 17)) expected.push_back(std::to_string(n));
        }
        for (int n : row.cut)
            for (int k = 0; k < 2; ++k) expected.push_back(std::to_string(n) + "_" + row.label + std::to_string(k));
        EXPECT_EQ(GridNames(), expected);
        EXPECT_EQ(probe->Count(game::kReadyCubeSplitNotification), 1);
        EXPECT_EQ(probe->Count(game::kOnCubeSplitNotification), static_cast<int>(row.cut.size()));
        // Nothing counts the splits down here but the page, which this fixture lacks.
        EXPECT_EQ(GlobalMgr::Instance()->unSplitNum, static_cast<int>(row.cut.size()));
        for (int n : row.cut) EXPECT_FALSE(Cell(std::to_string(n))) << n;
    }
}

TEST_F(CutFixture, ThePositivePieceIsOnThePlaneOfTheLabelsFirstCorner) {
    Flick(7);
    // Label 62: normal (corner 6 - centre) x (corner 2 - centre), (1, 0, -1) / sqrt 2.
    const Vector3 normal = glm::normalize(Vector3(1, 0, -1));
    for (const auto& [name, side] : {std::pair{"7_620", 1.f}, std::pair{"7_621", -1.f}}) {
        auto piece = Cell(name);
        ASSERT_TRUE(piece) << name;
        auto mesh = piece->GetComponent<engine::MeshFilter>()->mesh;
        EXPECT_TRUE(engine::IsClosedMesh(*mesh));
        for (const Vector3& v : mesh->vertices()) EXPECT_GE(glm::dot(v, normal) * side, -1e-6f) << name;
        EXPECT_EQ(piece->GetComponent<engine::MeshCollider>()->sharedMesh, mesh);
        EXPECT_EQ(piece->transform().position(), Centre(7));
    }
    // The cut line stays until the next stroke; the positive flags follow the drawn plane.
    EXPECT_EQ(DrawOnModel::Shared().linePoints2.size(), 2u);
}

TEST_F(CutFixture, StrokesThatCutNothing) {
    const Vector3 start = Centre(7) + Vector3(-h + 0.002f, h, -h + 0.002f);
    struct Case {
        const char* name;
        std::function<void()> act;
    } cases[] = {
        {"a flick shorter than the snap", [&] { Stroke(Cell("7"), {0, 1, 0}, start, {start + Vector3(0.005f, 0, 0.005f)}); }},
        {"the finger turned back after snapping",
         [&] {
             Stroke(Cell("7"), {0, 1, 0}, start,
                    {start + Vector3(0.005f, 0, 0.005f), start + Vector3(0.02f, 0, 0.02f), start + Vector3(-0.01f, 0, -0.01f)});
         }},
        {"released before any drag", [&] { Stroke(Cell("7"), {0, 1, 0}, start, {}); }},
        {"a cell outside the grid: an empty cut list",
         [&] {
             auto& grid = GlobalMgr::Instance()->GetMainGrid();
             auto cell = Cell("7");
             grid.erase(std::find(grid.begin(), grid.end(), cell));
             grid.erase(std::find(grid.begin(), grid.end(), Cell("4")));
             grid.erase(std::find(grid.begin(), grid.end(), Cell("1")));
             Stroke(cell, {0, 1, 0}, start, {start + Vector3(0.005f, 0, 0.005f), start + Vector3(0.02f, 0, 0.02f)});
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BuildBlock();
        const auto before = GridNames();
        c.act();
        EXPECT_EQ(probe->Count(game::kReadyCubeSplitNotification), 0);
        EXPECT_EQ(probe->Count(game::kOnCubeSplitNotification), 0);
        EXPECT_TRUE(DrawOnModel::Shared().linePoints2.empty());
        EXPECT_TRUE(DrawOnModel::Shared().lineName.empty());
        // The tool bar stops and resumes taking touches all the same.
        EXPECT_EQ(probe->heard.front(), game::kSetMakegroupStateNotification);
        EXPECT_EQ(probe->Count(game::kSetMakegroupStateNotification), 2);
        if (std::string_view(c.name).find("outside") == std::string_view::npos) {
            EXPECT_EQ(GridNames(), before);
        }
    }
}

TEST_F(CutFixture, AHalvedFaceStartsNoStrokeAndACarriedCutIsLeftOut) {
    Flick(7);
    ASSERT_TRUE(Cell("7_620"));
    // The piece's top face is halved: three corners, no stroke.
    auto piece = Cell("7_620")->GetComponent<DrawOnModel>();
    EXPECT_EQ(piece->GetSidePoints({0, 1, 0}).size(), 3u);
    piece->OnPointerDown(Centre(7) + Vector3(h - 0.002f, h, -h + 0.004f), {0, 1, 0});
    EXPECT_FALSE(piece->valid);
    // Its +X face is whole: a stroke may start there.
    EXPECT_EQ(piece->GetSidePoints({1, 0, 0}).size(), 4u);
    piece->OnPointerDown(Centre(7) + Vector3(h, 0, 0), {1, 0, 0});
    EXPECT_TRUE(piece->valid);
    DrawOnModel::ClearLinePoint();

    // From cell 17 back across cell 7's pieces along the same plane: the pieces carry the cut.
    probe->splits.clear();
    const Vector3 from = Centre(17) + Vector3(h - 0.002f, h, h - 0.002f);
    Stroke(Cell("17"), {0, 1, 0}, from, {from + Vector3(-0.03f, 0, -0.03f), from + Vector3(-0.055f, 0, -0.055f)});
    std::vector<std::string> split;
    for (const auto& [name, pieces] : probe->splits) split.push_back(name);
    EXPECT_EQ(split, (std::vector<std::string>{"11", "14", "17"}));

    // A programmatic cut a piece already carries counts as done.
    probe->heard.clear();
    GlobalMgr::Instance()->unSplitNum = 1;
    Cell("7_621")->GetComponent<DrawOnModel>()->CutByIndex(6, 2);
    EXPECT_EQ(GlobalMgr::Instance()->unSplitNum, 0);
    EXPECT_EQ(probe->Count(game::kOnSplitOverNotification), 1);
    EXPECT_TRUE(Cell("7_621"));
}

TEST_F(CutFixture, ProgrammaticCutsNameThePiecesAsTheDrawnCutDoes) {
    GlobalMgr::Instance()->unSplitNum = 1;
    Cell("12")->GetComponent<DrawOnModel>()->CutByIndex(6, 2);
    ASSERT_TRUE(Cell("12_620") && Cell("12_621"));
    GlobalMgr::Instance()->unSplitNum = 1;
    Cell("12_621")->GetComponent<DrawOnModel>()->CutByIndex(5, 3);
    EXPECT_TRUE(Cell("12_530_621"));
    EXPECT_TRUE(Cell("12_531_621"));
    double volume = 0;
    for (const std::string name : {"12_620", "12_530_621", "12_531_621"})
        volume += engine::MeshVolume(*Cell(name)->GetComponent<engine::MeshFilter>()->mesh);
    EXPECT_NEAR(volume, kCell * kCell * kCell, 1e-10);
}

TEST_F(CutFixture, ASplitThatCannotBeMadeCountsAsDone) {
    testing_support::ExpectLog warning(engine::LogLevel::Warning, "counted as done");
    auto cell = Cell("4");
    cell->GetComponent<engine::MeshFilter>()->mesh = nullptr;
    Flick(7);
    // Cells 1 and 7 split (the page counts those); cell 4 counted itself down.
    EXPECT_EQ(GlobalMgr::Instance()->unSplitNum, 2);
    EXPECT_TRUE(Cell("4"));
}

TEST(CutFaceWindow, EachFaceDirectionMapsItsBand) {
    struct Row {
        const char* name;
        Vector3 v, m, n, z;
        std::optional<engine::CapWindow> window;
    } rows[] = {
        {"top face, three cells along x and z", {0, 1, 0}, {0, 2, 0}, {2, 2, 2}, {1, 2, 1},
         engine::CapWindow{{0.4f * 0, 0.4f / 3 * 1}, {0.4f, 0.4f / 3}}},
        {"front face, m before n in x", {0, 0, 1}, {0, 0, 2}, {2, 2, 2}, {1, 1, 2},
         engine::CapWindow{{0.4f / 3 * 1, 0}, {0.4f / 3, 0.4f}}},
        {"front face, m after n in x", {0, 0, -1}, {2, 0, 1}, {0, 2, 1}, {1, 1, 1},
         engine::CapWindow{{0.4f / 3 * 1, 0}, {0.4f / 3, 0.4f}}},
        {"side face, m after n in x", {1, 0, 0}, {2, 0, 0}, {0, 0, 2}, {1, 0, 1},
         engine::CapWindow{{0.4f / 3 * 1, 0.4f / 3 * 1}, {0.4f / 3, 0.4f / 3}}},
        {"side face, m before n in x", {-1, 0, 0}, {0, 1, 0}, {1, 0, 0}, {1, 0, 0},
         engine::CapWindow{{0, 0.2f}, {0.4f, 0.2f}}},
        {"half steps round to even", {0, 1, 0}, {0, 0, 0}, {2.5f, 0, 0}, {0, 0, 0},
         engine::CapWindow{{0, 0}, {0.4f, 0.4f / 3}}},
        {"no face direction", {0.3f, 0.3f, 0.3f}, {0, 0, 0}, {1, 1, 1}, {0, 0, 0}, std::nullopt},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const auto window = DrawOnModel::CutFaceWindow(row.v, row.m, row.n, row.z);
        ASSERT_EQ(window.has_value(), row.window.has_value());
        if (!window) continue;
        EXPECT_NEAR(window->start.x, row.window->start.x, 1e-6f);
        EXPECT_NEAR(window->start.y, row.window->start.y, 1e-6f);
        EXPECT_NEAR(window->size.x, row.window->size.x, 1e-6f);
        EXPECT_NEAR(window->size.y, row.window->size.y, 1e-6f);
    }
}

TEST(AdjustName, CellFirstThenTheCutsInAscendingOrder) {
    const std::pair<const char*, const char*> cases[] = {
        {"12", "12"},
        {"12_501", "12_501"},
        {"12_730_210", "12_210_730"},
        {"12_501_731", "12_501_731"},
        {"3_730_210_401", "3_210_401_730"},
        {"12_050_210", "12_50_210"},
        // Cell numbers of 100 and more keep their place, so different pieces keep different names.
        {"640_761_100", "640_100_761"},
        {"640_761_101", "640_101_761"},
        {"640_501_720", "640_501_720"},
        {"640_720_501", "640_501_720"},
        {"1000_731_620_101", "1000_101_620_731"},
        {"12_x_210", "12_x_210"},
    };
    for (const auto& [in, out] : cases) EXPECT_EQ(PlaneSplitter::AdjustName(in), out) << in;
}

// The page: line tool on, one stroke, then the counters and the cut mode after each split.
class PageCutTest : public carving_test::CarvingFixture {};

TEST_F(PageCutTest, EachSplitCountsDownAndTheLastTurnsThePageToThePendingCut) {
    auto page = PlayLevel(0, 103);
    ASSERT_TRUE(page && page->built());
    auto proxy = Proxy();
    auto view = page->page();
    auto probe = std::make_shared<CutProbe>();
    probe->page = page;
    engine::mvc::Facade::Current()->RegisterMediator(probe);

    page->EnableDrawLine();
    EXPECT_FALSE(proxy->boxMode);
    EXPECT_FALSE(proxy->canRotateScreen);
    EXPECT_FALSE(view->btn_finish->interactable);
    auto first = GlobalMgr::Instance()->GetMainGrid().front();
    auto draw = first->GetComponent<DrawOnModel>();
    ASSERT_TRUE(draw && draw->enabled());

    // The block is 6 x 3 x 3: a line on the top face of cell (0, 2, 0), three cells long, runs
    // over (0, 2, 0), (1, 2, 1), (2, 2, 2) and cuts the three layers below it.
    const int topLeft = 1 + 3 * 6 * 0 + 6 * 2;  // cell (0, 2, 0)
    Ref<GameObject> cell;
    for (const auto& c : GlobalMgr::Instance()->GetMainGrid())
        if (c->name() == std::to_string(topLeft)) cell = c;
    ASSERT_TRUE(cell);
    // In the cell's frame (the block may stand turned).
    const engine::Transform& t = cell->transform();
    const Vector3 start = t.TransformPoint(Vector3(-h + 0.002f, h, -h + 0.002f));
    auto cellDraw = cell->GetComponent<DrawOnModel>();
    cellDraw->OnPointerDown(start, t.TransformDirection({0, 1, 0}));
    EXPECT_FALSE(view->makeCanvasGroup->blocksRaycasts);
    const Vector3 dir = t.TransformDirection(glm::normalize(Vector3(1, 0, 1)));
    cellDraw->OnDrag(start + dir * 0.03f);
    cellDraw->OnDrag(start + dir * 0.11f);
    cellDraw->OnPointerUp();

    EXPECT_TRUE(view->makeCanvasGroup->blocksRaycasts);
    ASSERT_EQ(probe->splits.size(), 9u);
    for (std::size_t i = 0; i < probe->outstanding.size(); ++i) {
        EXPECT_EQ(probe->outstanding[i], 8 - static_cast<int>(i));
        EXPECT_EQ(probe->pending[i], static_cast<int>(i) + 1);
    }
    EXPECT_EQ(probe->Count(game::kOnSplitOverNotification), 0);  // the page ended the cut itself
    EXPECT_EQ(probe->Count(game::kLineUiGreyNotification), 1);
    EXPECT_EQ(GlobalMgr::Instance()->unSplitNum, 0);
    // The pending cut: box selection on, cut mode on, the line button usable, one Cut record.
    EXPECT_TRUE(proxy->boxMode);
    EXPECT_TRUE(proxy->canRotateScreen);
    EXPECT_TRUE(view->btn_line->interactable);
    for (const auto& button : {view->btn_back, view->btn_quest, view->btn_finish, view->btn_map, view->btn_revoke})
        EXPECT_FALSE(button->interactable) << button->gameObject().name();
    ASSERT_EQ(proxy->recordList.size(), 1u);
    EXPECT_EQ(proxy->recordList.back().mode, game::ToolProxy::CutLineMode::Cut);
    EXPECT_EQ(static_cast<int>(proxy->recordList.back().objs.size()), proxy->beginCubeNum);
    const std::string piece = std::to_string(topLeft) + "_620";
    ASSERT_TRUE(proxy->virtualVecList.count(piece));
    EXPECT_EQ(proxy->virtualVecList[piece], proxy->virtualVecList[std::to_string(topLeft)]);
    // The same object reported twice is not counted twice.
    page->OnSplitCube(probe->splits.empty() ? Ref<GameObject>() : proxy->spliteTempObj.front().first, {});
    EXPECT_EQ(GlobalMgr::Instance()->unSplitNum, 0);
    EXPECT_EQ(proxy->spliteTempObj.size(), 9u);
    // The positive side of the drawn plane is flagged.
    int positive = 0;
    for (const auto& c : GlobalMgr::Instance()->GetMainGrid()) positive += c->GetComponent<DrawOnModel>()->isPositive;
    EXPECT_GT(positive, 0);
    page->CutLineFinish();
    for (const auto& c : GlobalMgr::Instance()->GetMainGrid()) EXPECT_FALSE(c->GetComponent<DrawOnModel>()->isPositive);

    // Leaving cut mode gives the buttons back (reset only with something to reset).
    page->SetCutMode(false);
    EXPECT_TRUE(view->btn_finish->interactable);
    EXPECT_TRUE(view->btn_rest->interactable);
}

TEST_F(PageCutTest, OnTheFirstTwoLevelsTheLineButtonOnlyLetsTheButtonsGo) {
    game::GlobalData::Get().stageIdToId[101] = 1;
    auto page = PlayLevel(0, 101);
    ASSERT_TRUE(page && page->built());
    auto proxy = Proxy();
    proxy->enableButtons = false;
    page->EnableDrawLine();
    EXPECT_TRUE(proxy->enableButtons);
    EXPECT_TRUE(proxy->boxMode);
}

}  // namespace
