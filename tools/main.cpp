// joinery_assetgen <output root> [--records <assets root>] [--chapters <chapter table>]... [<block recipe>...]:
// writes the generated bundles "share/runtime" (wood textures, UI sprites, backgrounds, the cell
// mesh, the menu's titles) and "share/audio" (sound effects and music) under the root, and for
// each recipe its content set's block templates and level bundles, each with its bundle.json.
// With the committed records and the set's chapter table (tools/levels/dlc<n>/chapters.json,
// matched to the recipe by its bundle) it also draws the set's level and chapter pictures and
// makes its chapters' furniture pieces, one bundle "dlc<n>/collect/<id>" a chapter.
// `joinery_assetgen --levels <assets root> <descriptions folder> <block recipe>` instead makes a
// content set's level records, stage and chapter tables and block recipe from its level
// descriptions (levelgen/LevelGen.h).
// The listings are written last, so a run that fails leaves no listing naming missing files.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string_view>
#include <utility>
#include <vector>

#include "ContentSet.h"
#include "Generators.h"
#include "levelgen/LevelGen.h"

namespace {

bool WriteListing(const std::filesystem::path& dir, const assetgen::BundleListing& listing) {
    const nlohmann::ordered_json j = {{"name", listing.name}, {"assets", listing.assets}};
    const std::filesystem::path file = dir / "bundle.json";
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out << j.dump(2) << '\n';
    if (!out) std::fprintf(stderr, "joinery_assetgen: cannot write %s\n", file.string().c_str());
    return static_cast<bool>(out);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc >= 2 && std::string_view(argv[1]) == "--levels") {
        if (argc != 5) {
            std::fprintf(stderr, "usage: joinery_assetgen --levels <assets root> <descriptions folder> <block recipe>\n");
            return 2;
        }
        std::string why;
        auto set = levelgen::ReadContentSet(argv[3], why);
        if (!set || !levelgen::WriteContentSet(*set, argv[2], argv[4], why)) {
            std::fprintf(stderr, "joinery_assetgen: %s\n", why.c_str());
            return 1;
        }
        return 0;
    }
    if (argc < 2) {
        std::fprintf(stderr,
                     "usage: joinery_assetgen <output root> [--records <assets root>] [--chapters <chapter table>]... "
                     "[<block recipe>...]\n");
        return 2;
    }
    const std::filesystem::path root = argv[1];
    // The committed level records and tables the pictures are drawn from, and the chapter tables.
    std::filesystem::path records;
    std::vector<std::filesystem::path> chapterTables;
    int firstRecipe = 2;
    while (firstRecipe + 1 < argc && (std::string_view(argv[firstRecipe]) == "--records" || std::string_view(argv[firstRecipe]) == "--chapters")) {
        if (std::string_view(argv[firstRecipe]) == "--records")
            records = argv[firstRecipe + 1];
        else
            chapterTables.emplace_back(argv[firstRecipe + 1]);
        firstRecipe += 2;
    }
    std::vector<assetgen::ContentSetTables> sets;
    for (const auto& table : chapterTables) {
        if (records.empty()) {
            std::fprintf(stderr, "joinery_assetgen: --chapters needs --records\n");
            return 2;
        }
        auto set = assetgen::ReadContentSetTables(table, records);
        if (!set) return 1;
        sets.push_back(std::move(*set));
    }
    const std::filesystem::path runtimeDir = root / "share/runtime";
    const std::filesystem::path audioDir = root / "share/audio";
    std::error_code ec;
    std::filesystem::remove(runtimeDir / "bundle.json", ec);
    std::filesystem::remove(audioDir / "bundle.json", ec);

    assetgen::BundleListing runtime{"share/runtime"};
    assetgen::BundleListing audio{"share/audio"};
    std::vector<std::pair<std::filesystem::path, assetgen::BundleListing>> blocks;
    bool ok = assetgen::GenerateWoodTextures(runtimeDir, runtime) && assetgen::GenerateUiShapes(runtimeDir, runtime) &&
              assetgen::GenerateBackgrounds(runtimeDir, runtime) && assetgen::GenerateTipPictures(runtimeDir, runtime) &&
              assetgen::GenerateCellMesh(runtimeDir, runtime) && assetgen::GenerateTitleSprites(runtimeDir, runtime) &&
              assetgen::GenerateSounds(audioDir, audio);
    std::vector<bool> drawn(sets.size(), false);
    // The chapters' furniture pieces, kept apart so that `blocks` does not move under `listing`.
    std::vector<std::pair<std::filesystem::path, assetgen::BundleListing>> pieces;
    for (int i = firstRecipe; ok && i < argc; ++i) {
        const std::size_t before = blocks.size();
        ok = assetgen::GenerateBlockTemplates(argv[i], root, blocks);
        // The recipe's own bundle is the first listing it added.
        if (!ok || blocks.size() == before) continue;
        assetgen::BundleListing& listing = blocks[before].second;
        for (std::size_t s = 0; s < sets.size(); ++s)
            if (sets[s].bundle == listing.name) {
                ok = ok && assetgen::GenerateBlueprints(sets[s], records, root, listing) &&
                     assetgen::GenerateChapterPictures(sets[s], root, listing);
                drawn[s] = true;
                ok = ok && assetgen::GenerateCollectibles(sets[s], records, argv[i], root, pieces);
            }
    }
    // A chapter table no recipe shares a bundle with would leave its set without pictures.
    for (std::size_t s = 0; s < sets.size(); ++s)
        if (ok && !drawn[s]) {
            std::fprintf(stderr, "joinery_assetgen: no block recipe writes the bundle %s of a chapter table\n", sets[s].bundle.c_str());
            ok = false;
        }
    for (auto& piece : pieces) blocks.push_back(std::move(piece));
    ok = ok && WriteListing(runtimeDir, runtime) && WriteListing(audioDir, audio);
    for (const auto& [dir, listing] : blocks) {
        std::filesystem::create_directories(dir);
        ok = ok && WriteListing(dir, listing);
    }
    return ok ? 0 : 1;
}
