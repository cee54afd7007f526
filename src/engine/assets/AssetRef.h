#pragma once
// Names inside the asset layer. Bundle names ("share/runtime", "dlc0/craft/12"), asset paths
// inside a bundle ("ui/btn") and the files a bundle lists all become parts of file paths, and
// they come from content and downloads, so each is checked before it reaches the file system.
// References to assets are written "bundle:path".
#include <functional>
#include <memory>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "engine/core/Object.h"

namespace engine {

// Relative, '/'-separated, no empty, "." or ".." segment, no backslash, colon or NUL.
bool IsValidAssetName(std::string_view name);

// The name as log lines show it: control bytes and quotes escaped, so a hostile name cannot forge
// or cut a line.
std::string PrintableName(std::string_view name);

struct AssetRef {
    std::string bundle;
    std::string path;

    // Splits at the first ':'; nullopt unless both sides are valid names.
    static std::optional<AssetRef> Parse(std::string_view text);
};

// Finds the asset a "bundle:path" reference names, as an object of the asset kind `kind`
// ("Sprite", "Texture2D", ...); null (after a log line) when there is none.
using AssetLookup = std::function<std::shared_ptr<Object>(std::string_view ref, std::string_view kind)>;

// The asset as the pointer a property of that kind stores (the object seen as its own class,
// not as its Object base); null for a kind the asset layer does not load.
std::shared_ptr<void> AssetAsKind(const std::shared_ptr<Object>& asset, std::string_view kind);

// Asset kinds of modules above this one (audio clips, physic materials): a loader from the file's
// bytes and the asset's name, and the cast AssetAsKind uses. Registered in the registry at
// start-up (from RegisterAll), and found in Registry::Current(); registering a built-in kind is
// refused.
struct AssetKindLoader {
    std::function<std::shared_ptr<Object>(std::span<const std::uint8_t> bytes, const std::string& name)> load;
    std::function<std::shared_ptr<void>(const std::shared_ptr<Object>&)> cast;
};
class Registry;
bool RegisterAssetKind(Registry& registry, std::string kind, AssetKindLoader loader);
bool RegisterAssetKind(std::string kind, AssetKindLoader loader);  // into Registry::Current()
const AssetKindLoader* FindAssetKind(std::string_view kind);

// The usual cast for a registered kind of class T.
template <class T>
std::shared_ptr<void> CastAsset(const std::shared_ptr<Object>& asset) {
    return std::dynamic_pointer_cast<T>(asset);
}

}  // namespace engine
