/*
 * Finds bundles under an ordered list of root folders, merges their listings and keeps each loaded
 * bundle by name, so repeated loads share one. Asset requests, Instantiate and Step all go through
 * Impl::Load, which reads the bundle.json of each root that has one; the earliest root to list a
 * path wins. LoadAsync only checks and queues, and nothing queued is loaded until Step runs. The
 * state sits in a shared Impl that bundles reach weakly through their lookup, so a bundle may
 * outlive the manager.
 */
#include "engine/assets/BundleManager.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <filesystem>
#include <map>

#include "engine/assets/Atlas.h"
#include "engine/assets/Template.h"
#include "engine/assets/TextAsset.h"
#include "engine/core/GameObject.h"
#include "engine/json/JsonText.h"
#include "engine/log/Log.h"
#include "engine/platform/Paths.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/Sprite.h"
#include "engine/render/Texture2D.h"

namespace engine {

namespace {

// Not owned. The manager's destructor resets it, so Current() does not return a destroyed manager.
BundleManager* gCurrent = nullptr;

// Each of these has its own branch in Bundle::LoadEntry. A kind added only here would pass the
// listing and then fail when it is loaded.
constexpr std::array<std::string_view, 7> kKinds{TextAsset::kAssetKind, Texture2D::kAssetKind, Sprite::kAssetKind,
                                                  Atlas::kAssetKind,     Material::kAssetKind,  Template::kAssetKind,
                                                  Mesh::kAssetKind};

// Registered kinds are looked up while a listing is read, so a module has to register its kind
// before a bundle that uses it is loaded. Otherwise the entry is left out of that bundle.
bool IsKnownKind(std::string_view kind) {
    for (auto k : kKinds)
        if (k == kind) return true;
    return FindAssetKind(kind) != nullptr;
}

// An empty root gives the bare relative name and not "/name". Both "data" and "data/" with
// "share/ui" give "data/share/ui".
std::string JoinPath(const std::string& root, std::string_view name) {
    if (root.empty()) return std::string(name);
    if (root.back() == '/') return root + std::string(name);
    return root + "/" + std::string(name);
}

bool IsFile(const std::string& path) {
    std::error_code ec;
    return std::filesystem::is_regular_file(path, ec);
}


}  // namespace

// Held by shared_ptr so that Step can keep it alive through callbacks and lookups can tell when it
// is gone.
struct BundleManager::Impl {
    std::vector<std::string> roots;
    std::map<std::string, std::shared_ptr<Bundle>, std::less<>> loaded;
    std::vector<std::shared_ptr<BundleLoadOperation>> pending;
    // Weak because a strong reference would close a ring: Impl owns the bundles, each bundle owns
    // its lookup, and the lookup would own Impl.
    std::weak_ptr<Impl> self;

    // Asks the disk on each call and stops at the first root with a listing. An invalid name is a
    // plain false with no log line.
    bool Exists(std::string_view name) const {
        if (!IsValidAssetName(name)) return false;
        for (const auto& root : roots)
            if (IsFile(JoinPath(root, name) + "/bundle.json")) return true;
        return false;
    }

    std::shared_ptr<Bundle> Load(std::string_view name) {
        if (!IsValidAssetName(name)) {
            LogError(fmt::format("[BundleManager.Load] invalid bundle name \"{}\"", PrintableName(name)));
            return nullptr;
        }
        // A loaded bundle is returned as it is, so listings changed on disk are not seen until it
        // is unloaded and loaded again.
        if (auto it = loaded.find(name); it != loaded.end()) return it->second;

        // Holds one folder per root, even where the bundle has no listing, so that an entry's root
        // index matches and files can still be found in those folders.
        std::vector<std::string> dirs;
        for (const auto& root : roots) dirs.push_back(JoinPath(root, name));
        std::vector<Bundle::Entry> entries;
        bool found = false;
        // Root order decides precedence. If roots 0 and 1 both list "ui/btn", the entry of root 0
        // is kept, while paths that only root 1 lists are added with root 1.
        for (std::size_t i = 0; i < dirs.size(); ++i) {
            const std::string listing = dirs[i] + "/bundle.json";
            if (!IsFile(listing)) continue;
            found = true;
            // One unusable listing fails the whole bundle. Nothing has been stored in `loaded`
            // yet, so the next Load starts afresh.
            if (!ReadListing(name, listing, i, entries)) return nullptr;
        }
        if (!found) {
            LogError(fmt::format("[BundleManager.Load] no bundle \"{}\"", name));
            return nullptr;
        }
        // Uses new because the constructor is private and make_shared could not call it.
        std::shared_ptr<Bundle> bundle(new Bundle(std::string(name), std::move(dirs), std::move(entries), Lookup()));
        loaded.emplace(std::string(name), bundle);
        return bundle;
    }

