// The bundles the build's content generators write (tools/): they must load through the bundle
// manager and every asset they list must decode.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "engine/assets/BundleManager.h"
#include "engine/audio/AudioClip.h"
#include "engine/json/Json.h"
#include "engine/assets/Template.h"
#include "engine/render/Mesh.h"
#include "engine/render/Sprite.h"
#include "engine/render/Texture2D.h"

#ifndef JOINERY_GENERATED_ASSETS_DIR
#define JOINERY_GENERATED_ASSETS_DIR ""
#endif

namespace {

namespace fs = std::filesystem;

// The environment wins, as the app reads it; otherwise the build folder this test was made in.
std::string GeneratedDir() {
    if (const char* env = std::getenv("JOINERY_GENERATED_ASSETS_DIR"); env && *env) return env;
    return JOINERY_GENERATED_ASSETS_DIR;
}

std::string ReadFile(const fs::path& file) {
    std::string out;
    if (std::FILE* f = std::fopen(file.string().c_str(), "rb")) {
        char buffer[1 << 14];
        std::size_t n = 0;
        while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) out.append(buffer, n);
        std::fclose(f);
    }
    return out;
}

class GeneratedAssetsTest : public ::testing::Test {
protected:
    void SetUp() override {
        root = GeneratedDir();
        ASSERT_FALSE(root.empty()) << "no generated folder known: set JOINERY_GENERATED_ASSETS_DIR";
        ASSERT_TRUE(fs::is_regular_file(fs::path(root) / "share/runtime/bundle.json"))
            << root << " has no generated bundles: build the generated_assets target";
    }
    std::string root;
};

TEST_F(GeneratedAssetsTest, RuntimeBundleLoadsAndEveryAssetDecodes) {
    engine::BundleManager bundles(root);
    auto bundle = bundles.Load("share/runtime");
    ASSERT_TRUE(bundle);
    std::set<std::string> names;
    for (const std::string& path : bundle->GetAllAssetNames()) {
        SCOPED_TRACE(path);
        names.insert(path);
        auto asset = bundle->LoadAsset(path);
        ASSERT_TRUE(asset);
        if (bundle->KindOf(path) == engine::Texture2D::kAssetKind) {
            // The woods tile at 256, the carving backgrounds are small gradients.
            const int side = path.rfind("bg/", 0) == 0 ? 64 : 256;
            auto texture = bundle->LoadAsset<engine::Texture2D>(path);
            EXPECT_EQ(texture->width(), side);
            EXPECT_EQ(texture->height(), side);
        } else if (bundle->KindOf(path) == engine::Mesh::kAssetKind) {
            EXPECT_GT(bundle->LoadAsset<engine::Mesh>(path)->vertexCount(), 0);
        } else {
            ASSERT_EQ(bundle->KindOf(path), engine::Sprite::kAssetKind);
            auto sprite = bundle->LoadAsset<engine::Sprite>(path);
            EXPECT_GE(sprite->rect().width, 96.f);
            // Not blank: some pixel is drawn, some corner left clear for the rounded or round
            // shapes to sit on.
            auto pixels = sprite->texture()->GetPixels32();
            int opaque = 0;
            for (const engine::Color32& p : pixels) opaque += p.a == 255;
            EXPECT_GT(opaque, static_cast<int>(pixels.size()) / 20);
            EXPECT_EQ(sprite->texture()->GetPixel32(0, 0).a, 0);
        }
    }
    // The three maps of each of the nine woods, by material index.
    for (int i = 0; i < 9; ++i)
        for (const char* map : {"_basecolor", "_normal", "_roughness"})
            EXPECT_TRUE(names.count(std::to_string(i) + map)) << i << map;
    for (const char* sprite : {"ui/panel_rounded", "ui/btn_normal", "ui/btn_pressed", "ui/circle", "ui/icon_back",
                               "ui/icon_close", "ui/icon_star", "ui/icon_star_empty", "ui/icon_lock", "ui/icon_coin",
                               "ui/icon_gear"})
        EXPECT_TRUE(names.count(sprite)) << sprite;
    // Each time of day has one background per result state.
    for (const char* sky : {"day", "dusk", "night"})
        for (int state = 0; state < 4; ++state) EXPECT_TRUE(names.count(std::string("bg/") + sky + "_" + std::to_string(state)));
    // Nine-sliced faces carry their borders.
    auto panel = bundle->LoadAsset<engine::Sprite>("ui/panel_rounded");
    ASSERT_TRUE(panel);
    EXPECT_EQ(panel->border(), engine::Vector4(40, 40, 40, 40));
}

