// One tween update over 10,000 running tweens: floats through a getter/setter, and transform
// moves. Both loop forever so that every iteration plays the same load.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/ScopedCurrent.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/tween/TweenManager.h"
#include "engine/tween/TweenShortcuts.h"

namespace {

// Each benchmark starts kTweens tweens in a BenchWorld and then times TweenManager::Update alone.
// Durations are staggered so that the tweens do not all turn round in the same frame, and objects
// and target values are created before timing starts.
constexpr int kTweens = 10000;
constexpr float kFrame = 1.f / 60;

// The shortcuts below are not told which manager to use, so this one has to be current before they
// are called. It is declared after the world and is therefore destroyed before it.
struct BenchWorld {
    BenchWorld() { world.CreateScene("Bench"); }
    ~BenchWorld() { world.EndOfFrame(); }
    engine::World world;
    engine::TweenManager tweens;
    engine::ScopedCurrent<engine::World> worldCurrent{&world};
    engine::ScopedCurrent<engine::TweenManager> tweensCurrent{&tweens};
};

void BM_TweenUpdateFloats(benchmark::State& state) {
    BenchWorld bench;
    auto owner = engine::GameObject::Create("Owner");
    // Sized once and never resized: the getters and setters hold references to the elements, which
    // a reallocation would leave dangling.
    std::vector<float> values(kTweens);
    for (int i = 0; i < kTweens; ++i) {
        float& v = values[i];
        // The remainder is taken before the product, so durations run from 0.5 s (i = 0) to 1.1 s
        // (i = 6) and then repeat.
        engine::DOFloat(*owner, [&v] { return v; }, [&v](float x) { v = x; }, 1.f, 0.5f + i % 7 * 0.1f)
            .SetEase(engine::Ease::InOutSine)
            .SetLoops(-1, engine::LoopType::Yoyo);
    }
    for (auto _ : state) {
        bench.tweens.Update(kFrame, kFrame);
        benchmark::DoNotOptimize(values.data());
    }
    state.SetItemsProcessed(state.iterations() * kTweens);
}
BENCHMARK(BM_TweenUpdateFloats);

void BM_TweenUpdateTransforms(benchmark::State& state) {
    BenchWorld bench;
    std::vector<engine::Ref<engine::GameObject>> objects;
    objects.reserve(kTweens);
    for (int i = 0; i < kTweens; ++i) {
        objects.push_back(engine::GameObject::Create("Box"));
        // Targets differ only in y, from 0 to 9, while the durations follow the same cycle of
        // seven as the float tweens.
        engine::DOMove(objects.back()->transform(), engine::Vector3(1.f, i % 10, 2.f), 0.5f + i % 7 * 0.1f)
            .SetLoops(-1, engine::LoopType::Yoyo);
    }
    for (auto _ : state) {
        bench.tweens.Update(kFrame, kFrame);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kTweens);
}
BENCHMARK(BM_TweenUpdateTransforms);

}  // namespace
