#pragma once
// A current world with one scene, a registry of the core and animation types (plus a colour probe),
// and a clock the test steps itself: Step(dt) runs one frame of the world's update phases.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/anim/AnimTypes.h"
#include "engine/anim/IColorTarget.h"
#include "engine/core/CoreTypes.h"
#include "engine/core/GameObject.h"
#include "engine/core/Registry.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/json/Json.h"
#include "engine/loop/Time.h"

namespace anim_test {

// A component with a colour, as UI widgets will have.
class TintProbe : public engine::Component, public engine::IColorTarget {
public:
    static constexpr std::string_view kTypeName = "TintProbe";
    engine::Color color = engine::Color::White();
    engine::Color GetColor() const override { return color; }
    void SetColor(const engine::Color& c) override { color = c; }
};

class AnimFixture : public ::testing::Test {
protected:
    void SetUp() override {
        previousRegistry_ = engine::Registry::Current();
        previousWorld_ = engine::World::Current();
        previousTime_ = engine::Time::Installed();
        engine::RegisterCoreTypes(registry);
        engine::RegisterAnimTypes(registry);
        registry.RegisterComponent<TintProbe>();
        engine::Registry::SetCurrent(&registry);
        engine::Time::Install(&time);
        world = std::make_unique<engine::World>();
        engine::World::SetCurrent(world.get());
        world->CreateScene("Anim");
    }
    void TearDown() override {
        world->EndOfFrame();
        world.reset();
        engine::World::SetCurrent(previousWorld_);
        engine::Time::Install(previousTime_);
        engine::Registry::SetCurrent(previousRegistry_);
    }

    void Step(float dt) {
        time.deltaTime = time.unscaledDeltaTime = dt;
        time.time += dt;
        time.unscaledTime += dt;
        world->Update();
        world->LateUpdate();
        world->EndOfFrame();
        ++time.frameCount;
    }

    engine::Ref<engine::GameObject> Make(const std::string& name, engine::Ref<engine::GameObject> parent = {}) {
        return engine::GameObject::Create(name, parent ? &parent->transform() : nullptr);
    }

    // Sets a component's property from JSON through its registered table, as a template does.
    void SetProperty(engine::Component& c, std::string_view property, const engine::Json& value) {
        const engine::ComponentType* type = registry.TypeOf(c);
        ASSERT_NE(type, nullptr);
        const engine::PropertyInfo* info = type->FindProperty(property);
        ASSERT_NE(info, nullptr) << property;
        ASSERT_TRUE(info->read(c, value)) << property;
    }

    engine::Registry registry;
    engine::TimeState time;
    std::unique_ptr<engine::World> world;

private:
    engine::Registry* previousRegistry_ = nullptr;
    engine::World* previousWorld_ = nullptr;
    engine::TimeState* previousTime_ = nullptr;
};

}  // namespace anim_test
