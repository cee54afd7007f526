// joinery_assetgen <output root> [<block recipe>...]: writes the generated bundles
// "share/runtime" (wood textures, UI sprites, backgrounds, the cell mesh, the menu's titles) and
// "share/audio" (sound effects and music) under the root, and for each recipe its content set's block templates and level
// bundles, each with its bundle.json.
// `joinery_assetgen --plans <assets root> <block recipe>...` instead writes the recipes' plans into
// the committed level records (Plans.cpp).
// The listings are written last, so a run that fails leaves no listing naming missing files.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string_view>
#include <utility>
#include <vector>

#include "Generators.h"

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
    if (argc >= 2 && std::string_view(argv[1]) == "--plans") {
        if (argc < 3) {
            std::fprintf(stderr, "usage: joinery_assetgen --plans <assets root> <block recipe>...\n");
            return 2;
        }
        bool ok = true;
        for (int i = 3; ok && i < argc; ++i) ok = assetgen::WriteLevelPlans(argv[i], argv[2]);
        return ok ? 0 : 1;
    }
    if (argc < 2) {
        std::fprintf(stderr, "usage: joinery_assetgen <output root> [--records <assets root>] [<block recipe>...]\n");
        return 2;
    }
    const std::filesystem::path root = argv[1];
    // The committed level records the blueprints are drawn from.
    std::filesystem::path records;
    int firstRecipe = 2;
    if (argc >= 4 && std::string_view(argv[2]) == "--records") {
        records = argv[3];
        firstRecipe = 4;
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
              assetgen::GenerateBackgrounds(runtimeDir, runtime) && assetgen::GenerateCellMesh(runtimeDir, runtime) &&
              assetgen::GenerateTitleSprites(runtimeDir, runtime) &&
              assetgen::GenerateSounds(audioDir, audio);
    for (int i = firstRecipe; ok && i < argc; ++i) {
        const std::size_t before = blocks.size();
        ok = assetgen::GenerateBlockTemplates(argv[i], root, blocks);
        // The recipe's own bundle is the first listing it added.
        if (ok && !records.empty() && blocks.size() > before)
            ok = assetgen::GenerateBlueprints(argv[i], records, root, blocks[before].second);
    }
    ok = ok && WriteListing(runtimeDir, runtime) && WriteListing(audioDir, audio);
    for (const auto& [dir, listing] : blocks) {
        std::filesystem::create_directories(dir);
        ok = ok && WriteListing(dir, listing);
    }
    return ok ? 0 : 1;
}
