#pragma once
// A current world with one scene, a registry of the core and animation types (plus a colour probe),
// and a clock the test steps itself: Step(dt) runs one frame of the world's update phases.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>

#include "support/EngineFixture.h"
#include "engine/anim/AnimTypes.h"
#include "engine/anim/IColorTarget.h"
#include "engine/core/CoreTypes.h"
#include "engine/core/GameObject.h"
#include "engine/core/Registry.h"
#include "engine/core/ScopedCurrent.h"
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

class AnimFixture : public testing_support::RegistryWorldFixture {
protected:
    void SetUp() override {
        timeCurrent_.emplace(&time);
        RegistryWorldFixture::SetUp();
        world->CreateScene("Anim");
    }
    void TearDown() override {
        RegistryWorldFixture::TearDown();
        timeCurrent_.reset();
    }
    void RegisterFixtureTypes(engine::Registry& r) override {
        engine::RegisterAnimTypes(r);
        r.RegisterComponent<TintProbe>();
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

    engine::TimeState time;

private:
    std::optional<engine::ScopedCurrent<engine::TimeState>> timeCurrent_;
};

}  // namespace anim_test
