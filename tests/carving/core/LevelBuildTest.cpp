// Every shipped level built headless as a player opens it: its record passes, its block and sub
// parts have the right cells, grid map, colliders and materials, the combined mesh leaves the
// interior out, the outlines are built, and the page leaves nothing behind when it goes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <string>

#include "carving/CarvingFixture.h"
#include "carving/CellComponents.h"
#include "carving/Outliner.h"
#include "framework/screens/ScreenNames.h"
#include "carving/ColliderController.h"
#include "data/GameConfigs.h"
#include "data/GlobalData.h"
#include "engine/json/JsonText.h"
#include "engine/assets/BundleManager.h"
#include "engine/physics/MeshCollider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/LineRenderer.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"
#include "framework/managers/ResMgr.h"
#include "support/LogCapture.h"

namespace {

using carving_test::CarvingFixture;
using engine::GameObject;
using engine::Ref;
using engine::Vector3;

// Edge length of one cell; CheckOutline adds and subtracts half of it, 0.015, around a cell's
// centre to reach its faces.
constexpr float kCell = 0.03f;

// The Check helpers compare the level's record in the proxy with the lists GlobalMgr holds, so
// they need a level that is open at that moment. CheckPlans has to run last because it really cuts
// cells, while the others expect the grid as it was built. A fatal ASSERT inside a helper ends
// just that helper; the test goes on to the next one.
class LevelBuildTest : public CarvingFixture {
protected:
    // The levels are read from the asset names in the set's own bundle rather than from a fixed
    // list, so a newly added level is tested without touching this code. A bundle that doesn't
    // load gives an empty list, which the caller's minimum count then reports.
    std::vector<int> ShippedLevels(int dlcType) {
        std::vector<int> levels;
        auto bundle = context->bundles().Load(game::ResMgr::DLCRuntimeName(dlcType));
        if (!bundle) return levels;
        // Assets whose name yields no level id are passed over.
        for (const std::string& name : bundle->GetAllAssetNames())
            if (auto level = game::GameConfigs::LevelIdOfAsset(name)) levels.push_back(*level);
        return levels;
    }
    // The page goes as the menu takes the player back: its view is destroyed, the level scene
    // unloaded.
    void Leave(int dlcType) {
        // The view goes first and the scene after it. The unload is asynchronous, so the fixture
        // is stepped before the caller looks at what is left.
        engine::mvc::Facade::Current()->SendNotification(game::kDestroyToolMediatorNotification);
        context->scenes().UnloadSceneAsync(dlcType == 0 ? game::kWoodSceneName : game::kOvankSceneName);
        Step(2);
    }
    // A set folds equal names together, which lets CheckCells find duplicates by comparing sizes.
    // Null entries are skipped.
    static std::set<std::string> Names(const game::GlobalMgr::PieceList& cells) {
        std::set<std::string> names;
        for (const auto& cell : cells)
            if (cell) names.insert(cell->name());
        return names;
    }
    // Expects an uncut grid. Editable and fixed cells together must give each number from 1 to nx
    // * ny * nz once, and the grid map must place each number at its own coordinates.
    void CheckCells(const game::ToolProxy& proxy) {
        const auto& config = proxy.configJson->Config;
        auto* global = game::GlobalMgr::Instance();
        const int nx = config.Subsection[0], ny = config.Subsection[1], nz = config.Subsection[2];
        const int count = nx * ny * nz;
        std::set<std::string> all = Names(global->GetMainGrid());
        const std::set<std::string> fixed = Names(global->noEditorList);
        // Compared as sets, so neither the order nor a repeated entry in the record matters.
        EXPECT_EQ(fixed, std::set<std::string>(config.NoEditorCube.begin(), config.NoEditorCube.end()));
        all.insert(fixed.begin(), fixed.end());
        // The union reaches the full count only if no name is missing and none is shared between
        // the two lists: a cell that is both editable and fixed would leave it one short.
        ASSERT_EQ(static_cast<int>(all.size()), count);
        EXPECT_EQ(proxy.beginCubeNum, count - static_cast<int>(fixed.size()));
        ASSERT_EQ(static_cast<int>(proxy.virtualVecList.size()), count);
        for (int n = 1; n <= count; ++n) {
            const std::string name = std::to_string(n);
            EXPECT_TRUE(all.count(name)) << name;
            const Vector3 grid = proxy.virtualVecList.at(name);
            // Numbers start at 1 and run along x first, then y, then z. With nx = 4 and ny = 3,
            // the cell at (2, 1, 1) is 1 + 2 + 4 + 12 = 19.
            EXPECT_EQ(1 + static_cast<int>(grid.x) + nx * static_cast<int>(grid.y) + nx * ny * static_cast<int>(grid.z), n);
        }
        // The lists are walked by pointer so that the address tells below which of the two a cell
        // came from; that decides the expected parent and whether it has a splitter.
        for (const auto* list : {&global->GetMainGrid(), &global->noEditorList})
            for (const auto& cell : *list) {
                SCOPED_TRACE(cell->name());
                const bool editable = list == &global->GetMainGrid();
                EXPECT_EQ(cell->transform().parent()->gameObject().name(), editable ? game::kCombineMeshName : game::kCombineMeshStaticName);
                EXPECT_EQ(cell->layer(), engine::LayerFromName(game::kWoodLayerName));
                auto collider = cell->GetComponent<engine::MeshCollider>();
                ASSERT_TRUE(collider);
                EXPECT_TRUE(collider->convex && collider->enabled());
                ASSERT_TRUE(collider->sharedMaterial);
                EXPECT_EQ(collider->sharedMaterial->name(), game::kDefaultPhysicsName);
                EXPECT_TRUE(cell->GetComponent<game::DrawOnModel>());
                // A splitter must be present on an editable cell and absent from a fixed one.
                EXPECT_EQ(static_cast<bool>(cell->GetComponent<game::PlaneSplitter>()), editable);
                EXPECT_EQ(cell->GetComponent<game::DrawOnModel>()->mergedVert.size(), editable ? 8u : 8u);
                // Seen through the combined mesh only.
                EXPECT_FALSE(cell->GetComponent<engine::MeshRenderer>()->enabled());
            }
    }
    // Cells of the editable set whose six grid neighbours are editable too.
    static int InteriorCells(const game::ToolProxy& proxy) {
        const auto& sub = proxy.configJson->Config.Subsection;
        // With two cells or fewer along an axis, each cell touches the outside on that axis, so
        // none can be interior.
        if (std::any_of(sub.begin(), sub.end(), [](int n) { return n <= 2; })) return 0;
        const std::set<std::string> fixed(proxy.configJson->Config.NoEditorCube.begin(), proxy.configJson->Config.NoEditorCube.end());
        // The bounds have to be tested before the number is formed, because a coordinate past the
        // end gives the number of another cell. In a 3 x 3 x 3 block, (3, 0, 0) would come out as
        // 4, which is really (0, 1, 0).
        auto editable = [&](int x, int y, int z) {
            return x >= 0 && y >= 0 && z >= 0 && x < sub[0] && y < sub[1] && z < sub[2] &&
                   !fixed.count(std::to_string(1 + x + sub[0] * (y + sub[1] * z)));
        };
        // A 3 x 3 x 3 block without fixed cells has one such cell, the middle one. A fixed
        // neighbour counts like the outside, so the cells beside it are not interior.
        int interior = 0;
        for (int z = 0; z < sub[2]; ++z)
            for (int y = 0; y < sub[1]; ++y)
                for (int x = 0; x < sub[0]; ++x)
                    if (editable(x, y, z) && editable(x + 1, y, z) && editable(x - 1, y, z) && editable(x, y + 1, z) &&
                        editable(x, y - 1, z) && editable(x, y, z + 1) && editable(x, y, z - 1))
                        ++interior;
        return interior;
    }
    void CheckBlock(const game::ToolProxy& proxy) {
        ASSERT_TRUE(proxy.obj);
        EXPECT_EQ(proxy.obj->gameObject().name(), game::kPlankName);
        auto holder = proxy.combineMesh();
        ASSERT_TRUE(holder);
        auto mesh = holder->GetComponent<engine::MeshFilter>()->mesh;
        ASSERT_TRUE(mesh);
        const int editable = static_cast<int>(game::GlobalMgr::Instance()->GetMainGrid().size());
        // A cell's cube has 24 vertices, four for each of six faces, and interior cells add none.
        // For a 3 x 3 x 3 block without fixed cells that is 24 * (27 - 1) = 624. The grid must
        // still be uncut, since its size is taken as the number of whole cells.
        EXPECT_EQ(mesh->vertexCount(), 24 * (editable - InteriorCells(proxy)));
        auto renderer = holder->GetComponent<engine::MeshRenderer>();
        EXPECT_TRUE(renderer->enabled());
        EXPECT_EQ(renderer->sharedMaterial(), proxy.normalMat);
        ASSERT_TRUE(proxy.normalMat);
        EXPECT_EQ(proxy.normalMat->shaderName, "Wood");
        EXPECT_TRUE(proxy.normalMat->GetTexture(engine::ShaderProperty::kMainTex));
        EXPECT_TRUE(proxy.normalMat->GetTexture(engine::ShaderProperty::kBumpMap));
        ASSERT_TRUE(proxy.selectMat);
        EXPECT_EQ(proxy.selectMat->shaderName, "Wood/Offset");
        for (const auto& material : {proxy.lineMat, proxy.outlineMat, proxy.cutMat}) EXPECT_TRUE(material);
        auto body = proxy.obj->gameObject().GetComponent<engine::Rigidbody>();
        ASSERT_TRUE(body);
        // The block must neither fall nor be pushed: gravity is off, and position and rotation are
        // both frozen.
        EXPECT_FALSE(body->useGravity);
        EXPECT_EQ(body->constraints, engine::RigidbodyConstraints::FreezeAll);
        // The controller is expected exactly when the record's StaticCenter is something other
        // than "M".
        EXPECT_EQ(static_cast<bool>(proxy.obj->gameObject().GetComponent<game::ColliderController>()),
                  proxy.configJson->Config.StaticCenter != "M");
        EXPECT_TRUE(proxy.flagCollider);
        EXPECT_EQ(proxy.cameraFollow().get(), &proxy.obj->gameObject());
    }
    // The block outline's segments lie on the faces of the editable cells' box, each once.
    void CheckOutline(const game::ToolProxy& proxy) {
        ASSERT_TRUE(proxy.vectorLine);
        const auto& points = proxy.vectorLine->points();
        // Points come in pairs, one pair to a segment. A plain box has twelve edges, so 24 points
        // is the least an outline can have.
        ASSERT_GE(points.size(), 24u);
        ASSERT_EQ(points.size() % 2, 0u);
        // The bounds start inside out, so the first cell sets both of them. Cell positions are
        // centres: centres at -0.03, 0 and 0.03 along an axis give faces at -0.045 and 0.045.
        Vector3 lo{1e9f, 1e9f, 1e9f}, hi{-1e9f, -1e9f, -1e9f};
        for (const auto& cell : game::GlobalMgr::Instance()->GetMainGrid()) {
            const Vector3 p = cell->transform().localPosition();
            lo = glm::min(lo, p - Vector3(kCell / 2));
            hi = glm::max(hi, p + Vector3(kCell / 2));
        }
        std::set<std::string> seen;
        for (std::size_t i = 0; i < points.size(); i += 2) {
            // The midpoint is tested rather than the ends, since a segment running through the
            // block from one face to the opposite one has both ends on faces but its middle
            // inside.
            const Vector3 mid = 0.5f * (points[i] + points[i + 1]);
            bool onFace = false;
            for (int axis = 0; axis < 3; ++axis)
                onFace |= std::abs(mid[axis] - lo[axis]) < 1e-4f || std::abs(mid[axis] - hi[axis]) < 1e-4f;
            EXPECT_TRUE(onFace) << "a segment inside the block at " << mid.x << ", " << mid.y << ", " << mid.z;
            game::LineInfo line;
            // Sorting the coordinates gives a segment the same key whichever way it was drawn;
            // otherwise a repeat in the opposite direction would go unnoticed. For a segment along
            // one axis the sorted points are its own two ends.
            line.v1 = glm::min(points[i], points[i + 1]);
            line.v2 = glm::max(points[i], points[i + 1]);
            line.UpdateKey();
            EXPECT_TRUE(seen.insert(line.key1).second) << "a segment drawn twice";
        }
        EXPECT_TRUE(proxy.vectorLine->gameObject().activeInHierarchy());
        EXPECT_EQ(proxy.vectorLine->drawTransform.get(), proxy.obj.get());
    }
    void CheckSubParts(const game::ToolProxy& proxy, int dlcType) {
        const auto& subs = proxy.configJson->Config.SubParts;
        auto* global = game::GlobalMgr::Instance();
        // The part objects, their cell lists and their outlines are parallel to the record's
        // SubParts and share its index. The sizes are asserted first because the loop indexes all
        // of them with i.
        ASSERT_EQ(proxy.objParts.size(), subs.size());
        ASSERT_EQ(global->subNoEditorList.size(), subs.size());
        ASSERT_EQ(proxy.vectorLineCross.size(), subs.size());
        EXPECT_EQ(proxy.obj2->gameObject().name(), game::kResultParentName);
        for (std::size_t i = 0; i < subs.size(); ++i) {
            const Ref<GameObject>& part = proxy.objParts[i];
            EXPECT_EQ(part->name(), subs[i].CenterRoot);
            EXPECT_EQ(&part->transform().parent()->gameObject(), &proxy.obj2->gameObject());
            engine::Transform* centre = part->transform().Find(game::kCenterRootName);
            ASSERT_TRUE(centre);
            auto renderer = centre->gameObject().GetComponent<engine::MeshRenderer>();
            EXPECT_TRUE(renderer->enabled());
            ASSERT_TRUE(renderer->sharedMaterial());
            EXPECT_EQ(renderer->sharedMaterial()->shaderName, "Wood");
            const auto& cells = global->subNoEditorList[i];
            ASSERT_FALSE(cells.empty());
            // Counts direct children of the part named "UCX": the expansion has one for each cell
            // of the part, the base set none.
            int ucx = 0;
            for (int c = 0; c < part->transform().childCount(); ++c) ucx += part->transform().GetChild(c)->gameObject().name() == "UCX";
            EXPECT_EQ(ucx, dlcType > 0 ? static_cast<int>(cells.size()) : 0);
            for (const auto& cell : cells) {
                // Searching backwards from position 0 can match only at the start, so this tests
                // for the prefix.
                EXPECT_EQ(cell->name().rfind("COL_", 0), 0u);
                EXPECT_EQ(cell->transform().parent()->gameObject().name(), game::kCombineMeshName);
                // Cells of a sub part stay on layer 0, unlike the block's cells, and their drawing
                // component is present but switched off.
                EXPECT_EQ(cell->layer(), 0);
                auto collider = cell->GetComponent<engine::MeshCollider>();
                ASSERT_TRUE(collider);
                EXPECT_TRUE(collider->convex);
                EXPECT_FALSE(cell->GetComponent<game::DrawOnModel>()->enabled());
                EXPECT_FALSE(cell->GetComponent<engine::MeshRenderer>()->enabled());
            }
            EXPECT_GE(proxy.vectorLineCross[i]->points().size(), 24u);
            EXPECT_EQ(proxy.vectorLineCross[i]->drawTransform.get(), &part->transform());
        }
    }
    // A plan names cells of the block, and pieces that cutting such a cell makes: each cut of a
    // piece's name made in turn through the cell's own cutting (as undo and hints rebuild a
    // piece) must end in a piece of exactly that name. Returns how many pieces the plans name.
    int CheckPlans(const game::ToolProxy& proxy) {
        int pieces = 0;
        for (const auto& plan : proxy.configJson->WinDetail)
            for (const std::string& name : plan.ObjIndex) {
                // An underscore separates the cell's number from its cuts. "13_012_231" is cell
                // 13, cut by 012, with the result then cut by 231. A name without an underscore is
                // a whole cell.
                const std::size_t bar = name.find('_');
                const std::string cell = name.substr(0, bar);
                EXPECT_TRUE(proxy.virtualVecList.count(cell)) << name;
                // A whole cell needs no cutting and isn't counted. An unknown cell has already
                // failed above and couldn't be cut.
                if (bar == std::string::npos || !proxy.virtualVecList.count(cell)) continue;
                ++pieces;
                std::string made = cell;
                // The position rests on the underscore before the current cut. For "13_012_231" it
                // is 2 and then 6, where no further underscore is found, so the last cut takes the
                // rest of the name.
                for (std::size_t at = bar; at != std::string::npos;) {
                    const std::size_t next = name.find('_', at + 1);
                    const std::string cut = name.substr(at + 1, next == std::string::npos ? std::string::npos : next - at - 1);
                    // Looked up afresh for each cut, because the next cut applies to the piece the
                    // last one made.
                    auto object = GridObject(made);
                    // Stopping here avoids using a missing object or reading past a short cut. The
                    // name comparison after the loop then fails as well, as the piece was never
                    // finished.
                    if (cut.size() != 3u || !object) {
                        ADD_FAILURE() << name << ": no cut " << cut << " of " << made << " to make";
                        break;
                    }
                    // The counter is set to one before each cut and must be back at zero after it,
                    // which shows that the cut was carried out. Only the first two digits of the
                    // cut are passed on; the third appears in the name alone.
                    game::GlobalMgr::Instance()->unSplitNum = 1;
                    object->GetComponent<game::DrawOnModel>()->CutByIndex(cut[0] - '0', cut[1] - '0');
                    EXPECT_EQ(game::GlobalMgr::Instance()->unSplitNum, 0) << name;
                    // The grid holds pieces under adjusted names, so the lookup here and in the
                    // next round must use that form. A plan's own name has to be in it too, or the
                    // final comparison fails.
                    made = game::PlaneSplitter::AdjustName(made + "_" + cut);
                    EXPECT_TRUE(GridObject(made)) << name << ": cutting made no " << made;
                    at = next;
                }
                EXPECT_EQ(made, name);
                if (auto piece = GridObject(made)) ExpectCutFacesOpen(proxy, plan.ObjIndex, cell, *piece);
            }
        return pieces;
    }
    // The half a plan keeps is the one whose cut face looks into the carved-away part: whole
    // cells of the plan beside it on every side the cut face looks toward would wall in a
    // hollow. One of them may stand there (a dovetail socket's floor under the half that leans
    // over it) while the other side is carved away or open.
    static void ExpectCutFacesOpen(const game::ToolProxy& proxy, const std::vector<std::string>& plan, const std::string& cell,
                                   const engine::GameObject& piece) {
        // The cell must be in the grid map, which the caller has checked. Positions in that map
        // are grid coordinates, so a neighbour is exactly one unit away.
        const engine::Vector3 at = proxy.virtualVecList.find(cell)->second;
        for (const engine::Vector3& n : piece.GetComponent<engine::MeshFilter>()->mesh->normals()) {
            if (std::abs(n.x) > 0.99f || std::abs(n.y) > 0.99f || std::abs(n.z) > 0.99f) continue;  // a face of the cell
            int sides = 0;
            std::vector<std::string> walls;
            for (int axis = 0; axis < 3; ++axis) {
                // A side counts only if the normal leans clearly along that axis. For a cell at
                // (2, 1, 0) and a normal of (0.71, -0.71, 0), the sides are (3, 1, 0) and (2, 0,
                // 0).
                if (std::abs(n[axis]) < 0.1f) continue;
                ++sides;
                engine::Vector3 beside = at;
                beside[axis] += n[axis] > 0 ? 1.f : -1.f;
                // Names with an underscore are cut pieces and don't count as walls; a whole cell
                // counts only if this plan keeps it.
                for (const auto& [name, position] : proxy.virtualVecList)
                    if (name.find('_') == std::string::npos && glm::length(position - beside) < 1e-3f &&
                        std::count(plan.begin(), plan.end(), name) > 0)
                        walls.push_back(name);
            }
            std::string named;
            for (const std::string& wall : walls) named += (named.empty() ? "" : ", ") + wall;
            // With two sides, no wall or one wall passes and two fail.
            EXPECT_LT(static_cast<int>(walls.size()), sides) << piece.name() << " faces the whole cells " << named << " on every side";
        }
    }
    // Returns the first active object of that name in the editable grid, or an empty reference if
    // there is none. Inactive objects are ignored even when the name matches.
    static engine::Ref<engine::GameObject> GridObject(const std::string& name) {
        for (const auto& object : game::GlobalMgr::Instance()->GetMainGrid())
            if (object && object->activeSelf() && object->name() == name) return object;
        return {};
    }
};

TEST_F(LevelBuildTest, EveryShippedLevelBuildsAndLeavesNothingBehind) {
    int built = 0, pieces = 0;
    for (int dlcType : {0, 1}) {
        const std::vector<int> levels = ShippedLevels(dlcType);
        // Without a minimum, a bundle that failed to load would leave the loop empty and the test
        // would pass without checking anything.
        EXPECT_GE(levels.size(), 3u);
        for (int level : levels) {
            SCOPED_TRACE("content set " + std::to_string(dlcType) + ", level " + std::to_string(level));
            auto page = PlayLevel(dlcType, level);
            ASSERT_TRUE(page);
            ASSERT_TRUE(page->built());
            auto proxy = Proxy();
            ASSERT_TRUE(proxy && proxy->configJson);
            CheckCells(*proxy);
            CheckBlock(*proxy);
            CheckOutline(*proxy);
            CheckSubParts(*proxy, dlcType);
            // Cutting changes the grid, so this comes after the checks that count whole cells and
            // just before the level is left.
            pieces += CheckPlans(*proxy);
            const std::string levelBundle = "dlc" + std::to_string(dlcType) + "/craft/" + std::to_string(level);
            EXPECT_TRUE(game::ResMgr::Instance()->loadedBundles.count(levelBundle));

            Leave(dlcType);
            EXPECT_FALSE(Mediator());
            EXPECT_FALSE(Proxy());
            EXPECT_FALSE(game::ResMgr::Instance()->loadedBundles.count(levelBundle));
            auto* global = game::GlobalMgr::Instance();
            // These lists belong to a global object that outlives the page. Cells left in them
            // would be counted with those of the next level.
            EXPECT_TRUE(global->GetMainGrid().empty() && global->noEditorList.empty() && global->subNoEditorList.empty());
            ++built;
        }
    }
    EXPECT_GE(built, 15);
    // If no plan named a cut piece, the cutting checks in CheckPlans would never have run.
    EXPECT_GT(pieces, 0) << "no shipped plan needs a diagonal cut";
}

TEST_F(LevelBuildTest, ALevelWithoutItsRecordGoesBackToTheMapInsteadOfHanging) {
    // Registered before the level is opened, so that it hears what is sent during the failed
    // build.
    auto probe = std::make_shared<carving_test::MenuProbe>();
    engine::mvc::Facade::Current()->RegisterMediator(probe);
    testing_support::ExpectLog missing(engine::LogLevel::Error, "has no record of level 999");
    testing_support::ExpectLog refused(engine::LogLevel::Error, "level refused");
    auto page = PlayLevel(0, 999);
    ASSERT_TRUE(page);
    EXPECT_FALSE(page->built());
    EXPECT_FALSE(Proxy()->configJson);
    // Comparing the whole list also rules out a second notification or a different one.
    EXPECT_EQ(probe->heard, (std::vector<std::string>{std::string(game::kBackToMenuNotification)}));
    // No level bundle was opened, and going away is as clean as for a built level.
    EXPECT_FALSE(game::ResMgr::Instance()->loadedBundles.count("dlc0/craft/999"));
    Leave(0);
    EXPECT_FALSE(Mediator());
    EXPECT_FALSE(Proxy());
}

// The level's number within its set comes from the stage table: the expansion's first level gets
// its see-through materials, and a level played from the menu its hint allowance.
TEST_F(LevelBuildTest, TheStageTableTellsTheFirstExpansionLevelAndTheHintAllowance) {
    // Both tables have to be filled before a level is opened. Level 3101 leads to stage 1 with a
    // tip of 3, level 3301 to stage 2 with a tip of 5; these are the two limits expected below.
    game::GlobalData::Get().stageIdToId = {{3101, 1}, {3301, 2}};
    game::GameConfigs::Get().stageConfig = *engine::ParseJson(R"({"1": {"tip": 3}, "2": {"tip": 5}})", "test");
    engine::mvc::Facade::Current()->RegisterProxy(std::make_shared<engine::mvc::Proxy>(std::string(game::kMenuProxyName)));
    ASSERT_TRUE(PlayLevel(1, 3101));
    auto first = Proxy();
    ASSERT_TRUE(first->hideMat);
    EXPECT_EQ(first->hideMat->shaderName, "Wood/AlphaHide");
    EXPECT_EQ(first->hideMat->renderQueue, 3100);
    // One see-through material for each sub part, besides the one for the block.
    EXPECT_EQ(first->hideSubMat.size(), first->configJson->Config.SubParts.size());
    EXPECT_EQ(first->questUsageLimit, 3);
    EXPECT_EQ(first->helpDic.at(0), (std::vector<std::string>{"6_1", "6_2"}));
    Leave(1);
    ASSERT_TRUE(PlayLevel(1, 3301));
    // The second level is opened after the first in the same test, so this also shows that the
    // see-through materials don't carry over.
    EXPECT_FALSE(Proxy()->hideMat);
    EXPECT_TRUE(Proxy()->hideSubMat.empty());
    EXPECT_EQ(Proxy()->questUsageLimit, 5);
    Leave(1);
}

}  // namespace
