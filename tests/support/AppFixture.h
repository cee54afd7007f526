#pragma once
// An app context as a test needs it, on folders of its own: the preference store in a temporary
// "config" folder, and as the options say, the bundles (the packaged assets, an empty root, or
// the test's own roots, then extra ones), the registry, scripted input read at the start of every
// frame, the UI screen's size, the system language, the data folder, an active scene, and a
// stepped clock. Everything it sets that outlives the context is put back when it goes. Engine
// only: the game's fixtures add the game's parts (registry contents, managers) on top.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "engine/app/AppContext.h"
#include "engine/assets/BundleManager.h"
#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "engine/input/ScriptedInput.h"
#include "engine/platform/Application.h"
#include "engine/platform/Paths.h"
#include "engine/ui/Screen.h"
#include "support/TempDir.h"

namespace testing_support {

struct AppSetup {
    enum class Bundles {
        Packaged,  // what the app searches: the packaged (and generated) assets
        Empty,     // a root of the fixture's own holding nothing, until the test writes there
    };
    Bundles bundles = Bundles::Packaged;
    // When set, exactly these roots instead of `bundles` (fixture bundles of the source tree).
    std::vector<std::string> roots;
    // Searched after the roots above.
    std::vector<std::string> extraRoots;
    engine::Registry* registry = nullptr;  // nullptr: the context's default
    bool scriptedInput = false;            // `input` installed and read at frame start
    std::optional<std::pair<int, int>> screenSize;
    std::optional<engine::SystemLanguage> systemLanguage;
    bool dataFolder = false;  // the data folder (Paths::DataDir) moved into the temporary folder
    std::string scene;        // made and made active with each context; none when empty
    float frame = 1.f / 60.f;
    // The context is made by the test (MakeContext) once it has written what it must read.
    bool deferContext = false;
    std::string folderPrefix = "joinery-app";
};

// The context and its folders, for what is not a test fixture (an adapter of a test group).
class TestApp {
public:
    explicit TestApp(AppSetup setup = {})
        : setup(std::move(setup)),
          temp(this->setup.folderPrefix),
          configDir(temp.path() / "config"),
          dataRoot(temp.path() / "data"),
          bundleRoot(temp.path() / "bundles") {
        std::filesystem::create_directories(configDir);
        std::filesystem::create_directories(bundleRoot);
        if (this->setup.dataFolder) {
            std::filesystem::create_directories(dataRoot);
            engine::Paths::SetOverride(dataRoot.string());
        }
        if (this->setup.systemLanguage) engine::Application::SetSystemLanguageOverride(this->setup.systemLanguage);
        if (this->setup.scriptedInput) engine::Input::Install(&input);
        if (this->setup.screenSize) engine::ui::Screen::SetSize(this->setup.screenSize->first, this->setup.screenSize->second);
        if (!this->setup.deferContext) MakeContext();
    }
    ~TestApp() {
        context.reset();
        if (setup.scriptedInput) engine::Input::Install(nullptr);
        if (setup.screenSize) engine::ui::Screen::Reset();
        if (setup.systemLanguage) engine::Application::SetSystemLanguageOverride(std::nullopt);
        if (setup.dataFolder) engine::Paths::ClearOverride();
        engine::Application::ClearQuitRequest();
    }
    TestApp(const TestApp&) = delete;
    TestApp& operator=(const TestApp&) = delete;

    // A new context on the same folders (a restart of the game), with `setup` as it is now.
    void MakeContext() {
        context.reset();
        engine::AppOptions options;
        options.configDir = configDir.string();
        options.registry = setup.registry;
        options.assetRoots = setup.roots;
        if (options.assetRoots.empty() && setup.bundles == AppSetup::Bundles::Empty)
            options.assetRoots = {bundleRoot.string()};
        if (!setup.extraRoots.empty()) {
            // The roots the app would search, then the test's.
            if (options.assetRoots.empty()) options.assetRoots = engine::AppContext(options).bundles().roots();
            options.assetRoots.insert(options.assetRoots.end(), setup.extraRoots.begin(), setup.extraRoots.end());
        }
        context = std::make_unique<engine::AppContext>(options);
        if (setup.scriptedInput) context->SetBeginFrame([] { engine::Input::BeginFrame(); });
        if (!setup.scene.empty()) {
            scene = context->world().CreateScene(setup.scene);
            context->world().SetActiveScene(scene);
        }
    }

    void Step(int frames = 1) { context->RunFrames(frames, setup.frame); }
    void RunFor(double seconds) { context->RunFor(seconds, setup.frame); }
    // Steps until the condition holds, at most `seconds` of game time; whether it came.
    bool RunUntil(const std::function<bool()>& condition, double seconds) {
        for (double t = 0; t < seconds; t += setup.frame) {
            if (condition()) return true;
            Step();
        }
        return condition();
    }
    // Frames until the condition holds, at most `seconds` of wall time: for what answers in its own
    // time (a real socket, a server's threads). Each frame yields the processor for a moment so
    // those threads run; the test's logic never waits on a clock.
    bool WaitFor(const std::function<bool()>& condition, double seconds = 10) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        while (!condition()) {
            if (std::chrono::steady_clock::now() > deadline) return false;
            Step();
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
        return true;
    }
    engine::World& world() { return context->world(); }

    AppSetup setup;
    TempDir temp;
    const std::filesystem::path configDir;   // the preference store's
    const std::filesystem::path dataRoot;    // Paths::DataDir() with `dataFolder`
    const std::filesystem::path bundleRoot;  // what Bundles::Empty reads
    engine::ScriptedInput input;
    std::unique_ptr<engine::AppContext> context;
    engine::SceneId scene = 0;
};

class AppFixture : public ::testing::Test, protected TestApp {
protected:
    explicit AppFixture(AppSetup setup = {}) : TestApp(std::move(setup)) {}
};

}  // namespace testing_support
