#pragma once
// A world with one active scene, made current for the test, and a registry of the core types
// plus the test's own components. Teardown runs the end of frame, destroys the world and puts
// the shared registry back.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/CoreTypes.h"
#include "engine/core/GameObject.h"
#include "engine/core/Registry.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"

namespace core_test {

// Every callback of every Recorder, as "label:Event", in call order.
inline std::vector<std::string>& Events() {
    static std::vector<std::string> events;
    return events;
}
inline std::string TakeEvents() {
    std::string out;
    for (auto& e : Events()) out += (out.empty() ? "" : " ") + e;
    Events().clear();
    return out;
}

class Recorder : public engine::Component {
public:
    static constexpr std::string_view kTypeName = "TestRecorder";
    explicit Recorder(std::string label_ = {}) : label(std::move(label_)) {}
    std::string label;  // the object's name when empty
    // Runs after an event is recorded, so a test can act from inside a callback.
    std::function<void(Recorder&, std::string_view event)> onEvent;
    bool* freed = nullptr;  // set by the destructor

    ~Recorder() override {
        if (freed) *freed = true;
    }

protected:
    void Awake() override { Note("Awake"); }
    void OnEnable() override { Note("OnEnable"); }
    void Start() override { Note("Start"); }
    void Update() override { Note("Update"); }
    void FixedUpdate() override { Note("FixedUpdate"); }
    void LateUpdate() override { Note("LateUpdate"); }
    void OnDisable() override { Note("OnDisable"); }
    void OnDestroy() override { Note("OnDestroy"); }

private:
    void Note(std::string_view event) {
        Events().push_back((label.empty() ? gameObject().name() : label) + ":" + std::string(event));
        if (onEvent) {
            auto hook = onEvent;  // the hook may replace itself
            hook(*this, event);
        }
    }
};

class WorldFixture : public ::testing::Test {
protected:
    void SetUp() override {
        previousRegistry_ = engine::Registry::Current();
        previousWorld_ = engine::World::Current();
        engine::RegisterCoreTypes(registry);
        registry.RegisterComponent<Recorder>();
        RegisterTestTypes(registry);
        engine::Registry::SetCurrent(&registry);
        world = std::make_unique<engine::World>();
        engine::World::SetCurrent(world.get());
        scene = world->CreateScene("Test");
        Events().clear();
    }
    void TearDown() override {
        world->EndOfFrame();
        world.reset();
        engine::World::SetCurrent(previousWorld_);
        engine::Registry::SetCurrent(previousRegistry_);
        Events().clear();
    }
    // For a test file's own component classes.
    virtual void RegisterTestTypes(engine::Registry&) {}

    engine::Ref<engine::GameObject> Make(const std::string& name, engine::Ref<engine::GameObject> parent = {}) {
        return engine::GameObject::Create(name, parent ? &parent->transform() : nullptr);
    }
    Recorder& Record(engine::Ref<engine::GameObject> go, std::string label = {}) {
        return *go->AddComponent<Recorder>(std::move(label));
    }

    engine::Registry registry;
    std::unique_ptr<engine::World> world;
    engine::SceneId scene = 0;

private:
    engine::Registry* previousRegistry_ = nullptr;
    engine::World* previousWorld_ = nullptr;
};

}  // namespace core_test
