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
#include "support/EngineFixture.h"

namespace core_test {

// Every callback of every Recorder, as "label:Event", in call order.
using testing_support::Events;
using testing_support::TakeEvents;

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

class WorldFixture : public testing_support::RegistryWorldFixture {
protected:
    void SetUp() override {
        RegistryWorldFixture::SetUp();
        scene = world->CreateScene("Test");
    }
    void RegisterFixtureTypes(engine::Registry& r) override { r.RegisterComponent<Recorder>(); }

    engine::Ref<engine::GameObject> Make(const std::string& name, engine::Ref<engine::GameObject> parent = {}) {
        return engine::GameObject::Create(name, parent ? &parent->transform() : nullptr);
    }
    Recorder& Record(engine::Ref<engine::GameObject> go, std::string label = {}) {
        return *go->AddComponent<Recorder>(std::move(label));
    }

    engine::SceneId scene = 0;
};

}  // namespace core_test
