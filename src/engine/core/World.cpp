/*
 * Keeps scenes of root objects alive, calls component callbacks phase by phase and defers freeing
 * to the end of the frame. An enabled component is queued by Enlist, and the next phase to run
 * moves the queue into the phase lists through JoinEnabled, starts it and then walks its own list.
 * Destroying marks objects dead and runs their callbacks at once, but the memory passes through
 * Sweep or Bury into the dead lists, which EndOfFrame empties. That delay lets the walks and the
 * destroy code hold raw pointers, so EndOfFrame must not run inside a phase.
 */
#include "engine/core/World.h"

#include <algorithm>
#include <unordered_map>

#include "engine/core/Transform.h"
#include "engine/log/Log.h"

namespace engine {

// Held by unique_ptr in Impl, so a Scene pointer from FindScene stays valid when a callback
// creates further scenes and the outer vector grows.
struct World::Scene {
    SceneId id = 0;
    std::string name;
    std::vector<std::unique_ptr<GameObject>> roots;
};

// The enabled components of one phase, in the order they were enabled. Changed only between walks:
// a walk visits the entries present when it began (new ones are appended past them), a destroyed
// component leaves an empty entry at once, and a disabled one keeps its entry, passed over, until
// the next walk begins while none runs and drops it.
struct World::PhaseList {
    // A component's phaseSlots_ holds its index here plus one, and 0 means not listed. Whatever
    // moves or clears an entry must update that slot too.
    std::vector<Component*> items;
    // A count and not a flag, because a callback can start another walk of the same phase. Compact
    // may run only while it is 0.
    int walks = 0;
    bool stale = false;  // some entry is empty or disabled
};

struct World::Impl {
    std::vector<std::unique_ptr<Scene>> scenes;  // creation order; the persistent one first
    // Destroyed and detached, waiting for the end of the frame.
    std::vector<std::unique_ptr<GameObject>> deadObjects;
    // Components destroyed while their object lives on; those of a dead object stay inside it and
    // are freed with it.
    std::vector<std::unique_ptr<Component>> deadComponents;
    bool sweepPending = false;
    // Starts at 1 and only grows, so 0 can stand for "no scene" and the id of a destroyed scene is
    // not handed out again.
    SceneId nextId = 1;
    PhaseList phases[3];  // FixedUpdate, Update, LateUpdate
    // Enabled since the last walk began and not listed or not started yet; weak, since one may be
    // freed before the next walk. The spare is reused so that a frame allocates nothing once warm.
    std::vector<Ref<Component>> joining, joiningSpare;
};

namespace {
// Indexed by the same phase number as Impl::phases, Component::phaseSlots_ and the argument of
// RunPhase, so the order must agree in all four.
constexpr std::uint8_t kPhaseBit[3] = {kFixedUpdatePhase, kUpdatePhase, kLateUpdatePhase};

World* gCurrent = nullptr;

// Parent first, then children in sibling order. An inactive or dead object ends the search of its
// whole subtree, so a match reached from a root has only active ancestors.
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

// The persistent scene takes id 1 and does not become active: activeScene_ stays 0 until the first
// CreateScene, which returns 2 and makes that scene active.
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
        // Collected first and destroyed afterwards, because destroy callbacks can add or remove
        // roots and would upset a loop over the live lists. The refs are weak, so one already
        // destroyed by an earlier callback does no harm.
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
    // Each batch is moved into locals before it is freed. A destructor that buries something then
    // appends to the emptied member vectors, not to the one being cleared, and the loop picks it
    // up.
    while (!impl_->deadObjects.empty() || !impl_->deadComponents.empty()) {
        auto components = std::move(impl_->deadComponents);
        auto objects = std::move(impl_->deadObjects);
        components.clear();
        objects.clear();
    }
    // Cleared last, so destructors run above still find this world through Current().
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

// Runs the destroy callbacks now, hands the roots to the dead list and drops the scene entry. The
// objects themselves live on until EndOfFrame.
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
        // The scene is about to vanish, so its id must not linger on a root that is still in
        // memory; with 0, ReleaseRoot finds no scene and returns null.
        r->scene_ = 0;
        impl_->deadObjects.push_back(std::move(r));
    }
    auto& scenes = impl_->scenes;
    // Erasing frees the Scene, so the roots must have been moved out before this point.
    scenes.erase(std::find_if(scenes.begin(), scenes.end(), [&](const auto& s) { return s->id == id; }));
    if (activeScene_ == id) {
        // Stays 0 when only the persistent scene is left, which lets the next CreateScene become
        // active.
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
    // Static, so the reference returned for an unknown id stays valid after the call.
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

// A plain name searches whole trees, while a path pins its first part to a root.
// "/Player/Arm/Hand" loses its leading slash and splits into root "Player" and rest "Arm/Hand",
// which Transform::Find resolves.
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
            // "/Player" leaves no rest, so the root itself is the answer. If it is inactive the
            // search goes on, since another root may bear the same name.
            if (rest.empty()) {
                if (r->activeInHierarchy()) return Ref<GameObject>(r.get());
                continue;
            }
            Transform* t = r->transform().Find(rest);
            // Activity is tested on the object found, because the path may have led through
            // inactive parents.
            if (t && t->gameObject().activeInHierarchy()) return Ref<GameObject>(&t->gameObject());
        }
    return {};
}

