#pragma once
// The base of the game's managers: one component per manager class on the persistent object
// "[Singleton]", found or created on first use. The per-class state (the instance and the
// quitting flag) lives in the app context, so a test that destroys the context starts the next
// one clean.
#include <mutex>

#include "engine/app/AppContext.h"
#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/log/Log.h"

namespace game {

template <class T>
struct SingletonState {
    engine::Ref<T> _instance;
    // Recursive: a manager whose Awake asks for its own Instance finds the one being made.
    std::recursive_mutex _lock;
    bool applicationIsQuitting = false;
};

inline constexpr const char* kSingletonObjectName = "[Singleton]";

template <class T>
class Singleton : public engine::Component {
public:
    // The manager, or nullptr once it has been destroyed (at quit) or when no app context runs.
    static T* Instance() {
        auto* context = engine::AppContext::Current();
        if (!context) {
            engine::LogError("[Singleton.Instance] no app context");
            return nullptr;
        }
        auto& state = context->Service<SingletonState<T>>();
        if (state.applicationIsQuitting) return nullptr;
        std::lock_guard lock(state._lock);
        if (!state._instance) {
            state._instance = FindExisting(context->world());
            if (!state._instance) {
                engine::Ref<engine::GameObject> holder = FindHolder(context->world());
                if (!holder) {
                    holder = engine::CreatePersistent(kSingletonObjectName);
                } else if (holder->scene() != context->world().persistentScene()) {
                    engine::DontDestroyOnLoad(*holder);
                }
                state._instance = holder->template AddComponent<T>();
            }
        }
        return state._instance.get();
    }

    static bool Exists() {
        auto* context = engine::AppContext::Current();
        if (!context) return false;
        auto* state = context->FindService<SingletonState<T>>();
        return state && state->_instance;
    }

protected:
    void OnDestroy() override {
        if (auto* context = engine::AppContext::Current())
            if (auto* state = context->FindService<SingletonState<T>>()) {
                // Only the instance in use marks the class as quitting; a stray duplicate does not.
                if (state->_instance.get() == static_cast<T*>(this) || !state->_instance)
                    state->applicationIsQuitting = true;
            }
    }

private:
    // The holder is a root object, active or not; the persistent scene is searched first.
    static engine::Ref<engine::GameObject> FindHolder(engine::World& world) {
        std::vector<engine::SceneId> scenes{world.persistentScene()};
        for (auto scene : world.Scenes()) scenes.push_back(scene);
        for (auto scene : scenes)
            for (auto& root : world.RootObjects(scene))
                if (root && root->name() == kSingletonObjectName) return root;
        return {};
    }

    // A manager placed in a scene by hand is used where it stands.
    static engine::Ref<T> FindExisting(engine::World& world) {
        std::vector<engine::SceneId> scenes = world.Scenes();
        scenes.push_back(world.persistentScene());
        for (auto scene : scenes)
            for (auto& root : world.RootObjects(scene))
                if (root)
                    if (auto found = root->template GetComponentInChildren<T>(true)) return found;
        return {};
    }
};

}  // namespace game
