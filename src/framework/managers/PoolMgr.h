#pragma once
// Pools of reusable scene objects, one per template. The carving pages warm a pool of 50
// wood-chip effects at level set-up, spawn one per removed cube and collect the pool when the
// page goes; the effect hands itself back once its particles have stopped. Instances live in
// the level scene and go with it: the pool never destroys or deactivates them on collection.
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/assets/Template.h"
#include "engine/core/GameObject.h"
#include "engine/core/Math.h"
#include "framework/managers/ObjectPool.h"
#include "framework/managers/Singleton.h"

namespace game {

class PoolMgr : public Singleton<PoolMgr> {
public:
    static constexpr std::string_view kTypeName = "PoolMgr";
    using Pool = ObjectPool<engine::Ref<engine::GameObject>>;
    using TemplatePtr = std::shared_ptr<engine::Template>;

    // When set, the pool status is logged after each frame that changed it.
    bool logStatus = false;
    // The parent of every new pooled instance (while it lives).
    engine::Ref<engine::Transform> root;

    // Makes the template's pool with `size` instances. False (with an error line) when the
    // template has a pool already; that pool stays as it is.
    bool WarmPool(const TemplatePtr& prefab, int size);
    // Hands out an instance, placed in the world and active; a template without a pool gets one
    // of a single instance. The instance keeps the parent it had. Empty without a template.
    engine::Ref<engine::GameObject> SpawnObject(const TemplatePtr& prefab);
    engine::Ref<engine::GameObject> SpawnObject(const TemplatePtr& prefab, const engine::Vector3& position,
                                                const engine::Quaternion& rotation);
    // Deactivates the instance and gives it back to its pool; one that no pool handed out is
    // only deactivated (with a warning).
    void ReleaseObject(const engine::Ref<engine::GameObject>& clone);
    // Forgets the template's pool: its instances stay where they are, and those still handed out
    // can still be released to it.
    void CollectObject(const TemplatePtr& prefab);
    // Forgets that the instance was handed out.
    void CollectObject(const engine::Ref<engine::GameObject>& clone);
    // One line per pool: template name, instances in use, instances made.
    void PrintStatus() const;

    // The template's pool, or nullptr.
    const Pool* FindPool(const TemplatePtr& prefab) const;

protected:
    void Update() override;

private:
    engine::Ref<engine::GameObject> InstantiateTemplate(const TemplatePtr& prefab);
    static std::string TemplateName(const engine::Template& prefab);

    // In the order the pools were made.
    std::vector<std::pair<TemplatePtr, std::shared_ptr<Pool>>> templateLookup;
    std::unordered_map<engine::Ref<engine::GameObject>, std::shared_ptr<Pool>,
                       PoolItemTraits<engine::Ref<engine::GameObject>>::Hash>
        instanceLookup;
    bool dirty = false;
};

}  // namespace game
