#include "net/CorvaneSdkDesktop.h"

#include "engine/json/JsonText.h"
#include "engine/log/Log.h"
#include "engine/loop/DelayedCall.h"
#include "engine/platform/Application.h"
#include "framework/UtilDevice.h"

namespace game {

void CorvaneSdkDesktop::Post(std::string message, std::string text, float seconds, std::function<void()> then) {
    auto* calls = engine::DelayedCalls::Current();
    if (!receiver_ || !calls) {
        engine::LogError("[CorvaneSdkDesktop.Post] no receiver for " + message);
        return;
    }
    auto receiver = receiver_;
    calls->Call(
        receiver_,
        seconds,
        [receiver, message = std::move(message), text = std::move(text), then = std::move(then)] {
            if (!receiver) return;
            receiver->Receive(message, text);
            if (then) then();
        },
        /*unscaled=*/true);
}

void CorvaneSdkDesktop::Init() { Post("InitCallBack", "", kInitDelay); }

// The SDK's own pages are not part of this platform; the calls keep their log lines.
void CorvaneSdkDesktop::Privacy() { engine::Log("Show Privacy!"); }
void CorvaneSdkDesktop::License() { engine::Log("Show License!"); }

void CorvaneSdkDesktop::Login(SdkCallback loginCallback) { loginEvent.Set(std::move(loginCallback)); }
void CorvaneSdkDesktop::QQLogin(SdkCallback loginCallback) { loginEvent.Set(std::move(loginCallback)); }
void CorvaneSdkDesktop::WxLogin(SdkCallback loginCallback) { loginEvent.Set(std::move(loginCallback)); }
void CorvaneSdkDesktop::Logout(SdkCallback logoutCallback) { logoutEvent.Set(std::move(logoutCallback)); }

void CorvaneSdkDesktop::Quit(SdkCallback quitCallback) {
    quitEvent.Set(std::move(quitCallback));
    Post("QuitCallBack", std::string(kQuitAnswer), 0.f, [] { engine::Application::Quit(); });
}

std::optional<std::string> CorvaneSdkDesktop::GetProperties(PropEnum property) {
    // The game shows its own quit dialog; the publisher tells nothing else on this platform.
    if (property == PropEnum::exitGame) return std::string("1");
    return std::string();
}

std::optional<std::string> CorvaneSdkDesktop::GetDeviceInfo() {
    // The local device's description (logged by Util with its identifiers masked), with "media"
    // taken from the property as the SDK does.
    engine::Json info = Util::GetDeviceInfo();
    info["media"] = GetProperties(PropEnum::media).value_or("");
    return engine::WriteJson(info);
}

void CorvaneSdkDesktop::Start(const std::string& pluginName, const std::string&, SdkCallback startCallback) {
    engine::Log("[CorvaneSdkDesktop] Start Call " + pluginName);
    startEvent.Set(std::move(startCallback));
}

void CorvaneSdkDesktop::ShowPermissionTip(const std::string&, SdkCallback startCallback) {
    engine::Log("[CorvaneSdkDesktop] Start Call ShowPermissionTip");
    startEvent.Set(std::move(startCallback));
}

}  // namespace game
