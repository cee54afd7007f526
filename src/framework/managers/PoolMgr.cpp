/*
 * Lends out scene objects from one pool per template and takes them back for reuse. SpawnObject
 * finds or makes the pool, takes an item, places it and records which pool it came from;
 * ReleaseObject follows that record back. Both lookups share ownership of a pool, so one dropped
 * by CollectObject lives on while records of its instances remain.
 */
#include "framework/managers/PoolMgr.h"

#include <algorithm>

#include "engine/core/Transform.h"
#include "engine/log/Log.h"

namespace game {

std::string PoolMgr::TemplateName(const engine::Template& prefab) {
    return prefab.name().empty() ? prefab.source() : prefab.name();
}

// Templates are matched by pointer, not by name, so two template objects with the same name have
// separate pools.
const PoolMgr::Pool* PoolMgr::FindPool(const TemplatePtr& prefab) const {
    for (const auto& [t, pool] : templateLookup)
        if (t == prefab) return pool.get();
    return nullptr;
}

bool PoolMgr::WarmPool(const TemplatePtr& prefab, int size) {
    if (!prefab) {
        engine::LogError("[PoolMgr.WarmPool] no template");
        return false;
    }
    if (FindPool(prefab)) {
        engine::LogError(
            fmt::format("[PoolMgr.WarmPool] Pool for prefab {} has already been created", TemplateName(*prefab)));
        return false;
    }
    // The pool keeps this factory and calls it again whenever it runs out of items. The Ref lets
    // it return an empty item once the manager is gone, and the captured template stays alive as
    // long as the pool does.
    engine::Ref<PoolMgr> self(this);
    auto factory = [self, prefab]() -> engine::Ref<engine::GameObject> {
        return self ? self->InstantiateTemplate(prefab) : engine::Ref<engine::GameObject>();
    };
    // The pool's constructor makes all the instances here, before the call returns. A size of 0 or
    // less makes none, and the first spawn then makes one.
    templateLookup.emplace_back(prefab, std::make_shared<Pool>(std::move(factory), size));
    dirty = true;
    return true;
}

engine::Ref<engine::GameObject> PoolMgr::InstantiateTemplate(const TemplatePtr& prefab) {
    engine::Ref<engine::GameObject> clone = prefab->Instantiate();
    // Under the root, where the template placed it in the world.
    if (clone && root) clone->transform().SetParent(root.get(), true);
    return clone;
}

engine::Ref<engine::GameObject> PoolMgr::SpawnObject(const TemplatePtr& prefab) {
    return SpawnObject(prefab, engine::Vector3(0, 0, 0), engine::math::Identity());
}

engine::Ref<engine::GameObject> PoolMgr::SpawnObject(const TemplatePtr& prefab, const engine::Vector3& position,
                                                     const engine::Quaternion& rotation) {
    if (!prefab) {
        engine::LogError("[PoolMgr.SpawnObject] no template");
        return {};
    }
    // From here on the template has an entry, which the use of pool below relies on. The loop
    // fetches the shared pointer because FindPool returns only a raw one.
    if (!FindPool(prefab)) WarmPool(prefab, 1);
    std::shared_ptr<Pool> pool;
    for (const auto& [t, p] : templateLookup)
        if (t == prefab) pool = p;
    engine::Ref<engine::GameObject> clone = pool->GetItem();
    if (!clone) {
        // The template made nothing (no world to build in): the container stays taken.
        engine::LogError(fmt::format("[PoolMgr.SpawnObject] {} made no instance", TemplateName(*prefab)));
        return {};
    }
    // A reused instance is still inactive here, so it is moved first and never shows at its old
    // place.
    clone->transform().SetPosition(position);
    clone->transform().SetRotation(rotation);
    clone->SetActive(true);
    instanceLookup[clone] = pool;
    dirty = true;
    return clone;
}

void PoolMgr::ReleaseObject(const engine::Ref<engine::GameObject>& clone) {
    if (clone) clone->SetActive(false);
    auto it = instanceLookup.find(clone);
    // The record goes with the first release, so releasing the same instance twice ends in the
    // warning.
    if (it == instanceLookup.end()) {
        engine::LogWarning("No pool contains the object: " + (clone ? clone->name() : std::string()));
        return;
    }
    // The item goes back before the record is erased, because the record may be the last owner of
    // a collected pool.
    it->second->ReleaseItem(clone);
    instanceLookup.erase(it);
    dirty = true;
}

void PoolMgr::CollectObject(const TemplatePtr& prefab) {
    std::erase_if(templateLookup, [&](const auto& entry) { return entry.first == prefab; });
    // Instances that died with their scene can never be released; their records go too.
    std::erase_if(instanceLookup, [](const auto& entry) { return !entry.first; });
}

// The pool is not told: it still counts the instance as in use and does not hand it out again.
void PoolMgr::CollectObject(const engine::Ref<engine::GameObject>& clone) { instanceLookup.erase(clone); }

void PoolMgr::PrintStatus() const {
    for (const auto& [prefab, pool] : templateLookup)
        engine::Log(fmt::format("[PoolMgr.PrintStatus] Object Pool for Prefab: {} In Use: {} Total {}",
                                TemplateName(*prefab), pool->CountUsedItems(), pool->Count()));
}

void PoolMgr::Update() {
    // Several changes in one frame give one report. Changes made while logStatus is off stay
    // marked and are reported once it is turned on.
    if (logStatus && dirty) {
        PrintStatus();
        dirty = false;
    }
}

}  // namespace game
