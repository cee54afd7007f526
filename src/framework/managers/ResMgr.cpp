/*
 * Opens asset bundles by name and keeps them in one map under a checked, lower-case key. A
 * synchronous load fills the map directly. An asynchronous one waits in pending_ until FinishAsync
 * moves the result into the map and calls everyone who asked. The asset and atlas getters go
 * through the synchronous load, so they may open a bundle as a side effect. UnloadBundle takes the
 * entry out again.
 */
#include "framework/managers/ResMgr.h"

#include <algorithm>

#include <fmt/format.h>

#include "engine/app/AppContext.h"
#include "engine/assets/AssetRef.h"
#include "engine/assets/Atlas.h"
#include "engine/log/Log.h"
#include "engine/loop/Time.h"
#include "engine/render/Sprite.h"
#include "engine/text/Format.h"
#include "framework/managers/GlobalMgr.h"

namespace game {

namespace {

// Null when there is no current app context; callers check for that and treat the bundle as
// unavailable.
engine::BundleManager* Bundles() {
    auto* context = engine::AppContext::Current();
    return context ? &context->bundles() : nullptr;
}

// The ranges are spelled out so the locale plays no part. Backslash, colon, space and bytes
// outside ASCII are all refused.
bool AllowedChar(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '/' ||
           c == '.' || c == '-';
}

}  // namespace

bool ResMgr::IsValidBundleName(std::string_view name) {
    // The empty test has to come first, since front() on an empty view is undefined.
    if (name.empty() || name.front() == '/') return false;
    if (!std::all_of(name.begin(), name.end(), AllowedChar)) return false;
    // Two dots in a row are refused anywhere, even inside a part such as "a..b".
    if (name.find("..") != std::string_view::npos) return false;
    // The asset layer's own rule (no empty or "." segment) still applies on top.
    return engine::IsValidAssetName(name);
}

std::string ResMgr::Lower(std::string_view name) {
    std::string out(name);
    std::transform(out.begin(), out.end(), out.begin(),
                   [](char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; });
    return out;
}

// An empty result can only mean refusal, because an empty name never passes the check.
std::string ResMgr::CheckedName(std::string_view name, std::string_view method) {
    if (!IsValidBundleName(name)) {
        engine::LogError(fmt::format("[{}] refused bundle name \"{}\"", method, engine::PrintableName(name)));
        return {};
    }
    return Lower(name);
}

ResMgr::BundlePtr ResMgr::LoadBundleSync(std::string_view name) {
    const std::string key = CheckedName(name, "RequestBundleSync");
    if (key.empty()) return nullptr;
    if (auto it = loadedBundles.find(key); it != loadedBundles.end()) return it->second;
    auto* bundles = Bundles();
    if (!bundles) return nullptr;
    BundlePtr bundle = bundles->Load(key);
    // A failure is not remembered, so the next request tries to open the bundle again.
    if (!bundle) return nullptr;
    loadedBundles[key] = bundle;
    engine::Log(fmt::format("[RequestBundleSync] Load bundle <color=green>{}</color>({} items)", key,
                            bundle->GetAllAssetNames().size()));
    return bundle;
}

void ResMgr::LoadBundleAsync(std::string_view name) { LoadBundleAsync(name, engine::OwnerToken(*this), {}); }

void ResMgr::LoadBundleAsync(std::string_view name, engine::OwnerToken owner, BundleCallback callback) {
    // Wrapped before any check, so every way out, refusal included, goes through the owner's slot.
    engine::OwnedSlot<void(const BundlePtr&)> done(std::move(owner), std::move(callback));
    const std::string key = CheckedName(name, "LoadBundleAsync");
    if (key.empty()) {
        done.Invoke(nullptr);
        return;
    }
    if (auto it = loadedBundles.find(key); it != loadedBundles.end()) {
        done.Invoke(it->second);
        return;
    }
    if (auto it = pending_.find(key); it != pending_.end()) {
        it->second.waiters.push_back(std::move(done));
        return;
    }
    auto* bundles = Bundles();
    if (!bundles) {
        done.Invoke(nullptr);
        return;
    }
    // The entry must be complete before OnCompleted is called, since FinishAsync may run inside
    // that call and looks it up by key. It also erases the entry, so this reference must not be
    // used afterwards.
    Pending& pending = pending_[key];
    pending.startedAt = engine::Time::unscaledTime();
    pending.waiters.push_back(std::move(done));
    pending.operation = bundles->LoadAsync(key);
    engine::Ref<ResMgr> self(this);
    // A missing bundle finishes inside LoadAsync already; the completion then runs at once.
    pending.operation->OnCompleted([self, key](engine::AsyncOperation&) {
        if (self) self->FinishAsync(key);
    });
}

void ResMgr::FinishAsync(const std::string& name) {
    auto it = pending_.find(name);
    if (it == pending_.end()) return;
    // Taken out of the map before any waiter runs. A callback that asks for the same bundle again
    // then finds it loaded, or starts a new open after a failure, instead of joining a list that
    // is being walked.
    Pending done = std::move(it->second);
    pending_.erase(it);
    BundlePtr bundle = done.operation->bundle();
    if (bundle) {
        // A synchronous open of the same bundle may have come first; both hold one bundle.
        auto [entry, added] = loadedBundles.emplace(name, bundle);
        bundle = entry->second;
        if (added) {
            const double seconds = engine::Time::unscaledTime() - done.startedAt;
            engine::Log(engine::Format("[LoadBundleAsync] Load bundle <color=green>{0}</color>, {1} items, {2:N2} s",
                                       {name, bundle->GetAllAssetNames().size(), seconds}));
        }
    }
    // Waiters are called in the order they asked, with null if the open failed.
    for (const auto& waiter : done.waiters) waiter.Invoke(bundle);
}

void ResMgr::PreLoadBundles(const std::vector<std::string>& names) {
    auto* mgr = Instance();
    if (!mgr) return;
    // Each call only starts an open, so the bundles load side by side and this returns without
    // waiting for them.
    for (const auto& name : names) mgr->LoadBundleAsync(name);
}

void ResMgr::UnloadBundle(std::string_view name, bool unloadAllLoadedObjects) {
    // Lower-casing is enough here: a name that would be refused is simply not found. A bundle
    // still being opened is not found either, so its open carries on and it enters the map later.
    const std::string key = Lower(name);
    auto it = loadedBundles.find(key);
    if (it == loadedBundles.end()) {
        engine::LogWarning("[UnloadBundle] bundle " + engine::PrintableName(key) + " did not loaded!");
        return;
    }
    engine::Log("[UnloadBundle] Unload bundle <color=red>" + key + "</color>");
    loadedBundles.erase(it);
    // Shared pointers free what nobody holds any more, so there is no separate sweep of unused
    // assets to run here.
    if (auto* bundles = Bundles()) bundles->Unload(key, unloadAllLoadedObjects);
}

// Content set 2 gives "dlc2/runtime".
std::string ResMgr::DLCRuntimeName(int dlcType) { return engine::Format(kDlcRuntime, {dlcType}); }

ResMgr::BundlePtr ResMgr::DLCRuntime() {
    auto* global = GlobalMgr::Instance();
    // The content set is read on every call, so a change of dlcType takes effect at once; the
    // previous set's bundle stays open until it is unloaded. Without a GlobalMgr, set 0 is used.
    return LoadBundleSync(DLCRuntimeName(global ? global->dlcType : 0));
}

bool ResMgr::Contains(std::string_view path) const {
    const std::string wanted = Lower(path);
    for (const auto& [name, bundle] : loadedBundles) {
        // The path must continue with "/" and at least one more character, so "share/runtime2/a"
        // does not match "share/runtime". For "Share/Runtime/Config/A" the name takes 13
        // characters, index 13 is the slash and the rest is "config/a". The search goes on after a
        // miss because one bundle name can be the start of another.
        if (wanted.size() <= name.size() + 1 || wanted.compare(0, name.size(), name) != 0 || wanted[name.size()] != '/')
            continue;
        const std::string_view rest = std::string_view(wanted).substr(name.size() + 1);
        for (const auto& asset : bundle->GetAllAssetNames())
            if (Lower(asset) == rest) return true;
    }
    return false;
}

std::vector<std::shared_ptr<engine::Object>> ResMgr::LoadAll(std::string_view bundleName) {
    std::vector<std::shared_ptr<engine::Object>> out;
    auto bundle = LoadBundleSync(bundleName);
    if (!bundle) return out;
    for (const auto& asset : bundle->GetAllAssetNames())
        if (auto loaded = bundle->LoadAsset(asset)) out.push_back(std::move(loaded));
    return out;
}

std::vector<std::string> ResMgr::GetAllAssetNames(std::string_view bundleName) {
    auto bundle = LoadBundleSync(bundleName);
    return bundle ? bundle->GetAllAssetNames() : std::vector<std::string>{};
}

// Null if the bundle, the atlas or the sprite is missing.
std::shared_ptr<engine::Sprite> ResMgr::GetSprite(std::string_view atlasName, std::string_view spriteName) {
    auto bundle = DLCRuntime();
    if (!bundle) return nullptr;
    auto atlas = bundle->LoadAsset<engine::Atlas>(atlasName);
    return atlas ? atlas->GetSprite(spriteName) : nullptr;
}

void ResMgr::RequestAtlas(std::string_view tag, const std::function<void(std::shared_ptr<engine::Atlas>)>& callback) {
    // The words match anywhere in the tag, but case matters: "subicon" goes to the shared bundle.
    const bool contentSet = tag.find("SubIcon") != std::string_view::npos || tag.find("TitleIcon") != std::string_view::npos;
    auto bundle = contentSet ? DLCRuntime() : ShareRuntime();
    std::shared_ptr<engine::Atlas> atlas = bundle ? bundle->LoadAsset<engine::Atlas>(tag) : nullptr;
    // The callback runs before this returns. Calling an empty std::function would throw, hence the
    // test.
    if (callback) callback(std::move(atlas));
}

}  // namespace game
