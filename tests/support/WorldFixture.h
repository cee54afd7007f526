#pragma once
// A world with one active scene, made current for the test and freed after it: enough for tests
// that build object trees without an app context.
#include <gtest/gtest.h>

#include <memory>

#include "engine/core/World.h"

namespace testing_support {

class WorldFixture : public ::testing::Test {
protected:
    void SetUp() override {
        previous_ = engine::World::Current();
        world_ = std::make_unique<engine::World>();
        engine::World::SetCurrent(world_.get());
        world_->CreateScene("Test");
    }
    void TearDown() override {
        world_->EndOfFrame();
        world_.reset();
        engine::World::SetCurrent(previous_);
    }
    std::unique_ptr<engine::World> world_;

private:
    engine::World* previous_ = nullptr;
};

}  // namespace testing_support
