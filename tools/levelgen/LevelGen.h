#pragma once
// The official levels from their descriptions: one small JSON file a level under
// tools/levels/dlc<n>/ and one file of the content set's chapters (chapters.json) in the same
// folder. From them come the level records, the stage and chapter tables and the block recipe the
// build makes the templates from. Every piece name a plan keeps is made by cutting the canonical
// cell through the engine's splitter and naming the piece as the game does, never typed.
//
// A description (tools/README.md tells every key):
//   {"level": 101, "stage": 1, "joint": "...",
//    "block": {"size": [6, 2, 2], "wood": 0},
//    "mates": [{"wood": 1, "layers": [...], "at": [x, y, z], "turn": [0, 0, 0],
//               "moves": [{"step": 0, "fail": "-Y", "win": [x, y, z]}]}],
//    "order": "0",
//    "plans": [{"direction": "-Y", "layers": [...]}],
//    "stars": {"handle": 8, "revoke": 2, "tip": 3, "cost": 30},
//    "texts": {"title": "LV_101", "message": "CH_11"}}
// with "fixed", "physics", "shadow" and "camera" where a level needs them.
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "carving/ToolProxyRecords.h"
#include "engine/render/Mesh.h"

namespace levelgen {

using Json = nlohmann::ordered_json;

inline constexpr float kCell = 0.03f;

// A half of a cell that a plan keeps: its name as the game names it, its mesh in the cell's own
// frame (the canonical cell centred on the origin) and the plan letter it was made from.
struct Piece {
    std::string name;
    std::shared_ptr<engine::Mesh> mesh;
    char letter = 0;
};

// The half of cell `cell` that a plan letter keeps: 'L' 'J' '7' 'F' keep the corner of the +Z
// face at (-x, -y), (+x, -y), (+x, +y), (-x, +y); none for any other letter.
std::optional<Piece> HalfPiece(int cell, char letter);

// A sub part's cells or a plan's, as layers: one entry per z, rows from y = 0 up, each a string
// along x: '#' a whole cell, '.' none, 'L' 'J' '7' 'F' a half (as HalfPiece), in a plan and in a
// mating part alike.
struct Layers {
    int nx = 0, ny = 0, nz = 0;
    std::vector<std::string> rows;  // z-major, then y
    char At(int x, int y, int z) const { return rows[static_cast<std::size_t>(y + ny * z)][static_cast<std::size_t>(x)]; }
};

struct Level {
    int level = 0;
    int stage = 0;
    std::string joint;
    game::ToolProxyRecords::ConfigJson record;
    // Per plan, the pieces it keeps that are halves of cells.
    std::vector<std::vector<Piece>> pieces;
    // The block recipe's templates: the main block, then the sub parts.
    std::vector<Json> templates;
    Json stageRow;
};

// One description made into its level; none with `why` when it is incomplete or the record it
// makes fails the game's own level checks.
std::optional<Level> MakeLevel(const Json& description, std::string& why);

struct ContentSet {
    int dlc = 0;
    std::string bundle;        // "dlc0/runtime"
    std::string levelBundles;  // "dlc0/craft"
    Json chapters;             // the chapter table as shipped
    std::vector<Level> levels; // by stage number
};

// A folder of descriptions with its chapters.json; every level a chapter names must be described
// once, every described level named by one chapter, and the stage numbers must run 1..n. The main
// set's first chapter holds levels only and each later chapter ends with one chapter-complete
// entry (an id no file describes); each expansion chapter is one level, then that id + 1.
std::optional<ContentSet> ReadContentSet(const std::filesystem::path& dir, std::string& why);

// The committed texts, as the generator writes them.
std::string RecordText(const Level& level);
std::string StageTableText(const ContentSet& set);
std::string ChapterTableText(const ContentSet& set);
std::string RecipeText(const ContentSet& set);

// Writes the set's records and tables under the assets root and its block recipe; false with
// `why` on the first file that cannot be written.
bool WriteContentSet(const ContentSet& set, const std::filesystem::path& assetsRoot, const std::filesystem::path& recipeFile,
                     std::string& why);

}  // namespace levelgen
