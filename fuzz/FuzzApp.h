#pragma once
// An app context for the targets whose input is read by the game's records and managers: a
// registry of the engine's types (and what the target adds), preferences, data folder and bundle
// root in a scratch folder of the process, English as the system language, a fixed clock and an
// active scene. Restart() begins every input on empty folders and a new context, so no input
// sees what the one before it left.
#include <signal.h>
#include <stdlib.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <system_error>
#include <vector>

#include "engine/app/AppContext.h"
#include "engine/app/EngineTypes.h"
#include "engine/core/Registry.h"
#include "engine/core/World.h"
#include "engine/platform/Application.h"
#include "engine/platform/Clock.h"
#include "engine/platform/Paths.h"
#include "FuzzSupport.h"

namespace fuzz {

// A folder of the process's own, removed when the process ends normally. It lies in memory where
// the system has /dev/shm: the game flushes every file it writes to the disk, which would make
// each input wait for one. A campaign's crashing runs cannot remove theirs, so a new one first
// removes the folders of processes that no longer run.
class ScratchFolder {
public:
    ScratchFolder() {
        namespace fs = std::filesystem;
        std::error_code ec;
        const fs::path base = fs::is_directory("/dev/shm", ec) ? fs::path("/dev/shm") : fs::temp_directory_path(ec);
        const std::string prefix = "joinery-fuzz-";
        for (auto it = fs::directory_iterator(base, ec); !ec && it != fs::directory_iterator(); it.increment(ec)) {
            const std::string name = it->path().filename().string();
            if (name.rfind(prefix, 0) != 0) continue;
            const long pid = std::strtol(name.c_str() + prefix.size(), nullptr, 10);
            std::error_code removeError;
            if (pid > 0 && ::kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH) fs::remove_all(it->path(), removeError);
        }
        std::string pattern = (base / (prefix + std::to_string(::getpid()) + "-XXXXXX")).string();
        if (::mkdtemp(pattern.data())) path_ = pattern;
    }
    ~ScratchFolder() {
        std::error_code ec;
        if (!path_.empty()) std::filesystem::remove_all(path_, ec);
    }
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
};

class App {
public:
    // `registerTypes` adds the target's own types after the engine's.
    explicit App(std::function<void(engine::Registry&)> registerTypes = {}) {
        QuietLog();
        engine::RegisterEngineTypes(registry_);
        if (registerTypes) registerTypes(registry_);
        engine::Paths::SetOverride(dataDir().string());
        engine::Application::SetSystemLanguageOverride(engine::SystemLanguage::English);
        engine::Clock::SetFakeNow(engine::DateTime{2024, 3, 5, 14, 7, 9, 0});
    }
    App(const App&) = delete;
    App& operator=(const App&) = delete;

    // The process's one fixture, made on first use and never destroyed: the context must not go
    // at exit after the engine's own statics.
    static App& Get(std::function<void(engine::Registry&)> registerTypes = {}) {
        static App* app = new App(std::move(registerTypes));
        return *app;
    }

    std::filesystem::path dataDir() const { return Scratch().path() / "data"; }
    std::filesystem::path configDir() const { return Scratch().path() / "config"; }
    std::filesystem::path bundleRoot() const { return Scratch().path() / "bundles"; }

    // A new run of the game on emptied folders. `bundleRoots`: the roots the bundles are read
    // from; empty: bundleRoot(), which holds what the target writes there after this call.
    engine::AppContext& Restart(std::vector<std::string> bundleRoots = {}) {
        context_.reset();
        std::error_code ec;
        for (const auto& folder : {dataDir(), configDir(), bundleRoot()}) {
            std::filesystem::remove_all(folder, ec);
            std::filesystem::create_directories(folder, ec);
        }
        engine::AppOptions options;
        options.configDir = configDir().string();
        options.registry = &registry_;
        options.assetRoots = bundleRoots.empty() ? std::vector<std::string>{bundleRoot().string()} : std::move(bundleRoots);
        context_ = std::make_unique<engine::AppContext>(options);
        engine::World& world = context_->world();
        world.SetActiveScene(world.CreateScene("Level"));
        return *context_;
    }

    engine::AppContext& context() { return *context_; }
    engine::Registry& registry() { return registry_; }

private:
    static const ScratchFolder& Scratch() {
        static const ScratchFolder folder;
        return folder;
    }

    engine::Registry registry_;
    std::unique_ptr<engine::AppContext> context_;
};

}  // namespace fuzz
