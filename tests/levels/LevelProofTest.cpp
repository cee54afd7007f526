// The proof of every shipped official level, from its description (tools/levels/): the committed
// record and tables are what the generator makes of it, the intended carving of each plan is an
// exact match won with three stars by the scripted solver through the page's own cuts and
// removals, a carving one cell short loses with that plan shown as the closest, and every piece a
// plan names is cut again, as the hints and undo rebuild a piece from its labels, into exactly
// the piece the generator cut.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <vector>

#include <fmt/format.h>

#include "carving/core/FinishFixture.h"
#include "data/GameConfigs.h"
#include "data/UserData.h"
#include "engine/render/MeshFilter.h"
#include "framework/util/MethodExtendValue.h"
#include "engine/render/MeshSplitter.h"
#include "levelgen/LevelGen.h"
#include "menu/MenuProxy.h"
#include "support/TempDir.h"

namespace {

const std::filesystem::path kSource = JOINERY_TEST_SOURCE_DIR;

std::string FileText(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

levelgen::ContentSet ReadSet(int dlc) {
    std::string why;
    auto set = levelgen::ReadContentSet(kSource / "tools/levels" / ("dlc" + std::to_string(dlc)), why);
    EXPECT_TRUE(set) << why;
    return set ? std::move(*set) : levelgen::ContentSet{};
}

// The corners of the cell a piece keeps (-1 or +1 on each axis). The game cuts along a plane
// made of world positions rounded to 4 decimals on a turned block, so its pieces stand a few
// ten-thousandths off the exact cut and carry slivers where the plane runs along an edge: a
// vertex counts as a corner within 5e-4 of one.
std::set<std::array<int, 3>> CellCorners(const engine::Mesh& mesh) {
    const float h = levelgen::kCell / 2;
    std::set<std::array<int, 3>> corners;
    for (const engine::Vector3& v : mesh.vertices()) {
        std::array<int, 3> corner{};
        bool at = true;
        for (int axis = 0; axis < 3; ++axis) {
            at = at && std::abs(std::abs(v[axis]) - h) < 5e-4f;
            corner[static_cast<std::size_t>(axis)] = v[axis] < 0 ? -1 : 1;
        }
        if (at) corners.insert(corner);
    }
    return corners;
}

class LevelProofTest : public carving_test::FinishFixture {
protected:
    // Opens the level as the menu does, with its content set's tables loaded.
    std::shared_ptr<game::ToolPageMediator> Open(int dlc, int level) {
        game::UserData::Get().saveData.dlcType = dlc;
        EXPECT_TRUE(game::GameConfigs::InitCraftConfig());
        auto page = PlayLevel(dlc, level);
        EXPECT_TRUE(page && page->built());
        return page && page->built() ? page : nullptr;
    }
    static engine::Ref<engine::GameObject> GridObject(const std::string& name) {
        for (const auto& object : game::GlobalMgr::Instance()->GetMainGrid())
            if (object && object->activeSelf() && object->name() == name) return object;
        return {};
    }
};

TEST_F(LevelProofTest, TheCommittedRecordsTablesAndRecipesAreWhatTheDescriptionsMake) {
    for (int dlc : {0, 1}) {
        SCOPED_TRACE(fmt::format("content set {}", dlc));
        const levelgen::ContentSet set = ReadSet(dlc);
        ASSERT_FALSE(set.levels.empty());
        const std::filesystem::path runtime = kSource / "assets" / set.bundle;
        std::set<std::string> described, committed;
        for (const levelgen::Level& level : set.levels) {
            SCOPED_TRACE(fmt::format("level {}", level.level));
            const std::string file = std::to_string(level.level) + ".json";
            described.insert(file);
            const std::string text = FileText(runtime / "levelconfig" / file);
            EXPECT_EQ(text, levelgen::RecordText(level)) << "run the target level_records and commit what it writes";
            EXPECT_TRUE(game::ToolProxyRecords::ParseLevel(text, "LevelProofTest"));
        }
        for (const auto& entry : std::filesystem::directory_iterator(runtime / "levelconfig")) committed.insert(entry.path().filename().string());
        EXPECT_EQ(committed, described) << "a shipped record without a description, or the other way round";
        const std::string n = std::to_string(dlc);
        EXPECT_EQ(FileText(runtime / "tables" / ("stage" + n + ".json")), levelgen::StageTableText(set));
        EXPECT_EQ(FileText(runtime / "tables" / ("chapter" + n + ".json")), levelgen::ChapterTableText(set));
        EXPECT_EQ(FileText(kSource / "tools/blocks" / ("dlc" + n + ".json")), levelgen::RecipeText(set));
    }
}

// A cell as the fit of a joint sees it: its centre and the quarters of its +Z face it holds (the
// four triangles about the face's centre, toward -y, +x, +y and -x). A whole cell holds all four;
// a half cell, cut along a diagonal of that face through its whole depth, the two beside its
// kept corner, so 'L' and '7' (or 'J' and 'F') share a cell without sharing wood.
enum Quarter : unsigned { kBottom = 1, kRight = 2, kTop = 4, kLeft = 8 };

unsigned QuartersOf(char letter) {
    switch (letter) {
        case '#': return kBottom | kRight | kTop | kLeft;
        case 'L': return kBottom | kLeft;
        case 'J': return kBottom | kRight;
        case '7': return kTop | kRight;
        case 'F': return kTop | kLeft;
        default: return 0;
    }
}

struct FitCell {
    std::array<double, 3> at;
    unsigned quarters;
};

double Distance(const FitCell& a, const FitCell& b) {
    double sum = 0;
    for (std::size_t axis = 0; axis < 3; ++axis) sum += (a.at[axis] - b.at[axis]) * (a.at[axis] - b.at[axis]);
    return std::sqrt(sum);
}

// Two cells in one place fill the same wood unless they are the two halves of it.
bool FillsTheSameWood(const FitCell& a, const FitCell& b) {
    return Distance(a, b) <= 0.5 * levelgen::kCell && (a.quarters & b.quarters) != 0;
}

// Two cells bear face to face: the two halves of one cell on their cut, or neighbours whose
// facing faces meet over an area. A half's side face stands whole where it holds that side's
// quarter and is only an edge elsewhere; its +Z and -Z faces are its quarters.
bool BearFaceToFace(const FitCell& a, const FitCell& b) {
    const double d = Distance(a, b);
    if (d <= 0.5 * levelgen::kCell) return (a.quarters & b.quarters) == 0;
    if (std::abs(d - levelgen::kCell) >= 1e-3) return false;
    std::size_t axis = 0;
    for (std::size_t i = 1; i < 3; ++i)
        if (std::abs(b.at[i] - a.at[i]) > std::abs(b.at[axis] - a.at[axis])) axis = i;
    const bool ahead = b.at[axis] > a.at[axis];
    if (axis == 2) return (a.quarters & b.quarters) != 0;
    const unsigned forward = axis == 0 ? kRight : kTop, back = axis == 0 ? kLeft : kBottom;
    return ahead ? (a.quarters & forward) && (b.quarters & back) : (a.quarters & back) && (b.quarters & forward);
}

TEST(JointFitTest, HalfCellsShareACellOnlyAsTheTwoHalvesOfItAndBearWhereWholeFacesMeet) {
    const double c = levelgen::kCell;
    const struct Row {
        const char* name;
        char a, b;
        std::array<double, 3> offset;  // b's centre from a's
        bool fills, bears;
    } rows[] = {
        {"two whole cells in one place", '#', '#', {0, 0, 0}, true, false},
        {"two whole neighbours", '#', '#', {c, 0, 0}, false, true},
        {"whole cells a cell apart on a diagonal", '#', '#', {c, c, 0}, false, false},
        {"the two halves of one cut, L and 7", 'L', '7', {0, 0, 0}, false, true},
        {"the two halves of the other cut, J and F", 'J', 'F', {0, 0, 0}, false, true},
        {"halves of crossing cuts overlap", 'L', 'J', {0, 0, 0}, true, false},
        {"the same half twice", 'F', 'F', {0, 0, 0}, true, false},
        {"a half in a whole cell", 'L', '#', {0, 0, 0}, true, false},
        {"L's whole side faces -x", 'L', '#', {-c, 0, 0}, false, true},
        {"L ends in an edge toward +x", 'L', '#', {c, 0, 0}, false, false},
        {"J's whole side faces +x", 'J', '#', {c, 0, 0}, false, true},
        {"7 and L back to back along x", '7', 'L', {c, 0, 0}, false, true},
        {"L and 7 meet edge to edge along x", 'L', '7', {c, 0, 0}, false, false},
        {"F's whole side faces +y", 'F', 'J', {0, c, 0}, false, true},
        {"J's edge toward +y", 'J', 'F', {0, c, 0}, false, false},
        {"the same half stacked along z", 'L', 'L', {0, 0, c}, false, true},
        {"a half on a whole cell along z", '7', '#', {0, 0, -c}, false, true},
        {"opposite halves stacked along z meet on a line", 'L', '7', {0, 0, c}, false, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const FitCell a{{0, 0, 0}, QuartersOf(row.a)}, b{row.offset, QuartersOf(row.b)};
        EXPECT_EQ(FillsTheSameWood(a, b), row.fills);
        EXPECT_EQ(FillsTheSameWood(b, a), row.fills);
        EXPECT_EQ(BearFaceToFace(a, b), row.bears);
        EXPECT_EQ(BearFaceToFace(b, a), row.bears);
    }
}

// Each unturned mating part at its win place fills none of the wood the plan keeps nor any of
// another unturned part (a half of it may sit in a cell whose other half is the block's or
// another part's), and bears face to face on the block or on another part: the parts of the
// joint fit, and each meets the joint.
TEST_F(LevelProofTest, EveryUnturnedMateAtItsWinPlaceFitsAndMeetsTheJoint) {
    auto centre = [](int i, int n) { return (static_cast<double>(i) - 0.5 * (n - 1)) * levelgen::kCell; };
    int checked = 0, halves = 0;
    for (int dlc : {0, 1})
        for (const levelgen::Level& level : ReadSet(dlc).levels) {
            const auto& config = level.record.Config;
            const int nx = config.Subsection[0], ny = config.Subsection[1], nz = config.Subsection[2];
            std::map<std::string, char> letters;
            for (const levelgen::Piece& piece : level.pieces[0]) letters[piece.name] = piece.letter;
            // The block as the plan keeps it first, then each unturned mate's cells.
            std::vector<std::vector<FitCell>> parts(1);
            for (const std::string& name : level.record.WinDetail[0].ObjIndex) {
                const int n = *game::ToolProxyRecords::CellNumberOfName(name) - 1;
                const char letter = game::ToolProxyRecords::IsWholeCellName(name) ? '#' : letters.at(name);
                parts[0].push_back({{centre(n % nx, nx), centre(n / nx % ny, ny), centre(n / (nx * ny), nz)}, QuartersOf(letter)});
            }
            for (std::size_t k = 0; k < config.SubParts.size(); ++k) {
                const auto& part = config.SubParts[k];
                if (part.VecInfo.FinishRotate != game::ToolProxyRecords::Triple{0, 0, 0} || part.WinDirection.empty()) continue;
                const engine::Vector3 at = game::MethodExtend::ToVector3(part.WinDirection.back().MotionAction);
                const levelgen::Json& t = level.templates[k + 1];
                const int mx = t["size"][0], my = t["size"][1], mz = t["size"][2];
                parts.emplace_back();
                for (int z = 0; z < mz; ++z)
                    for (int y = 0; y < my; ++y)
                        for (int x = 0; x < mx; ++x) {
                            const char letter = t["layers"][z][y].get<std::string>()[static_cast<std::size_t>(x)];
                            if (letter == '.') continue;
                            halves += letter != '#';
                            parts.back().push_back({{at.x + centre(x, mx), at.y + centre(y, my), at.z + centre(z, mz)}, QuartersOf(letter)});
                        }
            }
            for (std::size_t m = 1; m < parts.size(); ++m) {
                SCOPED_TRACE(fmt::format("level {}, unturned mate {}", level.level, m - 1));
                int touching = 0;
                for (std::size_t other = 0; other < parts.size(); ++other) {
                    if (other == m) continue;
                    for (const FitCell& c : parts[m])
                        for (const FitCell& b : parts[other]) {
                            EXPECT_FALSE(FillsTheSameWood(c, b)) << "a cell fills wood of part " << other << " (0: the block)";
                            touching += BearFaceToFace(c, b);
                        }
                }
                EXPECT_GT(touching, 0) << "the mate meets nothing";
                ++checked;
            }
        }
    EXPECT_GE(checked, 10);
    EXPECT_GT(halves, 0) << "no shipped mate holds a half cell";
}

// What the generator refuses: a description whose record the game's own level checks would
// refuse never reaches the assets, and a plan letter that is no half names nothing.
TEST_F(LevelProofTest, TheGeneratorRefusesWhatTheGameWouldRefuse) {
    const levelgen::ContentSet set = ReadSet(0);
    ASSERT_FALSE(set.levels.empty());
    const std::string base = FileText(kSource / "tools/levels/dlc0" / (std::to_string(set.levels.front().level) + ".json"));
    const struct Row {
        const char* name;
        const char* pointer;
        levelgen::Json value;
        const char* why;
    } rows[] = {
        {"a plan keeping a fixed cell", "/fixed", levelgen::Json::array({1}), "fixed cell"},
        {"a wood that does not exist", "/block/wood", 9, "MatIndex"},
        {"an order naming no part", "/order", "5", "ExecuteOrder"},
        {"a plan letter that is no half", "/plans/0/layers/0/0", "X#####", "is no cell a plan knows"},
        {"a plan of another size", "/plans/0/layers", levelgen::Json::parse(R"([["######", "######"]])"), "not the block's size"},
        {"no stars", "/stars", levelgen::Json::object(), "\"stars\" needs"},
        {"a mate's wood that is no number", "/mates/0/wood", "oak", "wrong kind"},
        {"a mate's cell that is no cell", "/mates/0/layers/0/0", "x.", "is no cell a mate knows"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        levelgen::Json d = levelgen::Json::parse(base);
        d[levelgen::Json::json_pointer(row.pointer)] = row.value;
        std::string why;
        EXPECT_FALSE(levelgen::MakeLevel(d, why));
        EXPECT_NE(why.find(row.why), std::string::npos) << why;
    }
    EXPECT_FALSE(levelgen::HalfPiece(1, '#'));
    // The four halves of one cell: two cuts, each kept on both sides.
    std::set<std::string> names;
    for (char letter : {'L', 'J', '7', 'F'}) {
        auto piece = levelgen::HalfPiece(12, letter);
        ASSERT_TRUE(piece);
        names.insert(piece->name);
        EXPECT_EQ(piece->letter, letter);
        EXPECT_NEAR(engine::MeshVolume(*piece->mesh), 0.5 * std::pow(levelgen::kCell, 3), 1e-9);
    }
    EXPECT_EQ(names.size(), 4u);
}

// The menu counts a fixed number of official levels in each set; the descriptions make exactly
// that many.
TEST_F(LevelProofTest, EachContentSetDescribesTheLevelsTheMenuCounts) {
    const game::MenuProxy menu;
    for (int dlc : {0, 1}) {
        SCOPED_TRACE(fmt::format("content set {}", dlc));
        const auto described = static_cast<int>(ReadSet(dlc).levels.size());
        EXPECT_EQ(described, menu.chapterCount[static_cast<std::size_t>(dlc)]);
    }
}

// A stroke across a cell's +Z face cuts every cell behind it through the block's whole depth, so
// a plan a player can carve keeps, in each column along z, either whole cells or one and the same
// half, never both and never two halves (removed cells may sit anywhere in it). The scripted
// solver cuts cell by cell and would not notice a plan no player can make.
TEST(LevelPlans, EveryPlanKeepsOneKindOfCellInEachColumnAStrokeCuts) {
    for (int dlc : {0, 1}) {
        for (const auto& entry : std::filesystem::directory_iterator(kSource / "tools/levels" / ("dlc" + std::to_string(dlc)))) {
            if (entry.path().extension() != ".json" || entry.path().filename() == "chapters.json") continue;
            const auto d = nlohmann::json::parse(FileText(entry.path()));
            const auto& plans = d.at("plans");
            for (std::size_t p = 0; p < plans.size(); ++p) {
                const auto& layers = plans[p].at("layers");
                std::map<std::pair<std::size_t, std::size_t>, std::set<char>> columns;
                for (const auto& rows : layers)
                    for (std::size_t y = 0; y < rows.size(); ++y) {
                        const std::string row = rows[y].get<std::string>();
                        for (std::size_t x = 0; x < row.size(); ++x)
                            if (row[x] != '.') columns[{x, y}].insert(row[x]);
                    }
                for (const auto& [at, kinds] : columns)
                    EXPECT_EQ(kinds.size(), 1u) << "level " << d.at("level") << ", plan " << p << ": the column at x " << at.first
                                                << ", y " << at.second << " keeps " << std::string(kinds.begin(), kinds.end());
            }
        }
    }
}

// A content set is refused as the game's table reader would refuse it, where its stage table
// would not say what the descriptions mean, or where a chapter does not have its set's shape (in
// the main set the first chapter levels only, each later one ending with its chapter-complete
// entry, an id no file describes; in the expansion one level and that id + 1).
TEST_F(LevelProofTest, AContentSetTheGameCouldNotReadIsRefused) {
    const levelgen::Json base = levelgen::Json::parse(FileText(kSource / "tools/levels/dlc0/101.json"));
    const struct Row {
        const char* name;
        std::vector<int> stages;               // one level a stage, ids 1001, 1002, ...
        std::vector<std::vector<int>> chapters;  // their ids by chapter
        const char* why;
        int dlc = 0;
    } rows[] = {
        {"a chapter of eleven levels", {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11},
         {{1001, 1002, 1003, 1004, 1005, 1006, 1007, 1008, 1009, 1010, 1011}}, "at most 10 a chapter"},
        {"a chapter of ten levels and its completion", {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11},
         {{1001}, {1002, 1003, 1004, 1005, 1006, 1007, 1008, 1009, 1010, 1011, 1099}}, "at most 10 a chapter"},
        {"a level in no chapter", {1, 2}, {{1001}}, "level 1002 is in no chapter"},
        {"a level in two chapters", {1, 2}, {{1001, 1002}, {1002, 1099}}, "in two chapters"},
        {"a chapter naming an undescribed level", {1}, {{1001, 1009}}, "which no file describes"},
        {"a stage missing", {1, 3}, {{1001, 1002}}, "2 is missing"},
        {"a later chapter ending with a level", {1, 2, 3}, {{1001}, {1002, 1003}}, "chapter 2 ends with level 1003"},
        {"a completion before the chapter's end", {1, 2}, {{1001}, {1050, 1002, 1099}}, "names level 1050, which no file describes"},
        {"a later chapter that is its completion alone", {1}, {{1001}, {1099}}, "chapter 2 needs a level and its chapter-complete entry"},
        {"one completion ending two chapters", {1, 2, 3}, {{1001}, {1002, 1099}, {1003, 1099}}, "entry 1099 ends two chapters"},
        {"an expansion chapter of two levels", {1, 2}, {{1001, 1002, 1003}}, "must be one level, then its chapter-complete entry", 1},
        {"an expansion completion that is not the level's id + 1", {1}, {{1001, 1005}}, "that id + 1", 1},
        {"an expansion completion that is a level", {1, 2}, {{1001, 1002}}, "chapter 1 ends with level 1002", 1},
        {"an expansion chapter of one level alone", {1}, {{1001}}, "chapter 1 needs a level and its chapter-complete entry", 1},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        testing_support::TempDir dir("levelset");
        for (std::size_t i = 0; i < row.stages.size(); ++i) {
            levelgen::Json d = base;
            d["level"] = 1001 + static_cast<int>(i);
            d["stage"] = row.stages[i];
            std::ofstream(dir / (std::to_string(1001 + i) + ".json")) << d.dump();
        }
        levelgen::Json chapters = levelgen::Json::array();
        for (std::size_t c = 0; c < row.chapters.size(); ++c) chapters.push_back({{"id", c + 1}, {"configId", row.chapters[c]}});
        std::ofstream(dir / "chapters.json") << levelgen::Json{{"dlc", row.dlc}, {"bundle", "dlc0/runtime"}, {"chapters", chapters}}.dump();
        std::string why;
        EXPECT_FALSE(levelgen::ReadContentSet(dir.path(), why));
        EXPECT_NE(why.find(row.why), std::string::npos) << why;
    }
}

// Each plan's pieces, rebuilt from their names on the freshly built block as the hints and undo
// rebuild them, are the pieces the generator cut (the same half of the same cell: its corners,
// and its volume within the rounding of the game's cut plane), and the block then shows exactly
// the plan.
TEST_F(LevelProofTest, EveryPlansPiecesRebuildFromTheirNamesToTheGeneratorsPieces) {
    int checked = 0;
    for (int dlc : {0, 1})
        for (const levelgen::Level& level : ReadSet(dlc).levels)
            for (std::size_t p = 0; p < level.record.WinDetail.size(); ++p) {
                if (level.pieces[p].empty()) continue;
                SCOPED_TRACE(fmt::format("level {}, plan {}", level.level, p));
                auto page = Open(dlc, level.level);
                ASSERT_TRUE(page);
                const auto& plan = level.record.WinDetail[p].ObjIndex;
                page->MakeDataCube(plan, false);
                EXPECT_EQ(GridNames(), std::set<std::string>(plan.begin(), plan.end()));
                for (const levelgen::Piece& piece : level.pieces[p]) {
                    auto made = GridObject(piece.name);
                    ASSERT_TRUE(made) << piece.name;
                    const auto& mesh = *made->GetComponent<engine::MeshFilter>()->mesh;
                    EXPECT_EQ(CellCorners(mesh), CellCorners(*piece.mesh)) << piece.name;
                    EXPECT_EQ(CellCorners(*piece.mesh).size(), 6u) << piece.name << ": half the cell's eight corners and both of the cut";
                    EXPECT_NEAR(engine::MeshVolume(mesh), engine::MeshVolume(*piece.mesh), 0.01 * engine::MeshVolume(*piece.mesh))
                        << piece.name;
                    ++checked;
                }
                Leave(dlc);
            }
    EXPECT_GT(checked, 0) << "no shipped plan keeps a half cell";
}

// The two proofs that play every level through its finish take most of the run; each is split in
// four parts of the catalogue (every fourth level of each set), which the test runner can run side
// by side as shards of this program.
constexpr int kParts = 4;

class LevelProofPartTest : public LevelProofTest, public testing::WithParamInterface<int> {
protected:
    std::vector<levelgen::Level> Part(std::vector<levelgen::Level> levels) const {
        std::vector<levelgen::Level> part;
        for (std::size_t i = 0; i < levels.size(); ++i)
            if (static_cast<int>(i % kParts) == GetParam()) part.push_back(std::move(levels[i]));
        return part;
    }
};

INSTANTIATE_TEST_SUITE_P(Parts, LevelProofPartTest, testing::Range(0, kParts));

// The intended carving of every plan of every level: an exact match, won through the whole
// assembly test (on Bullet for a level in physics mode) with three stars for the solver's count,
// which is the least: one removal a half cell and one for the rest.
TEST_P(LevelProofPartTest, EveryPlanCarvedAsIntendedIsAnExactMatchWonWithThreeStars) {
    UseBullet();
    ProvideProgress();
    int won = 0;
    for (int dlc : {0, 1})
        for (const levelgen::Level& level : Part(ReadSet(dlc).levels))
            for (std::size_t p = 0; p < level.record.WinDetail.size(); ++p) {
                SCOPED_TRACE(fmt::format("level {}, plan {}", level.level, p));
                progress = {};
                auto page = Open(dlc, level.level);
                ASSERT_TRUE(page);
                CarvePlan(*page, p);
                const auto& proxy = *page->proxy();
                EXPECT_EQ(proxy.handleCount, static_cast<int>(level.pieces[p].size()) + 1);
                EXPECT_LE(proxy.handleCount, level.stageRow["handle"].get<int>());
                EXPECT_EQ(page->GetFinishRate(), 3);
                EXPECT_EQ(page->ProcessAnalysis(false), static_cast<int>(p));
                EXPECT_TRUE(page->lastAnalysis().exact);
                ASSERT_TRUE(PlayFinish(*page, 30));
                EXPECT_TRUE(proxy.finishWin);
                EXPECT_EQ(proxy.choosePlan, static_cast<int>(p));
                EXPECT_EQ(proxy.rateStar, 3);
                EXPECT_EQ(progress.rates, (std::vector<std::pair<int, int>>{{level.level, 3}}));
                EXPECT_EQ(proxy.configJson->Config.PhysicsMode, level.record.Config.PhysicsMode);
                ui->Close(game::kWinPanelName);
                won += proxy.finishWin;
                Leave(dlc);
            }
    EXPECT_GE(won, 15);
}

// The intended carving with one kept whole cell taken away as well: lost, no stars, and the plan
// it came from shown as the closest, lacking just that cell and using every live one.
TEST_P(LevelProofPartTest, ACarvingOneCellShortLosesAndShowsItsPlanAsTheClosest) {
    UseBullet();
    ProvideProgress();
    for (int dlc : {0, 1})
        for (const levelgen::Level& level : Part(ReadSet(dlc).levels)) {
            SCOPED_TRACE(fmt::format("level {}", level.level));
            progress = {};
            auto page = Open(dlc, level.level);
            ASSERT_TRUE(page);
            CarvePlan(*page, 0);
            const auto& plan = level.record.WinDetail[0].ObjIndex;
            const auto whole = std::find_if(plan.rbegin(), plan.rend(), game::ToolProxyRecords::IsWholeCellName);
            ASSERT_NE(whole, plan.rend());
            page->SetSelectMode({*whole});
            page->SelectCubeRemove(false);
            Step();
            ASSERT_TRUE(PlayFinish(*page, 30));
            const auto& proxy = *page->proxy();
            EXPECT_FALSE(proxy.finishWin);
            EXPECT_EQ(proxy.choosePlan, 0);
            EXPECT_EQ(proxy.rateStar, 0);
            ASSERT_FALSE(page->lastAnalysis().plans.empty());
            EXPECT_EQ(page->lastAnalysis().plans[0].error, std::vector<std::string>{*whole}) << "what the block lacks";
            EXPECT_TRUE(page->lastAnalysis().plans[0].lack.empty()) << "no live cell the plan does not use";
            EXPECT_EQ(progress.rates, (std::vector<std::pair<int, int>>{{level.level, 0}}));
            ui->Close(game::kWinPanelName);
            Leave(dlc);
        }
}

}  // namespace
