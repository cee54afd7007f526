#pragma once
// The content generators of joinery_assetgen. Each writes its files under a bundle folder and
// lists them in that bundle's listing. Every output is a pure function of the code (fixed seeds),
// so a build makes the same bytes each time.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

namespace assetgen {

// A bundle.json being written: {"name": ..., "assets": [...]} as the engine's bundles read it.
struct BundleListing {
    std::string name;
    nlohmann::ordered_json assets = nlohmann::ordered_json::array();

    void Add(const std::string& path, const std::string& kind, const std::string& file,
             nlohmann::ordered_json extra = nlohmann::ordered_json::object()) {
        nlohmann::ordered_json entry = {{"path", path}, {"kind", kind}, {"file", file}};
        for (auto it = extra.begin(); it != extra.end(); ++it) entry[it.key()] = it.value();
        assets.push_back(std::move(entry));
    }
};

// A JSON file the generators read (a table, a record, a recipe): null when it cannot be opened,
// discarded when it is no JSON.
inline nlohmann::ordered_json ReadJsonFile(const std::filesystem::path& file) {
    std::ifstream in(file);
    if (!in) return nlohmann::ordered_json(nullptr);
    return nlohmann::ordered_json::parse(in, nullptr, false);
}

// Writes one JSON file of a bundle, making its folder, with a line end after it (indented by
// `indent` where a reader of the output may look at it, else on one line); false after a line on
// stderr when it could not be written.
inline bool WriteJsonFile(const std::filesystem::path& file, const nlohmann::ordered_json& json, int indent = -1) {
    std::error_code ec;
    std::filesystem::create_directories(file.parent_path(), ec);
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out << json.dump(indent) << '\n';
    if (!out) std::fprintf(stderr, "joinery_assetgen: cannot write %s\n", file.string().c_str());
    return static_cast<bool>(out);
}

// Each returns false (after a line on stderr) when a file could not be written.
bool GenerateWoodTextures(const std::filesystem::path& bundleDir, BundleListing& listing);
bool GenerateUiShapes(const std::filesystem::path& bundleDir, BundleListing& listing);
bool GenerateSounds(const std::filesystem::path& bundleDir, BundleListing& listing);
// The menu's and the result page's sounds and music (tools/MenuSounds.cpp), into the same bundle.
bool GenerateMenuSounds(const std::filesystem::path& bundleDir, BundleListing& listing);
// The menu's lettered page titles, one per interface language, and its title-bar points
// (tools/TitleSprites.cpp).
bool GenerateTitleSprites(const std::filesystem::path& bundleDir, BundleListing& listing);
bool GenerateBackgrounds(const std::filesystem::path& bundleDir, BundleListing& listing);
// The loading tips' pictures "Tip1" … (tools/TipPictures.cpp).
bool GenerateTipPictures(const std::filesystem::path& bundleDir, BundleListing& listing);
// The canonical cell mesh ("meshes/cell" of "share/runtime").
bool GenerateCellMesh(const std::filesystem::path& bundleDir, BundleListing& listing);
// The block templates of one recipe (tools/blocks/*.json) into their bundle under the root, and
// an empty bundle for each of its levels; each bundle's listing is appended to `listings`.
bool GenerateBlockTemplates(const std::filesystem::path& recipeFile, const std::filesystem::path& root,
                            std::vector<std::pair<std::filesystem::path, BundleListing>>& listings);

struct ContentSetTables;

// The level pictures' atlas "SubIcon" of a content set into its bundle under the root, drawn from
// the committed level records under `recordsRoot` (tools/Blueprints.cpp).
bool GenerateBlueprints(const ContentSetTables& set, const std::filesystem::path& recordsRoot,
                        const std::filesystem::path& root, BundleListing& listing);
// The chapters' pictures of a content set into its bundle under the root: the atlas "TitleIcon"
// and, in the main set, one map template "Map<n>" a chapter (tools/ChapterPictures.cpp).
bool GenerateChapterPictures(const ContentSetTables& set, const std::filesystem::path& root, BundleListing& listing);
// The chapters' furniture pieces of a content set, one bundle "dlc<n>/collect/<id>" a chapter,
// assembled from the joints of its levels (tools/Collectibles.cpp); each listing is appended.
bool GenerateCollectibles(const ContentSetTables& set, const std::filesystem::path& recordsRoot, const std::filesystem::path& recipeFile,
                          const std::filesystem::path& root, std::vector<std::pair<std::filesystem::path, BundleListing>>& listings);

}  // namespace assetgen
