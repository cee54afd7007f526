// A frame of the player loop under load: many tasks resumed each frame, many components updated.
#include <benchmark/benchmark.h>

#include "engine/core/GameObject.h"
#include "engine/core/ScopedCurrent.h"
#include "engine/core/World.h"
#include "engine/loop/PlayerLoop.h"
#include "engine/loop/Task.h"

namespace {

// Both benchmarks fill the world of a LoopRig with as many tasks or components as the argument
// asks for, then time PlayerLoop::Step alone at a constant 1/60 s delta. Creation stays ahead of
// the timed loop, so the items rate is the population times the steps taken.
class UpdateCounter : public engine::Component {
public:
    static constexpr std::string_view kTypeName = "BenchUpdateCounter";
    int updates = 0;

protected:
    void Update() override { ++updates; }
};

// Has no exit of its own and writes through the pointer at each resume, so the counter has to stay
// alive for as long as the loop is stepped.
engine::Task EveryFrame(int* resumes) {
    for (;;) {
        co_await engine::NextFrame();
        ++*resumes;
    }
}

// Members are built in declaration order, so the loop binds to a world that already exists;
// destruction runs in reverse, so the world goes last.
struct LoopRig {
    LoopRig() { world.CreateScene("Bench"); }
    engine::World world;
    engine::ScopedCurrent<engine::World> worldCurrent{&world};
    engine::PlayerLoop loop{world};
};

void BM_FrameWithTasksOnNextFrame(benchmark::State& state) {
    LoopRig rig;
    auto owner = engine::GameObject::Create("Owner");
    int resumes = 0;
    const auto count = static_cast<int>(state.range(0));
    for (int i = 0; i < count; ++i) rig.loop.tasks().StartTask(*owner, EveryFrame(&resumes));
    for (auto _ : state) {
        rig.loop.Step(1 / 60.f);
        benchmark::DoNotOptimize(resumes);
    }
    state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_FrameWithTasksOnNextFrame)->Arg(10000);

void BM_FrameWithUpdateComponents(benchmark::State& state) {
    LoopRig rig;
    const auto count = static_cast<int>(state.range(0));
    for (int i = 0; i < count; ++i) engine::GameObject::Create("Counter")->AddComponent<UpdateCounter>();
    for (auto _ : state) rig.loop.Step(1 / 60.f);
    state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_FrameWithUpdateComponents)->Arg(10000);

}  // namespace
