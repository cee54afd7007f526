// One frame of the player loop over a world of idle components (they override no frame phase) and
// over components that update. A frame is stepped at the fixed delta, so each has one fixed step.
#include <benchmark/benchmark.h>

#include "engine/core/GameObject.h"
#include "engine/core/ScopedCurrent.h"
#include "engine/core/World.h"
#include "engine/loop/PlayerLoop.h"

namespace {

class Idle : public engine::Component {
public:
    static constexpr std::string_view kTypeName = "BenchIdle";
    int awakes = 0;

protected:
    void Awake() override { ++awakes; }
};

class Ticking : public engine::Component {
public:
    static constexpr std::string_view kTypeName = "BenchTicking";
    int updates = 0;

protected:
    void Update() override { ++updates; }
};

struct FrameRig {
    FrameRig() { world.CreateScene("Bench"); }
    void Add(int idle, int ticking) {
        for (int i = 0; i < idle; ++i) engine::GameObject::Create("Idle")->AddComponent<Idle>();
        for (int i = 0; i < ticking; ++i) engine::GameObject::Create("Ticking")->AddComponent<Ticking>();
        loop.Step(frame);  // every Start is behind us
    }
    void Run(benchmark::State& state) {
        for (auto _ : state) loop.Step(frame);
    }
    engine::World world;
    engine::ScopedCurrent<engine::World> worldCurrent{&world};
    engine::PlayerLoop loop{world};
    float frame = loop.time().fixedDeltaTime;
};

void BM_WorldFrameIdle(benchmark::State& state) {
    FrameRig rig;
    rig.Add(static_cast<int>(state.range(0)), 0);
    rig.Run(state);
    state.counters["idle"] = static_cast<double>(state.range(0));
}
BENCHMARK(BM_WorldFrameIdle)->Arg(1000)->Arg(10000)->Arg(50000)->Unit(benchmark::kMicrosecond);

void BM_WorldFrameUpdating(benchmark::State& state) {
    FrameRig rig;
    rig.Add(static_cast<int>(state.range(1)), static_cast<int>(state.range(0)));
    rig.Run(state);
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_WorldFrameUpdating)
    ->Args({1000, 0})
    ->Args({1000, 50000})
    ->ArgNames({"updating", "idle"})
    ->Unit(benchmark::kMicrosecond);

}  // namespace
