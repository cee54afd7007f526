// A UI panel of 500 widgets: a scroll view whose content is a grid of 500 buttons (an image and
// a button each, with a label image inside, or a text label for drawing), sized by a content
// size fitter. Measured: a full layout rebuild of the panel, one UI ray cast through it, whole
// frames of the event system while a finger presses, drags and releases over it, and the UI
// renderer's frame of the panel.
#include <benchmark/benchmark.h>

#include <string>

#include "engine/core/GameObject.h"
#include "engine/core/ScopedCurrent.h"
#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "engine/input/ScriptedInput.h"
#include "engine/loop/PlayerLoop.h"
#include "engine/render/NullRenderBackend.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasScaler.h"
#include "engine/ui/ContentSizeFitter.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/GridLayoutGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/LayoutRebuilder.h"
#include "engine/ui/Mask.h"
#include "engine/ui/Raycast.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Screen.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiRenderer.h"

namespace {

using engine::ui::RectTransform;

constexpr int kWidgets = 500;

struct UiRig {
    // With textLabels each button's label is a Text naming the item instead of an image.
    explicit UiRig(bool textLabels = false) {
        world.CreateScene("Bench");
        auto canvasObject = engine::GameObject::Create("Canvas");
        canvasObject->AddComponent<engine::ui::Canvas>();
        canvasObject->AddComponent<engine::ui::CanvasScaler>();
        engine::GameObject::Create("EventSystem")->AddComponent<engine::ui::EventSystem>();

        auto view = engine::GameObject::Create("Scroll", &canvasObject->transform());
        RectTransform& viewRect = engine::ui::EnsureRectTransform(*view);
        viewRect.Stretch();
        view->AddComponent<engine::ui::Image>();
        view->AddComponent<engine::ui::RectMask2D>();
        scroll = view->AddComponent<engine::ui::ScrollRect>();
        scroll->horizontal = false;

        auto contentObject = engine::GameObject::Create("Content", &view->transform());
        content = &engine::ui::EnsureRectTransform(*contentObject);
        content->SetAnchors({0, 1}, {1, 1});
        content->SetPivot({0.5f, 1});
        grid = contentObject->AddComponent<engine::ui::GridLayoutGroup>();
        grid->cellSize = {200, 120};
        grid->spacing = {10, 10};
        contentObject->AddComponent<engine::ui::ContentSizeFitter>()->verticalFit =
            engine::ui::ContentSizeFitter::FitMode::PreferredSize;
        scroll->content = content;
        for (int i = 0; i < kWidgets; ++i) {
            auto item = engine::GameObject::Create("Item" + std::to_string(i), &contentObject->transform());
            item->AddComponent<engine::ui::Image>();
            auto button = item->AddComponent<engine::ui::Button>();
            button->onClick.AddListener(*item, [this] { ++clicks; });
            auto label = engine::GameObject::Create("Label", &item->transform());
            engine::ui::EnsureRectTransform(*label).Stretch();
            if (textLabels) {
                auto text = label->AddComponent<engine::ui::Text>();
                text->text = "Item " + std::to_string(i);
                text->fontSize = 24;
                text->alignment = engine::TextAnchor::MiddleCenter;
                text->raycastTarget = false;
            } else {
                label->AddComponent<engine::ui::Image>()->raycastTarget = false;
            }
        }
        Frame();
    }
    void Frame() {
        engine::Input::BeginFrame();
        loop.Step(1.f / 60.f);
    }

    engine::World world;
    engine::PlayerLoop loop{world};
    engine::ScriptedInput script;
    engine::ScopedCurrent<engine::World> worldCurrent{&world};
    engine::ScopedCurrent<engine::InputBackend> inputCurrent{&script};
    engine::Ref<engine::ui::ScrollRect> scroll;
    RectTransform* content = nullptr;
    engine::Ref<engine::ui::GridLayoutGroup> grid;
    int clicks = 0;
};

// Everything laid out again: 500 cells resized and moved, the content fitted to them.
void BM_UiLayoutRebuild(benchmark::State& state) {
    UiRig rig;
    bool wide = false;
    for (auto _ : state) {
        wide = !wide;
        rig.grid->cellSize = {wide ? 210.f : 200.f, 120.f};
        engine::ui::LayoutRebuilder::ForceRebuildLayoutImmediate(*rig.content);
        benchmark::DoNotOptimize(rig.content->rect());
    }
    state.SetItemsProcessed(state.iterations() * kWidgets);
}
BENCHMARK(BM_UiLayoutRebuild);

void BM_UiRaycast(benchmark::State& state) {
    UiRig rig;
    float y = 100;
    for (auto _ : state) {
        auto hits = engine::ui::RaycastAll({500, y});
        benchmark::DoNotOptimize(hits.data());
        y = y > 1800 ? 100 : y + 37;
    }
}
BENCHMARK(BM_UiRaycast);

// Frames of pointer input over the panel: taps on buttons and drags of the scroll view, with the
// inertia that follows, as a list screen sees them.
void BM_UiEventFrame(benchmark::State& state) {
    UiRig rig;
    int gesture = 0;
    for (auto _ : state) {
        if (rig.script.pendingFrames() == 0) {
            const float x = 105.f + 210.f * static_cast<float>(gesture % 5);
            if (gesture % 3 == 2)
                rig.script.Drag({x, 600}, {x, 1200}, 6);
            else
                rig.script.Click({x, 1700});
            ++gesture;
        }
        rig.Frame();
    }
    benchmark::DoNotOptimize(rig.clicks);
}
BENCHMARK(BM_UiEventFrame);

// The UI's share of a steady frame: the panel's tree walked and drawn into the null backend, 500
// buttons and their text labels, the mask cutting away those scrolled out of view. The glyphs
// were rendered by the first frame; later frames should only reuse them.
void BM_UiDraw(benchmark::State& state) {
    UiRig rig(true);
    engine::NullRenderBackend null;
    engine::ui::UiRenderer renderer;
    const int w = engine::ui::Screen::width(), h = engine::ui::Screen::height();
    auto draw = [&] {
        null.BeginFrame(w, h);
        null.Begin2D(nullptr, w, h);
        renderer.Draw(rig.world, null, w, h);
        null.End2D();
    };
    draw();
    for (auto _ : state) {
        draw();
        benchmark::DoNotOptimize(null.quads().data());
    }
    state.SetItemsProcessed(state.iterations() * kWidgets);
    state.counters["quads"] = static_cast<double>(renderer.lastQuadCount());
}
BENCHMARK(BM_UiDraw);

}  // namespace
