#pragma once
// The bundles of the app: a folder per bundle ("share/runtime", "dlc0/craft/12") holding a
// bundle.json, found under a list of roots searched in order. A bundle present under several
// roots is one bundle: its listings are merged (the earlier root wins a path both list), and a
// file is looked for beside the listing that names it, then under every root in order. So
// generated pictures and sounds can be laid over the authored bundles from a build folder.
//
// Each bundle is loaded once and kept until unloaded. Unloading drops only the bundle's own
// references: an asset somebody still holds stays alive, and one bundle's unload never touches
// another's assets (even when those refer to its textures).
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/assets/AssetRef.h"
#include "engine/assets/Bundle.h"
#include "engine/core/Object.h"
#include "engine/loop/AsyncOperation.h"

namespace engine {

class GameObject;
class Transform;

class BundleLoadOperation : public AsyncOperation {
public:
    const std::string& bundleName() const { return name_; }
    // Set when the operation is done; null after a failure.
    const std::shared_ptr<Bundle>& bundle() const { return bundle_; }
    bool failed() const { return isDone() && !bundle_; }

private:
    friend class BundleManager;
    std::string name_;
    std::shared_ptr<Bundle> bundle_;
};

class BundleManager {
public:
    explicit BundleManager(std::string root);
    explicit BundleManager(std::vector<std::string> roots);
    ~BundleManager();
    BundleManager(const BundleManager&) = delete;
    BundleManager& operator=(const BundleManager&) = delete;

    // The app context's manager (set and cleared by it); templates built from JSON that came
    // from no bundle resolve their asset references through it.
    static BundleManager* Current();
    static void SetCurrent(BundleManager* manager);

    const std::vector<std::string>& roots() const;

    // The bundle, loaded on first use. Null with an error line for an invalid name, a bundle no
    // root has ("[BundleManager.Load] no bundle \"x\"") or a damaged bundle.json.
    std::shared_ptr<Bundle> Load(std::string_view name);
    // Finishes in the next Step() (one that the loop calls each frame). An invalid or missing
    // bundle is reported at once and the operation finishes failed straight away.
    std::shared_ptr<BundleLoadOperation> LoadAsync(std::string_view name);
    void Step();

    // Null (no log line) unless loaded.
    std::shared_ptr<Bundle> GetLoaded(std::string_view name) const;
    // Whether some root has the bundle; nothing is loaded or logged.
    bool Exists(std::string_view name) const;

    // Forgets the bundle, which then loads nothing more. With unloadAllLoadedObjects its cache
    // is emptied at once even if someone still holds the Bundle; otherwise that happens when the
    // last holder lets go. False (with a warning) when it was not loaded.
    bool Unload(std::string_view name, bool unloadAllLoadedObjects);
    void UnloadAll(bool unloadAllLoadedObjects);

    // A "bundle:path" reference, loading the bundle on first use. Any kind when `kind` is empty.
    std::shared_ptr<Object> LoadAsset(std::string_view ref, std::string_view kind = {});
    template <class T>
    std::shared_ptr<T> LoadAsset(std::string_view ref) {
        return std::static_pointer_cast<T>(LoadAsset(ref, T::kAssetKind));
    }
    // Whether the reference names an asset of that kind (any kind when empty). Quiet about a
    // bundle that does not exist; loads the listing of one that does.
    bool HasAsset(std::string_view ref, std::string_view kind = {});

    // Instantiates the template `templatePath` of bundle `bundleName` (see Template).
    Ref<GameObject> Instantiate(std::string_view bundleName, std::string_view templatePath,
                                Transform* parent = nullptr);

    // Resolves references for loaders and templates; it stays safe to call after the manager is
    // gone (and then finds nothing).
    AssetLookup Lookup() const;

private:
    struct Impl;
    std::shared_ptr<Impl> impl_;
};

// The name the rest of the program may also know it by.
using AssetStore = BundleManager;

}  // namespace engine
