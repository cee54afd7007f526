#pragma once
// The set of live scenes and their root objects, and the frame phases that call components.
// The scene module names and loads scenes; the World only owns their objects.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/StateSlots.h"

namespace engine {

class World {
public:
    World();
    ~World();  // destroys every object, persistent ones included
    World(const World&) = delete;
    World& operator=(const World&) = delete;

    // The world that new root objects go to; set by the app context while it lives.
    static World* Current();
    static void SetCurrent(World* world);

    // The first scene created while none is active becomes the active one.
    SceneId CreateScene(std::string name);
    // Destroys every root of the scene (deferred like Destroy) and forgets the scene; if it was
    // the active one, the first remaining scene becomes active.
    void DestroyScene(SceneId scene);
    bool HasScene(SceneId scene) const;
    const std::string& SceneName(SceneId scene) const;
    std::vector<SceneId> Scenes() const;  // in creation order, persistent scene excluded

    SceneId activeScene() const { return activeScene_; }
    void SetActiveScene(SceneId scene);
    SceneId persistentScene() const { return persistentScene_; }

    std::vector<Ref<GameObject>> RootObjects(SceneId scene) const;
    // The first active object of that name among all scenes' roots and their subtrees, or a path
    // "Root/Child/..." starting at a root.
    Ref<GameObject> Find(std::string_view nameOrPath) const;

    // Frame phases. Each phase walks a list of the enabled components whose class overrides it;
    // the rest cost nothing. What was enabled since the last walk of any phase joins the lists
    // when a walk begins, after those already listed and among themselves in hierarchy order,
    // and those not started yet are started then, in that order, whether or not their class
    // overrides a phase. So what is added or enabled during a phase waits for the next one (an
    // object made in Update gets Start and LateUpdate that frame, Update the next); what is
    // destroyed or disabled is skipped at once. A component disabled and enabled again before
    // the next walk of a phase keeps its place in it; one enabled again later goes to the end.
    void Update();
    void FixedUpdate();
    void LateUpdate();
    // Frees everything destroyed this frame. Called once at the end of each frame by the loop.
    void EndOfFrame();

    // Live GameObjects in all scenes, the persistent one included.
    std::size_t objectCount() const;

    // What a module above core keeps per world (see StateSlots): it lives as long as the world,
    // and outlasts the world's objects, whose destructors may still reach it.
    template <class T>
    T& State() {
        return states_.Get<T>();
    }

private:
    friend class Component;
    friend class GameObject;
    friend class Transform;
    friend struct ComponentAccess;
    friend void Destroy(Object*);
    friend void DestroyImmediate(Object*);
    friend void DontDestroyOnLoad(GameObject&);
    friend Ref<GameObject> CreatePersistent(std::string name);
    struct Scene;
    struct Impl;
    Scene* FindScene(SceneId scene) const;
    void AddRoot(std::unique_ptr<GameObject> root, SceneId scene);
    std::unique_ptr<GameObject> ReleaseRoot(GameObject& root);
    std::vector<std::unique_ptr<GameObject>>* RootList(SceneId scene);
    void Bury(std::unique_ptr<GameObject> object);
    void Bury(std::unique_ptr<Component> component);
    struct PhaseList;
    void RunPhase(int phase, void (Component::*callback)());
    void JoinEnabled();
    void SortByHierarchy(std::vector<Ref<Component>>& batch) const;
    bool HierarchyBefore(const Component& a, const Component& b) const;
    static void Compact(PhaseList& list, int phase);
    // Kept up by the component's own enable, disable and destroy paths.
    void Enlist(Component& component);
    void NoteDisabled(Component& component);
    void Delist(Component& component);
    void Sweep();
    static void DestroyObject(Object* object, bool immediate);
    static void MakePersistent(GameObject& root);
    StateSlots states_;
    std::unique_ptr<Impl> impl_;
    SceneId activeScene_ = 0;
    SceneId persistentScene_ = 0;
};

}  // namespace engine
