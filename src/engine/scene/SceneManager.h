#pragma once
// Scenes by name over the World's scenes. A scene is registered either as a builder (a function
// that makes its root objects) or as a JSON file in a bundle:
//
//   {"roots": [ {a template object, as in Template.h}, {"template": "bundle:path"}, ... ]}
//
// (or the list alone). Every root is built before the first of them wakes.
//
// Loads and unloads are operations stepped once a frame by Step() and run one after another in
// the order they were asked for. A load's progress grows over a few frames and stops at 0.9
// while its allowSceneActivation is false; once allowed, the scene is built and woken (Awake,
// OnEnable), sceneLoaded fires and the operation finishes. A Single load first destroys every
// other scene except the persistent one (DontDestroyOnLoad) and becomes the active scene; an
// Additive load leaves the active scene as it was (the game calls SetActiveScene itself).
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Object.h"
#include "engine/core/OwnedEvent.h"
#include "engine/json/Json.h"
#include "engine/loop/AsyncOperation.h"

namespace engine {

class BundleManager;
class World;

enum class LoadSceneMode { Single, Additive };

// A loaded scene as callers see it; id 0 means none.
struct Scene {
    SceneId id = 0;
    std::string name;
    bool IsValid() const { return id != 0; }
    bool operator==(const Scene&) const = default;
};

class SceneOperation : public AsyncOperation {
public:
    const std::string& sceneName() const { return name_; }
    bool failed() const { return failed_; }
    // The scene a load made, once it is done.
    const Scene& scene() const { return scene_; }

private:
    friend class SceneManager;
    enum class Kind { Load, Unload };
    Kind kind_ = Kind::Load;
    LoadSceneMode mode_ = LoadSceneMode::Single;
    std::string name_;
    int frames_ = 0;
    bool failed_ = false;
    Scene scene_;
};

// The scene events: listeners tied to owners (see OwnedEvent).
template <class... Args>
using SceneEvent = OwnedEvent<Args...>;

class SceneManager {
public:
    using Builder = std::function<void(SceneId)>;

    // `bundles` serves the scenes registered as files (BundleManager::Current() without one).
    explicit SceneManager(World& world, BundleManager* bundles = nullptr);
    ~SceneManager();  // operations still waiting are dropped, never finished
    SceneManager(const SceneManager&) = delete;
    SceneManager& operator=(const SceneManager&) = delete;

    // The app context's manager (set and cleared by it).
    static SceneManager* Current();
    static void SetCurrent(SceneManager* manager);

    // The builder runs with the new scene active, so GameObject::Create without a parent puts its
    // roots there. A name registered twice is refused (false, error line).
    bool RegisterScene(std::string name, Builder build);
    // A scene file: a TextAsset `assetPath` of bundle `bundleName` in the format above.
    bool RegisterScene(std::string name, std::string bundleName, std::string assetPath);
    bool IsRegistered(std::string_view name) const;

    // An unknown name, or an Additive load of a scene already loaded, is logged and the operation
    // finishes at once with failed() set.
    std::shared_ptr<SceneOperation> LoadSceneAsync(std::string_view name, LoadSceneMode mode = LoadSceneMode::Single);
    // Refused the same way for a scene not loaded, or the last one loaded (something must stay).
    std::shared_ptr<SceneOperation> UnloadSceneAsync(std::string_view name);
    // Builds and wakes the scene now. False (logged) when it cannot be loaded.
    bool LoadScene(std::string_view name, LoadSceneMode mode = LoadSceneMode::Single);
    // Advances the operation at the head of the queue by one frame.
    void Step();

    Scene GetActiveScene() const;
    bool SetActiveScene(std::string_view name);
    // Invalid (id 0) when no loaded scene has that name.
    Scene GetSceneByName(std::string_view name) const;
    bool IsLoaded(std::string_view name) const;
    std::vector<Scene> GetLoadedScenes() const;  // in load order, the persistent scene excluded
    std::vector<Ref<GameObject>> GetRootObjects(std::string_view name) const;

    SceneEvent<std::string, LoadSceneMode> sceneLoaded;
    SceneEvent<std::string> sceneUnloaded;

    // Frames a load takes before it can activate.
    static constexpr int kLoadFrames = 3;

private:
    struct Registration {
        std::string name;
        Builder build;
        std::string bundle;
        std::string path;
    };
    const Registration* FindRegistration(std::string_view name) const;
    std::shared_ptr<SceneOperation> Failed(std::shared_ptr<SceneOperation> op);
    // Destroys the others (Single), builds and wakes the scene; false (logged) when it may not.
    bool Activate(const Registration& reg, LoadSceneMode mode, Scene& made);
    // The "roots" list of a scene file; nullopt (logged) when it cannot be read.
    std::optional<Json> ReadSceneFile(const Registration& reg) const;
    void Build(const Registration& reg, SceneId id, const Json* roots);
    bool Unload(std::string_view name, std::string_view caller);

    World& world_;
    BundleManager* bundles_;
    std::vector<Registration> registrations_;
    std::vector<std::shared_ptr<SceneOperation>> queue_;
};

}  // namespace engine
