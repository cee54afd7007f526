#pragma once
// A UI scene driven through the real input path: a current world with one scene, a player loop
// stepped by the test, a scripted input backend, a 1080 × 1920 screen, a registry of the core and
// UI types, and a root canvas (scaled to the 1080 × 1920 reference, so canvas units are screen
// pixels) with an event system. Frame() runs one frame as the app does: Input::BeginFrame, then
// the loop's step.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/CoreTypes.h"
#include "engine/core/GameObject.h"
#include "engine/core/Registry.h"
#include "engine/core/ScopedCurrent.h"
#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "engine/input/ScriptedInput.h"
#include "engine/loop/PlayerLoop.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasScaler.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Screen.h"
#include "engine/ui/TextTarget.h"
#include "engine/ui/UiTypes.h"

namespace ui_test {

using engine::Ref;
using engine::Vector2;
using engine::ui::RectTransform;

// A graphic that shows a string, standing in for the Text widget.
class TextProbe : public engine::ui::Graphic, public engine::ui::ITextTarget {
public:
    static constexpr std::string_view kTypeName = "TextProbe";
    std::string shown;
    std::string_view GetText() const override { return shown; }
    void SetText(std::string text) override { shown = std::move(text); }
};

class UiFixture : public ::testing::Test {
protected:
    UiFixture() {
        engine::RegisterCoreTypes(registry);
        engine::ui::RegisterUiTypes(registry);
        registry.RegisterComponent<TextProbe>();
        world.CreateScene("UiTest");
        engine::ui::Screen::SetSize(1080, 1920);

        canvasObject = engine::GameObject::Create("Canvas");
        canvas = canvasObject->AddComponent<engine::ui::Canvas>();
        scaler = canvasObject->AddComponent<engine::ui::CanvasScaler>();
        auto es = engine::GameObject::Create("EventSystem");
        eventSystem = es->AddComponent<engine::ui::EventSystem>();
        Frame();
    }
    ~UiFixture() override { engine::ui::Screen::Reset(); }

    void Frame(float dt = 1.f / 60.f) {
        engine::Input::BeginFrame();
        loop.Step(dt);
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) Frame();
    }
    // Runs frames until the scripted gestures are all handed over, then one more so their last
    // events are processed.
    void Play() {
        while (script.pendingFrames() > 0) Frame();
        Frame();
    }
    void Click(Vector2 p) {
        script.Click(p);
        Play();
    }
    void Drag(Vector2 from, Vector2 to, int steps) {
        script.Drag(from, to, steps);
        Play();
    }

    RectTransform& CanvasRect() { return canvas->rectTransform(); }

    // A rectangle under `parent` placed by its bottom-left corner in the parent's space (screen
    // pixels for children of the canvas).
    Ref<engine::GameObject> MakeRect(const std::string& name, RectTransform& parent, engine::Rect r) {
        auto go = engine::GameObject::Create(name, &parent);
        RectTransform& rt = engine::ui::EnsureRectTransform(*go);
        rt.SetAnchors({0, 0}, {0, 0});
        rt.SetPivot({0, 0});
        rt.SetSizeDelta(r.size());
        rt.SetAnchoredPosition(r.position());
        return go;
    }
    Ref<engine::GameObject> MakeRect(const std::string& name, engine::Rect r) { return MakeRect(name, CanvasRect(), r); }
    static RectTransform& RectOf(const Ref<engine::GameObject>& go) { return engine::ui::EnsureRectTransform(*go); }

    // A button with an image, counting its clicks into `clicks[name]`.
    Ref<engine::ui::Button> MakeButton(const std::string& name, RectTransform& parent, engine::Rect r) {
        auto go = MakeRect(name, parent, r);
        go->AddComponent<engine::ui::Image>();
        auto button = go->AddComponent<engine::ui::Button>();
        button->onClick.AddListener(*go, [this, name] { clicks.push_back(name); });
        return button;
    }
    Ref<engine::ui::Button> MakeButton(const std::string& name, engine::Rect r) { return MakeButton(name, CanvasRect(), r); }

    std::string Clicks() {
        std::string out;
        for (auto& c : clicks) out += (out.empty() ? "" : " ") + c;
        clicks.clear();
        return out;
    }

    engine::Registry registry;
    engine::World world;
    engine::PlayerLoop loop{world};
    engine::ScriptedInput script;
    engine::ScopedCurrent<engine::Registry> registryCurrent_{&registry};
    engine::ScopedCurrent<engine::World> worldCurrent_{&world};
    engine::ScopedCurrent<engine::InputBackend> inputCurrent_{&script};
    Ref<engine::GameObject> canvasObject;
    Ref<engine::ui::Canvas> canvas;
    Ref<engine::ui::CanvasScaler> scaler;
    Ref<engine::ui::EventSystem> eventSystem;
    std::vector<std::string> clicks;
};

}  // namespace ui_test
