#pragma once
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Object.h"

namespace engine {

class Transform;
class World;
using SceneId = int;  // 0 = none; World assigns the rest

// Layers by name: "Default" 0, "TransparentFX" 1, "Ignore Raycast" 2, "Water" 4, "UI" 5,
// and the game's own from 8 on ("Wood" 8, "Outline" 9, "Show" 10, "Hide" 11).
int LayerFromName(std::string_view name);  // -1 when unknown
std::string_view LayerName(int layer);     // "" when unnamed
inline int LayerMask(int layer) { return 1 << layer; }

class GameObject;
Ref<GameObject> CreatePersistent(std::string name);

class GameObject final : public Object {
public:
    // Creates an active object. Without a parent it becomes a root of the world's active scene.
    // Under a destroyed parent nothing is made (empty Ref, log line).
    static Ref<GameObject> Create(std::string name, Transform* parent = nullptr);
    ~GameObject() override;

    Transform& transform() const { return *transform_; }

    bool activeSelf() const { return activeSelf_; }
    bool activeInHierarchy() const;
    void SetActive(bool active);

    int layer() const { return layer_; }
    void SetLayer(int layer) { layer_ = layer; }
    const std::string& tag() const { return tag_; }
    void SetTag(std::string tag) { tag_ = std::move(tag); }
    bool CompareTag(std::string_view tag) const { return tag_ == tag; }

    SceneId scene() const;
    // The world the object belongs to (also while it is in none of its scenes).
    World& world() const { return *world_; }

    // Components --------------------------------------------------------------------------------
    template <class T, class... Args>
    Ref<T> AddComponent(Args&&... args) {
        auto owned = std::make_unique<T>(std::forward<Args>(args)...);
        T* raw = owned.get();
        AttachComponent(std::move(owned), T::kTypeName, PhasesOf<T>());
        return Ref<T>(raw);
    }
    // By registered type name; empty (with a log line) when the name is unknown.
    Ref<Component> AddComponent(std::string_view typeName);

    template <class T>
    Ref<T> GetComponent() const {
        for (auto& c : components_)
            if (!c->destroyed_)
                if (auto* t = dynamic_cast<T*>(c.get())) return Ref<T>(t);
        return {};
    }
    template <class T>
    std::vector<Ref<T>> GetComponents() const {
        std::vector<Ref<T>> out;
        for (auto& c : components_)
            if (!c->destroyed_)
                if (auto* t = dynamic_cast<T*>(c.get())) out.emplace_back(t);
        return out;
    }
    // Self first, then descendants depth first in sibling order. Inactive objects are skipped
    // unless includeInactive (this object itself is always searched, as engines do).
    template <class T>
    Ref<T> GetComponentInChildren(bool includeInactive = false) const {
        Ref<T> found;
        VisitHierarchy(includeInactive, [&](const GameObject& go) {
            found = go.GetComponent<T>();
            return !found;
        });
        return found;
    }
    template <class T>
    std::vector<Ref<T>> GetComponentsInChildren(bool includeInactive = false) const {
        std::vector<Ref<T>> out;
        VisitHierarchy(includeInactive, [&](const GameObject& go) {
            for (auto& r : go.GetComponents<T>()) out.push_back(r);
            return true;
        });
        return out;
    }
    // Self, then each parent up to the root.
    template <class T>
    Ref<T> GetComponentInParent(bool includeInactive = false) const;

    const std::vector<std::unique_ptr<Component>>& components() const { return components_; }

    // Walks self and descendants in hierarchy order; `visit` returns false to stop.
    template <class F>
    void VisitHierarchy(bool includeInactive, F&& visit) const;

private:
    friend class Transform;
    friend class World;
    friend class Component;
    friend struct ComponentAccess;
    friend Ref<GameObject> CreatePersistent(std::string name);
    GameObject();
    void AttachComponent(std::unique_ptr<Component> component, std::string_view typeName, std::uint8_t phases);
    bool VisitImpl(bool includeInactive, const std::function<bool(const GameObject&)>& visit) const;
    static std::unique_ptr<GameObject> NewDetached(std::string name, World& world);
    void ReplaceTransform(std::unique_ptr<Component> replacement);
    // Self, then descendants whose own active flag is set (or all live ones), pre-order.
    void CollectTree(std::vector<Ref<GameObject>>& out, bool activeSelfOnly);
    // Runs the "becomes active" / "leaves active" rows over this subtree.
    void ActivateTree();
    void DeactivateTree();

    std::vector<std::unique_ptr<Component>> components_;
    Transform* transform_ = nullptr;  // always components_[0]
    bool activeSelf_ = true;
    int layer_ = 0;
    std::string tag_ = "Untagged";
    SceneId scene_ = 0;  // for roots; children read their root's; 0 while outside any scene
    World* world_ = nullptr;
};

// Destroy marks dead now and frees at the end of the frame. For a GameObject the whole subtree
// goes; for a Component only that component (a Transform cannot be removed).
void Destroy(Object* object);
template <class T>
void Destroy(const Ref<T>& ref) {
    if (ref) Destroy(static_cast<Object*>(ref.get()));
}
// Runs the destroy callbacks at once and detaches the object from its parent now; the memory is
// still freed at the end of the frame, so a caller's own stack stays valid.
void DestroyImmediate(Object* object);
template <class T>
void DestroyImmediate(const Ref<T>& ref) {
    if (ref) DestroyImmediate(static_cast<Object*>(ref.get()));
}

// Moves a root object to the persistent scene that survives scene changes.
void DontDestroyOnLoad(GameObject& root);
// Creates an active root object directly in the persistent scene of World::Current() (works
// before any scene exists, as the managers' holder must).
Ref<GameObject> CreatePersistent(std::string name);

// Clones an object with all its components and their described fields; references that point
// inside the copied subtree are remapped to the copies. Names, local poses, active and enabled
// flags, layers and tags are copied as they are. The copy is a root of the active scene unless a
// parent is given; its Awake/OnEnable run once the whole copy exists. A component whose class is
// not registered is left out (with a log line).
// (The copy's components are made through Registry::Current(): register every class you clone.)
Ref<GameObject> Instantiate(const GameObject& original, Transform* parent = nullptr);

}  // namespace engine

#include "engine/core/Transform.h"

namespace engine {

template <class T>
Ref<T> GameObject::GetComponentInParent(bool includeInactive) const {
    for (const Transform* t = transform_; t; t = t->parent()) {
        const GameObject& go = t->gameObject();
        if (!includeInactive && !go.activeInHierarchy()) continue;
        if (auto r = go.GetComponent<T>()) return r;
    }
    return {};
}

template <class F>
void GameObject::VisitHierarchy(bool includeInactive, F&& visit) const {
    VisitImpl(includeInactive, std::function<bool(const GameObject&)>(std::forward<F>(visit)));
}

}  // namespace engine
