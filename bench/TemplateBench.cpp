// Instantiating a 200-object template: the cost of opening a large panel. Each object carries a
// component with value properties and two references (to its parent and to the root), so the
// build, the property reads, the reference walk and the wake-up are all measured.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "engine/assets/Template.h"
#include "engine/core/CoreTypes.h"
#include "engine/core/GameObject.h"
#include "engine/core/Registry.h"
#include "engine/core/ScopedCurrent.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"

namespace {

// BenchContext registers this component and makes a registry and a world current; PanelTree
// describes the panel as JSON, and Template::FromJson turns that into the template being timed.
// One copy is built and checked before timing starts, so a broken template ends the run instead of
// giving a meaningless figure. The timed loop then measures Instantiate alone, with the removal of
// each copy kept off the clock.
class BenchWidget : public engine::Component {
public:
    static constexpr std::string_view kTypeName = "BenchWidget";
    int index = 0;
    float alpha = 1;
    std::string label;
    engine::Vector3 offset{0, 0, 0};
    engine::Color tint;
    engine::Ref<engine::GameObject> parentObject;
    engine::Ref<BenchWidget> rootWidget;
    int awakes = 0;

    // Ties the keys that Widget writes under "props" to the fields. The two lists must agree,
    // since a renamed key would no longer match its field.
    static void Describe(engine::Properties<BenchWidget>& p) {
        p.Int("index", &BenchWidget::index)
            .Float("alpha", &BenchWidget::alpha)
            .String("label", &BenchWidget::label)
            .Vec3("offset", &BenchWidget::offset)
            .Colour("tint", &BenchWidget::tint)
            .Ref("parentObject", &BenchWidget::parentObject)
            .Ref("rootWidget", &BenchWidget::rootWidget);
    }

protected:
    void Awake() override { ++awakes; }
};

engine::Json Widget(int index, int depth) {
    engine::Json props = {{"index", index},
                          {"alpha", 0.5},
                          {"label", "item " + std::to_string(index)},
                          {"offset", {1.0, 2.0, 3.0}},
                          {"tint", "#336699FF"}};
    // The root has no parent to point at, so both references are left out at depth 0 and keep
    // their defaults.
    if (depth > 0) {
        props["parentObject"] = "..";
        std::string up;
        // One step up for each level: depth 1 gives "..", depth 2 gives "../..", and both end at
        // the root.
        for (int i = 0; i < depth; ++i) up += i ? "/.." : "..";
        props["rootWidget"] = up;
    }
    return engine::Json{{"name", "Item" + std::to_string(index)},
                        {"transform", {{"position", {0.0, -40.0 * index, 0.0}}}},
                        {"components", engine::Json::array({{{"type", "BenchWidget"}, {"props", props}}})}};
}

// A root, ten groups under it and leaves under the groups: 200 objects in all.
engine::Json PanelTree() {
    // Numbers run depth first: the root is 0, the first group 1, its leaves 2 to 20, the second
    // group 21.
    int next = 0;
    engine::Json root = Widget(next++, 0);
    root["children"] = engine::Json::array();
    const int groups = 10;
    const int leaves = 200 - 1 - groups;
    for (int g = 0; g < groups; ++g) {
        engine::Json group = Widget(next++, 1);
        group["children"] = engine::Json::array();
        // Spreads the remainder over the first groups. With 189 leaves, 189 / 10 is 18 and 9 are
        // left over, so nine groups get 19 and the last gets 18: 9 * 19 + 18 = 189.
        const int count = leaves / groups + (g < leaves % groups ? 1 : 0);
        for (int l = 0; l < count; ++l) group["children"].push_back(Widget(next++, 2));
        root["children"].push_back(std::move(group));
    }
    return root;
}

// Counts the given node as well, so a lone object gives 1.
int CountTree(const engine::Transform& t) {
    int n = 1;
    for (auto& child : t.children()) n += CountTree(child->transform());
    return n;
}

// The registry and world the template is built in, current while it lives.
struct BenchContext {
    // The component has to be registered before a template naming "BenchWidget" is instantiated.
    // The members, and so both currents, are ready before this body runs.
    BenchContext() {
        engine::RegisterCoreTypes(registry);
        registry.RegisterComponent<BenchWidget>();
        world->CreateScene("Bench");
    }
    engine::Registry registry;
    std::unique_ptr<engine::World> world = std::make_unique<engine::World>();
    engine::ScopedCurrent<engine::Registry> registryCurrent{&registry};
    engine::ScopedCurrent<engine::World> worldCurrent{world.get()};
};

void BM_InstantiateTemplate200(benchmark::State& state) {
    BenchContext context;
    auto panel = engine::Template::FromJson(PanelTree(), "bench:Panel");
    {
        auto probe = panel ? panel->Instantiate() : engine::Ref<engine::GameObject>();
        // The count is checked first, so the child lookups only run on a tree of the expected
        // size. They reach the third leaf of the fourth group, whose rootWidget proves that a
        // two-level path was resolved. A null panel leaves the probe empty and fails here, before
        // the timed loop uses it.
        const bool built =
            probe && CountTree(probe->transform()) == 200 &&
            probe->transform().GetChild(3)->GetChild(2)->gameObject().GetComponent<BenchWidget>()->rootWidget;
        if (!built) {
            state.SkipWithError("the template did not build as expected");
            return;
        }
        engine::Destroy(probe);
        context.world->EndOfFrame();
    }
    for (auto _ : state) {
        auto instance = panel->Instantiate();
        benchmark::DoNotOptimize(instance.get());
        // Each copy is removed before the next is built, so the world does not grow with the
        // number of iterations.
        state.PauseTiming();
        engine::Destroy(instance);
        context.world->EndOfFrame();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * 200);
}
BENCHMARK(BM_InstantiateTemplate200)->Unit(benchmark::kMicrosecond);

}  // namespace
