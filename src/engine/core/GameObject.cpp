/*
 * Builds objects, attaches components and runs activation over whole subtrees. A new object starts
 * detached, is placed under a parent or as a root, and only then are its components woken. Whether
 * an object is active in the hierarchy is not stored but worked out from its ancestors and the
 * root's scene, so code that changes it compares the answer before and after to decide whether
 * callbacks run. Those callbacks may change the tree, so the walks that run them go over snapshots
 * of weak references and test each entry again.
 */
#include "engine/core/GameObject.h"

#include <array>
#include <typeinfo>

#include "engine/core/ComponentAccess.h"
#include "engine/core/Registry.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/log/Log.h"

namespace engine {

namespace {
struct NamedLayer {
    int index;
    std::string_view name;
};
// Indices have gaps (3, 6 and 7 have no name), so both lookups search the table instead of
// indexing into it.
constexpr std::array<NamedLayer, 9> kLayers{{
    {0, "Default"},
    {1, "TransparentFX"},
    {2, "Ignore Raycast"},
    {4, "Water"},
    {5, "UI"},
    {8, "Wood"},
    {9, "Outline"},
    {10, "Show"},
    {11, "Hide"},
}};
}  // namespace

int LayerFromName(std::string_view name) {
    for (const auto& l : kLayers)
        if (l.name == name) return l.index;
    return -1;
}

std::string_view LayerName(int layer) {
    for (const auto& l : kLayers)
        if (l.index == layer) return l.name;
    return {};
}

GameObject::GameObject() {
    // The Transform is made with the object, so components_[0] is valid from the start. Its phases
    // are 0, which keeps it out of the frame lists.
    auto t = std::make_unique<Transform>();
    t->gameObject_ = this;
    t->typeName_ = Transform::kTypeName;
    t->phases_ = 0;
    transform_ = t.get();
    components_.push_back(std::move(t));
}

GameObject::~GameObject() {
    // The Transform goes last: it owns the children, and components may read it until then.
    while (components_.size() > 1) components_.pop_back();
    components_.clear();
    transform_ = nullptr;
}

std::unique_ptr<GameObject> GameObject::NewDetached(std::string name, World& world) {
    // The constructor is private, which rules out std::make_unique.
    std::unique_ptr<GameObject> go(new GameObject());
    go->SetName(std::move(name));
    go->world_ = &world;
    return go;
}

Ref<GameObject> GameObject::Create(std::string name, Transform* parent) {
    World* world = parent ? parent->gameObject().world_ : World::Current();
    assert(world && "GameObject::Create without a parent needs World::Current()");
    if (!world) {
        LogError(fmt::format("[GameObject.Create] no current world for \"{}\"", name));
        return {};
    }
    return ComponentAccess::Attach(NewDetached(std::move(name), *world), parent);
}

bool GameObject::activeInHierarchy() const {
    const GameObject* go = this;
    while (true) {
        // One inactive ancestor is enough: an active child under an inactive parent gives false
        // even when the root is active.
        if (!go->activeSelf_) return false;
        const Transform* p = go->transform_->parent_;
        if (!p) break;
        go = p->gameObject_;
    }
    // A tree that is in no scene (being built, or detached by DestroyImmediate) is never active.
    return go->scene_ != 0;
}

SceneId GameObject::scene() const { return transform_->root().gameObject().scene_; }

void GameObject::SetActive(bool active) {
    if (activeSelf_ == active) return;
    // The flag alone does not decide. Under an inactive parent both answers are false, so no
    // callback runs until the parent becomes active.
    const bool was = activeInHierarchy();
    activeSelf_ = active;
    // A destroyed object keeps the new flag but gets no activation callbacks.
    if (!IsAlive()) return;
    const bool now = activeInHierarchy();
    if (was == now) return;
    if (now)
        ActivateTree();
    else
        DeactivateTree();
}

// Skipping an inactive child skips its whole subtree, since nothing below it can be active. This
// object's own flag is not tested; DeactivateTree relies on that, as SetActive has already cleared
// it.
void GameObject::CollectTree(std::vector<Ref<GameObject>>& out, bool activeSelfOnly) {
    out.emplace_back(this);
    for (auto& child : transform_->children_) {
        if (!child->IsAlive()) continue;
        if (activeSelfOnly && !child->activeSelf_) continue;
        child->CollectTree(out, activeSelfOnly);
    }
}

void GameObject::ActivateTree() {
    // Snapshots: a callback may add, move, deactivate or destroy anything in the tree.
    std::vector<Ref<GameObject>> nodes;
    CollectTree(nodes, true);
    std::vector<Ref<Component>> comps;
    for (auto& node : nodes) {
        // A callback on an earlier node may have destroyed this one or switched it off.
        if (!node || !node->activeInHierarchy()) continue;
        comps.clear();
        // A component added by a callback may be missing from this list; AttachComponent wakes it
        // itself.
        for (auto& c : node->components_)
            if (!c->destroyed_) comps.emplace_back(c.get());
        for (auto& c : comps) {
            if (!c) continue;
            c->DoAwake();
            if (c) c->DoEnable();
        }
    }
}

void GameObject::DeactivateTree() {
    std::vector<Ref<GameObject>> nodes;
    CollectTree(nodes, true);
    std::vector<Ref<Component>> comps;
    for (auto& node : nodes) {
        // Skips a node that an earlier OnDisable made active again. DoDisable in turn passes over
        // components that were not enabled.
        if (!node || node->activeInHierarchy()) continue;
        comps.clear();
        for (auto& c : node->components_)
            if (!c->destroyed_) comps.emplace_back(c.get());
        for (auto& c : comps)
            if (c) c->DoDisable();
    }
}

Ref<Component> GameObject::AddComponent(std::string_view typeName) {
    const Registry* registry = Registry::Current();
    const ComponentType* type = registry ? registry->FindComponent(typeName) : nullptr;
    if (!type || !type->create) {
        LogError(fmt::format("[GameObject.AddComponent] no component type \"{}\" to add to \"{}\"", typeName, name()));
        return {};
    }
    auto owned = type->create();
    Component* raw = owned.get();
    AttachComponent(std::move(owned), type->name, type->phases);
    // A refused component is marked destroyed but handed to Bury, not freed here, so the pointer
    // is still valid and the Ref reads as empty.
    return Ref<Component>(raw);
}

void GameObject::AttachComponent(std::unique_ptr<Component> component, std::string_view typeName,
                                 std::uint8_t phases) {
    assert(world_);
    Component* raw = component.get();
    // The owner is set before any refusal, because MarkDestroyed reaches the world through it.
    raw->gameObject_ = this;
    raw->typeName_ = typeName;
    raw->phases_ = phases;
    auto refuse = [&](std::string_view why) {
        LogError(fmt::format("[GameObject.AddComponent] {} not added to \"{}\": {}", typeName, name(), why));
        raw->MarkDestroyed();
        world_->Bury(std::move(component));
    };
    if (!IsAlive()) return refuse("the object is destroyed");
    // The only swap accepted is a plain Transform for a specialised one. A second plain one is
    // refused, and so is a specialised one when the present one is already specialised.
    if (auto* t = dynamic_cast<Transform*>(raw)) {
        // A specialised Transform (a RectTransform, say) takes the plain one's place.
        if (typeid(*transform_) != typeid(Transform) || typeid(*t) == typeid(Transform))
            return refuse("it already has a Transform");
        // Whatever its class overrides, the Transform takes no part in frames.
        raw->phases_ = 0;
        ReplaceTransform(std::move(component));
    } else {
        components_.push_back(std::move(component));
    }
    if (activeInHierarchy()) {
        Ref<Component> ref(raw);
        // Inside an inactive or detached tree this is left to ActivateTree once the tree becomes
        // active.
        raw->DoAwake();
        if (ref) raw->DoEnable();
    }
}

void GameObject::ReplaceTransform(std::unique_ptr<Component> replacement) {
    Transform* old = transform_;
    // The cast needs no check: AttachComponent, the one caller, has already tested the type.
    auto* t = static_cast<Transform*>(replacement.get());
    t->localPosition_ = old->localPosition_;
    t->localRotation_ = old->localRotation_;
    t->localScale_ = old->localScale_;
    t->parent_ = old->parent_;
    // The children are moved out, so they do not go down with the old Transform; each must then
    // point back to the new one.
    t->children_ = std::move(old->children_);
    for (auto& child : t->children_) child->transform_->parent_ = t;
    // A plain Transform has no callbacks of its own, so it can go silently.
    old->MarkDestroyed();
    // The new Transform takes slot 0, not the end, because the destructor keeps that slot for last
    // and transform_ must match it.
    std::unique_ptr<Component> oldOwned = std::move(components_[0]);
    components_[0] = std::move(replacement);
    transform_ = t;
    world_->Bury(std::move(oldOwned));
}

bool GameObject::VisitImpl(bool includeInactive, const std::function<bool(const GameObject&)>& visit) const {
    if (!visit(*this)) return false;
    for (auto& child : transform_->children_) {
        if (!child->IsAlive()) continue;
        if (!includeInactive && !child->activeSelf_) continue;
        // A false from any depth is passed up through each level, so it ends the whole walk and
        // not just one branch.
        if (!child->VisitImpl(includeInactive, visit)) return false;
    }
    return true;
}

void Destroy(Object* object) { World::DestroyObject(object, false); }
void DestroyImmediate(Object* object) { World::DestroyObject(object, true); }
void DontDestroyOnLoad(GameObject& root) { World::MakePersistent(root); }

// ComponentAccess ---------------------------------------------------------------------------------

std::unique_ptr<GameObject> ComponentAccess::NewDetached(std::string name, World& world) {
    return GameObject::NewDetached(std::move(name), world);
}

void ComponentAccess::Adopt(Transform& parent, std::unique_ptr<GameObject> child) {
    GameObject* go = child.get();
    // Under a parent that is still detached the child stays inactive, so nothing is called until
    // Attach places the finished tree.
    const bool was = go->activeInHierarchy();
    parent.AdoptChild(std::move(child));
    if (!was && go->activeInHierarchy()) go->ActivateTree();
}

Ref<GameObject> ComponentAccess::Attach(std::unique_ptr<GameObject> tree, Transform* parent) {
    // The raw pointer outlives the move below, since ownership only passes to the parent or the
    // world. On an early return the tree is still owned here and is freed with all it holds.
    GameObject* go = tree.get();
    if (parent) {
        if (!parent->gameObject().IsAlive()) {
            LogError(fmt::format("[GameObject.Create] the parent of \"{}\" is destroyed", go->name()));
            return {};
        }
        parent->AdoptChild(std::move(tree));
    } else {
        World& world = *go->world_;
        assert(world.HasScene(world.activeScene()) && "a root object needs an active scene");
        // Repeats the assert's test for builds where asserts are compiled out.
        if (!world.HasScene(world.activeScene())) {
            LogError(fmt::format("[GameObject.Create] no active scene for \"{}\"", go->name()));
            return {};
        }
        world.AddRoot(std::move(tree), world.activeScene());
    }
    if (go->activeInHierarchy()) go->ActivateTree();
    // Empty if an Awake or OnEnable destroyed the new object.
    return Ref<GameObject>(go);
}

Ref<GameObject> CreatePersistent(std::string name) {
    World* world = World::Current();
    if (!world) {
        LogError(fmt::format("[CreatePersistent] no current world for \"{}\"", name));
        return {};
    }
    auto tree = GameObject::NewDetached(std::move(name), *world);
    GameObject* go = tree.get();
    // Goes to the persistent scene directly instead of through Attach, which would require an
    // active scene for a root.
    world->AddRoot(std::move(tree), world->persistentScene());
    if (go->activeInHierarchy()) go->ActivateTree();
    return Ref<GameObject>(go);
}

}  // namespace engine
