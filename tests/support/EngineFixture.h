#pragma once
// For the engine's own tests: a registry of the core types (plus the fixture's and the test's own
// components) and a world, both made current for the test and put back after it, and the event log
// that the fixtures' recorder components write their "name:Event" lines to.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/CoreTypes.h"
#include "engine/core/Registry.h"
#include "engine/core/ScopedCurrent.h"
#include "engine/core/World.h"

namespace testing_support {

inline std::vector<std::string>& Events() {
    static std::vector<std::string> events;
    return events;
}
// The lines so far, space-separated; the log starts over.
inline std::string TakeEvents() {
    std::string out;
    for (auto& e : Events()) out += (out.empty() ? "" : " ") + e;
    Events().clear();
    return out;
}

class RegistryWorldFixture : public ::testing::Test {
protected:
    void SetUp() override {
        engine::RegisterCoreTypes(registry);
        RegisterFixtureTypes(registry);
        RegisterTestTypes(registry);
        registryCurrent_.emplace(&registry);
        world = std::make_unique<engine::World>();
        worldCurrent_.emplace(world.get());
        Events().clear();
    }
    void TearDown() override {
        if (world) world->EndOfFrame();
        world.reset();
        worldCurrent_.reset();
        registryCurrent_.reset();
        Events().clear();
    }
    // The fixture's own component classes, then a test file's.
    virtual void RegisterFixtureTypes(engine::Registry&) {}
    virtual void RegisterTestTypes(engine::Registry&) {}

    engine::Registry registry;
    std::unique_ptr<engine::World> world;

private:
    std::optional<engine::ScopedCurrent<engine::Registry>> registryCurrent_;
    std::optional<engine::ScopedCurrent<engine::World>> worldCurrent_;
};

}  // namespace testing_support
