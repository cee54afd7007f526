// A bundle listing (bundle.json): read by BundleManager::Load and merged with the same bundle's
// listing under a second root, then every asset it lists is loaded by its own kind (textures,
// sprites and atlases with their rects, materials, templates, texts, sounds, physic materials).
//
// The input is the listing of the first root. Beside it lie the files a listing may name: small
// pictures (also in a folder, for "folder" entries), a template, a material, a table; the second
// root lists a texture and a material of its own. The same bytes are also the file of a material
// that another bundle lists, since the bundle reads material files itself.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "engine/assets/AssetRef.h"
#include "engine/assets/Bundle.h"
#include "engine/assets/BundleManager.h"
#include "engine/render/Texture2D.h"
#include "engine/platform/Paths.h"
#include "FuzzApp.h"
#include "FuzzSupport.h"

namespace {

namespace fs = std::filesystem;

constexpr std::string_view kBundle = "fuzz/assets";
constexpr std::string_view kMaterialBundle = "fuzz/material";

std::string Picture(int width, int height) {
    engine::Texture2D texture(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            texture.SetPixel32(x, y, engine::Color32{static_cast<std::uint8_t>(40 * x), static_cast<std::uint8_t>(60 * y), 90, 255});
    std::vector<std::uint8_t> png = texture.EncodeToPNG();
    return {png.begin(), png.end()};
}

void Write(const fs::path& path, std::string_view bytes) {
    std::error_code ec;
    fs::create_directories(path.parent_path(), ec);
    fuzz::Check(engine::AtomicWriteFile(path.string(), bytes), "a bundle file could not be written");
}

const std::string& Wood() {
    static const std::string wood = Picture(4, 4);
    return wood;
}

void WriteFixtureFiles(const fs::path& over, const fs::path& base) {
    const std::string& wood = Wood();
    static const std::string icons = Picture(8, 4);
    Write(over / "pictures/wood.png", wood);
    Write(over / "pictures/icons.png", icons);
    Write(over / "sprites/a.png", wood);
    Write(over / "sprites/b.png", icons);
    Write(over / "templates/Box.json",
          R"({"name": "Box", "components": [{"type": "MeshRenderer", "props": {"material": "fuzz/assets:wood"}}],
              "children": [{"name": "Lid", "layer": 8}]})");
    Write(over / "materials/wood.json",
          R"({"shader": "Standard", "renderQueue": 2000, "floats": {"_Glossiness": 0.5}, "ints": {"_Mode": 1},
              "colors": {"_Color": [1, 0.5, 0.25, 1], "_EmissionColor": "#00FF00"},
              "textures": {"_MainTex": "fuzz/assets:wood", "_DetailTex": {"texture": "fuzz/assets:icons", "offset": [0.5, 0], "scale": [2, 2]}},
              "keywords": ["_EMISSION"]})");
    Write(over / "tables/words.json", R"({"hello": {"english": "Hello"}})");
    Write(base / "bundle.json", R"({"name": "fuzz/assets", "assets": [
            {"path": "wood", "kind": "Texture2D", "file": "pictures/wood.png"},
            {"path": "base", "kind": "Material", "file": "materials/base.json"}]})");
    Write(base / "pictures/wood.png", wood);
    Write(base / "materials/base.json", R"({"shader": "Unlit", "textures": {"_MainTex": "fuzz/assets:wood"}})");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::App& app = fuzz::App::Get();
    const fs::path overRoot = app.bundleRoot() / "over";
    const fs::path baseRoot = app.bundleRoot() / "base";
    engine::AppContext& context = app.Restart({overRoot.string(), baseRoot.string()});
    WriteFixtureFiles(overRoot / kBundle, baseRoot / kBundle);
    Write(overRoot / kBundle / "bundle.json", fuzz::Text(data, size));
    Write(baseRoot / kMaterialBundle / "bundle.json", R"({"name": "fuzz/material", "assets": [
            {"path": "input", "kind": "Material", "file": "input.json"},
            {"path": "wood", "kind": "Texture2D", "file": "wood.png"}]})");
    Write(baseRoot / kMaterialBundle / "input.json", fuzz::Text(data, size));
    Write(baseRoot / kMaterialBundle / "wood.png", Wood());

    context.bundles().LoadAsset(std::string(kMaterialBundle) + ":input", "Material");
    std::shared_ptr<engine::Bundle> bundle = context.bundles().Load(kBundle);
    if (!bundle) return 0;
    const std::vector<std::string> names = bundle->GetAllAssetNames();
    fuzz::Check(std::set<std::string>(names.begin(), names.end()).size() == names.size(), "a bundle lists a path twice");
    for (const std::string& name : names) {
        fuzz::Check(engine::IsValidAssetName(name), "a bundle lists an invalid path");
        bundle->LoadAsset(name);
    }
    context.bundles().Unload(kBundle, true);
    return 0;
}
