// The block templates' shapes: which faces of whole and half cells a sub part's shell shows, the
// half cell a collider is made of, and the template tree that puts each cell on its mesh.
#include <gtest/gtest.h>

#include <cmath>
#include <set>

#include "Blocks.h"
#include "engine/render/MeshSplitter.h"
#include "levelgen/LevelGen.h"

namespace {

using Json = nlohmann::ordered_json;
namespace blocks = assetgen::blocks;

blocks::Shape ShapeOf(const Json& entry) {
    blocks::Shape shape;
    std::string why;
    EXPECT_TRUE(blocks::ReadShape(entry, shape, why)) << why;
    return shape;
}

blocks::Shape SubPart(const Json& layers) {
    const Json size = {layers[0][0].get<std::string>().size(), layers[0].size(), layers.size()};
    return ShapeOf(Json{{"name", "mate_test"}, {"size", size}, {"layers", layers}});
}

// In faces of a whole cell.
double Area(const engine::Mesh& mesh) {
    double area = 0;
    const auto& v = mesh.vertices();
    const auto& t = mesh.triangles();
    for (std::size_t i = 0; i + 2 < t.size(); i += 3) {
        const auto a = v[static_cast<std::size_t>(t[i])], b = v[static_cast<std::size_t>(t[i + 1])], c = v[static_cast<std::size_t>(t[i + 2])];
        area += 0.5 * glm::length(glm::cross(b - a, c - a));
    }
    return area / (blocks::kCell * blocks::kCell);
}

// The corners of the cell a mesh reaches, as signs on each axis.
std::set<std::array<int, 3>> Corners(const engine::Mesh& mesh) {
    std::set<std::array<int, 3>> corners;
    for (const engine::Vector3& v : mesh.vertices()) {
        std::array<int, 3> corner{};
        bool at = true;
        for (int axis = 0; axis < 3; ++axis) {
            at = at && std::abs(std::abs(v[axis]) - blocks::kCell / 2) < 1e-5f;
            corner[static_cast<std::size_t>(axis)] = v[axis] < 0 ? -1 : 1;
        }
        if (at) corners.insert(corner);
    }
    return corners;
}

// A face is left out only where the neighbour covers all of it; the cut of a half always shows.
TEST(BlockShellTest, AShellShowsEveryFaceNoNeighbourCoversWhole) {
    const double cut = std::sqrt(2.0);
    const struct Row {
        const char* name;
        Json layers;
        double area;   // in faces of a whole cell
        double cells;  // the volume, where the shell is closed; 0 where it is not
    } rows[] = {
        {"a whole cell", Json::parse(R"([["#"]])"), 6, 1},
        {"two whole cells along z", Json::parse(R"([["#"], ["#"]])"), 10, 2},
        {"a half: two side faces, two triangles and its cut", Json::parse(R"([["L"]])"), 3 + cut, 0.5},
        {"a half against a whole cell's face, which it covers", Json::parse(R"([["#L"]])"), 7 + cut, 1.5},
        {"a half whose edge alone meets a whole cell", Json::parse(R"([["L#"]])"), 9 + cut, 0},
        {"two halves back to back", Json::parse(R"([["7L"]])"), 4 + 2 * cut, 1},
        {"a half on a half along y, back to back", Json::parse(R"([["F", "J"]])"), 4 + 2 * cut, 1},
        {"halves along y that meet in no face", Json::parse(R"([["J", "F"]])"), 6 + 2 * cut, 0},
        {"the same half twice along z", Json::parse(R"([["L"], ["L"]])"), 5 + 2 * cut, 1},
        {"a half on a whole cell, whose face it covers in part", Json::parse(R"([["#"], ["L"]])"), 8.5 + cut, 0},
        {"opposite halves along z cover nothing of each other", Json::parse(R"([["L"], ["7"]])"), 6 + 2 * cut, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const auto shell = blocks::Shell(SubPart(row.layers));
        ASSERT_TRUE(shell);
        EXPECT_NEAR(Area(*shell), row.area, 1e-4);
        if (row.cells == 0) continue;
        EXPECT_TRUE(engine::IsClosedMesh(*shell));
        EXPECT_NEAR(engine::MeshVolume(*shell), row.cells * std::pow(blocks::kCell, 3), 1e-10) << "its faces look out";
    }
}

// A half cell's collider is the very half a plan letter names: the same six corners of the cell
// as the piece the game's splitter cuts, closed, facing out, half the cell.
TEST(BlockShellTest, AHalfCellsColliderIsTheHalfItsLetterNames) {
    std::set<std::set<std::array<int, 3>>> distinct;
    for (const char* letter = blocks::kHalfLetters; *letter; ++letter) {
        SCOPED_TRACE(*letter);
        const auto half = blocks::HalfCell(*letter);
        ASSERT_TRUE(half);
        const auto piece = levelgen::HalfPiece(1, *letter);
        ASSERT_TRUE(piece);
        EXPECT_EQ(Corners(*half), Corners(*piece->mesh));
        EXPECT_EQ(Corners(*half).size(), 6u);
        EXPECT_TRUE(engine::IsClosedMesh(*half));
        EXPECT_NEAR(engine::MeshVolume(*half), 0.5 * std::pow(blocks::kCell, 3), 1e-10);
        distinct.insert(Corners(*half));
    }
    EXPECT_EQ(distinct.size(), 4u);
    EXPECT_FALSE(blocks::HalfCell('#'));
    EXPECT_FALSE(blocks::HalfCell('.'));
}

TEST(BlockShellTest, EachCellOfASubPartStandsOnTheMeshOfWhatItHolds) {
    const Json tree = blocks::TemplateTree(SubPart(Json::parse(R"([["J.#"]])")), "dlc0/runtime:meshes/mate_test");
    const auto& children = tree["children"];
    ASSERT_EQ(children.size(), 4u);
    const struct Row {
        const char* name;
        const char* mesh;
        double x;
    } rows[] = {
        {"mate_test", "dlc0/runtime:meshes/mate_test", 0},
        {"COL_1", "share/runtime:meshes/half_J", -0.03},
        {"COL_3", "share/runtime:meshes/cell", 0.03},
        {"Outline", "dlc0/runtime:meshes/mate_test", 0},
    };
    for (std::size_t i = 0; i < 4; ++i) {
        SCOPED_TRACE(rows[i].name);
        EXPECT_EQ(children[i]["name"], rows[i].name);
        EXPECT_EQ(children[i]["components"][0]["props"]["mesh"], rows[i].mesh);
        if (children[i].contains("transform")) {
            EXPECT_DOUBLE_EQ(children[i]["transform"]["position"][0].get<double>(), rows[i].x);
        }
    }
    // A main block is every cell, whole, by number.
    const Json plank = blocks::TemplateTree(ShapeOf(Json{{"name", "plank_test"}, {"size", {2, 1, 1}}}), "");
    ASSERT_EQ(plank["children"].size(), 2u);
    EXPECT_EQ(plank["children"][1]["name"], "2");
    EXPECT_EQ(plank["children"][1]["components"][0]["props"]["mesh"], "share/runtime:meshes/cell");
}

TEST(BlockShellTest, ALetterThatIsNoCellIsRefused) {
    blocks::Shape shape;
    std::string why;
    EXPECT_FALSE(blocks::ReadShape(Json{{"name", "mate_bad"}, {"size", {2, 1, 1}}, {"layers", {{"#x"}}}}, shape, why));
    EXPECT_NE(why.find("'x' is no cell"), std::string::npos) << why;
}

}  // namespace
