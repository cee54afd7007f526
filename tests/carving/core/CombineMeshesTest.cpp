// One mesh for a grid of cells: which cells it takes.
#include <gtest/gtest.h>

#include <string>

#include "carving/CombineMeshes.h"
#include "engine/core/GameObject.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"
#include "framework/managers/GlobalMgr.h"
#include "framework/ManagerFixture.h"

namespace {

using engine::GameObject;
using engine::Ref;

constexpr float kCell = 0.03f;

class CombineMeshesTest : public manager_test::ManagerFixture {
protected:
    CombineMeshesTest() { global = game::GlobalMgr::Instance(); }

    // A holder with the cells of an nx x ny x nz grid, named by number, 0.03 apart.
    Ref<GameObject> Grid(int nx, int ny, int nz) {
        auto holder = GameObject::Create("CombineMesh");
        for (int n = 1; n <= nx * ny * nz; ++n) {
            const int i = n - 1;
            auto cell = GameObject::Create(std::to_string(n), &holder->transform());
            cell->transform().SetLocalPosition(
                {kCell * static_cast<float>(i % nx), kCell * static_cast<float>((i / nx) % ny), kCell * static_cast<float>(i / (nx * ny))});
            cell->AddComponent<engine::MeshFilter>()->mesh = cube;
            cell->AddComponent<engine::MeshRenderer>();
        }
        combine = holder->AddComponent<game::CombineMeshes>();
        return holder;
    }
    static bool Shown(const Ref<GameObject>& holder, const std::string& cell) {
        return holder->transform().Find(cell)->gameObject().GetComponent<engine::MeshRenderer>()->enabled();
    }
    int Combine(const std::vector<int>& subsection, bool optimize) {
        global->optimizeEnable = optimize;
        return combine->ReCombineMesh(material, subsection);
    }

    game::GlobalMgr* global = nullptr;
    std::shared_ptr<engine::Mesh> cube = engine::Mesh::CreateCube(kCell);
    std::shared_ptr<engine::Material> material = std::make_shared<engine::Material>("Wood");
    Ref<game::CombineMeshes> combine;
};

TEST_F(CombineMeshesTest, ABlockThinAlongAnAxisTakesEveryCellAndSwitchesTheOptimisationOff) {
    auto holder = Grid(3, 2, 4);
    EXPECT_EQ(Combine({3, 2, 4}, true), 24);
    EXPECT_FALSE(global->optimizeEnable);
    auto filter = holder->GetComponent<engine::MeshFilter>();
    ASSERT_TRUE(filter && filter->mesh);
    EXPECT_EQ(filter->mesh->vertexCount(), 24 * 24);
    EXPECT_EQ(holder->GetComponent<engine::MeshRenderer>()->sharedMaterial(), material);
    EXPECT_FALSE(Shown(holder, "1"));  // seen through the combined mesh only
}

TEST_F(CombineMeshesTest, TheMiddleCellOfAThreeCubeIsLeftOutAndNoCellWrapsAcrossARow) {
    auto holder = Grid(3, 3, 3);
    EXPECT_EQ(Combine({3, 3, 3}, false), 27);  // the build's first combine takes them all
    EXPECT_EQ(Combine({3, 3, 3}, true), 26);
    EXPECT_TRUE(global->optimizeEnable);
    EXPECT_EQ(holder->GetComponent<engine::MeshFilter>()->mesh->vertexCount(), 26 * 24);
}

TEST_F(CombineMeshesTest, ARemovedOrSplitNeighbourLeavesACellOnTheSurface) {
    struct Case {
        const char* name;
        std::function<void(const Ref<GameObject>&)> change;
        int combined;
    };
    const Case cases[] = {
        {"a neighbour removed", [](const Ref<GameObject>& h) { h->transform().Find("13")->gameObject().SetActive(false); }, 26},
        {"a neighbour split into pieces", [](const Ref<GameObject>& h) { h->transform().Find("13")->gameObject().SetName("13_501"); }, 27},
        {"a neighbour moved away",
         [](const Ref<GameObject>& h) { h->transform().Find("13")->SetLocalPosition({-1, 0, 0}); }, 27},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto holder = Grid(3, 3, 3);
        c.change(holder);
        EXPECT_EQ(Combine({3, 3, 3}, true), c.combined);
        engine::DestroyImmediate(holder);
    }
}

TEST_F(CombineMeshesTest, AnInteriorCellNeedsSixNeighboursInsideTheGrid) {
    // 4 x 3 x 3: cells 18 and 19 are the two interior ones. Cell 20 (k = 3) ends its row: the
    // next number, 21, starts the next row and is no neighbour.
    auto holder = Grid(4, 3, 3);
    EXPECT_EQ(Combine({4, 3, 3}, true), 36 - 2);
    EXPECT_FALSE(Shown(holder, "20"));
    // A piece is always combined, and its whole neighbour 19 is then on the surface too.
    holder->transform().Find("18")->gameObject().SetName("18_501");
    EXPECT_EQ(Combine({4, 3, 3}, true), 36);
}

}  // namespace
