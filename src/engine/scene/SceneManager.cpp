/*
 * Loads, unloads and finds a World's scenes by name. The async calls validate a request and queue
 * an operation; each Step then works on the front one, so queued operations are taken in order.
 * LoadScene and Step both end in Activate, which reads the scene file if there is one, creates the
 * scene, destroys the others for a Single load, builds the contents and raises the events. A
 * registration holds either a builder or a bundle and path, and an empty builder is what marks the
 * second kind.
 */
#include "engine/scene/SceneManager.h"

#include <algorithm>
#include <optional>

#include "engine/assets/BundleManager.h"
#include "engine/assets/Template.h"
#include "engine/assets/TextAsset.h"
#include "engine/core/ComponentAccess.h"
#include "engine/core/World.h"
#include "engine/json/JsonText.h"
#include "engine/log/Log.h"

namespace engine {

namespace {
SceneManager* gCurrent = nullptr;

}  // namespace

SceneManager::SceneManager(World& world, BundleManager* bundles) : world_(world), bundles_(bundles) {}

SceneManager::~SceneManager() {
    // Keeps Current() from returning a destroyed manager; a different manager that has become
    // current is left in place.
    if (gCurrent == this) gCurrent = nullptr;
}

SceneManager* SceneManager::Current() { return gCurrent; }
void SceneManager::SetCurrent(SceneManager* manager) { gCurrent = manager; }

// The result points into registrations_, so callers copy the entry before running a builder that
// may add to it.
const SceneManager::Registration* SceneManager::FindRegistration(std::string_view name) const {
    for (const auto& r : registrations_)
        if (r.name == name) return &r;
    return nullptr;
}

bool SceneManager::RegisterScene(std::string name, Builder build) {
    if (name.empty() || !build) {
        LogError("[SceneManager.RegisterScene] a scene needs a name and a builder");
        return false;
    }
    // Both kinds of registration share one set of names, so a built scene and a scene file cannot
    // use the same one.
    if (FindRegistration(name)) {
        LogError(fmt::format("[SceneManager.RegisterScene] scene \"{}\" is already registered", name));
        return false;
    }
    registrations_.push_back({std::move(name), std::move(build), {}, {}});
    return true;
}

bool SceneManager::RegisterScene(std::string name, std::string bundleName, std::string assetPath) {
    if (name.empty() || bundleName.empty() || assetPath.empty()) {
        LogError("[SceneManager.RegisterScene] a scene file needs a name, a bundle and a path");
        return false;
    }
    if (FindRegistration(name)) {
        LogError(fmt::format("[SceneManager.RegisterScene] scene \"{}\" is already registered", name));
        return false;
    }
    // The file is not looked for yet: a wrong bundle or path shows up only when the scene is
    // activated.
    registrations_.push_back({std::move(name), {}, std::move(bundleName), std::move(assetPath)});
    return true;
}

bool SceneManager::IsRegistered(std::string_view name) const { return FindRegistration(name) != nullptr; }

// Finishes a refused operation at once without queueing it, so the async calls return an
// operation, not null, even on failure.
std::shared_ptr<SceneOperation> SceneManager::Failed(std::shared_ptr<SceneOperation> op) {
    op->failed_ = true;
    op->Finish();
    return op;
}

std::shared_ptr<SceneOperation> SceneManager::LoadSceneAsync(std::string_view name, LoadSceneMode mode) {
    auto op = std::make_shared<SceneOperation>();
    op->kind_ = SceneOperation::Kind::Load;
    op->mode_ = mode;
    op->name_ = std::string(name);
    if (!FindRegistration(name)) {
        LogError(fmt::format("[SceneManager.LoadSceneAsync] no scene \"{}\"", name));
        return Failed(std::move(op));
    }
    // Activate tests this again, since an operation ahead in the queue may load the same name
    // first. A Single load of a loaded scene is allowed and replaces it.
    if (mode == LoadSceneMode::Additive && IsLoaded(name)) {
        LogError(fmt::format("[SceneManager.LoadSceneAsync] scene \"{}\" is already loaded", name));
        return Failed(std::move(op));
    }
    queue_.push_back(op);
    return op;
}

std::shared_ptr<SceneOperation> SceneManager::UnloadSceneAsync(std::string_view name) {
    auto op = std::make_shared<SceneOperation>();
    op->kind_ = SceneOperation::Kind::Unload;
    op->name_ = std::string(name);
    // A scene whose load is still queued does not count as loaded, so unloading it is refused
    // here.
    if (!IsLoaded(name)) {
        LogError(fmt::format("[SceneManager.UnloadSceneAsync] scene \"{}\" is not loaded", name));
        return Failed(std::move(op));
    }
    // Loads queued ahead may yet add scenes; the rule is checked again when its turn comes.
    const bool loadAhead = std::any_of(queue_.begin(), queue_.end(),
                                       [](const auto& q) { return q->kind_ == SceneOperation::Kind::Load; });
    // With only A loaded and a load of B queued, unloading A is accepted; should B then fail,
    // Unload refuses because A is still the last scene.
    if (world_.Scenes().size() == 1 && !loadAhead) {
        LogError(fmt::format("[SceneManager.UnloadSceneAsync] \"{}\" is the last loaded scene; it stays", name));
        return Failed(std::move(op));
    }
    queue_.push_back(op);
    return op;
}

// Runs immediately, ahead of any queued operations, and leaves the queue as it is.
bool SceneManager::LoadScene(std::string_view name, LoadSceneMode mode) {
    const Registration* reg = FindRegistration(name);
    if (!reg) {
        LogError(fmt::format("[SceneManager.LoadScene] no scene \"{}\"", name));
        return false;
    }
    Scene made;
    // A copy: a builder may register more scenes, which moves the registrations.
    const Registration copy = *reg;
    return Activate(copy, mode, made);
}

// Handles at most one operation per call. An unload completes in a single step; a load counts
// kLoadFrames steps and then waits for allowSceneActivation, holding back everything queued behind
// it.
void SceneManager::Step() {
    if (queue_.empty()) return;
    // This copy of the pointer keeps the operation alive after it is erased from the queue.
    std::shared_ptr<SceneOperation> op = queue_.front();
    if (op->kind_ == SceneOperation::Kind::Unload) {
        queue_.erase(queue_.begin());
        if (!Unload(op->name_, "UnloadSceneAsync")) op->failed_ = true;
        op->Finish();
        return;
    }
    if (op->frames_ < kLoadFrames) {
        ++op->frames_;
        // Progress climbs in equal parts to 0.9: if kLoadFrames were 3 it would go 0.3, 0.6, 0.9.
        // The last step sets the constant itself, so no rounding can leave it short.
        op->SetProgress(op->frames_ == kLoadFrames ? 0.9f : 0.9f * static_cast<float>(op->frames_) / kLoadFrames);
    }
    // Tested in the same step that counts the last frame, so a load already allowed to activate
    // does not wait for another one.
    if (op->frames_ < kLoadFrames || !op->allowSceneActivation) return;
    // Off the queue before anything runs, so the scene's own callbacks may start new operations.
    queue_.erase(queue_.begin());
    const Registration* reg = FindRegistration(op->name_);
    if (!reg) {
        op->failed_ = true;
    } else {
        const Registration copy = *reg;
        if (!Activate(copy, op->mode_, op->scene_)) op->failed_ = true;
    }
    op->Finish();
}

// The registration must stay valid while the builder runs, which is why both callers pass a copy.
// On failure made is left unchanged.
bool SceneManager::Activate(const Registration& reg, LoadSceneMode mode, Scene& made) {
    if (mode == LoadSceneMode::Additive && IsLoaded(reg.name)) {
        LogError(fmt::format("[SceneManager.LoadScene] scene \"{}\" is already loaded", reg.name));
        return false;
    }
    // A scene file is read before anything is torn down, so a bad one leaves the scenes as they were.
    std::optional<Json> roots;
    if (!reg.build) {
        roots = ReadSceneFile(reg);
        if (!roots) return false;
    }
    const SceneId previous = world_.activeScene();
    // Made first, so that there is an active scene for anything the old scenes' OnDestroy or an
    // unloaded listener creates.
    const SceneId id = world_.CreateScene(reg.name);
    if (mode == LoadSceneMode::Single) {
        world_.SetActiveScene(id);
        // Names are taken before the scenes are destroyed, and listeners hear of them only after
        // every old scene has been handed to DestroyScene.
        std::vector<std::string> gone;
        for (SceneId other : world_.Scenes()) {
            if (other == id) continue;
            gone.push_back(world_.SceneName(other));
            world_.DestroyScene(other);
        }
        for (const auto& name : gone) sceneUnloaded.Invoke(name);
    }
    Build(reg, id, roots ? &*roots : nullptr);
    // The builder, or code run as the roots wake, may destroy the new scene; the load then fails
    // and sceneLoaded is not raised.
    if (!world_.HasScene(id)) {
        LogError(fmt::format("[SceneManager.LoadScene] scene \"{}\" was destroyed while it was built", reg.name));
        return false;
    }
    // The builder ran with the new scene active; an Additive load gives the active scene back.
    if (mode == LoadSceneMode::Single || !world_.HasScene(previous) || previous == world_.persistentScene())
        world_.SetActiveScene(id);
    else
        world_.SetActiveScene(previous);
    // Step passes the operation's own scene_ as made, so it is already filled in when the
    // listeners run.
    made = Scene{id, reg.name};
    sceneLoaded.Invoke(reg.name, mode);
    return true;
}

void SceneManager::Build(const Registration& reg, SceneId id, const Json* roots) {
    // This is where an Additive load's scene becomes active; Activate decides afterwards whether
    // the earlier one returns.
    world_.SetActiveScene(id);
    if (reg.build) {
        reg.build(id);
        return;
    }
    BundleManager* bundles = bundles_ ? bundles_ : BundleManager::Current();
    if (!bundles || !roots) return;
    const std::string source = reg.bundle + ":" + reg.path;
    // Every root is built and placed before the first of them wakes, as the objects of one
    // template are.
    std::vector<std::unique_ptr<GameObject>> trees;
    int index = 0;
    for (const Json& entry : *roots) {
        // Counts entries that fail as well, so the number in a log line or source name is the
        // position in the file, from 0.
        const int at = index++;
        std::shared_ptr<Template> t;
        // A root either names a template asset under "template" or is itself a template written in
        // place, whose source name gets the index: the third entry of bundle:path is
        // bundle:path#2.
        if (entry.is_object() && entry.contains("template")) {
            const Json& ref = entry["template"];
            if (ref.is_string())
                t = bundles->LoadAsset<Template>(ref.get_ref<const std::string&>());
            else
                LogError(
                    fmt::format("[SceneManager.LoadScene] scene \"{}\": root {} has a bad \"template\"", reg.name, at));
        } else if (entry.is_object()) {
            t = Template::FromJson(entry, fmt::format("{}#{}", source, at), bundles->Lookup());
        } else {
            LogError(fmt::format("[SceneManager.LoadScene] scene \"{}\": root {} is not an object", reg.name, at));
        }
        // An entry that gave no template is skipped, and the remaining roots are still built.
        if (t) trees.push_back(t->Build(world_));
    }
    std::vector<std::pair<Ref<GameObject>, bool>> placed;
    for (auto& tree : trees) {
        // The root's own setting is remembered, because it is switched off for attaching and only
        // those that were active are switched on again.
        const bool active = tree->activeSelf();
        tree->SetActive(false);
        Ref<GameObject> root = ComponentAccess::Attach(std::move(tree), nullptr);
        if (root) placed.emplace_back(root, active);
    }
    // The refs were good when stored, but waking one root may run code that destroys another, so
    // each is tested again.
    for (auto& [root, active] : placed)
        if (root && active) root->SetActive(true);
}

std::optional<Json> SceneManager::ReadSceneFile(const Registration& reg) const {
    // The manager given to the constructor takes precedence; otherwise the current one is looked
    // up at each call.
    BundleManager* bundles = bundles_ ? bundles_ : BundleManager::Current();
    const std::string source = reg.bundle + ":" + reg.path;
    if (!bundles) {
        LogError(fmt::format("[SceneManager.LoadScene] scene \"{}\": no bundle manager to read {}", reg.name, source));
        return std::nullopt;
    }
    std::shared_ptr<TextAsset> file = bundles->LoadAsset<TextAsset>(source);
    if (!file) return std::nullopt;  // the bundle has said why
    std::string why;
    auto parsed = ParseJsonText(file->text(), why);
    if (!parsed) {
        LogError(fmt::format("[SceneManager.LoadScene] scene \"{}\": invalid JSON in {}: {}", reg.name, source, why));
        return std::nullopt;
    }
    Json j = std::move(*parsed);
    // The file may be the bare list of roots or an object holding it under "roots", whose other
    // keys are ignored. An empty list is accepted and gives an empty scene.
    if (j.is_array()) return j;
    if (!j.is_object() || !j.contains("roots") || !j["roots"].is_array()) {
        LogError(fmt::format("[SceneManager.LoadScene] scene \"{}\": {} needs a \"roots\" list", reg.name, source));
        return std::nullopt;
    }
    return std::move(j["roots"]);
}

bool SceneManager::Unload(std::string_view name, std::string_view caller) {
    // Scene carries the name along with the id, so the event can still name the scene after it is
    // destroyed.
    const Scene scene = GetSceneByName(name);
    if (!scene.IsValid()) {
        LogError(fmt::format("[SceneManager.{}] scene \"{}\" is not loaded", caller, name));
        return false;
    }
    if (world_.Scenes().size() == 1) {
        LogError(fmt::format("[SceneManager.{}] \"{}\" is the last loaded scene; it stays", caller, name));
        return false;
    }
    world_.DestroyScene(scene.id);
    sceneUnloaded.Invoke(scene.name);
    return true;
}

Scene SceneManager::GetActiveScene() const {
    const SceneId id = world_.activeScene();
    if (!world_.HasScene(id)) return {};
    return Scene{id, world_.SceneName(id)};
}

bool SceneManager::SetActiveScene(std::string_view name) {
    const Scene scene = GetSceneByName(name);
    if (!scene.IsValid()) {
        LogError(fmt::format("[SceneManager.SetActiveScene] scene \"{}\" is not loaded", name));
        return false;
    }
    world_.SetActiveScene(scene.id);
    return true;
}

// The first match wins. Two scenes can share a name while a Single load replaces a scene with a
// fresh one of the same name, as the new one is created before the old is destroyed.
Scene SceneManager::GetSceneByName(std::string_view name) const {
    for (SceneId id : world_.Scenes())
        if (world_.SceneName(id) == name) return Scene{id, world_.SceneName(id)};
    return {};
}

bool SceneManager::IsLoaded(std::string_view name) const { return GetSceneByName(name).IsValid(); }

std::vector<Scene> SceneManager::GetLoadedScenes() const {
    std::vector<Scene> out;
    for (SceneId id : world_.Scenes()) out.push_back(Scene{id, world_.SceneName(id)});
    return out;
}

// A name that is not loaded gives an empty list with no log line, the same result as a loaded
// scene without roots.
std::vector<Ref<GameObject>> SceneManager::GetRootObjects(std::string_view name) const {
    const Scene scene = GetSceneByName(name);
    return scene.IsValid() ? world_.RootObjects(scene.id) : std::vector<Ref<GameObject>>{};
}

}  // namespace engine