namespace {
// Position of the component in its object's list; the list's size if it is not there.
std::size_t IndexOn(const GameObject& go, const Component& c) {
    const auto& comps = go.components();
    for (std::size_t i = 0; i < comps.size(); ++i)
        if (comps[i].get() == &c) return i;
    return comps.size();
}

// Which of two siblings comes first in `list`.
template <class List>
bool ListedBefore(const List& list, const GameObject* x, const GameObject* y) {
    for (const auto& entry : list) {
        if (entry.get() == x) return true;
        if (entry.get() == y) return false;
    }
    return false;
}

// Null for a root, which is what ends the climbs in DepthOf and HierarchyBefore.
const GameObject* ParentOf(const GameObject* go) {
    const Transform* p = go->transform().parent();
    return p ? &p->gameObject() : nullptr;
}

// Number of ancestors: 0 for a root, 1 for its child.
int DepthOf(const GameObject* go) {
    int depth = 0;
    for (go = ParentOf(go); go; go = ParentOf(go)) ++depth;
    return depth;
}

// Above this many, one walk over the whole world numbers the objects instead of comparing pairs.
constexpr std::size_t kPairwiseSortLimit = 16;
}  // namespace

// Strict order of a depth-first walk over the scenes: parent before child, siblings in list order,
// scenes in creation order. Used as a sort predicate, so it must return false for a component
// compared with itself, as the index comparison does.
bool World::HierarchyBefore(const Component& a, const Component& b) const {
    const GameObject& ga = a.gameObject();
    const GameObject& gb = b.gameObject();
    if (&ga == &gb) return IndexOn(ga, a) < IndexOn(ga, b);
    // Up to the two ancestors that are siblings; an object's components come before its children's.
    const GameObject* x = &ga;
    const GameObject* y = &gb;
    // Both sides are lifted to the same depth first. With depths 3 and 1, x climbs two steps; if
    // it lands on y, then b sits on an ancestor of a and comes first, hence false. The mirrored
    // case gives true.
    int dx = DepthOf(x), dy = DepthOf(y);
    for (; dx > dy; --dx) x = ParentOf(x);
    if (x == y) return false;
    for (; dy > dx; --dy) y = ParentOf(y);
    if (x == y) return true;
    // At equal depth both climb in step until they share a parent. Two roots share the null
    // parent, so the loop ends at the top even across scenes.
    while (ParentOf(x) != ParentOf(y)) {
        x = ParentOf(x);
        y = ParentOf(y);
    }
    if (const GameObject* parent = ParentOf(x)) return ListedBefore(parent->transform().children(), x, y);
    // Roots of different scenes: the scene found first in creation order wins.
    if (x->scene_ != y->scene_) {
        for (const auto& s : impl_->scenes) {
            if (s->id == x->scene_) return true;
            if (s->id == y->scene_) return false;
        }
        return false;
    }
    const Scene* scene = FindScene(x->scene_);
    return scene && ListedBefore(scene->roots, x, y);
}

