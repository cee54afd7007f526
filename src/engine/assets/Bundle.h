#pragma once
// One loaded bundle: its listing (bundle.json) and the assets loaded from it so far. Each asset is
// loaded the first time it is asked for and then kept, so every caller shares one instance until
// the bundle is unloaded. Made by BundleManager.
//
// bundle.json: {"name": "share/ui", "assets": [
//   {"path": "UIDialogPanel", "kind": "Template", "file": "templates/UIDialogPanel.json"},
//   {"path": "analysis", "kind": "TextAsset", "file": "tables/analysis.json"},
//   {"path": "wood", "kind": "Texture2D", "file": "textures/wood.png"},
//   {"path": "ui/btn", "kind": "Sprite", "file": "sprites/btn.png",
//    "rect": [x, y, w, h], "pivot": [0.5, 0.5], "border": [l, b, r, t], "ppu": 100},
//   {"path": "icons", "kind": "Atlas", "file": "atlases/icons.png", "ppu": 100,
//    "sprites": [{"name": "star", "rect": [x, y, w, h], "pivot": [..], "border": [..]}]},
//   {"path": "wood", "kind": "Material", "file": "materials/wood.json"},
//   {"path": "cell", "kind": "Mesh", "file": "meshes/cell.json"}]}
// Sprite rects are texture pixels from the bottom-left; without "rect" a sprite is the whole
// texture. Sprites and atlases naming the same file share one decoded texture.
//
// A mesh file: {"vertices": [x, y, z, ...], "normals": [x, y, z, ...], "uv": [u, v, ...],
//   "triangles": [i, j, k, ...]}, flat lists, one normal and texture coordinate per vertex (either
//   may be left out), one sub-mesh.
// A material file: {"name": "...", "shader": "Standard", "renderQueue": 2000,
//   "floats": {"_Glossiness": 0.5}, "ints": {...}, "colors": {"_Color": [r, g, b, a] or "#RRGGBB"},
//   "textures": {"_MainTex": "bundle:path" or {"texture": "bundle:path", "offset": [x, y],
//   "scale": [x, y]}}, "keywords": ["_EMISSION"]}
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/assets/AssetRef.h"
#include "engine/core/Object.h"
#include "engine/json/Json.h"

namespace engine {

class Texture2D;

class Bundle {
public:
    const std::string& name() const { return name_; }

    bool Contains(std::string_view path) const { return Find(path) != nullptr; }
    // In listing order.
    std::vector<std::string> GetAllAssetNames() const;
    // "" when the bundle lists no such path.
    std::string_view KindOf(std::string_view path) const;

    // Null with an error line when the path is not listed, is of another kind, or its file is
    // missing or damaged.
    template <class T>
    std::shared_ptr<T> LoadAsset(std::string_view path) {
        return std::static_pointer_cast<T>(LoadAsset(path, T::kAssetKind));
    }
    // Of any kind when `kind` is empty.
    std::shared_ptr<Object> LoadAsset(std::string_view path, std::string_view kind = {});
    // Every asset of T's kind that loads, in listing order.
    template <class T>
    std::vector<std::shared_ptr<T>> LoadAllAssets() {
        std::vector<std::shared_ptr<T>> out;
        for (const Entry& e : entries_)
            if (e.kind == T::kAssetKind)
                if (auto a = LoadAsset(e.path, e.kind)) out.push_back(std::static_pointer_cast<T>(std::move(a)));
        return out;
    }

    // Set by BundleManager::Unload; an unloaded bundle loads nothing more.
    bool unloaded() const { return unloaded_; }

private:
    friend class BundleManager;
    struct Entry {
        std::string path;
        std::string kind;
        std::string file;
        Json data;             // the whole listing entry, for the kind's own fields
        std::size_t root = 0;  // index into dirs_ of the listing that named it
    };

    // `dirs` are this bundle's folder under every root, in search order.
    Bundle(std::string name, std::vector<std::string> dirs, std::vector<Entry> entries, AssetLookup lookup);
    const Entry* Find(std::string_view path) const;
    std::shared_ptr<Object> LoadEntry(const Entry& e);
    std::shared_ptr<Object> LoadSprite(const Entry& e);
    std::shared_ptr<Object> LoadAtlas(const Entry& e);
    std::shared_ptr<Object> LoadMaterial(const Entry& e);
    std::shared_ptr<Object> LoadMesh(const Entry& e);
    std::shared_ptr<Texture2D> LoadTexture(const Entry& e);
    // The file's bytes, looked up first beside the listing that named it, then in every root.
    bool ReadEntryFile(const Entry& e, std::string& out);
    // The file read as JSON; none (after an error line) when it is missing or no JSON.
    std::optional<Json> ReadEntryJson(const Entry& e);
    void DropAssets();

    std::string name_;
    std::vector<std::string> dirs_;
    std::vector<Entry> entries_;
    AssetLookup lookup_;
    std::map<std::string, std::shared_ptr<Object>, std::less<>> cache_;
    std::map<std::string, std::shared_ptr<Texture2D>, std::less<>> textures_;  // by file
    bool unloaded_ = false;
};

}  // namespace engine
