#pragma once
// A headless app start: an app context on a temporary config folder with one active scene
// "MenuScene", scripted input read at the start of every frame, and a registry filled as the app
// fills it plus the test's own screen classes. The context can be dropped and made again in the
// same test, as a back-to-top reset or a second run would.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "account/AccountTypes.h"
#include "app/RegisterAll.h"
#include "engine/app/AppContext.h"
#include "engine/assets/Template.h"
#include "engine/core/GameObject.h"
#include "engine/core/Registry.h"
#include "engine/input/Input.h"
#include "engine/input/ScriptedInput.h"
#include "engine/mvc/Facade.h"
#include "framework/managers/FrameworkTypes.h"
#include "menu/MenuTypes.h"
#include "support/AppFixture.h"

namespace startup_test {

// What the test screens' mediators went through, in order ("register Login", "remove Login").
inline std::vector<std::string>& Journal() {
    static std::vector<std::string> lines;
    return lines;
}

class ScreenMediator : public engine::mvc::Mediator {
public:
    static constexpr std::string_view kTypeName = "TestScreenMediator";
    using Mediator::Mediator;
    void OnRegister() override { Journal().push_back("register " + mediatorName); }
    void OnRemove() override { Journal().push_back("remove " + mediatorName); }
};

// A class a screen template may name by mistake: found by name, but not a mediator.
class NotAMediator : public engine::mvc::Proxy {
public:
    static constexpr std::string_view kTypeName = "TestNotAMediator";
    NotAMediator() : Proxy(std::string(kTypeName)) {}
};

// The app's registry plus the test classes. The framework, menu and account types are added
// here until the app's RegisterAll adds them itself.
inline engine::Registry& TestRegistry() {
    static engine::Registry registry;
    static bool filled = false;
    if (!filled) {
        filled = true;
        game::RegisterAll(registry);
        if (!registry.Has("MediatorClassRef")) game::RegisterFrameworkTypes(registry);
        if (!registry.Has("MenuProxy")) game::RegisterMenuTypes(registry);
        if (!registry.Has("PlayerInfoProxy")) game::RegisterAccountTypes(registry);
        engine::mvc::RegisterMediatorClass<ScreenMediator>(registry);
        engine::mvc::RegisterProxyClass<NotAMediator>(registry);
    }
    return registry;
}

// 32 lowercase hexadecimal digits in groups 8-4-4-4-12 with hyphens.
inline bool IsGuid(const std::string& text) {
    if (text.size() != 36) return false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        const bool hyphen = i == 8 || i == 13 || i == 18 || i == 23;
        if (hyphen ? c != '-' : !((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
    }
    return true;
}

class StartUpFixture : public testing_support::AppFixture {
protected:
    static testing_support::AppSetup Settings() {
        testing_support::AppSetup setup;
        // The packaged bundles: the menu's proxy loads the shared tables when it registers.
        setup.registry = &TestRegistry();
        setup.scriptedInput = true;
        setup.scene = "MenuScene";
        setup.deferContext = true;  // the journal starts empty first
        setup.folderPrefix = "joinery-startup";
        return setup;
    }
    StartUpFixture() : AppFixture(Settings()) {
        Journal().clear();
        MakeContext();
    }

    // The whole context goes and a new one starts, as a new run of the app would.
    void RestartContext() { MakeContext(); }

    engine::mvc::Facade& facade() { return context->facade(); }

    // A screen root as a panel template carries it: a MediatorClassRef with the two names.
    engine::Ref<engine::GameObject> MakeScreen(const std::string& name, const std::string& className,
                                               const std::string& mediatorName) {
        engine::Json tree = {
            {"name", name},
            {"components",
             engine::Json::array({{{"type", "MediatorClassRef"},
                                   {"props", {{"mediatorName", mediatorName}, {"mediatorClassRef", className}}}}})}};
        auto screenTemplate = engine::Template::FromJson(tree, "test:" + name);
        return screenTemplate ? screenTemplate->Instantiate() : engine::Ref<engine::GameObject>();
    }

};

}  // namespace startup_test
