#pragma once
// A world with one active scene, made current for the test and freed after it: enough for tests
// that build object trees without an app context.
#include <gtest/gtest.h>

#include <memory>
#include <optional>

#include "engine/core/ScopedCurrent.h"
#include "engine/core/World.h"

namespace testing_support {

class WorldFixture : public ::testing::Test {
protected:
    void SetUp() override {
        world_ = std::make_unique<engine::World>();
        current_.emplace(world_.get());
        world_->CreateScene("Test");
    }
    void TearDown() override {
        world_->EndOfFrame();
        world_.reset();
        current_.reset();
    }
    std::unique_ptr<engine::World> world_;

private:
    std::optional<engine::ScopedCurrent<engine::World>> current_;
};

}  // namespace testing_support
