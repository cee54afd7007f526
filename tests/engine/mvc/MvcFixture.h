#pragma once
// A world with one active scene (for view roots), a registry of the core types plus the test's
// own mediator and proxy classes, and a facade, all made current for the test and put back after.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/core/CoreTypes.h"
#include "engine/core/GameObject.h"
#include "engine/core/Registry.h"
#include "engine/core/World.h"
#include "engine/mvc/Facade.h"

namespace mvc_test {

class MvcFixture : public ::testing::Test {
protected:
    void SetUp() override {
        previousRegistry_ = engine::Registry::Current();
        previousWorld_ = engine::World::Current();
        previousFacade_ = engine::mvc::Facade::Current();
        engine::RegisterCoreTypes(registry);
        RegisterTestTypes(registry);
        engine::Registry::SetCurrent(&registry);
        world = std::make_unique<engine::World>();
        engine::World::SetCurrent(world.get());
        world->SetActiveScene(world->CreateScene("Test"));
        facade = std::make_unique<engine::mvc::Facade>();
        engine::mvc::Facade::SetCurrent(facade.get());
    }
    void TearDown() override {
        facade.reset();
        world->EndOfFrame();
        world.reset();
        engine::mvc::Facade::SetCurrent(previousFacade_);
        engine::World::SetCurrent(previousWorld_);
        engine::Registry::SetCurrent(previousRegistry_);
    }
    virtual void RegisterTestTypes(engine::Registry&) {}

    engine::Registry registry;
    std::unique_ptr<engine::World> world;
    std::unique_ptr<engine::mvc::Facade> facade;

private:
    engine::Registry* previousRegistry_ = nullptr;
    engine::World* previousWorld_ = nullptr;
    engine::mvc::Facade* previousFacade_ = nullptr;
};

}  // namespace mvc_test