// Expects live refs only, since they are dereferenced unchecked; JoinEnabled drops the empty ones
// beforehand. Both branches yield the same order and differ only in cost.
void World::SortByHierarchy(std::vector<Ref<Component>>& batch) const {
    if (batch.size() <= kPairwiseSortLimit) {
        std::stable_sort(batch.begin(), batch.end(),
                         [this](const Ref<Component>& a, const Ref<Component>& b) { return HierarchyBefore(*a, *b); });
        return;
    }
    // Seeded with the batch's own objects, so the walk looks up each object it passes but stores
    // numbers just for these. 40 components on 30 objects give 30 entries.
    std::unordered_map<const GameObject*, std::uint32_t> rank;
    for (const Ref<Component>& c : batch) rank.emplace(&c->gameObject(), 0);
    std::uint32_t next = 0;
    std::function<void(const GameObject&)> number = [&](const GameObject& go) {
        if (auto it = rank.find(&go); it != rank.end()) it->second = next;
        // Counts objects outside the batch too. The ranks then have gaps, which is harmless as
        // only their order matters.
        ++next;
        for (const auto& child : go.transform().children()) number(*child);
    };
    for (const auto& s : impl_->scenes)
        for (const auto& r : s->roots) number(*r);
    struct Keyed {
        std::uint32_t object;
        std::size_t component;
        Ref<Component> ref;
    };
    std::vector<Keyed> keyed;
    keyed.reserve(batch.size());
    for (Ref<Component>& c : batch) {
        const GameObject& go = c->gameObject();
        // Braced initialisers are evaluated left to right, so IndexOn reads the component before
        // the ref is moved from.
        keyed.push_back({rank.at(&go), IndexOn(go, *c), std::move(c)});
    }
    std::stable_sort(keyed.begin(), keyed.end(), [](const Keyed& a, const Keyed& b) {
        return a.object != b.object ? a.object < b.object : a.component < b.component;
    });
    for (std::size_t i = 0; i < batch.size(); ++i) batch[i] = std::move(keyed[i].ref);
}

// Empties the queue in three steps: drop what is gone or disabled, sort and list the rest, then
// start them. Listing comes before starting, so all of the batch have their places before any
// Start runs.
void World::JoinEnabled() {
    if (impl_->joining.empty()) return;
    std::vector<Ref<Component>> batch = std::move(impl_->joiningSpare);
    // After the swap, joining holds the empty spare buffer, and a Start that enables something
    // appends there and not to the batch being looped over.
    batch.swap(impl_->joining);
    // One disabled meanwhile waits until it is enabled again.
    std::erase_if(batch, [](const Ref<Component>& r) {
        Component* c = r.get();
        if (!c) return true;
        // Cleared for the disabled ones too; otherwise Enlist would ignore them when they are
        // enabled again.
        c->enlisting_ = false;
        return !c->onEnableCalled_;
    });
    if (batch.size() > 1) SortByHierarchy(batch);
    for (const Ref<Component>& r : batch) {
        Component& c = *r;
        for (int p = 0; p < 3; ++p) {
            // A slot other than 0 means the component still holds a place from an earlier enable;
            // adding it again would call it twice per walk.
            if (!(c.phases_ & kPhaseBit[p]) || c.phaseSlots_[p] != 0) continue;
            PhaseList& list = impl_->phases[p];
            list.items.push_back(&c);
            c.phaseSlots_[p] = static_cast<std::uint32_t>(list.items.size());
        }
    }
    // What a Start enables joins at the next walk.
    for (const Ref<Component>& r : batch)
        if (Component* c = r.get(); c && c->onEnableCalled_) c->DoStart();
    batch.clear();
    // Keeps the larger buffer, as a nested JoinEnabled may already have put one back.
    if (batch.capacity() > impl_->joiningSpare.capacity()) impl_->joiningSpare = std::move(batch);
}

// Closes the gaps in place and keeps the order. From [A, empty, B disabled, C] it makes [A, C],
// with slots 1 for A, 2 for C and 0 for B, so B must enlist again. It shifts entries, which would
// make a running walk skip some.
void World::Compact(PhaseList& list, int phase) {
    list.stale = false;
    std::uint32_t kept = 0;
    for (Component* c : list.items) {
        if (!c) continue;
        if (!c->onEnableCalled_ || c->destroyed_) {
            c->phaseSlots_[phase] = 0;
            continue;
        }
        list.items[kept++] = c;
        c->phaseSlots_[phase] = kept;
    }
    list.items.resize(kept);
}

void World::RunPhase(int phase, void (Component::*callback)()) {
    // Before the length is read below, so components that just joined are called in this very
    // walk.
    JoinEnabled();
    PhaseList& list = impl_->phases[phase];
    if (list.walks == 0 && list.stale) Compact(list, phase);
    // Indexed anew each time: a nested walk may append and move the storage. Pointers stay valid
    // for the walk, since nothing destroyed is freed before EndOfFrame.
    ++list.walks;
    // The length is fixed at the start: with 5 entries, a sixth appended by a nested walk is left
    // for the next one.
    for (std::size_t i = 0, n = list.items.size(); i < n; ++i) {
        Component* c = list.items[i];
        if (!c || !c->onEnableCalled_) continue;
        if (!c->started_) c->DoStart();  // passed over by the start pass, enabled again by a Start
        // Tested again because DoStart may have disabled or destroyed the component.
        if (c->IsAlive() && c->onEnableCalled_) (c->*callback)();
    }
    --list.walks;
}