    // An entry {"kind": K, "folder": F, "ext": ".json"} stands for every file below the folder F
    // beside the listing (with that ending, when given), each an asset of kind K whose path is the
    // file's path below F without the ending. Several people can then add assets of one kind
    // without all editing one list. Files are taken in name order.
    static void ExpandFolders(std::string_view name, const std::string& listing, Json& assets) {
        namespace fs = std::filesystem;
        Json expanded = Json::array();
        for (Json& a : assets) {
            auto folder = a.is_object() ? a.find("folder") : a.end();
            // Entries that are no objects pass through unchanged, so ReadListing can report them.
            // One with both "folder" and "path" is treated as an ordinary entry.
            if (!a.is_object() || folder == a.end() || a.contains("path")) {
                expanded.push_back(std::move(a));
                continue;
            }
            auto extKey = a.find("ext");
            if (extKey != a.end() && !extKey->is_string()) {
                LogError(fmt::format("[BundleManager.Load] bundle \"{}\": \"ext\" is not a text in {}; skipped", name, listing));
                continue;
            }
            const std::string ext = extKey != a.end() ? extKey->get<std::string>() : std::string();
            // The name check refuses ".." segments, so the folder name cannot point above the
            // listing's own folder.
            if (!folder->is_string() || !IsValidAssetName(folder->get_ref<const std::string&>())) {
                LogError(fmt::format("[BundleManager.Load] bundle \"{}\": invalid \"folder\" in {}; skipped", name, listing));
                continue;
            }
            const std::string dirName = folder->get<std::string>();
            const fs::path dir = fs::path(listing).parent_path() / dirName;
            std::error_code ec;
            std::vector<std::string> files;
            for (auto it = fs::recursive_directory_iterator(dir, ec); !ec && it != fs::recursive_directory_iterator();
                 it.increment(ec)) {
                if (!it->is_regular_file()) continue;
                // generic_string uses '/' on every platform, which matters because asset names
                // with a backslash are refused later.
                std::string rel = it->path().lexically_relative(dir).generic_string();
                // The size test also drops a file whose relative path is nothing but the ending,
                // since its asset path would be empty.
                if (!ext.empty() && (rel.size() <= ext.size() || rel.compare(rel.size() - ext.size(), ext.size(), ext) != 0))
                    continue;
                files.push_back(std::move(rel));
            }
            // Directory iteration has no fixed order, and without sorting the listing order could
            // differ between machines.
            std::sort(files.begin(), files.end());
            for (const auto& rel : files) {
                // Works on a copy of the entry, so "kind" and any further fields reach each file.
                // With folder "templates" and ext ".json", the file "ui/Dialog.json" becomes path
                // "ui/Dialog" and file "templates/ui/Dialog.json".
                Json e = a;
                e.erase("folder");
                e.erase("ext");
                e["path"] = ext.empty() ? rel : rel.substr(0, rel.size() - ext.size());
                e["file"] = dirName + "/" + rel;
                expanded.push_back(std::move(e));
            }
        }
        assets = std::move(expanded);
    }

