#pragma once
// An app context on a temporary config folder, with one active scene "Level" and a stepped
// clock: what the managers of the framework need to be found or made on "[Singleton]".
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/app/AppContext.h"
#include "engine/assets/Template.h"
#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/json/JsonText.h"
#include "support/AppFixture.h"

namespace manager_test {

// The context itself, for what is not a test fixture (a delivery-group adapter).
struct ManagerContext : testing_support::TestApp {
    ManagerContext() : TestApp(Settings()) { level = scene; }
    // No bundles are needed.
    static testing_support::AppSetup Settings() {
        testing_support::AppSetup setup;
        setup.bundles = testing_support::AppSetup::Bundles::Empty;
        setup.scene = "Level";
        setup.folderPrefix = "joinery-fw";
        return setup;
    }
    engine::SceneId level = 0;
};

class ManagerFixture : public ::testing::Test, protected ManagerContext {
protected:

    // A template of one object, from its JSON tree.
    static std::shared_ptr<engine::Template> MakeTemplate(const std::string& json, const std::string& source) {
        return engine::Template::FromJson(*engine::ParseJson(json, "test"), source);
    }
};

}  // namespace manager_test
