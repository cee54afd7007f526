#pragma once
// The game's asset bundles by name: opened from the packaged data on first use and kept until the
// screen that opened them unloads them. Names are compared lower-cased ("Share/Runtime" is
// "share/runtime"). All game content is read through here.
//
// A name is a relative path of letters, digits, '_', '-', '.' and '/', with no ".." part and no
// leading '/'; anything else is refused before it reaches the asset layer. ResMgr never builds a
// file path itself: a name is resolved through the bundle listings (bundle.json) of the packaged
// data folders, so what it opens always lies inside them.
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/assets/Bundle.h"
#include "engine/assets/BundleManager.h"
#include "engine/core/Object.h"
#include "engine/core/OwnedSlot.h"
#include "framework/managers/Singleton.h"

namespace engine {
class Atlas;
class Sprite;
}  // namespace engine

namespace game {

class ResMgr : public Singleton<ResMgr> {
public:
    static constexpr std::string_view kTypeName = "ResMgr";
    static constexpr std::string_view kShareRuntime = "share/runtime";
    static constexpr std::string_view kShareAudio = "share/audio";
    static constexpr std::string_view kCustomRuntime = "custom/runtime";
    // {0}: the content set (GlobalMgr.dlcType).
    static constexpr std::string_view kDlcRuntime = "dlc{0}/runtime";

    using BundlePtr = std::shared_ptr<engine::Bundle>;
    using BundleCallback = std::function<void(const BundlePtr&)>;

    // Every bundle opened and not yet unloaded, by lower-case name.
    std::map<std::string, BundlePtr, std::less<>> loadedBundles;

    // Whether the name passes the rule above (before lower-casing).
    static bool IsValidBundleName(std::string_view name);

    // The open bundle, opening it now when needed; null (logged) when the name is refused or no
    // such bundle can be opened.
    BundlePtr LoadBundleSync(std::string_view name);
    // Calls back with the bundle: at once, before returning, when it is open already; otherwise
    // once it has been opened in a later frame. Requests for a bundle that is still being opened
    // join that one open. A refused or missing bundle calls back with null (after the error line),
    // so no caller is ever handed a bundle that is not open. The callback is dropped, not called,
    // once its owner has died.
    void LoadBundleAsync(std::string_view name, engine::OwnerToken owner, BundleCallback callback);
    // The same without anyone waiting for the bundle.
    void LoadBundleAsync(std::string_view name);
    static void PreLoadBundles(const std::vector<std::string>& names);
    // Warns and changes nothing when the bundle is not open.
    void UnloadBundle(std::string_view name, bool unloadAllLoadedObjects);

    BundlePtr ShareRuntime() { return LoadBundleSync(kShareRuntime); }
    BundlePtr ShareAudio() { return LoadBundleSync(kShareAudio); }
    BundlePtr CustomRuntime() { return LoadBundleSync(kCustomRuntime); }
    BundlePtr DLCRuntime();
    static std::string DLCRuntimeName(int dlcType);

    // Whether an open bundle holds the asset at a path of the packaged content folder, which
    // starts with the bundle's name ("Share/Runtime/Config/LevelConfig/12" is the asset
    // "Config/LevelConfig/12" of "share/runtime"). Case does not matter.
    bool Contains(std::string_view path) const;
    // Opens the bundle and loads every asset it lists (those that fail to load are left out).
    std::vector<std::shared_ptr<engine::Object>> LoadAll(std::string_view bundleName);
    template <class T>
    std::vector<std::shared_ptr<T>> LoadAll(std::string_view bundleName) {
        auto bundle = LoadBundleSync(bundleName);
        return bundle ? bundle->LoadAllAssets<T>() : std::vector<std::shared_ptr<T>>{};
    }
    std::vector<std::string> GetAllAssetNames(std::string_view bundleName);
    // The sprite of that name in the atlas of that name of the content set's bundle.
    std::shared_ptr<engine::Sprite> GetSprite(std::string_view atlasName, std::string_view spriteName);
    // A widget's atlas by tag: "SubIcon" and "TitleIcon" atlases come from the content set's
    // bundle, every other one from the shared bundle. The callback gets null when there is none.
    void RequestAtlas(std::string_view tag, const std::function<void(std::shared_ptr<engine::Atlas>)>& callback);

private:
    struct Pending {
        std::shared_ptr<engine::BundleLoadOperation> operation;
        double startedAt = 0;
        std::vector<engine::OwnedSlot<void(const BundlePtr&)>> waiters;
    };
    static std::string Lower(std::string_view name);
    // The lower-cased name, or "" (with an error line naming `method`) when it is refused.
    static std::string CheckedName(std::string_view name, std::string_view method);
    void FinishAsync(const std::string& name);

    std::map<std::string, Pending, std::less<>> pending_;
};

}  // namespace game
