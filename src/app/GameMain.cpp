/*
 * Runs the program from its command line to its exit code: it parses the options, registers the
 * types, opens a display unless the run is headless, loads a first scene and loops. Each pass of
 * the loop pumps window events, ticks the clock, steps the context, gives the level jump a look at
 * the active scene and then draws. The order of the locals in RunGame matters, because the context
 * is destroyed before the display and the registry declared ahead of it. Without a display the
 * same loop runs with the input and drawing steps passed over.
 */
#include "app/GameMain.h"

#include "carving/CarvingNames.h"
#include "carving/CarvingTypes.h"
#include "menu/MenuScenes.h"

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string_view>

#include <fmt/format.h>

#include "app/DemoScene.h"
#include "app/RegisterAll.h"
#include "app/SdlInput.h"
#include "engine/input/Input.h"
#include "engine/app/AppContext.h"
#include "engine/core/Registry.h"
#include "engine/core/ScopedCurrent.h"
#include "engine/log/Log.h"
#include "engine/loop/RealtimeClock.h"
#include "engine/loop/Time.h"
#include "engine/platform/Application.h"
#include "engine/platform/Window.h"
#include "engine/render/GlRenderBackend.h"
#include "engine/render/RenderPipeline.h"
#include "engine/text/NumberText.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Screen.h"
#include "engine/ui/UiRenderer.h"
#include "data/GameConfigs.h"
#include "data/UserData.h"
#include "framework/config/BundleVersion.h"
#include "framework/managers/GlobalMgr.h"
#include "framework/screens/LoadMgr.h"
#include "framework/screens/ScreenNames.h"
#include "framework/startup/StartUpTypes.h"

namespace game {

namespace {

constexpr double kHeadlessSeconds = 6.0;

// `--level ID [--dlc SET]`: once the start-up has reached the menu, the official level opens as
// the chapter map would open it.
// `--designer`: the designer's level list instead, in a developer build only.
struct LevelJump {
    // Zero or less means that no level was asked for.
    int level = 0;
    // 0 opens kWoodSceneName, 1 opens kOvankSceneName.
    int dlcType = 0;
    bool designer = false;
    // Set before the launch is attempted, so a refused designer request or a failed table load is
    // not tried again on every later frame.
    bool done = false;

    // Called once per frame; it returns early until the menu scene is active and both managers
    // exist, then acts a single time.
    void Step(engine::AppContext& context) {
        if (done || (level <= 0 && !designer) || context.scenes().GetActiveScene().name != kMenuSceneName) return;
        auto* global = GlobalMgr::Instance();
        auto* loader = LoadMgr::Instance();
        if (!global || !loader) return;
        done = true;
        if (designer) {
            if (!BundleVersion::Instance().isDebug) {
                engine::LogWarning("[RunGame] the designer is for developer builds (\"isDebug\" in the build configuration)");
                return;
            }
            engine::Log("[RunGame] opening the designer's level list");
            loader->FadeToScene(std::string(kLevelSelectSceneName));
            return;
        }
        // As the chapter map launches a level: the set's tables, then the play cursor on the
        // level's chapter and entry.
        UserData& user = UserData::Get();
        // The set has to be stored before InitCraftConfig, which takes no argument and so can
        // learn it only from shared state.
        user.saveData.dlcType = dlcType;
        global->dlcType = dlcType;
        global->nowLevel = level;
        if (!GameConfigs::InitCraftConfig()) return;
        const auto& chapters = GameConfigs::Get().mainConfig;
        // Finds the level's place in the tables. With chapters {1, 2, 3} and {4, 5}, level 5 gives
        // mapId 1 and subMapId 1. An id found in no chapter leaves both cursors as they were.
        for (std::size_t c = 0; c < chapters.size(); ++c) {
            const auto& ids = chapters[c].configId;
            if (const auto at = std::find(ids.begin(), ids.end(), level); at != ids.end()) {
                user.mapId = static_cast<int>(c);
                user.subMapId = static_cast<int>(at - ids.begin());
            }
        }
        engine::Log(fmt::format("[RunGame] opening level {} of content set {}", level, dlcType));
        // The level comes over the menu as a chapter map's launch brings it: once the loading
        // panel covers the screen, the menu page is drawn and touched no more.
        engine::AppContext* app = &context;
        // The callback can run after Step has returned, so it captures the context's address by
        // value and nothing local; the context lives in RunGame until the loop is over.
        loader->FadeToScene(std::string(dlcType == 0 ? kWoodSceneName : kOvankSceneName), engine::OwnerToken(*loader),
                            [app] {
                                // The menu's roots are asked for by scene name, so the search does
                                // not depend on which scene is active by then.
                                for (const auto& root : app->scenes().GetRootObjects(kMenuSceneName)) {
                                    engine::Transform* page = root ? root->transform().FindDeep(kMenuPageName) : nullptr;
                                    auto group = page ? page->gameObject().GetComponent<engine::ui::CanvasGroup>()
                                                      : engine::Ref<engine::ui::CanvasGroup>();
                                    if (!group) continue;
                                    group->alpha = 0.f;
                                    group->blocksRaycasts = false;
                                }
                            });
    }
};

// The window with what draws into it; empty when the machine has no display or no OpenGL 3.3.
struct Display {
    // Members are destroyed in reverse order: the current pointers are withdrawn first, then
    // input, pipeline and backend go, and the window last, since the backend's OpenGL objects need
    // its context.
    std::unique_ptr<engine::Window> window;
    std::unique_ptr<engine::GlRenderBackend> backend;
    std::unique_ptr<engine::RenderPipeline> pipeline;
    std::unique_ptr<SdlInput> input;
    // Optional because the objects they point to exist only after Open has succeeded.
    std::optional<engine::ScopedCurrent<engine::InputBackend>> inputCurrent;
    std::optional<engine::ScopedCurrent<engine::RenderPipeline>> pipelineCurrent;

