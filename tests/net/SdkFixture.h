#pragma once
// The publisher SDK's stand-in in a headless game: the start-up fixture with the SDK's receiver
// types, an active scene, a listener for the SDK's two notifications and the wrapper made.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/World.h"
#include "engine/mvc/Facade.h"
#include "framework/GameStartFixture.h"
#include "net/CorvaneSdk.h"
#include "net/CorvaneSdkCallBack.h"
#include "net/CorvaneSdkDesktop.h"
#include "net/NetNames.h"
#include "net/SdkDesktopConfig.h"
#include "net/NetTypes.h"

namespace startup_flow {

using game::CorvaneSdk;
using game::CorvaneSdkCallBack;
using game::PropEnum;
using game::SdkCallback;

// Hears the SDK's two notifications.
class SdkListener : public engine::mvc::Mediator {
public:
    explicit SdkListener(std::vector<std::string>& heard) : Mediator("TestSdkListener", {}), heard_(heard) {}
    std::vector<std::string> ListNotificationInterests() const override {
        return {std::string(game::kSdkLogoutNotification), std::string(game::kSdkQuitNotification)};
    }
    void HandleNotification(const engine::mvc::Notification& n) override {
        heard_.push_back(n.name + (n.body.IsNull() ? std::string() : " " + n.body.AsString()));
    }

private:
    std::vector<std::string>& heard_;
};

class SdkFixture : public GameStartFixture {
protected:
    SdkFixture() {
        if (!registry.Has("CorvaneSdkCallBack")) game::RegisterNetTypes(registry);
        context->world().SetActiveScene(context->world().CreateScene("Level"));
        context->facade().RegisterMediator(std::make_shared<SdkListener>(heard));
        sdk = CorvaneSdk::Instance();
        // Pages are noted, never shown on the test machine's desktop.
        if (auto* desktop = Desktop())
            desktop->SetPageOpener([this](const std::string& path) {
                opened.push_back(path);
                return true;
            });
    }
    game::CorvaneSdkDesktop* Desktop() const { return dynamic_cast<game::CorvaneSdkDesktop*>(sdk); }
    // The SDK behaves as `config` says from its next call on.
    void Configure(const game::SdkDesktopConfig& config) { context->EmplaceService<game::SdkDesktopConfig>(config); }
    engine::Ref<CorvaneSdkCallBack> Receiver() const {
        for (auto& root : context->world().RootObjects(context->world().persistentScene()))
            if (root->name() == CorvaneSdkCallBack::RECEIVER_NAME) return root->GetComponent<CorvaneSdkCallBack>();
        return {};
    }

    std::vector<std::string> heard;
    CorvaneSdk* sdk = nullptr;
    std::vector<std::string> opened;
};

}  // namespace startup_flow
