// The bundles the build's content generators write (tools/): they must load through the bundle
// manager and every asset they list must decode.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <algorithm>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "engine/assets/BundleManager.h"
#include "engine/audio/AudioClip.h"
#include "engine/json/Json.h"
#include "engine/assets/Template.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshSplitter.h"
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
            // The title bar's points are the one small pair.
            EXPECT_GE(sprite->rect().width, path.rfind("point", 0) == 0 ? 40.f : 96.f);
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
                               "ui/icon_gear", "ui/style_0", "ui/style_1", "ui/style_2", "ui/plank_shade"})
        EXPECT_TRUE(names.count(sprite)) << sprite;
    // Each time of day has one background per result state.
    for (const char* sky : {"day", "dusk", "night"})
        for (int state = 0; state < 4; ++state) EXPECT_TRUE(names.count(std::string("bg/") + sky + "_" + std::to_string(state)));
    for (const char* sprite : {"pointSelect", "pointNormal"}) EXPECT_TRUE(names.count(sprite)) << sprite;
    // Nine-sliced faces carry their borders.
    auto panel = bundle->LoadAsset<engine::Sprite>("ui/panel_rounded");
    ASSERT_TRUE(panel);
    EXPECT_EQ(panel->border(), engine::Vector4(40, 40, 40, 40));
}

