#pragma once
// The game's start-up headless: an app context on the packaged assets with a stepped clock, a
// 1080 × 1920 screen, scripted input read at the start of every frame, a temporary data and
// config folder, English as the system language, and every log line recorded in order. The
// layers above the framework are the real ones: the settings in the test's preference store, the
// shared text table and the desktop SDK.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "app/RegisterAll.h"
#include "engine/app/AppContext.h"
#include "engine/assets/Bundle.h"
#include "engine/assets/Template.h"
#include "engine/assets/TextAsset.h"
#include "engine/audio/AudioTypes.h"
#include "engine/core/GameObject.h"
#include "engine/core/Registry.h"
#include "engine/input/Input.h"
#include "engine/input/ScriptedInput.h"
#include "engine/json/JsonText.h"
#include "engine/log/Log.h"
#include "engine/platform/Application.h"
#include "engine/platform/Paths.h"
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
#include "support/AppFixture.h"

namespace startup_flow {

inline constexpr float kFrame = 1.f / 50.f;

// Every line the log writes, informational ones included, in order.
class LineRecorder final : public engine::LogSink {
public:
    void Write(engine::LogLevel, std::string_view line) override { lines.emplace_back(line); }
    std::vector<std::string> lines;
};

class GameStartFixture : public testing_support::AppFixture {
protected:
    static testing_support::AppSetup Settings() {
        testing_support::AppSetup setup;
        setup.scriptedInput = true;
        setup.screenSize = {{1080, 1920}};
        setup.systemLanguage = engine::SystemLanguage::English;
        setup.dataFolder = true;
        setup.frame = kFrame;
        setup.deferContext = true;  // the registry is filled first
        setup.folderPrefix = "joinery-start";
        return setup;
    }
    GameStartFixture() : AppFixture(Settings()) {
        engine::Template::SetKeyReader("rect", engine::ui::ReadRectKey);
        recorder = std::make_shared<LineRecorder>();
        sink = engine::Logger::Instance().AddSink(recorder);

        game::RegisterAll(registry);
        if (!registry.Has("RectTransform")) engine::ui::RegisterUiTypes(registry);
        if (!registry.Has("Text")) engine::ui::RegisterTextTypes(registry);
        if (!registry.Has("AudioSource")) engine::RegisterAudioTypes(registry);
        if (!registry.Has("VUIMgr")) game::RegisterScreenTypes(registry);
        if (!registry.Has("UIDialogPage")) game::RegisterStartUpTypes(registry);
        if (!registry.Has("MediatorClassRef")) game::RegisterFrameworkTypes(registry);
        if (!registry.Has("LogoMgr")) game::RegisterStartUpTypes(registry);
        setup.registry = &registry;
        MakeContext();
    }
    ~GameStartFixture() override {
        context.reset();
        engine::Logger::Instance().RemoveSink(sink);
    }

    // The packaged assets (and the generated ones when the build names them), as the app has,
    // then any extra roots of the test's own.
    void MakeContext(std::vector<std::string> extraRoots = {}) {
        setup.extraRoots = std::move(extraRoots);
        TestApp::MakeContext();
    }

    // The interface language `language` and the real text table, as the settings and the shared
    // tables give them before the start-up has loaded anything.
    void InstallTexts() {
        game::GameSettingData::SetLanguage(language);
        texts = LoadTable("analysis");
        game::GameConfigs::Get().analysisConfig = texts;
    }

    engine::Json LoadTable(std::string_view name) {
        auto bundle = context->bundles().Load("share/runtime");
        auto table = bundle ? bundle->LoadAsset<engine::TextAsset>(name) : nullptr;
        auto parsed = table ? engine::ParseJson(table->text(), std::string(name)) : std::nullopt;
        EXPECT_TRUE(parsed) << "table " << name;
        return parsed ? *parsed : engine::Json::object();
    }

    // Index of the first recorded line containing `fragment` at or after `from`; -1 when none.
    long LineIndex(std::string_view fragment, long from = 0) const {
        for (std::size_t i = static_cast<std::size_t>(std::max(0L, from)); i < recorder->lines.size(); ++i)
            if (recorder->lines[i].find(fragment) != std::string::npos) return static_cast<long>(i);
        return -1;
    }
    int LineCount(std::string_view fragment) const {
        return static_cast<int>(std::count_if(recorder->lines.begin(), recorder->lines.end(), [&](const std::string& l) {
            return l.find(fragment) != std::string::npos;
        }));
    }

    std::string English(std::string_view key) const {
        auto row = texts.find(key);
        return row == texts.end() ? "<missing " + std::string(key) + ">" : (*row)["english"].get<std::string>();
    }

    engine::Registry registry;
    std::shared_ptr<LineRecorder> recorder;
    int sink = 0;
    std::string language = "English";
    engine::Json texts = engine::Json::object();
};

}  // namespace startup_flow
