#pragma once
// Screens headless: an app context on the packaged assets (or on a "share/runtime" that lists no
// panel) with a stepped clock, a 1080 × 1920 screen, scripted input read at the start of every
// frame, an event system and the page manager's UI root, the registry filled as the app fills
// it. A panel is opened through the page manager (Open) and clicked through the real input path
// at the centre of a widget's rectangle (Click). The first frame runs before each test, after
// every fixture built on this one has set itself up.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "app/RegisterAll.h"
#include "engine/app/AppContext.h"
#include "engine/assets/Template.h"
#include "engine/core/GameObject.h"
#include "engine/core/Registry.h"
#include "engine/input/Input.h"
#include "engine/input/ScriptedInput.h"
#include "engine/platform/Paths.h"
#include "engine/ui/Button.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Screen.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiTypes.h"
#include "framework/managers/FrameworkTypes.h"
#include "framework/screens/ScreenKit.h"
#include "framework/screens/ScreenTypes.h"
#include "framework/screens/VUIMgr.h"
#include "framework/startup/StartUpTypes.h"
#include "support/AppFixture.h"

namespace testing_support {

inline constexpr float kScreenFrame = 1.f / 50.f;

class ScreenFixture : public AppFixture {
protected:
    static AppSetup Settings() {
        AppSetup setup;
        setup.scriptedInput = true;
        setup.screenSize = {{1080, 1920}};
        setup.scene = "MenuScene";
        setup.frame = kScreenFrame;
        setup.deferContext = true;  // the registry is filled first
        setup.folderPrefix = "joinery-screens";
        return setup;
    }
    // Without panels: the only bundle is a "share/runtime" that lists no panel template.
    explicit ScreenFixture(bool withPanels = true) : AppFixture(Settings()) {
        if (!withPanels) {
            setup.bundles = AppSetup::Bundles::Empty;
            std::filesystem::create_directories(bundleRoot / "share/runtime");
            std::ofstream(bundleRoot / "share/runtime/bundle.json") << R"({"name": "share/runtime", "assets": []})";
        }
        // Panel templates lay their widgets out with the "rect" key.
        engine::Template::SetKeyReader("rect", engine::ui::ReadRectKey);

        game::RegisterAll(registry);
        if (!registry.Has("RectTransform")) engine::ui::RegisterUiTypes(registry);
        if (!registry.Has("Text")) engine::ui::RegisterTextTypes(registry);
        if (!registry.Has("VUIMgr")) game::RegisterScreenTypes(registry);
        if (!registry.Has("UIDialogPage")) game::RegisterStartUpTypes(registry);
        if (!registry.Has("MediatorClassRef")) game::RegisterFrameworkTypes(registry);

        setup.registry = &registry;
        MakeContext();
        engine::GameObject::Create("EventSystem")->AddComponent<engine::ui::EventSystem>();
        ui = game::VUIMgr::Instance();
    }
    ~ScreenFixture() override { context.reset(); }
    void SetUp() override { Step(); }

    // The panel shown through the page manager under the layer, after one frame (a screen's
    // mediator connects when its panel starts): its page view, or none. The panel must be
    // registered as a screen whose page view is Page.
    template <class Page>
    engine::Ref<Page> Open(std::string_view panelName, game::UIType type = game::UIType::PopUp) {
        const game::ScreenClasses* screen = game::FindScreen(panelName, &registry);
        EXPECT_TRUE(screen && screen->pageView == Page::kTypeName)
            << "\"" << panelName << "\" is not registered as a screen of " << Page::kTypeName;
        engine::Ref<engine::GameObject> panel = ui->Show(panelName, type);
        Step();
        return panel ? panel->GetComponent<Page>() : engine::Ref<Page>();
    }

    // Runs frames until the scripted gestures are handed over, then one more so that their last
    // events are processed.
    void Play() {
        while (input.pendingFrames() > 0) Step();
        Step();
    }
    static engine::Vector2 CentreOf(const engine::GameObject& go) {
        auto* rect = engine::ui::AsRectTransform(&go.transform());
        EXPECT_NE(rect, nullptr) << go.name() << " is not laid out as UI";
        return rect ? rect->screenRect().center() : engine::Vector2{0, 0};
    }
    template <class T>
    void Click(const engine::Ref<T>& widget) {
        ASSERT_TRUE(widget);
        input.Click(CentreOf(widget->gameObject()));
        Play();
    }
    void Click(const engine::Ref<engine::GameObject>& go) {
        ASSERT_TRUE(go);
        input.Click(CentreOf(*go));
        Play();
    }

    // A rectangle under the normal layer (or the parent), placed by its centre in screen pixels.
    engine::Ref<engine::GameObject> MakeRect(const std::string& name, engine::Vector2 centre, engine::Vector2 size,
                                             engine::Transform* parent = nullptr) {
        auto go = engine::GameObject::Create(name, parent ? parent : ui->normalRoot.get());
        auto& rect = engine::ui::EnsureRectTransform(*go);
        rect.SetAnchors({0, 0}, {0, 0});
        rect.SetSizeDelta(size);
        rect.SetAnchoredPosition(centre);
        return go;
    }
    // A 200 × 100 button with an image, by its centre.
    engine::Ref<engine::ui::Button> MakeButton(const std::string& name, engine::Vector2 centre) {
        auto go = MakeRect(name, centre, {200, 100});
        go->AddComponent<engine::ui::Image>();
        return go->AddComponent<engine::ui::Button>();
    }

    static engine::Ref<engine::GameObject> Child(const engine::Ref<engine::GameObject>& root, std::string_view path) {
        if (!root) return {};
        engine::Transform* t = root->transform().Find(path);
        return t ? engine::Ref<engine::GameObject>(&t->gameObject()) : engine::Ref<engine::GameObject>();
    }
    static std::string LabelOf(const engine::Ref<engine::ui::Button>& button) {
        if (!button) return "<no button>";
        engine::Transform* label = button->transform().Find("Text");
        auto text = label ? label->gameObject().GetComponent<engine::ui::Text>() : engine::Ref<engine::ui::Text>();
        return text ? text->text : "<no label>";
    }

    engine::Registry registry;
    game::VUIMgr* ui = nullptr;
};

}  // namespace testing_support
