#pragma once
// A world with one scene and a TweenManager made current for the test, stepped by hand, plus a
// recorder for the callbacks that fired.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/ScopedCurrent.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/tween/TweenManager.h"
#include "engine/tween/TweenShortcuts.h"

namespace tween_test {

class TweenFixture : public ::testing::Test {
protected:
    void SetUp() override {
        world = std::make_unique<engine::World>();
        worldCurrent_.emplace(world.get());
        world->CreateScene("Test");
        tweensCurrent_.emplace(&tweens);
        owner = Make("Owner");
    }
    void TearDown() override {
        tweensCurrent_.reset();
        world->EndOfFrame();
        world.reset();
        worldCurrent_.reset();
    }

    engine::Ref<engine::GameObject> Make(const std::string& name) { return engine::GameObject::Create(name); }

    // One frame of the game's clock: `dt` scaled seconds, `unscaled` real ones (dt by default).
    void Step(float dt, float unscaled = -1) { tweens.Update(dt, unscaled < 0 ? dt : unscaled); }
    void Steps(int frames, float dt) {
        for (int i = 0; i < frames; ++i) Step(dt);
    }

    // A float tween on `value`, linear unless told otherwise, owned by `owner`.
    engine::Tween FloatTo(float& value, float to, float duration) {
        return engine::DOFloat(*owner, [&value] { return value; }, [&value](float v) { value = v; }, to, duration)
            .SetEase(engine::Ease::Linear);
    }

    std::function<void()> Note(std::string what) {
        return [this, what] { events.push_back(what); };
    }
    std::string Events() const {
        std::string out;
        for (const auto& e : events) out += (out.empty() ? "" : " ") + e;
        return out;
    }

    std::unique_ptr<engine::World> world;
    engine::TweenManager tweens;
    engine::Ref<engine::GameObject> owner;
    std::vector<std::string> events;

private:
    std::optional<engine::ScopedCurrent<engine::World>> worldCurrent_;
    std::optional<engine::ScopedCurrent<engine::TweenManager>> tweensCurrent_;
};

// Rotations compare by what they do to the axes, which is free of the q / -q ambiguity.
inline ::testing::AssertionResult SameRotation(const engine::Quaternion& a, const engine::Quaternion& b,
                                               float tolerance = 1e-4f) {
    const float d = std::abs(glm::dot(glm::normalize(a), glm::normalize(b)));
    if (d >= 1.f - tolerance) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "rotations differ by " << engine::math::Angle(a, b) << " degrees";
}

inline ::testing::AssertionResult Near(const engine::Vector3& a, const engine::Vector3& b, float tolerance = 1e-4f) {
    if (glm::length(a - b) <= tolerance) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "(" << a.x << ", " << a.y << ", " << a.z << ") vs (" << b.x << ", "
                                         << b.y << ", " << b.z << ")";
}

}  // namespace tween_test