void World::Update() { RunPhase(1, &Component::Update); }
void World::FixedUpdate() { RunPhase(0, &Component::FixedUpdate); }
void World::LateUpdate() { RunPhase(2, &Component::LateUpdate); }

// Queues a component that has yet to start or lacks a place in one of its phases. The enlisting_
// flag keeps it from being queued twice when it is toggled between walks.
void World::Enlist(Component& c) {
    if (c.enlisting_ || !(c.phases_ & kStartedByFrames)) return;
    bool waits = !c.started_;
    for (int p = 0; p < 3; ++p)
        if ((c.phases_ & kPhaseBit[p]) && c.phaseSlots_[p] == 0) waits = true;
    if (!waits) return;  // enabled again while still listed: it keeps its places
    c.enlisting_ = true;
    impl_->joining.emplace_back(&c);
}

// Leaves entry and slot alone, so enabling again before the next Compact restores the old place;
// the walks skip it meanwhile.
void World::NoteDisabled(Component& c) {
    for (int p = 0; p < 3; ++p)
        if (c.phaseSlots_[p] != 0) impl_->phases[p].stale = true;
}

// Empties the entry without erasing it: erasing would shift later entries under a running walk and
// falsify their slots.
void World::Delist(Component& c) {
    for (int p = 0; p < 3; ++p) {
        std::uint32_t& slot = c.phaseSlots_[p];
        if (slot == 0) continue;
        PhaseList& list = impl_->phases[p];
        list.items[slot - 1] = nullptr;
        list.stale = true;
        slot = 0;
    }
}

void World::Sweep() {
    // Moves every dead object and component out of the live trees, keeping the order of the rest.
    auto& deadObjects = impl_->deadObjects;
    auto& deadComponents = impl_->deadComponents;
    std::function<void(std::vector<std::unique_ptr<GameObject>>&)> sweepList =
        [&](std::vector<std::unique_ptr<GameObject>>& list) {
            std::size_t keep = 0;
            for (std::size_t i = 0; i < list.size(); ++i) {
                if (!list[i]->IsAlive()) {
                    // Goes with its whole subtree still attached, so its children are not visited
                    // here.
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
                // Index 0 is the Transform, so compaction starts at 1. Other components shift down
                // into the gaps: if index 1 is dead, 2 moves to 1.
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
        // Reset before the work, so a destruction during the freeing below asks for a sweep in the
        // next frame.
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

// Inactive objects count. A dead object ends the descent, as destroying it marked its subtree dead
// as well.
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

// Hands ownership to the caller and clears scene_; null if the object is not in the root list of
// its scene, and then nothing changes.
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

// Points into the Scene, so it must not be kept beyond DestroyScene.
std::vector<std::unique_ptr<GameObject>>* World::RootList(SceneId scene) {
    Scene* s = FindScene(scene);
    return s ? &s->roots : nullptr;
}

void World::Bury(std::unique_ptr<GameObject> object) { impl_->deadObjects.push_back(std::move(object)); }
void World::Bury(std::unique_ptr<Component> component) { impl_->deadComponents.push_back(std::move(component)); }

// Marks first, then runs the callbacks, then leaves the removal to Sweep. With immediate set, the
// target is also unhooked from its parent, scene or object now, but still freed only at
// EndOfFrame. A null or dead object returns early, so destroying twice does nothing.
void World::DestroyObject(Object* object, bool immediate) {
    if (!object || !object->IsAlive()) return;
    if (auto* go = dynamic_cast<GameObject*>(object)) {
        // Taken from the object and not from Current(), so it reaches the world that owns it.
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
            // Indexed with the size read anew each time, so the loop holds if a callback grows the
            // component list.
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
    // Other code reads the transform without a check, and Sweep never looks at index 0, so a
    // Transform goes only with its object.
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

// Moves a root, subtree included, to the end of the persistent scene's list. An object already
// there keeps its place.
void World::MakePersistent(GameObject& root) {
    if (!root.IsAlive()) return;
    if (root.transform().parent()) {
        LogWarning(fmt::format("[DontDestroyOnLoad] \"{}\" is not a root object; only roots persist", root.name()));
        return;
    }
    World* world = root.world_;
    if (root.scene_ == world->persistentScene_) return;
    std::unique_ptr<GameObject> owned = world->ReleaseRoot(root);
    // Null when the root is not in its scene's list; it is then left where it is.
    if (!owned) return;
    world->AddRoot(std::move(owned), world->persistentScene_);
}

}  // namespace engine
