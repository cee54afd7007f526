/*
 * Copies a live GameObject with its components and children, then hands the finished tree to
 * ComponentAccess::Attach. One Cloner makes two passes: Clone builds the objects depth first and
 * records source-to-copy pairs in map_, and RemapReferences then rewrites object references
 * through that map. The passes stay separate because a reference may point at an object cloned
 * later than its holder.
 */
#include <typeinfo>
#include <unordered_map>

#include "engine/core/ComponentAccess.h"
#include "engine/core/GameObject.h"
#include "engine/core/Registry.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/log/Log.h"

namespace engine {

namespace {

struct ClonedComponent {
    const Component* source;
    Component* copy;
    const ComponentType* type;
};

class Cloner {
public:
    Cloner(World& world, const Registry* registry) : world_(world), registry_(registry) {}

    std::unique_ptr<GameObject> Clone(const GameObject& src) {
        auto copy = ComponentAccess::NewDetached(src.name(), world_);
        copy->SetActive(src.activeSelf());
        copy->SetLayer(src.layer());
        copy->SetTag(src.tag());

        const Transform& srcT = src.transform();
        if (typeid(srcT) != typeid(Transform)) {
            // A specialised Transform: made through the registry, then replaces the plain one.
            if (const ComponentType* type = TypeOf(srcT, src))
                if (auto added = copy->AddComponent(type->name)) CopyValues(srcT, *added, *type);
        }
        // Fetched only now, because the branch above may have replaced the transform the copy
        // started with.
        Transform& dstT = copy->transform();
        dstT.SetLocalPosition(srcT.localPosition());
        dstT.SetLocalRotation(srcT.localRotation());
        dstT.SetLocalScale(srcT.localScale());
        map_[&src] = copy.get();
        map_[&srcT] = &dstT;

        const auto& comps = src.components();
        for (std::size_t i = 1; i < comps.size(); ++i) {
            const Component& c = *comps[i];
            if (!c.IsAlive()) continue;
            const ComponentType* type = TypeOf(c, src);
            // An unregistered component is skipped while the rest are still copied. It gets no
            // map_ entry, so references to it keep pointing at the source.
            if (!type) continue;
            Ref<Component> added = copy->AddComponent(type->name);
            if (!added) continue;
            CopyValues(c, *added, *type);
        }
        // The recursion shares map_ and cloned_, so references between sibling branches can be
        // remapped too. Dead children are left out.
        for (auto& child : srcT.children())
            if (child->IsAlive()) ComponentAccess::Adopt(copy->transform(), Clone(*child));
        return copy;
    }

    // References into the copied subtree point at the copies; others are kept as they are.
    void RemapReferences() {
        for (const ClonedComponent& cc : cloned_) {
            for (const PropertyInfo& p : cc.type->properties) {
                if (!p.getRefs || !p.setRefs) continue;
                // Read from the source: Properties gives reference properties no copy function, so
                // CopyValues has not filled them in the copy.
                std::vector<Ref<Object>> refs = p.getRefs(*cc.source);
                for (Ref<Object>& r : refs) {
                    // Empty entries stay in the list, so a RefList keeps its length and positions.
                    if (!r) continue;
                    auto it = map_.find(r.get());
                    // For example, {own child, outside object} becomes {copy of the child, the
                    // same outside object}.
                    if (it != map_.end()) r = Ref<Object>(it->second);
                }
                p.setRefs(*cc.copy, refs);
            }
        }
    }

private:
    const ComponentType* TypeOf(const Component& c, const GameObject& owner) const {
        const ComponentType* type = registry_ ? registry_->TypeOf(c) : nullptr;
        if (!type || !type->create) {
            LogError(fmt::format("[Instantiate] {} on \"{}\" is not a registered component; not copied",
                                 c.TypeName().empty() ? std::string_view(typeid(c).name()) : c.TypeName(),
                                 owner.name()));
            return nullptr;
        }
        return type;
    }

    // Also registers the pair for the second pass, so a component copied without this call would
    // keep no references.
    void CopyValues(const Component& src, Component& dst, const ComponentType& type) {
        for (const PropertyInfo& p : type.properties)
            if (p.copy) p.copy(dst, src);
        dst.SetEnabled(src.enabled());
        map_[&src] = &dst;
        cloned_.push_back({&src, &dst, &type});
    }

    World& world_;
    const Registry* registry_;
    // Keyed by Object pointers, so GameObjects and components share one map and a Ref<Object> can
    // be looked up directly.
    std::unordered_map<const Object*, Object*> map_;
    std::vector<ClonedComponent> cloned_;
};

}  // namespace

Ref<GameObject> Instantiate(const GameObject& original, Transform* parent) {
    if (!original.IsAlive()) {
        LogError(fmt::format("[Instantiate] \"{}\" is destroyed", original.name()));
        return {};
    }
    // A given parent decides the world; the current one matters only for a copy without a parent.
    World* world = parent ? ComponentAccess::WorldOf(parent->gameObject()) : World::Current();
    if (!world) {
        LogError(fmt::format("[Instantiate] no current world for a copy of \"{}\"", original.name()));
        return {};
    }
    // The copy is built outside any scene, so no callback sees a half-made tree.
    Cloner cloner(*world, Registry::Current());
    std::unique_ptr<GameObject> copy = cloner.Clone(original);
    cloner.RemapReferences();
    return ComponentAccess::Attach(std::move(copy), parent);
}

}  // namespace engine
