/*
 * Checks and parses asset names of the form "bundle:path", and turns a loaded Object into a typed
 * pointer for the kind asked for. Built-in kinds are matched in code, while further kinds live in
 * a table kept as state on a Registry, so each registry has its own set. RegisterAssetKind fills
 * that table and AssetAsKind reads it through FindAssetKind, which looks in the current registry.
 */
#include "engine/assets/AssetRef.h"

#include <map>

#include <fmt/format.h>

#include "engine/assets/Atlas.h"
#include "engine/assets/Template.h"
#include "engine/assets/TextAsset.h"
#include "engine/core/Registry.h"
#include "engine/log/Log.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/Sprite.h"
#include "engine/render/Texture2D.h"

namespace engine {

// Accepts relative names with '/' between segments and tests one segment per turn. "ui/icons"
// passes, while "ui/../icons" fails at its second segment, so a name cannot climb out of its root
// by "..".
bool IsValidAssetName(std::string_view name) {
    if (name.empty()) return false;
    std::size_t start = 0;
    while (true) {
        const std::size_t slash = name.find('/', start);
        const std::string_view segment =
            name.substr(start, slash == std::string_view::npos ? std::string_view::npos : slash - start);
        // A leading '/' (an absolute path), a doubled or trailing one all show as an empty segment.
        if (segment.empty() || segment == "." || segment == "..") return false;
        // A backslash or colon can act as a path separator or drive mark on Windows, and a zero
        // byte would cut a C string short.
        for (char c : segment)
            if (c == '\\' || c == ':' || c == '\0') return false;
        if (slash == std::string_view::npos) return true;
        start = slash + 1;
    }
}

std::string PrintableName(std::string_view name) {
    std::string out;
    out.reserve(name.size());
    for (char c : name) {
        // Compared as unsigned, since bytes from 0x80 up may be negative as plain char and would
        // count as control characters. UTF-8 text therefore passes unchanged, while a newline
        // becomes \x0a.
        const auto u = static_cast<unsigned char>(c);
        if (u < 0x20 || u == 0x7f || c == '"' || c == '\\')
            out += fmt::format("\\x{:02x}", u);
        else
            out += c;
    }
    return out;
}

std::optional<AssetRef> AssetRef::Parse(std::string_view text) {
    // Splits at the first colon. In "a:b:c" the path would be "b:c", which IsValidAssetName then
    // refuses.
    const std::size_t colon = text.find(':');
    if (colon == std::string_view::npos) return std::nullopt;
    AssetRef ref{std::string(text.substr(0, colon)), std::string(text.substr(colon + 1))};
    if (!IsValidAssetName(ref.bundle) || !IsValidAssetName(ref.path)) return std::nullopt;
    return ref;
}

std::shared_ptr<void> AssetAsKind(const std::shared_ptr<Object>& asset, std::string_view kind) {
    if (!asset) return nullptr;
    // Each kind's pointer is taken from its own class, so the address is right even if an asset
    // class ever gains a second base.
    auto as = [&](auto* tag) -> std::shared_ptr<void> {
        using T = std::remove_pointer_t<decltype(tag)>;
        // Yields null when the asset is of another class; otherwise the result shares ownership
        // with the asset.
        return std::dynamic_pointer_cast<T>(asset);
    };
    // The null pointers are never read; they just carry the type to the lambda.
    if (kind == TextAsset::kAssetKind) return as(static_cast<TextAsset*>(nullptr));
    if (kind == Texture2D::kAssetKind) return as(static_cast<Texture2D*>(nullptr));
    if (kind == Sprite::kAssetKind) return as(static_cast<Sprite*>(nullptr));
    if (kind == Atlas::kAssetKind) return as(static_cast<Atlas*>(nullptr));
    if (kind == Material::kAssetKind) return as(static_cast<Material*>(nullptr));
    if (kind == Template::kAssetKind) return as(static_cast<Template*>(nullptr));
    if (kind == Mesh::kAssetKind) return as(static_cast<Mesh*>(nullptr));
    if (const AssetKindLoader* extra = FindAssetKind(kind)) return extra->cast(asset);
    return nullptr;
}

namespace {
// Per registry.
struct ExtraAssetKinds {
    // The transparent std::less<> lets FindAssetKind search by string_view without building a
    // string.
    std::map<std::string, AssetKindLoader, std::less<>> kinds;
};
}  // namespace

bool RegisterAssetKind(Registry& registry, std::string kind, AssetKindLoader loader) {
    for (std::string_view builtIn : {TextAsset::kAssetKind, Texture2D::kAssetKind, Sprite::kAssetKind,
                                     Atlas::kAssetKind, Material::kAssetKind, Template::kAssetKind})
        if (kind == builtIn) {
            LogError(fmt::format("[RegisterAssetKind] \"{}\" is a built-in kind", kind));
            return false;
        }
    // Both functions are required here, so AssetAsKind can call cast without testing it.
    if (!loader.load || !loader.cast) {
        LogError(fmt::format("[RegisterAssetKind] \"{}\" needs a loader and a cast", kind));
        return false;
    }
    // Registering again replaces: a test may fill a registry the way the app does, more than once.
    registry.State<ExtraAssetKinds>().kinds[std::move(kind)] = std::move(loader);
    return true;
}

bool RegisterAssetKind(std::string kind, AssetKindLoader loader) {
    Registry* registry = Registry::Current();
    if (!registry) {
        LogError(fmt::format("[RegisterAssetKind] no current registry for \"{}\"", kind));
        return false;
    }
    return RegisterAssetKind(*registry, std::move(kind), std::move(loader));
}

// Returns null when there is no current registry, when it has no extra kinds, or when the kind is
// unknown. The pointer leads into the registry's map, where adding other kinds does not move it.
const AssetKindLoader* FindAssetKind(std::string_view kind) {
    const Registry* registry = Registry::Current();
    const ExtraAssetKinds* extra = registry ? registry->FindState<ExtraAssetKinds>() : nullptr;
    if (!extra) return nullptr;
    auto it = extra->kinds.find(kind);
    return it == extra->kinds.end() ? nullptr : &it->second;
}

}  // namespace engine
