#pragma once
// A world with a registry of the core types and a recorder component made current, a bundle
// manager over tests/fixtures/bundles, and a scene manager with three builder scenes ("Main",
// "Extra", "Other"), each making one root "<name>Root" carrying a recorder. Frame() is one
// frame as the loop runs it for scenes: Step, then the end of frame.
#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/assets/BundleManager.h"
#include "engine/core/CoreTypes.h"
#include "engine/core/GameObject.h"
#include "engine/core/Registry.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/scene/SceneManager.h"
#include "support/EngineFixture.h"

namespace scene_test {

using testing_support::Events;
using testing_support::TakeEvents;

// Notes "name:Event"; at Awake also how many roots its scene had.
class TestRecorder : public engine::Component {
public:
    static constexpr std::string_view kTypeName = "TestRecorder";
    std::size_t rootsAtAwake = 0;

protected:
    void Awake() override {
        if (auto* world = engine::World::Current()) rootsAtAwake = world->RootObjects(gameObject().scene()).size();
        Note("Awake");
    }
    void OnEnable() override { Note("OnEnable"); }
    void OnDestroy() override { Note("OnDestroy"); }

private:
    void Note(std::string_view event) { Events().push_back(gameObject().name() + ":" + std::string(event)); }
};

inline std::string_view ModeName(engine::LoadSceneMode mode) {
    return mode == engine::LoadSceneMode::Single ? "Single" : "Additive";
}

class SceneFixture : public testing_support::RegistryWorldFixture {
protected:
    void SetUp() override {
        RegistryWorldFixture::SetUp();
        const char* source = std::getenv("JOINERY_SOURCE_DIR");
        bundles = std::make_unique<engine::BundleManager>(std::string(source ? source : "") + "/tests/fixtures/bundles");
        scenes = std::make_unique<engine::SceneManager>(*world, bundles.get());
        for (const char* name : {"Main", "Extra", "Other"}) {
            scenes->RegisterScene(name, [this, name](engine::SceneId id) {
                ++builds[name];
                builtInto[name] = id;
                auto root = engine::GameObject::Create(std::string(name) + "Root");
                root->AddComponent<TestRecorder>();
            });
        }
        listenerOwner = std::make_unique<engine::Object>();
        scenes->sceneLoaded.Add(*listenerOwner, [](const std::string& name, engine::LoadSceneMode mode) {
            Events().push_back("loaded:" + name + ":" + std::string(ModeName(mode)));
        });
        scenes->sceneUnloaded.Add(*listenerOwner,
                                  [](const std::string& name) { Events().push_back("unloaded:" + name); });
        Events().clear();
    }

    void TearDown() override {
        scenes.reset();
        bundles.reset();
        RegistryWorldFixture::TearDown();
    }
    void RegisterFixtureTypes(engine::Registry& r) override { r.RegisterComponent<TestRecorder>(); }

    void Frame() {
        scenes->Step();
        world->EndOfFrame();
    }
    // Root names of a loaded scene, in order.
    std::vector<std::string> Roots(std::string_view scene) const {
        std::vector<std::string> out;
        for (auto& r : scenes->GetRootObjects(scene)) out.push_back(r->name());
        return out;
    }
    std::vector<std::string> LoadedNames() const {
        std::vector<std::string> out;
        for (auto& s : scenes->GetLoadedScenes()) out.push_back(s.name);
        return out;
    }

    std::unique_ptr<engine::BundleManager> bundles;
    std::unique_ptr<engine::SceneManager> scenes;
    std::unique_ptr<engine::Object> listenerOwner;
    std::map<std::string, int> builds;
    std::map<std::string, engine::SceneId> builtInto;
};

}  // namespace scene_test
