#pragma once
// An app context on a temporary config folder, with one active scene "Level" and a stepped
// clock: what the managers of the framework need to be found or made on "[Singleton]".
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>

#include "engine/app/AppContext.h"
#include "engine/assets/Template.h"
#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/json/JsonText.h"

namespace manager_test {

// The context itself, for what is not a test fixture (a delivery-group adapter).
struct ManagerContext {
    ManagerContext() {
        static int serial = 0;
        configDir = std::filesystem::temp_directory_path() /
                    ("joinery_fw_" + std::to_string(::getpid()) + "_" + std::to_string(++serial));
        std::filesystem::create_directories(configDir);
        engine::AppOptions options;
        options.configDir = configDir.string();
        options.assetRoots = {configDir.string()};  // no bundles are needed
        context = std::make_unique<engine::AppContext>(options);
        level = context->world().CreateScene("Level");
        context->world().SetActiveScene(level);
    }
    ~ManagerContext() {
        context.reset();
        std::filesystem::remove_all(configDir);
    }
    ManagerContext(const ManagerContext&) = delete;
    ManagerContext& operator=(const ManagerContext&) = delete;

    std::filesystem::path configDir;
    std::unique_ptr<engine::AppContext> context;
    engine::SceneId level = 0;
};

class ManagerFixture : public ::testing::Test, protected ManagerContext {
protected:
    engine::World& world() { return context->world(); }
    void Step(int frames = 1) { context->RunFrames(frames); }

    // A template of one object, from its JSON tree.
    static std::shared_ptr<engine::Template> MakeTemplate(const std::string& json, const std::string& source) {
        return engine::Template::FromJson(*engine::ParseJson(json, "test"), source);
    }
};

}  // namespace manager_test
