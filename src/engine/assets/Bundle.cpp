/*
 * Turns the entries of a bundle's listing into live assets on demand. LoadAsset checks the request
 * and its cache, LoadEntry picks a loader by the entry's kind, and the file's bytes come through
 * ReadEntryFile, which can search the bundle's folder under every root. Texture, sprite and atlas
 * entries share a second cache keyed by file, so one picture is decoded once. Materials resolve
 * their textures through the lookup given at construction, which can lead into other bundles. A
 * failed load is logged and comes back as null.
 */
#include "engine/assets/Bundle.h"
#include "engine/assets/AssetRef.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <iterator>

#include "engine/assets/Atlas.h"
#include "engine/assets/Template.h"
#include "engine/assets/TextAsset.h"
#include "engine/core/Properties.h"
#include "engine/json/JsonNumber.h"
#include "engine/json/JsonText.h"
#include "engine/log/Log.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/Rect.h"
#include "engine/render/Sprite.h"
#include "engine/render/Texture2D.h"

namespace engine {

namespace {

std::string_view LastSegment(std::string_view path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

// The file name without its folder and last extension: "textures/wood.png" gives "wood" and
// "a.b.png" gives "a.b". A dot in first place counts as part of the name, so ".png" stays ".png"
// instead of becoming empty.
std::string_view Stem(std::string_view file) {
    std::string_view base = LastSegment(file);
    const std::size_t dot = base.rfind('.');
    return dot == std::string_view::npos || dot == 0 ? base : base.substr(0, dot);
}

// Missing lets ReadEntryFile go on to the next folder, while Failed, a file that is there but
// cannot be read, ends its search.
enum class ReadResult { Ok, Missing, Failed };

ReadResult ReadWholeFile(const std::string& path, std::string& out) {
    std::error_code ec;
    // With an error code this gives false instead of throwing, so a directory or a path that
    // cannot be examined counts as Missing.
    if (!std::filesystem::is_regular_file(path, ec)) return ReadResult::Missing;
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return ReadResult::Failed;
    out.clear();
    char buffer[1 << 14];
    std::size_t n = 0;
    while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) out.append(buffer, n);
    // fread returns 0 both at the end of the file and on an error. Only ferror tells the two
    // apart, and it has to be asked before fclose.
    const bool failed = std::ferror(f) != 0;
    std::fclose(f);
    return failed ? ReadResult::Failed : ReadResult::Ok;
}

// Float fields of a listing entry or a material file. Absent leaves `out` as it is; present but of
// the wrong shape is false.
template <std::size_t N>
bool ReadFloats(const Json& owner, const char* key, float (&out)[N]) {
    auto it = owner.find(key);
    if (it == owner.end()) return true;
    if (!it->is_array() || it->size() != N) return false;
    // Filled apart from `out`, so a bad third number does not leave `out` half overwritten.
    float read[N];
    for (std::size_t i = 0; i < N; ++i)
        if (!JsonNumberFits((*it)[i], read[i])) return false;
    std::copy(std::begin(read), std::end(read), out);
    return true;
}

// As in ReadFloats, an absent key is a success that leaves `out` alone, so callers store the
// default there first.
bool ReadFloat(const Json& owner, const char* key, float& out) {
    auto it = owner.find(key);
    return it == owner.end() || JsonNumberFits(*it, out);
}

struct SpriteShape {
    Rect rect;
    Vector2 pivot{0.5f, 0.5f};
    Vector4 border{0, 0, 0, 0};
    float ppu = 100.f;
};

// Reads rect, pivot, border and ppu; the rect defaults to the whole texture. Empty on success,
// else the name of the bad field.
std::string_view ReadSpriteShape(const Json& j, const Texture2D& texture, SpriteShape& shape) {
    // The arrays start with the defaults because ReadFloats does not touch them when a key is
    // absent. For a 256 by 128 texture without "rect", the rect stays 0, 0, 256, 128.
    float rect[4] = {0, 0, static_cast<float>(texture.width()), static_cast<float>(texture.height())};
    float pivot[2] = {shape.pivot.x, shape.pivot.y};
    float border[4] = {shape.border.x, shape.border.y, shape.border.z, shape.border.w};
    if (!ReadFloats(j, "rect", rect)) return "rect";
    if (!ReadFloats(j, "pivot", pivot)) return "pivot";
    if (!ReadFloats(j, "border", border)) return "border";
    if (!ReadFloat(j, "ppu", shape.ppu)) return "ppu";
    shape.rect = Rect(rect[0], rect[1], rect[2], rect[3]);
    shape.pivot = {pivot[0], pivot[1]};
    shape.border = {border[0], border[1], border[2], border[3]};
    return {};
}

}  // namespace

// Each entry's root must be a valid index into `dirs`, since ReadEntryFile uses it unchecked. The
// lookup may be empty; materials then load with their texture slots unfilled.
Bundle::Bundle(std::string name, std::vector<std::string> dirs, std::vector<Entry> entries, AssetLookup lookup)
    : name_(std::move(name)), dirs_(std::move(dirs)), entries_(std::move(entries)), lookup_(std::move(lookup)) {}

// Compares whole paths, one entry after the other. The pointer stays good for the bundle's life
// because entries_ does not change after construction.
const Bundle::Entry* Bundle::Find(std::string_view path) const {
    for (const Entry& e : entries_)
        if (e.path == path) return &e;
    return nullptr;
}

std::vector<std::string> Bundle::GetAllAssetNames() const {
    std::vector<std::string> out;
    out.reserve(entries_.size());
    for (const Entry& e : entries_) out.push_back(e.path);
    return out;
}

// The view points into the bundle's own entry, so it must not be kept longer than the bundle.
std::string_view Bundle::KindOf(std::string_view path) const {
    const Entry* e = Find(path);
    return e ? std::string_view(e->kind) : std::string_view();
}

std::shared_ptr<Object> Bundle::LoadAsset(std::string_view path, std::string_view kind) {
    // Tested ahead of the cache, so an unloaded bundle answers null even for assets it still
    // holds.
    if (unloaded_) {
        LogError(fmt::format("[Bundle.LoadAsset] bundle \"{}\" was unloaded; \"{}\" not loaded", name_,
                             PrintableName(path)));
        return nullptr;
    }
    if (!IsValidAssetName(path)) {
        LogError(
            fmt::format("[Bundle.LoadAsset] invalid asset path \"{}\" in bundle \"{}\"", PrintableName(path), name_));
        return nullptr;
    }
    const Entry* e = Find(path);
    if (!e) {
        LogError(fmt::format("[Bundle.LoadAsset] no asset \"{}\" in bundle \"{}\"", path, name_));
        return nullptr;
    }
    // The typed LoadAsset casts its result statically and relies on this test. It therefore comes
    // before the cache lookup, so that a cached asset of another kind is refused too.
    if (!kind.empty() && e->kind != kind) {
        LogError(fmt::format("[Bundle.LoadAsset] {}:{} is a {}, not a {}", name_, path, e->kind, kind));
        return nullptr;
    }
    if (auto it = cache_.find(path); it != cache_.end()) return it->second;
    std::shared_ptr<Object> asset = LoadEntry(*e);
    // Failures are not remembered: a file the build writes later can still arrive.
    if (asset) cache_.emplace(e->path, asset);
    return asset;
}

// Runs on a cache miss and leaves storing the result to LoadAsset. The first five kinds fetch
// their own file, the picture kinds through the texture cache and the other two as JSON. The
// remaining kinds all start from the raw content, which is read once for them.
std::shared_ptr<Object> Bundle::LoadEntry(const Entry& e) {
    if (e.kind == Texture2D::kAssetKind) return LoadTexture(e);
    if (e.kind == Sprite::kAssetKind) return LoadSprite(e);
    if (e.kind == Atlas::kAssetKind) return LoadAtlas(e);
    if (e.kind == Material::kAssetKind) return LoadMaterial(e);
    if (e.kind == Mesh::kAssetKind) return LoadMesh(e);
    std::string content;
    if (!ReadEntryFile(e, content)) return nullptr;
    if (e.kind == TextAsset::kAssetKind) {
        auto text = std::make_shared<TextAsset>(std::move(content));
        text->SetName(std::string(LastSegment(e.path)));
        return text;
    }
    if (e.kind == Template::kAssetKind) {
        std::string why;
        auto tree = ParseJsonText(content, why);
        if (!tree) {
            LogError(fmt::format("[Bundle.LoadAsset] {}:{}: invalid JSON in {}: {}", name_, e.path, e.file, why));
            return nullptr;
        }
        return Template::FromJson(std::move(*tree), name_ + ":" + e.path, lookup_);
    }
    if (const AssetKindLoader* extra = FindAssetKind(e.kind)) {
        // The span points into `content`, which is gone when this function returns, so a loader
        // that needs the bytes later must copy them.
        auto bytes = std::span(reinterpret_cast<const std::uint8_t*>(content.data()), content.size());
        auto asset = extra->load(bytes, std::string(LastSegment(e.path)));
        if (!asset) LogError(fmt::format("[Bundle.LoadAsset] {}:{}: {} could not be read as {}", name_, e.path, e.file, e.kind));
        return asset;
    }
    // The listing admits only the kinds above.
    LogError(fmt::format("[Bundle.LoadAsset] {}:{}: kind {} cannot be loaded", name_, e.path, e.kind));
    return nullptr;
}

bool Bundle::ReadEntryFile(const Entry& e, std::string& out) {
    // Gives 1 when the file was read, 0 when this folder has no such file and -1 when it is there
    // but unreadable. Anything but 0 ends the search, so an unreadable copy is reported and not
    // replaced by one from another root.
    auto tryDir = [&](std::size_t i) {
        const std::string path = dirs_[i] + "/" + e.file;
        switch (ReadWholeFile(path, out)) {
            case ReadResult::Ok: return 1;
            case ReadResult::Missing: return 0;
            case ReadResult::Failed:
                LogError(fmt::format("[Bundle.LoadAsset] {}:{}: cannot read {}", name_, e.path, path));
                return -1;
        }
        return 0;
    };
    // The folder whose listing named the entry goes first, then the rest in root order. With three
    // folders and root 1, the order is 1, 0, 2.
    if (int r = tryDir(e.root); r != 0) return r > 0;
    for (std::size_t i = 0; i < dirs_.size(); ++i) {
        if (i == e.root) continue;
        if (int r = tryDir(i); r != 0) return r > 0;
    }
    LogError(fmt::format("[Bundle.LoadAsset] {}:{}: file {} not found", name_, e.path, e.file));
    return false;
}

// The cache key is the file and not the asset path, so sprites "ui/a" and "ui/b" that name one
// picture get the same texture object. Its name comes from the file as well: "sprites/btn.png"
// gives "btn".
std::shared_ptr<Texture2D> Bundle::LoadTexture(const Entry& e) {
    if (auto it = textures_.find(e.file); it != textures_.end()) return it->second;
    std::string bytes;
    if (!ReadEntryFile(e, bytes)) return nullptr;
    auto texture = std::make_shared<Texture2D>();
    texture->SetName(std::string(Stem(e.file)));
    const auto* data = reinterpret_cast<const std::uint8_t*>(bytes.data());
    if (!texture->LoadImage(std::span<const std::uint8_t>(data, bytes.size()))) {
        LogError(fmt::format("[Bundle.LoadAsset] {}:{}: {} is not a PNG or JPEG picture", name_, e.path, e.file));
        return nullptr;
    }
    // Reached only once decoding has succeeded, so a picture that failed is read again on the next
    // request.
    textures_.emplace(e.file, texture);
    return texture;
}

// One bad field fails the whole asset here, whereas LoadAtlas leaves out just the bad sprite and
// keeps the others.
std::shared_ptr<Object> Bundle::LoadSprite(const Entry& e) {
    std::shared_ptr<Texture2D> texture = LoadTexture(e);
    if (!texture) return nullptr;
    SpriteShape shape;
    if (auto bad = ReadSpriteShape(e.data, *texture, shape); !bad.empty()) {
        LogError(fmt::format("[Bundle.LoadAsset] {}:{}: \"{}\" has the wrong shape", name_, e.path, bad));
        return nullptr;
    }
    auto sprite = Sprite::Create(texture, shape.rect, shape.pivot, shape.ppu, shape.border);
    if (!sprite) {
        LogError(fmt::format("[Bundle.LoadAsset] {}:{}: not a sprite of {}", name_, e.path, e.file));
        return nullptr;
    }
    sprite->SetName(std::string(LastSegment(e.path)));
    return sprite;
}

std::shared_ptr<Object> Bundle::LoadAtlas(const Entry& e) {
    // Checked before the picture is read, so a listing without the list costs no decoding. An
    // empty list is accepted and gives an atlas with no sprites.
    auto list = e.data.find("sprites");
    if (list == e.data.end() || !list->is_array()) {
        LogError(fmt::format("[Bundle.LoadAsset] {}:{}: an atlas needs a \"sprites\" list", name_, e.path));
        return nullptr;
    }
    std::shared_ptr<Texture2D> texture = LoadTexture(e);
    if (!texture) return nullptr;
    float ppu = 100.f;
    if (!ReadFloat(e.data, "ppu", ppu)) {
        LogError(fmt::format("[Bundle.LoadAsset] {}:{}: \"ppu\" is not a number", name_, e.path));
        return nullptr;
    }
    auto atlas = std::make_shared<Atlas>(texture);
    atlas->SetName(std::string(LastSegment(e.path)));
    int index = 0;
    for (const Json& s : *list) {
        // Counted before any `continue`, so the number in the log is the sprite's position in the
        // list, starting at 0.
        const int at = index++;
        // "rect" is required here, because ReadSpriteShape would otherwise give the sprite the
        // whole picture without a word.
        if (!s.is_object() || !s.contains("name") || !s["name"].is_string() || !s.contains("rect")) {
            LogError(fmt::format("[Bundle.LoadAsset] {}:{}: sprite {} needs a \"name\" and a \"rect\"; skipped", name_,
                                 e.path, at));
            continue;
        }
        const std::string& spriteName = s["name"].get_ref<const std::string&>();
        SpriteShape shape;
        // Stored before the sprite's own fields are read, so its own "ppu" wins: with 100 on the
        // atlas and 50 on the sprite, the sprite gets 50.
        shape.ppu = ppu;
        if (auto bad = ReadSpriteShape(s, *texture, shape); !bad.empty()) {
            LogError(fmt::format("[Bundle.LoadAsset] {}:{}: sprite \"{}\": \"{}\" has the wrong shape; skipped", name_,
                                 e.path, spriteName, bad));
            continue;
        }
        auto sprite = Sprite::Create(texture, shape.rect, shape.pivot, shape.ppu, shape.border);
        if (!sprite) continue;  // Sprite::Create has said why
        sprite->SetName(spriteName);
        // The first sprite of a name stays, and AddSprite refuses each later one.
        if (!atlas->AddSprite(sprite))
            LogError(
                fmt::format("[Bundle.LoadAsset] {}:{}: a second sprite \"{}\"; skipped", name_, e.path, spriteName));
    }
    return atlas;
}

// Both ways to fail, no readable file and no valid JSON, have been logged by the time this
// returns, so callers just pass the null on.
std::optional<Json> Bundle::ReadEntryJson(const Entry& e) {
    std::string content;
    if (!ReadEntryFile(e, content)) return std::nullopt;
    std::string why;
    auto parsed = ParseJsonText(content, why);
    if (!parsed) LogError(fmt::format("[Bundle.LoadAsset] {}:{}: invalid JSON in {}: {}", name_, e.path, e.file, why));
    return parsed;
}

// A failure at any step drops the mesh built so far, so the caller gets a fully checked mesh or
// null, never a partial one.
std::shared_ptr<Object> Bundle::LoadMesh(const Entry& e) {
    auto parsed = ReadEntryJson(e);
    if (!parsed) return nullptr;
    const Json& j = *parsed;
    auto fail = [&](std::string_view what) -> std::shared_ptr<Object> {
        LogError(fmt::format("[Bundle.LoadAsset] {}:{}: {} in {}", name_, e.path, what, e.file));
        return nullptr;
    };
    if (!j.is_object()) return fail("a mesh must be a JSON object");
    // Every list is flat: three numbers a vertex or normal, two a texture coordinate.
    auto numbers = [&](const char* key, std::size_t stride, std::vector<float>& out) {
        // An absent list and an empty one both leave `out` empty and count as success. For normals
        // and uv the matching setter is then not called.
        auto it = j.find(key);
        if (it == j.end()) return true;
        // Only whole groups pass: 12 numbers at stride 3 are four vertices, while 10 numbers are
        // refused.
        if (!it->is_array() || it->size() % stride != 0) return false;
        out.reserve(it->size());
        for (const Json& v : *it) {
            float f = 0;
            if (!ReadJsonValue(v, f)) return false;
            out.push_back(f);
        }
        return true;
    };
    std::vector<float> positions, normals, uv;
    if (!numbers("vertices", 3, positions)) return fail("\"vertices\" must be a list of x, y, z numbers");
    if (!numbers("normals", 3, normals)) return fail("\"normals\" must be a list of x, y, z numbers");
    if (!numbers("uv", 2, uv)) return fail("\"uv\" must be a list of u, v numbers");
    // Four vertices call for 12 numbers in "normals" and 8 in "uv". Without vertices the count is
    // 0, so any normal, texture coordinate or triangle index is refused.
    const std::size_t count = positions.size() / 3;
    if (!normals.empty() && normals.size() / 3 != count) return fail("\"normals\" must have one entry per vertex");
    if (!uv.empty() && uv.size() / 2 != count) return fail("\"uv\" must have one entry per vertex");
    auto mesh = std::make_shared<Mesh>();
    mesh->SetName(std::string(LastSegment(e.path)));
    std::vector<Vector3> v3;
    for (std::size_t i = 0; i < count; ++i) v3.emplace_back(positions[3 * i], positions[3 * i + 1], positions[3 * i + 2]);
    mesh->SetVertices(std::move(v3));
    if (!normals.empty()) {
        std::vector<Vector3> n3;
        for (std::size_t i = 0; i < count; ++i) n3.emplace_back(normals[3 * i], normals[3 * i + 1], normals[3 * i + 2]);
        mesh->SetNormals(std::move(n3));
    }
    if (!uv.empty()) {
        std::vector<Vector2> t2;
        for (std::size_t i = 0; i < count; ++i) t2.emplace_back(uv[2 * i], uv[2 * i + 1]);
        mesh->SetUV(std::move(t2));
    }
    auto tris = j.find("triangles");
    if (tris != j.end()) {
        std::vector<int> indices;
        if (!tris->is_array()) return fail("\"triangles\" must be a list of vertex indices");
        for (const Json& v : *tris) {
            int index = 0;
            if (!ReadJsonValue(v, index)) return fail("\"triangles\" must be a list of vertex indices");
            // Indices count from 0, so four vertices allow 0 to 3. The list [0, 1, 2, 0, 2, 3]
            // passes as two triangles, but one more index would fail the test for multiples of
            // three after the loop.
            if (index < 0 || static_cast<std::size_t>(index) >= count) return fail("\"triangles\" must be whole triangles of the vertices");
            indices.push_back(index);
        }
        if (indices.size() % 3 != 0) return fail("\"triangles\" must be whole triangles of the vertices");
        mesh->SetTriangles(std::move(indices));
    }
    return mesh;
}

// Only "shader" is required, and every other key may be left out. A key that is present with a
// value of the wrong type fails the whole material.
std::shared_ptr<Object> Bundle::LoadMaterial(const Entry& e) {
    auto parsed = ReadEntryJson(e);
    if (!parsed) return nullptr;
    Json j = std::move(*parsed);
    auto fail = [&](std::string_view what) -> std::shared_ptr<Object> {
        LogError(fmt::format("[Bundle.LoadAsset] {}:{}: {} in {}", name_, e.path, what, e.file));
        return nullptr;
    };
    if (!j.is_object()) return fail("a material must be a JSON object");
    if (!j.contains("shader") || !j["shader"].is_string()) return fail("\"shader\" must be a string");
    auto material = std::make_shared<Material>(j["shader"].get<std::string>());
    // The last part of the asset path serves as the name unless the file brings its own "name".
    material->SetName(std::string(LastSegment(e.path)));
    if (auto it = j.find("name"); it != j.end()) {
        if (!it->is_string()) return fail("\"name\" must be a string");
        material->SetName(it->get<std::string>());
    }
    if (auto it = j.find("renderQueue"); it != j.end()) {
        // Reads straight into the material, so an absent key keeps the value a new Material starts
        // with.
        if (!ReadJsonValue(*it, material->renderQueue)) return fail("\"renderQueue\" must be an integer");
    }
    // The pointer leads into `j`, which must stay alive and unchanged while the sections below are
    // read. Null means the section is absent and is skipped.
    auto section = [&](const char* key) -> const Json* {
        auto it = j.find(key);
        return it == j.end() ? nullptr : &*it;
    };
    if (const Json* floats = section("floats")) {
        if (!floats->is_object()) return fail("\"floats\" must be an object");
        for (auto it = floats->begin(); it != floats->end(); ++it) {
            float v = 0;
            if (!ReadJsonValue(it.value(), v)) return fail(fmt::format("float \"{}\" is not a number", it.key()));
            material->SetFloat(it.key(), v);
        }
    }
    if (const Json* ints = section("ints")) {
        if (!ints->is_object()) return fail("\"ints\" must be an object");
        for (auto it = ints->begin(); it != ints->end(); ++it) {
            int v = 0;
            if (!ReadJsonValue(it.value(), v)) return fail(fmt::format("int \"{}\" is not an integer", it.key()));
            material->SetInt(it.key(), v);
        }
    }
    if (const Json* colors = section("colors")) {
        if (!colors->is_object()) return fail("\"colors\" must be an object");
        for (auto it = colors->begin(); it != colors->end(); ++it) {
            Color v;
            if (!ReadJsonValue(it.value(), v)) return fail(fmt::format("colour \"{}\" is not a colour", it.key()));
            material->SetColor(it.key(), v);
        }
    }
    if (const Json* keywords = section("keywords")) {
        if (!keywords->is_array()) return fail("\"keywords\" must be a list");
        for (const Json& k : *keywords) {
            if (!k.is_string()) return fail("a keyword is not a string");
            material->EnableKeyword(k.get_ref<const std::string&>());
        }
    }
    if (const Json* textures = section("textures")) {
        if (!textures->is_object()) return fail("\"textures\" must be an object");
        for (auto it = textures->begin(); it != textures->end(); ++it) {
            const Json& slot = it.value();
            // Ends up at the reference string in both forms, the slot itself or its "texture"
            // member, so the check and the lookup below have one case to handle.
            const Json* ref = &slot;
            Vector2 offset{0, 0}, scale{1, 1};
            if (slot.is_object()) {
                auto t = slot.find("texture");
                if (t == slot.end()) return fail(fmt::format("texture \"{}\" names no \"texture\"", it.key()));
                ref = &*t;
                if (auto o = slot.find("offset"); o != slot.end() && !ReadJsonValue(*o, offset))
                    return fail(fmt::format("texture \"{}\": \"offset\" is not [x, y]", it.key()));
                if (auto s = slot.find("scale"); s != slot.end() && !ReadJsonValue(*s, scale))
                    return fail(fmt::format("texture \"{}\": \"scale\" is not [x, y]", it.key()));
            }
            // Parse serves only to check the form here. A malformed reference fails the material,
            // while a well-formed one that finds nothing costs only its slot.
            if (!ref->is_string() || !AssetRef::Parse(ref->get_ref<const std::string&>()))
                return fail(fmt::format("texture \"{}\" is not a \"bundle:path\" reference", it.key()));
            // Both are set before the texture is looked up, so the slot has its placement even if
            // the picture does not load. A slot given as a plain string gets offset 0, 0 and scale
            // 1, 1.
            material->SetTextureOffset(it.key(), offset);
            material->SetTextureScale(it.key(), scale);
            // A texture that does not load leaves the slot empty; the lookup has said why, and the
            // material is still usable.
            if (!lookup_) continue;
            // The reference may name this same bundle, so LoadAsset can be entered again before
            // this material is in cache_. `e` stays valid through that, as the entries do not
            // move.
            auto texture = std::dynamic_pointer_cast<Texture2D>(
                lookup_(ref->get_ref<const std::string&>(), Texture2D::kAssetKind));
            if (texture) material->SetTexture(it.key(), std::move(texture));
        }
    }
    return material;
}

// Gives up only the bundle's own references, so an asset still held elsewhere lives on. The
// manager marks the bundle unloaded before calling this, which keeps later requests from filling
// the caches again.
void Bundle::DropAssets() {
    cache_.clear();
    textures_.clear();
}

}  // namespace engine