    // Adds the listing's entries that no earlier root listed. False (logged) when the listing as a
    // whole cannot be trusted; a single bad entry is logged and left out.
    bool ReadListing(std::string_view name, const std::string& listing, std::size_t root,
                     std::vector<Bundle::Entry>& entries) {
        std::optional<std::string> read = ReadTextFile(listing);
        if (!read) {
            LogError(fmt::format("[BundleManager.Load] bundle \"{}\": cannot read {}", name, listing));
            return false;
        }
        std::string why;
        auto parsed = ParseJsonText(*read, why);
        if (!parsed) {
            LogError(fmt::format("[BundleManager.Load] bundle \"{}\": invalid JSON in {}: {}", name, listing, why));
            return false;
        }
        Json j = std::move(*parsed);
        if (!j.is_object() || !j.contains("assets") || !j["assets"].is_array()) {
            LogError(fmt::format("[BundleManager.Load] bundle \"{}\": {} needs an \"assets\" list", name, listing));
            return false;
        }
        // "name" may be left out, but when present it must equal the requested name, which catches
        // a listing that sits in the wrong folder.
        if (auto it = j.find("name");
            it != j.end() && (!it->is_string() || it->get_ref<const std::string&>() != name)) {
            LogError(fmt::format("[BundleManager.Load] bundle \"{}\": {} names itself {}", name, listing,
                                 WriteJson(*it)));
            return false;
        }
        // Taken before anything is added, so that entries from here on are known to come from this
        // listing.
        const std::size_t firstOfThisListing = entries.size();
        ExpandFolders(name, listing, j["assets"]);
        // Counts positions after folders were expanded, so a logged number can be higher than the
        // entry's place in the file.
        int index = 0;
        for (Json& a : j["assets"]) {
            const int at = index++;
            auto bad = [&](std::string_view what) {
                LogError(fmt::format("[BundleManager.Load] bundle \"{}\": asset {} in {}: {}; skipped", name, at,
                                     listing, what));
            };
            if (!a.is_object()) {
                bad("not an object");
                continue;
            }
            // Gives null for both an absent field and one that is not a string. The pointer leads
            // into `a`.
            auto field = [&](const char* key) -> const std::string* {
                auto it = a.find(key);
                return it != a.end() && it->is_string() ? &it->get_ref<const std::string&>() : nullptr;
            };
            const std::string* path = field("path");
            const std::string* kind = field("kind");
            const std::string* file = field("file");
            if (!path || !IsValidAssetName(*path)) {
                bad(fmt::format("invalid \"path\" {}", WriteJson(a.value("path", Json()))));
                continue;
            }
            if (!kind || !IsKnownKind(*kind)) {
                bad(fmt::format("\"{}\" has an unknown \"kind\"", *path));
                continue;
            }
            if (!file || !IsValidAssetName(*file)) {
                bad(fmt::format("\"{}\" has an invalid \"file\"", *path));
                continue;
            }
            // With five entries from earlier roots, a match at index 2 is an override and stays
            // silent, while a match at index 6 means this listing repeats the path and is logged.
            // The new entry is dropped in both cases.
            bool taken = false, duplicate = false;
            for (std::size_t k = 0; k < entries.size(); ++k) {
                if (entries[k].path != *path) continue;
                taken = true;
                duplicate = k >= firstOfThisListing;
            }
            if (duplicate) bad(fmt::format("\"{}\" is listed twice", *path));
            if (taken) continue;  // an earlier root's listing covers it
            Bundle::Entry e;
            // The strings are copied before `a` is moved into e.data, because path, kind and file
            // point into `a`.
            e.path = *path;
            e.kind = *kind;
            e.file = *file;
            e.root = root;
            e.data = std::move(a);
            entries.push_back(std::move(e));
        }
        return true;
    }

    // Loads the bundle on demand, so a reference can be used without loading its bundle first.
    std::shared_ptr<Object> LoadAsset(std::string_view ref, std::string_view kind) {
        auto parsed = AssetRef::Parse(ref);
        if (!parsed) {
            LogError(
                fmt::format("[BundleManager.LoadAsset] \"{}\" is not a \"bundle:path\" reference", PrintableName(ref)));
            return nullptr;
        }
        std::shared_ptr<Bundle> bundle = Load(parsed->bundle);
        return bundle ? bundle->LoadAsset(parsed->path, kind) : nullptr;
    }

