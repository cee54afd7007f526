#include "engine/core/World.h"

#include <algorithm>

#include "engine/core/Transform.h"
#include "engine/log/Log.h"

namespace engine {

struct World::Scene {
    SceneId id = 0;
    std::string name;
    std::vector<std::unique_ptr<GameObject>> roots;
};

struct World::Impl {
    std::vector<std::unique_ptr<Scene>> scenes;  // creation order; the persistent one first
    // Destroyed and detached, waiting for the end of the frame.
    std::vector<std::unique_ptr<GameObject>> deadObjects;
    std::vector<std::unique_ptr<Component>> deadComponents;
    bool sweepPending = false;
    SceneId nextId = 1;
    // Reused by every phase so that a frame allocates nothing once warm.
    std::vector<Component*> phaseScratch;
};

namespace {
World* gCurrent = nullptr;

void CollectEnabled(GameObject& go, std::vector<Component*>& out) {
    if (!go.IsAlive() || !go.activeSelf()) return;
    const auto& comps = go.components();
    // The Transform (always first) has no frame callbacks.
    for (std::size_t i = 1; i < comps.size(); ++i)
        if (comps[i]->IsAlive() && comps[i]->isActiveAndEnabled()) out.push_back(comps[i].get());
    for (auto& child : go.transform().children()) CollectEnabled(*child, out);
}

Ref<GameObject> FindActiveByName(GameObject& go, std::string_view name) {
    if (!go.IsAlive() || !go.activeSelf()) return {};
    if (go.name() == name) return Ref<GameObject>(&go);
    for (auto& child : go.transform().children())
        if (auto found = FindActiveByName(*child, name)) return found;
    return {};
}
}  // namespace

World* World::Current() { return gCurrent; }
void World::SetCurrent(World* world) { gCurrent = world; }

World::World() : impl_(std::make_unique<Impl>()) {
    auto persistent = std::make_unique<Scene>();
    persistent->id = impl_->nextId++;
    persistent->name = "DontDestroyOnLoad";
    persistentScene_ = persistent->id;
    impl_->scenes.push_back(std::move(persistent));
}

World::~World() {
    // Every object gets its destroy callbacks; a callback that makes new roots gets them
    // destroyed too, a bounded number of rounds.
    for (int round = 0; round < 8; ++round) {
        std::vector<Ref<GameObject>> roots;
        for (auto& scene : impl_->scenes)
            for (auto& r : scene->roots)
                if (r->IsAlive()) roots.emplace_back(r.get());
        if (roots.empty()) break;
        for (auto& r : roots) Destroy(r);
    }
    // Free roots one by one so nothing is destroyed while a sibling list is being torn down.
    for (auto& scene : impl_->scenes)
        for (auto& r : scene->roots) impl_->deadObjects.push_back(std::move(r));
    impl_->scenes.clear();
    while (!impl_->deadObjects.empty() || !impl_->deadComponents.empty()) {
        auto components = std::move(impl_->deadComponents);
        auto objects = std::move(impl_->deadObjects);
        components.clear();
        objects.clear();
    }
    if (gCurrent == this) gCurrent = nullptr;
}

World::Scene* World::FindScene(SceneId scene) const {
    for (auto& s : impl_->scenes)
        if (s->id == scene) return s.get();
    return nullptr;
}

SceneId World::CreateScene(std::string name) {
    auto scene = std::make_unique<Scene>();
    scene->id = impl_->nextId++;
    scene->name = std::move(name);
    const SceneId id = scene->id;
    impl_->scenes.push_back(std::move(scene));
    // There is always an active scene once any exists.
    if (activeScene_ == 0) activeScene_ = id;
    return id;
}

void World::DestroyScene(SceneId id) {
    if (id == persistentScene_) {
        LogError("[World.DestroyScene] the persistent scene cannot be destroyed");
        return;
    }
    Scene* scene = FindScene(id);
    if (!scene) {
        LogError(fmt::format("[World.DestroyScene] no scene {}", id));
        return;
    }
    for (int round = 0; round < 8; ++round) {
        std::vector<Ref<GameObject>> roots;
        for (auto& r : scene->roots)
            if (r->IsAlive()) roots.emplace_back(r.get());
        if (roots.empty()) break;
        for (auto& r : roots) Destroy(r);
    }
    for (auto& r : scene->roots) {
        r->scene_ = 0;
        impl_->deadObjects.push_back(std::move(r));
    }
    auto& scenes = impl_->scenes;
    scenes.erase(std::find_if(scenes.begin(), scenes.end(), [&](const auto& s) { return s->id == id; }));
    if (activeScene_ == id) {
        activeScene_ = 0;
        for (auto& s : scenes)
            if (s->id != persistentScene_) {
                activeScene_ = s->id;
                break;
            }
    }
}

bool World::HasScene(SceneId scene) const { return scene != 0 && FindScene(scene) != nullptr; }

const std::string& World::SceneName(SceneId scene) const {
    static const std::string kNone;
    const Scene* s = FindScene(scene);
    return s ? s->name : kNone;
}

std::vector<SceneId> World::Scenes() const {
    std::vector<SceneId> out;
    for (auto& s : impl_->scenes)
        if (s->id != persistentScene_) out.push_back(s->id);
    return out;
}

void World::SetActiveScene(SceneId scene) {
    if (scene == persistentScene_ || !HasScene(scene)) {
        LogError(fmt::format("[World.SetActiveScene] scene {} cannot be made active", scene));
        return;
    }
    activeScene_ = scene;
}

std::vector<Ref<GameObject>> World::RootObjects(SceneId scene) const {
    std::vector<Ref<GameObject>> out;
    if (const Scene* s = FindScene(scene))
        for (auto& r : s->roots)
            if (r->IsAlive()) out.emplace_back(r.get());
    return out;
}

Ref<GameObject> World::Find(std::string_view nameOrPath) const {
    if (nameOrPath.find('/') == std::string_view::npos) {
        for (auto& s : impl_->scenes)
            for (auto& r : s->roots)
                if (auto found = FindActiveByName(*r, nameOrPath)) return found;
        return {};
    }
    std::string_view path = nameOrPath;
    if (path.front() == '/') path.remove_prefix(1);
    const std::size_t slash = path.find('/');
    const std::string_view rootName = path.substr(0, slash);
    const std::string_view rest = slash == std::string_view::npos ? std::string_view() : path.substr(slash + 1);
    for (auto& s : impl_->scenes)
        for (auto& r : s->roots) {
            if (!r->IsAlive() || r->name() != rootName) continue;
            if (rest.empty()) {
                if (r->activeInHierarchy()) return Ref<GameObject>(r.get());
                continue;
            }
            Transform* t = r->transform().Find(rest);
            if (t && t->gameObject().activeInHierarchy()) return Ref<GameObject>(&t->gameObject());
        }
    return {};
}

void World::RunPhase(void (Component::*phase)()) {
    // A snapshot of what is enabled now: what a callback adds waits for the next phase, what it
    // destroys reads dead and is skipped. Raw pointers are safe here because nothing destroyed
    // is freed before EndOfFrame.
    std::vector<Component*> snapshot;
    snapshot.swap(impl_->phaseScratch);  // a nested phase simply gets a fresh vector
    snapshot.clear();
    for (auto& s : impl_->scenes)
        for (auto& r : s->roots) CollectEnabled(*r, snapshot);
    for (Component* c : snapshot)
        if (c->IsAlive() && !c->started_ && c->onEnableCalled_) c->DoStart();
    for (Component* c : snapshot) {
        if (!c->IsAlive() || !c->onEnableCalled_) continue;
        if (!c->started_) c->DoStart();  // enabled by another component's Start
        if (c->IsAlive() && c->onEnableCalled_) (c->*phase)();
    }
    snapshot.clear();
    impl_->phaseScratch.swap(snapshot);
}

void World::Update() { RunPhase(&Component::Update); }
void World::FixedUpdate() { RunPhase(&Component::FixedUpdate); }
void World::LateUpdate() { RunPhase(&Component::LateUpdate); }

void World::Sweep() {
    // Moves every dead object and component out of the live trees, keeping the order of the rest.
    auto& deadObjects = impl_->deadObjects;
    auto& deadComponents = impl_->deadComponents;
    std::function<void(std::vector<std::unique_ptr<GameObject>>&)> sweepList =
        [&](std::vector<std::unique_ptr<GameObject>>& list) {
            std::size_t keep = 0;
            for (std::size_t i = 0; i < list.size(); ++i) {
                if (!list[i]->IsAlive()) {
                    deadObjects.push_back(std::move(list[i]));
                    continue;
                }
                if (keep != i) list[keep] = std::move(list[i]);
                ++keep;
            }
            list.resize(keep);
            for (auto& go : list) {
                // Never the Transform at index 0: it dies only with its object.
                auto& comps = go->components_;
                std::size_t k = 1;
                for (std::size_t i = 1; i < comps.size(); ++i) {
                    if (comps[i]->destroyed_) {
                        deadComponents.push_back(std::move(comps[i]));
                        continue;
                    }
                    if (k != i) comps[k] = std::move(comps[i]);
                    ++k;
                }
                comps.resize(k);
                sweepList(go->transform_->children_);
            }
        };
    for (auto& s : impl_->scenes) sweepList(s->roots);
}

void World::EndOfFrame() {
    if (impl_->sweepPending) {
        impl_->sweepPending = false;
        Sweep();
    }
    // A destructor that destroys more only adds to the next batch.
    while (!impl_->deadObjects.empty() || !impl_->deadComponents.empty()) {
        auto components = std::move(impl_->deadComponents);
        auto objects = std::move(impl_->deadObjects);
        components.clear();
        objects.clear();
    }
}

std::size_t World::objectCount() const {
    std::size_t count = 0;
    std::function<void(const GameObject&)> visit = [&](const GameObject& go) {
        if (!go.IsAlive()) return;
        ++count;
        for (auto& child : go.transform().children()) visit(*child);
    };
    for (auto& s : impl_->scenes)
        for (auto& r : s->roots) visit(*r);
    return count;
}

void World::AddRoot(std::unique_ptr<GameObject> root, SceneId scene) {
    Scene* s = FindScene(scene);
    assert(s && "AddRoot into an unknown scene");
    root->scene_ = scene;
    s->roots.push_back(std::move(root));
}

std::unique_ptr<GameObject> World::ReleaseRoot(GameObject& root) {
    Scene* s = FindScene(root.scene_);
    if (!s) return nullptr;
    auto it = std::find_if(s->roots.begin(), s->roots.end(), [&](const auto& p) { return p.get() == &root; });
    if (it == s->roots.end()) return nullptr;
    std::unique_ptr<GameObject> owned = std::move(*it);
    s->roots.erase(it);
    owned->scene_ = 0;
    return owned;
}

std::vector<std::unique_ptr<GameObject>>* World::RootList(SceneId scene) {
    Scene* s = FindScene(scene);
    return s ? &s->roots : nullptr;
}

void World::Bury(std::unique_ptr<GameObject> object) { impl_->deadObjects.push_back(std::move(object)); }
void World::Bury(std::unique_ptr<Component> component) { impl_->deadComponents.push_back(std::move(component)); }

void World::DestroyObject(Object* object, bool immediate) {
    if (!object || !object->IsAlive()) return;
    if (auto* go = dynamic_cast<GameObject*>(object)) {
        World* world = go->world_;
        std::vector<Ref<GameObject>> nodes;
        go->CollectTree(nodes, false);
        // Everything in the subtree reads dead before the first callback runs.
        std::vector<GameObject*> raw;
        raw.reserve(nodes.size());
        for (auto& n : nodes) raw.push_back(n.get());
        for (GameObject* n : raw) {
            n->MarkDead();
            for (auto& c : n->components_)
                if (!c->destroyed_) c->MarkDestroyed();
        }
        // Memory stays until the end of the frame, so the raw pointers hold for the callbacks.
        for (GameObject* n : raw) {
            for (std::size_t i = 0; i < n->components_.size(); ++i) n->components_[i]->DoDisable();
            for (std::size_t i = 0; i < n->components_.size(); ++i) n->components_[i]->DoDestroy();
        }
        world->impl_->sweepPending = true;
        if (immediate) {
            Transform* parent = go->transform_->parent_;
            std::unique_ptr<GameObject> owned = parent ? parent->ReleaseChild(go) : world->ReleaseRoot(*go);
            if (owned) world->Bury(std::move(owned));
        }
        return;
    }
    auto* c = dynamic_cast<Component*>(object);
    if (!c) return;
    if (dynamic_cast<Transform*>(c)) {
        LogError(fmt::format("[Destroy] the Transform of \"{}\" cannot be destroyed; destroy the GameObject",
                             c->gameObject().name()));
        return;
    }
    GameObject& go = c->gameObject();
    c->MarkDestroyed();
    c->DoDisable();
    c->DoDestroy();
    go.world_->impl_->sweepPending = true;
    if (immediate) {
        auto& comps = go.components_;
        auto it = std::find_if(comps.begin(), comps.end(), [&](const auto& p) { return p.get() == c; });
        if (it != comps.end()) {
            std::unique_ptr<Component> owned = std::move(*it);
            comps.erase(it);
            go.world_->Bury(std::move(owned));
        }
    }
}

void World::MakePersistent(GameObject& root) {
    if (!root.IsAlive()) return;
    if (root.transform().parent()) {
        LogWarning(fmt::format("[DontDestroyOnLoad] \"{}\" is not a root object; only roots persist", root.name()));
        return;
    }
    World* world = root.world_;
    if (root.scene_ == world->persistentScene_) return;
    std::unique_ptr<GameObject> owned = world->ReleaseRoot(root);
    if (!owned) return;
    world->AddRoot(std::move(owned), world->persistentScene_);
}

}  // namespace engine