// The carving cell is the engine's own cube, vertex for vertex: its order names the corners every
// cut label and stored piece name is made of.
TEST_F(GeneratedAssetsTest, TheCellMeshIsTheCanonicalCube) {
    engine::BundleManager bundles(root);
    auto bundle = bundles.Load("share/runtime");
    ASSERT_TRUE(bundle);
    auto cell = bundle->LoadAsset<engine::Mesh>("meshes/cell");
    ASSERT_TRUE(cell);
    const auto cube = engine::Mesh::CreateCube(0.03f);
    ASSERT_EQ(cell->vertexCount(), 24);
    for (int i = 0; i < 24; ++i) {
        SCOPED_TRACE(i);
        const auto at = static_cast<std::size_t>(i);
        EXPECT_NEAR(glm::length(cell->vertices()[at] - cube->vertices()[at]), 0.f, 1e-6f);
        EXPECT_EQ(cell->normals()[at], cube->normals()[at]);
        EXPECT_EQ(cell->uv()[at], cube->uv()[at]);
    }
    EXPECT_EQ(cell->triangles(), cube->triangles());
}

// Each content set's block templates, their meshes and the bundles of its levels.
TEST_F(GeneratedAssetsTest, BlockBundlesListTheirTemplatesAndMeshes) {
    engine::BundleManager bundles(root);
    for (const char* set : {"dlc0", "dlc1"}) {
        SCOPED_TRACE(set);
        auto bundle = bundles.Load(std::string(set) + "/runtime");
        ASSERT_TRUE(bundle);
        int templates = 0, meshes = 0, mains = 0;
        for (const std::string& path : bundle->GetAllAssetNames()) {
            SCOPED_TRACE(path);
            if (bundle->KindOf(path) == engine::Template::kAssetKind) {
                ++templates;
                mains += path.rfind("plank_", 0) == 0;
                EXPECT_TRUE(bundle->LoadAsset<engine::Template>(path));
            } else if (bundle->KindOf(path) == engine::Mesh::kAssetKind) {
                ++meshes;
                auto mesh = bundle->LoadAsset<engine::Mesh>(path);
                ASSERT_TRUE(mesh);
                EXPECT_EQ(mesh->vertexCount() % 4, 0);  // whole faces of cells
            }
        }
        EXPECT_GE(templates, 6);
        // A level's main block is "plank_<level>", its sub parts "mate_<level>…", each with one shell.
        EXPECT_EQ(templates, mains + meshes);
        EXPECT_GE(meshes, mains) << "a level without a mating part";
        EXPECT_TRUE(fs::is_directory(fs::path(root) / set / "craft"));
    }
}

TEST_F(GeneratedAssetsTest, AudioBundleListsEveryClipAndEachDecodes) {
    engine::BundleManager bundles(root);
    EXPECT_TRUE(bundles.Exists("share/audio"));
    // Read from the listing itself: the bundle manager loads clips once the app has taught it
    // the "AudioClip" kind.
    const fs::path dir = fs::path(root) / "share/audio";
    const engine::Json listing = engine::Json::parse(ReadFile(dir / "bundle.json"), nullptr, false);
    ASSERT_TRUE(listing.is_object());
    EXPECT_EQ(listing.value("name", ""), "share/audio");
    std::set<std::string> ids;
    for (const engine::Json& entry : listing["assets"]) {
        const std::string id = entry.value("path", "");
        SCOPED_TRACE(id);
        ids.insert(id);
        EXPECT_EQ(entry.value("kind", ""), engine::AudioClip::kAssetKind);
        const std::string bytes = ReadFile(dir / entry.value("file", ""));
        auto clip = engine::LoadAudioClip(
            std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()), id);
        ASSERT_TRUE(clip);
        EXPECT_EQ(clip->frequency(), 44100);
        EXPECT_EQ(clip->channels(), 1);
        EXPECT_GT(clip->length(), 0.02f);
        // Effects are short; the night's ambience and the carving music are longer.
        EXPECT_LT(clip->length(), id == "BGM03" ? 10.f : id == "e91" ? 2.f : 1.f);
        int peak = 0;
        for (std::int16_t s : clip->data()) peak = std::max(peak, std::abs(static_cast<int>(s)));
        EXPECT_GT(peak, 20000);  // normalised, not silent
        EXPECT_EQ(clip->data().front(), 0);  // faded in: no click at the start
    }
    EXPECT_EQ(ids, (std::set<std::string>{"a01", "a02", "a03", "a04", "a05", "a06", "e01", "e02", "e03", "e04", "e11",
                                          "e12", "e13", "e14", "e15", "e17", "e18", "e21", "e22", "e23", "e24", "e25", "e91",
                                          "x04", "BGM03"}));
}

}  // namespace