    bool Open() {
        window = engine::Window::Create();
        if (!window) return false;
        // OpenGL calls need a current context, so this comes before the backend is created.
        window->MakeCurrent();
        backend = engine::GlRenderBackend::Create();
        if (!backend) {
            // The main loop tests `window` to decide whether to draw, so a failed Open must leave
            // it null.
            window.reset();
            return false;
        }
        pipeline = std::make_unique<engine::RenderPipeline>(*backend);
        engine::ui::InstallUiPass(*pipeline);
        input = std::make_unique<SdlInput>(*window);
        inputCurrent.emplace(input.get());
        pipelineCurrent.emplace(pipeline.get());
        const auto size = window->drawableSize();
        // Set here as well as in Frame, so that the first scene, loaded before any frame is drawn,
        // already sees the real size.
        engine::ui::Screen::SetSize(size.x, size.y);
        pipeline->SetScreenSize(size.x, size.y);
        return true;
    }
    // Needs a successful Open. The size is read again each frame, so a resized window takes effect
    // on the next one.
    void Frame(engine::World& world) {
        const auto size = window->drawableSize();
        engine::ui::Screen::SetSize(size.x, size.y);
        pipeline->SetScreenSize(size.x, size.y);
        pipeline->RenderFrame(world);
        window->Swap();
    }
};

}  // namespace

int RunGame(int argc, char** argv, bool headless) {
    // A negative value means no time limit, so `--seconds -1` lifts the headless default.
    double seconds = headless ? kHeadlessSeconds : -1.0;
    bool demo = false;
    LevelJump jump;
    // Unknown options are ignored, as is a value that is missing or does not parse; a repeated
    // option takes its last valid value. `--level 12.7` opens level 12, and `--dlc` turns any
    // number but 1 into 0.
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg(argv[i]);
        if (arg == "--demo") demo = true;
        if (arg == "--designer") jump.designer = true;
        if (arg == "--seconds" && i + 1 < argc)
            if (auto v = engine::ParseDouble(argv[i + 1])) seconds = *v;
        if (arg == "--level" && i + 1 < argc)
            if (auto v = engine::ParseDouble(argv[i + 1])) jump.level = static_cast<int>(*v);
        if (arg == "--dlc" && i + 1 < argc)
            if (auto v = engine::ParseDouble(argv[i + 1])) jump.dlcType = *v == 1 ? 1 : 0;
    }

    engine::Registry registry;
    RegisterAll(registry);
    engine::ScopedCurrent<engine::Registry> registryCurrent(&registry);

    Display display;
    if (!headless && !display.Open()) {
        engine::LogWarning("[RunGame] no window could be opened; the game runs headless");
        // Also selects the context without device audio below.
        headless = true;
    }
    int frames = 0;
    double elapsed = 0;
    {
        engine::AppContext context({.registry = &registry, .bulletPhysics = true, .deviceAudio = !headless});
        context.SetBeginFrame([] { engine::Input::BeginFrame(); });
        if (demo) {
            RegisterDemoScene(context);
            if (!context.scenes().LoadScene(kDemoSceneName)) return EXIT_FAILURE;
        } else {
            RegisterStartUpScenes(context.scenes());
            RegisterCarvingScenes(context.scenes());
            RegisterMenuScenes(context.scenes());
            if (!context.scenes().LoadScene(kLogoSceneName)) return EXIT_FAILURE;
        }
        // The menu scene sets the game's rate; until then the logo runs at the same pace rather
        // than as fast as the machine can spin.
        engine::Time::SetTargetFrameRate(60);
        // Created after the first scene has loaded, so loading time does not count as the first
        // frame's step.
        engine::RealtimeClock clock;
        while (!engine::Application::quitRequested() && (seconds < 0 || elapsed < seconds)) {
            // Pumped before the step so that new events are queued when the context begins its
            // frame; a closed window ends the loop without another step.
            if (display.input && !display.input->Pump()) break;
            const float dt = clock.Tick();
            elapsed += dt;
            context.Step(dt);
            // Comes after the step, so a menu scene that became active in it is noticed in the
            // same pass.
            jump.Step(context);
            if (display.window) display.Frame(context.world());
            ++frames;
        }
        engine::Log(fmt::format("[RunGame] {} frames in {:.2f} s; the active scene is \"{}\"", frames, elapsed,
                                context.scenes().GetActiveScene().name));
    }
    return EXIT_SUCCESS;
}

}  // namespace game
