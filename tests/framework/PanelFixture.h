#pragma once
// The shared panels headless: an app context on the packaged assets with a stepped clock, a
// 1080 × 1920 screen, scripted input read at the start of every frame, an event system, the UI
// root, and the panels' labels read from the real text table in English. Clicks go through the
// real input path at the centre of a widget's rectangle.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "app/RegisterAll.h"
#include "engine/app/AppContext.h"
#include "engine/assets/Bundle.h"
#include "engine/assets/TextAsset.h"
#include "engine/assets/Template.h"
#include "engine/core/GameObject.h"
#include "engine/core/Registry.h"
#include "engine/input/Input.h"
#include "engine/input/ScriptedInput.h"
#include "engine/json/JsonText.h"
#include "engine/platform/Paths.h"
#include "engine/ui/Button.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Screen.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiTypes.h"
#include "framework/managers/FrameworkTypes.h"
#include "framework/screens/ScreenTypes.h"
#include "framework/startup/StartUpTypes.h"
#include "framework/startup/UIDialogPage.h"
#include "data/GameConfigs.h"
#include "data/GameSettingData.h"
#include "framework/screens/UtilPopup.h"
#include "framework/screens/VUIMgr.h"

namespace panel_test {

inline constexpr float kFrame = 1.f / 50.f;

class PanelFixture : public ::testing::Test {
protected:
    // Without panels: the only bundle is a "share/runtime" that lists no panel template.
    explicit PanelFixture(bool withPanels = true) {
        static int serial = 0;
        configDir = std::filesystem::temp_directory_path() /
                    ("joinery_panels_" + std::to_string(::getpid()) + "_" + std::to_string(++serial));
        std::filesystem::create_directories(configDir);
        if (!withPanels) {
            std::filesystem::create_directories(configDir / "share/runtime");
            std::ofstream(configDir / "share/runtime/bundle.json") << R"({"name": "share/runtime", "assets": []})";
        }
        engine::Input::Install(&input);
        engine::ui::Screen::SetSize(1080, 1920);
        // Panel templates lay their widgets out with the "rect" key.
        engine::Template::SetKeyReader("rect", engine::ui::ReadRectKey);

        game::RegisterAll(registry);
        if (!registry.Has("RectTransform")) engine::ui::RegisterUiTypes(registry);
        if (!registry.Has("Text")) engine::ui::RegisterTextTypes(registry);
        if (!registry.Has("VUIMgr")) game::RegisterScreenTypes(registry);
        if (!registry.Has("UIDialogPage")) game::RegisterStartUpTypes(registry);
        if (!registry.Has("MediatorClassRef")) game::RegisterFrameworkTypes(registry);

        engine::AppOptions options;
        options.configDir = configDir.string();
        options.assetRoots = {withPanels ? engine::Paths::AssetsDir() : configDir.string()};
        options.registry = &registry;
        context = std::make_unique<engine::AppContext>(options);
        context->SetBeginFrame([] { engine::Input::BeginFrame(); });
        scene = context->world().CreateScene("MenuScene");
        context->world().SetActiveScene(scene);
        engine::GameObject::Create("EventSystem")->AddComponent<engine::ui::EventSystem>();
        // Headless: the button sound "a01" would need the generated audio bundle.
        game::GameSettingData::SetSoundFlag(false);
        if (withPanels) InstallEnglishTexts();
        ui = game::VUIMgr::Instance();
        game::UIDialogPage::BindNativeEscape();
        Step();
    }
    ~PanelFixture() override {
        context.reset();
        engine::Input::Install(nullptr);
        engine::ui::Screen::Reset();
        std::filesystem::remove_all(configDir);
    }

    // The labels as the game shows them with English chosen (the data layer's lookup reads the
    // same table).
    void InstallEnglishTexts() {
        auto bundle = context->bundles().Load("share/runtime");
        ASSERT_TRUE(bundle);
        auto table = bundle->LoadAsset<engine::TextAsset>("analysis");
        ASSERT_TRUE(table);
        auto parsed = engine::ParseJson(table->text(), "analysis");
        ASSERT_TRUE(parsed);
        texts = *parsed;
        game::GameSettingData::SetLanguage("English");
        game::GameConfigs::Get().analysisConfig = texts;
    }

    void Step(int frames = 1) { context->RunFrames(frames, kFrame); }
    void RunFor(double seconds) { context->RunFor(seconds, kFrame); }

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
    std::string English(std::string_view key) const {
        auto row = texts.find(key);
        return row == texts.end() ? "<missing " + std::string(key) + ">" : (*row)["english"].get<std::string>();
    }

    std::filesystem::path configDir;
    engine::ScriptedInput input;
    engine::Registry registry;
    std::unique_ptr<engine::AppContext> context;
    engine::SceneId scene = 0;
    engine::Json texts;
    game::VUIMgr* ui = nullptr;
};

}  // namespace panel_test