// The menu's page titles: each language's five words, lettered in brown wood on transparency,
// fitted to the title's box, and each picture its own.
TEST_F(GeneratedAssetsTest, MenuTitlesAreLetteredForEachLanguage) {
    engine::BundleManager bundles(root);
    auto bundle = bundles.Load("share/runtime");
    ASSERT_TRUE(bundle);
    const char* languages[] = {"Chinese", "ChineseTraditional", "English", "Japanese", "Korean"};
    const char* pages[] = {"_Craft", "_Collect", "_Challenge", "_Achievement", "_Setting"};
    std::map<std::string, std::vector<engine::Color32>> pictures;
    for (const char* language : languages)
        for (const char* page : pages) {
            const std::string name = std::string(language) + page;
            SCOPED_TRACE(name);
            auto sprite = bundle->LoadAsset<engine::Sprite>(name);
            ASSERT_TRUE(sprite);
            const auto& texture = *sprite->texture();
            ASSERT_EQ(texture.width(), 400);
            ASSERT_EQ(texture.height(), 140);
            // The ink: the pixels at least half covered (the shadow alone stays fainter).
            int left = 400, right = -1, bottom = 140, top = -1, inked = 0;
            for (int y = 0; y < 140; ++y)
                for (int x = 0; x < 400; ++x) {
                    const engine::Color32 p = texture.GetPixel32(x, y);
                    if (p.a < 128) continue;
                    ++inked;
                    left = std::min(left, x), right = std::max(right, x);
                    bottom = std::min(bottom, y), top = std::max(top, y);
                    if (p.a == 255) {
                        EXPECT_GT(p.r, p.g) << x << "," << y;  // brown: red over green over blue
                        EXPECT_GT(p.g, p.b) << x << "," << y;
                    }
                }
            EXPECT_GT(inked, 400 * 140 / 20);
            // Inside the margins, and as large as they allow in one direction.
            EXPECT_GE(left, 16);
            EXPECT_LE(right, 400 - 16);
            EXPECT_GE(bottom, 12);
            EXPECT_LE(top, 140 - 12);
            EXPECT_TRUE(right - left >= 330 || top - bottom >= 90) << right - left << " × " << top - bottom;
            for (const auto& [x, y] : {std::pair{0, 0}, {399, 0}, {0, 139}, {399, 139}})
                EXPECT_EQ(texture.GetPixel32(x, y).a, 0);
            pictures[name] = texture.GetPixels32();
        }
    // No two pictures alike, except a word two languages write alike (成就 in both Chinese scripts).
    for (auto a = pictures.begin(); a != pictures.end(); ++a)
        for (auto b = std::next(a); b != pictures.end(); ++b) {
            if (a->first == "ChineseTraditional_Achievement" && b->first == "Chinese_Achievement") continue;
            if (b->first == "ChineseTraditional_Achievement" && a->first == "Chinese_Achievement") continue;
            const bool same = std::equal(a->second.begin(), a->second.end(), b->second.begin(),
                                         [](const engine::Color32& p, const engine::Color32& q) { return p.a == q.a; });
            EXPECT_FALSE(same) << a->first << " and " << b->first;
        }

    // The title bar's points: a filled dot and a ring of the same size.
    auto select = bundle->LoadAsset<engine::Sprite>("pointSelect");
    auto normal = bundle->LoadAsset<engine::Sprite>("pointNormal");
    ASSERT_TRUE(select && normal);
    for (const auto& point : {select, normal}) {
        EXPECT_EQ(point->texture()->width(), 40);
        EXPECT_EQ(point->texture()->height(), 40);
        EXPECT_EQ(point->texture()->GetPixel32(0, 0).a, 0);
        EXPECT_EQ(point->texture()->GetPixel32(20, 32).a, 255) << "near the edge of the dot";
    }
    EXPECT_EQ(select->texture()->GetPixel32(20, 20).a, 255);
    EXPECT_EQ(normal->texture()->GetPixel32(20, 20).a, 0) << "an outlined dot is open in the middle";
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

// The half cells a sub part's colliders stand on: each closed and half the cell, two to a cut.
TEST_F(GeneratedAssetsTest, TheHalfCellMeshesAreHalvesOfTheCell) {
    engine::BundleManager bundles(root);
    auto bundle = bundles.Load("share/runtime");
    ASSERT_TRUE(bundle);
    for (const char* letter : {"L", "J", "7", "F"}) {
        SCOPED_TRACE(letter);
        auto half = bundle->LoadAsset<engine::Mesh>(std::string("meshes/half_") + letter);
        ASSERT_TRUE(half);
        EXPECT_TRUE(engine::IsClosedMesh(*half));
        EXPECT_NEAR(engine::MeshVolume(*half), 0.5 * 0.03 * 0.03 * 0.03, 1e-9);
    }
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
            const bool block = path.rfind("plank_", 0) == 0 || path.rfind("mate_", 0) == 0;
            if (bundle->KindOf(path) == engine::Template::kAssetKind) {
                // The chapters' map templates are not blocks.
                templates += block;
                mains += path.rfind("plank_", 0) == 0;
                EXPECT_TRUE(bundle->LoadAsset<engine::Template>(path));
            } else if (bundle->KindOf(path) == engine::Mesh::kAssetKind) {
                ++meshes;
                auto mesh = bundle->LoadAsset<engine::Mesh>(path);
                ASSERT_TRUE(mesh);
                // Faces of cells, whole or halved along a diagonal: every corner on the cells' grid,
                // and whole faces only (four corners each) where no face is a cut.
                bool cut = false;
                for (const auto& n : mesh->normals()) cut = cut || (std::abs(n.x) > 0.1f && std::abs(n.y) > 0.1f);
                if (!cut) {
                    EXPECT_EQ(mesh->vertexCount() % 4, 0);  // whole faces of cells
                }
                for (const auto& v : mesh->vertices())
                    for (int axis = 0; axis < 3; ++axis) {
                        const float steps = v[axis] / 0.015f;
                        EXPECT_NEAR(steps, std::round(steps), 1e-3f) << "a corner off the cells' grid";
                    }
            } else {
                // The level and chapter pictures, and the map glow's material.
                EXPECT_TRUE(bundle->LoadAsset(path));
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
    // The clips the game plays on repeat.
    const std::set<std::string> loops{"o01", "x06", "BGM02"};
    for (const engine::Json& entry : listing["assets"]) {
        const std::string id = entry.value("path", "");
        SCOPED_TRACE(id);
        ids.insert(id);
        EXPECT_EQ(entry.value("kind", ""), engine::AudioClip::kAssetKind);
        const std::string bytes = ReadFile(dir / entry.value("file", ""));
        auto clip = engine::LoadAudioClip(
            std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()), id);
        ASSERT_TRUE(clip);
        // The menu's ambience and music are long and hold no high notes: half the rate.
        const bool halfRate = id == "o01" || id == "x06" || id == "BGM01" || id == "BGM02";
        EXPECT_EQ(clip->frequency(), halfRate ? 22050 : 44100);
        EXPECT_EQ(clip->channels(), 1);
        EXPECT_GT(clip->length(), 0.02f);
        // Effects are short; the ambiences and the music are longer, each near its own length.
        const std::map<std::string, std::pair<float, float>> lengths{
            {"BGM01", {18.f, 22.f}}, {"BGM02", {28.f, 32.f}}, {"BGM03", {7.f, 10.f}}, {"o01", {6.f, 10.f}}, {"x06", {3.f, 5.f}}, {"e91", {1.f, 2.f}}};
        const auto range = lengths.count(id) ? lengths.at(id) : std::pair<float, float>{0.02f, 1.6f};
        EXPECT_GE(clip->length(), range.first);
        EXPECT_LT(clip->length(), range.second);
        int peak = 0;
        for (std::int16_t s : clip->data()) peak = std::max(peak, std::abs(static_cast<int>(s)));
        EXPECT_GT(peak, 20000);  // normalised, not silent
        EXPECT_EQ(clip->data().front(), 0);  // faded in, or a loop begun where it crosses zero: no click
        const auto& data = clip->data();
        if (loops.count(id)) {
            // Its end runs on into its start: the step across the seam is an ordinary step of
            // the wave, not a jump.
            std::vector<int> steps;
            for (std::size_t i = 1; i < data.size(); ++i) steps.push_back(std::abs(data[i] - data[i - 1]));
            std::nth_element(steps.begin(), steps.begin() + static_cast<std::ptrdiff_t>(steps.size() * 99 / 100), steps.end());
            EXPECT_LE(std::abs(data.back() - data.front()), steps[steps.size() * 99 / 100]);
        } else {
            EXPECT_EQ(data.back(), 0);  // faded out
        }
    }
    EXPECT_EQ(ids, (std::set<std::string>{"a01", "a02", "a03", "a04", "a05", "a06", "e01", "e02", "e03", "e04", "e11",
                                          "e12", "e13", "e14", "e15", "e17", "e18", "e21", "e22", "e23", "e24", "e25", "e91",
                                          "x04", "BGM03",
                                          // The result page.
                                          "e31", "e32", "e33", "e34", "q13",
                                          // The menu.
                                          "o01", "o02", "o03", "m01", "m02", "m03", "m04", "m05", "m11", "m12", "m13", "x01", "x03",
                                          "BGM01", "BGM02",
                                          // The chapter list and its maps.
                                          "x05", "x06", "x07"}));
}

}  // namespace
