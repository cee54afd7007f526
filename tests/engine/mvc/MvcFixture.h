#pragma once
// A world with one active scene (for view roots), a registry of the core types plus the test's
// own mediator and proxy classes, and a facade, all made current for the test and put back after.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>

#include "support/EngineFixture.h"
#include "engine/core/CoreTypes.h"
#include "engine/core/GameObject.h"
#include "engine/core/Registry.h"
#include "engine/core/ScopedCurrent.h"
#include "engine/core/World.h"
#include "engine/mvc/Facade.h"

namespace mvc_test {

class MvcFixture : public testing_support::RegistryWorldFixture {
protected:
    void SetUp() override {
        RegistryWorldFixture::SetUp();
        world->SetActiveScene(world->CreateScene("Test"));
        facade = std::make_unique<engine::mvc::Facade>();
        facadeCurrent_.emplace(facade.get());
    }
    void TearDown() override {
        facade.reset();
        facadeCurrent_.reset();
        RegistryWorldFixture::TearDown();
    }

    std::unique_ptr<engine::mvc::Facade> facade;

private:
    std::optional<engine::ScopedCurrent<engine::mvc::Facade>> facadeCurrent_;
};

}  // namespace mvc_test
