#pragma once
// What the pictures of a content set are drawn for: its chapter table as the level descriptions
// give it (tools/levels/dlc<n>/chapters.json) and which of its entries are levels, by the stage
// table the level step committed (<assets root>/<bundle>/tables/stage<n>.json). An entry without
// a stage row is its chapter's chapter-complete entry.
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace assetgen {

struct ContentSetTables {
    int dlc = 0;
    std::string bundle;
    // Each chapter's entries in map order.
    std::vector<std::vector<int>> chapters;
    // The entries that are levels, in chapter order.
    std::vector<int> levels;
};

// Nullopt after a line on stderr when either file is missing or not of its shape.
std::optional<ContentSetTables> ReadContentSetTables(const std::filesystem::path& chaptersFile,
                                                     const std::filesystem::path& recordsRoot);

}  // namespace assetgen