    AssetLookup Lookup() const {
        // The weak pointer lets a bundle that callers still hold ask for assets after the manager
        // is gone: it gets a warning and null.
        return [weak = self](std::string_view ref, std::string_view kind) -> std::shared_ptr<Object> {
            auto impl = weak.lock();
            if (!impl) {
                LogWarning(
                    fmt::format("[BundleManager.LoadAsset] \"{}\": the bundle manager is gone", PrintableName(ref)));
                return nullptr;
            }
            return impl->LoadAsset(ref, kind);
        };
    }
};

BundleManager::BundleManager(std::string root) : BundleManager(std::vector<std::string>{std::move(root)}) {}

// `self` can only be set once the shared_ptr exists, and it must be set before the first Load,
// which hands it to the new bundle through Lookup.
BundleManager::BundleManager(std::vector<std::string> roots) : impl_(std::make_shared<Impl>()) {
    impl_->roots = std::move(roots);
    impl_->self = impl_;
}

BundleManager::~BundleManager() {
    if (gCurrent == this) gCurrent = nullptr;
}

BundleManager* BundleManager::Current() { return gCurrent; }
void BundleManager::SetCurrent(BundleManager* manager) { gCurrent = manager; }

const std::vector<std::string>& BundleManager::roots() const { return impl_->roots; }

std::shared_ptr<Bundle> BundleManager::Load(std::string_view name) { return impl_->Load(name); }

// Bad names and missing bundles finish at once, without a bundle. Everything else waits for Step,
// even a bundle that is already loaded, and a damaged listing shows only then.
std::shared_ptr<BundleLoadOperation> BundleManager::LoadAsync(std::string_view name) {
    auto op = std::make_shared<BundleLoadOperation>();
    op->name_ = std::string(name);
    if (!IsValidAssetName(name)) {
        LogError(fmt::format("[BundleManager.LoadAsync] invalid bundle name \"{}\"", PrintableName(name)));
        op->Finish();
        return op;
    }
    if (!impl_->loaded.count(op->name_) && !impl_->Exists(name)) {
        LogError(fmt::format("[BundleManager.LoadAsync] no bundle \"{}\"", name));
        op->Finish();
        return op;
    }
    impl_->pending.push_back(op);
    return op;
}

void BundleManager::Step() {
    // A completion callback may start more loads (they wait for the next Step) or even destroy
    // this manager; the state stays alive until the batch is through.
    std::shared_ptr<Impl> impl = impl_;
    // A moved-from vector has no promised content, so it is cleared before callbacks can queue
    // into it.
    auto batch = std::move(impl->pending);
    impl->pending.clear();
    for (auto& op : batch) {
        // Two operations for one name get the same bundle, as the second finds it loaded. Finish
        // comes after the bundle is set and also runs when the load gave null.
        op->bundle_ = impl->Load(op->name_);
        op->Finish();
    }
}

std::shared_ptr<Bundle> BundleManager::GetLoaded(std::string_view name) const {
    auto it = impl_->loaded.find(name);
    return it == impl_->loaded.end() ? nullptr : it->second;
}

bool BundleManager::Exists(std::string_view name) const { return impl_->Exists(name); }

// The bundle leaves the map first, so a later Load builds a new one from disk, while holders of
// the old one find it refusing requests. Without unloadAllLoadedObjects the old bundle keeps its
// assets alive for as long as it is held.
bool BundleManager::Unload(std::string_view name, bool unloadAllLoadedObjects) {
    auto it = impl_->loaded.find(name);
    if (it == impl_->loaded.end()) {
        LogWarning(fmt::format("[BundleManager.Unload] bundle \"{}\" is not loaded", PrintableName(name)));
        return false;
    }
    std::shared_ptr<Bundle> bundle = std::move(it->second);
    impl_->loaded.erase(it);
    bundle->unloaded_ = true;
    if (unloadAllLoadedObjects) bundle->DropAssets();
    return true;
}

void BundleManager::UnloadAll(bool unloadAllLoadedObjects) {
    // The map is emptied before any bundle is touched, and the bundles nobody else holds are freed
    // when `all` goes out of scope.
    auto all = std::move(impl_->loaded);
    impl_->loaded.clear();
    for (auto& [name, bundle] : all) {
        bundle->unloaded_ = true;
        if (unloadAllLoadedObjects) bundle->DropAssets();
    }
}

std::shared_ptr<Object> BundleManager::LoadAsset(std::string_view ref, std::string_view kind) {
    return impl_->LoadAsset(ref, kind);
}

// May load the bundle to read its listing, but not the asset. True means the path is listed with a
// fitting kind, not that its file exists.
bool BundleManager::HasAsset(std::string_view ref, std::string_view kind) {
    auto parsed = AssetRef::Parse(ref);
    if (!parsed) return false;
    // Keeps a missing bundle a quiet false, since Load would log an error for it.
    if (!GetLoaded(parsed->bundle) && !impl_->Exists(parsed->bundle)) return false;
    std::shared_ptr<Bundle> bundle = impl_->Load(parsed->bundle);
    if (!bundle) return false;
    const std::string_view found = bundle->KindOf(parsed->path);
    return !found.empty() && (kind.empty() || found == kind);
}

Ref<GameObject> BundleManager::Instantiate(std::string_view bundleName, std::string_view templatePath,
                                           Transform* parent) {
    std::shared_ptr<Bundle> bundle = impl_->Load(bundleName);
    if (!bundle) return {};
    // The template comes from the bundle's cache after the first call, so further instances do not
    // read the file again. Each failure gives an empty Ref after a log line from the load.
    std::shared_ptr<Template> t = bundle->LoadAsset<Template>(templatePath);
    if (!t) return {};
    return t->Instantiate(parent);
}

AssetLookup BundleManager::Lookup() const { return impl_->Lookup(); }

}  // namespace engine
