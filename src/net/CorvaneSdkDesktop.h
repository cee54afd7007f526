#pragma once
// The publisher SDK as this platform answers it. A call the SDK would post to the phone's UI
// thread is answered, as the SDK answers, by a message to the receiver a frame or more later
// (never inside the call). So far it gives the answers start-up and the back key need:
// initialisation (after a short delay), the device properties ("exitGame" is "1": the game shows
// its own quit dialog) and the device description, and the quit, which answers "QuitCallBack"
// and then ends the program as the publisher's SDK does after its own exit. The other
// operations keep their callbacks for answers a later version gives.
#include <optional>
#include <string>

#include "engine/core/Object.h"
#include "net/CorvaneSdk.h"
#include "net/CorvaneSdkCallBack.h"

namespace game {

class CorvaneSdkDesktop : public CorvaneSdk {
public:
    // Seconds of unscaled time from Init to the "InitCallBack" answer.
    static constexpr float kInitDelay = 0.5f;
    static constexpr std::string_view kQuitAnswer = R"({"status":"1"})";

    explicit CorvaneSdkDesktop(engine::Ref<CorvaneSdkCallBack> receiver) : receiver_(std::move(receiver)) {}

    void Init() override;
    void Privacy() override;
    void License() override;
    void Login(SdkCallback loginCallback) override;
    void Logout(SdkCallback logoutCallback) override;
    void Quit(SdkCallback quitCallback) override;
    void QQLogin(SdkCallback loginCallback) override;
    void WxLogin(SdkCallback loginCallback) override;
    void AccountCenter() override {}
    void SwitchAccount() override {}
    void Helper() override {}
    void ShowHelpPage() override {}
    std::optional<std::string> GetDeviceInfo() override;
    std::optional<std::string> GetProperties(PropEnum property) override;
    void Start(const std::string& pluginName, const std::string& parameter, SdkCallback startCallback) override;
    void ShowPermissionTip(const std::string& parameter, SdkCallback startCallback) override;

private:
    // The receiver gets `message` once `seconds` of unscaled time have passed (at the earliest on
    // the next frame); `then` runs after it, both only while the receiver lives.
    void Post(std::string message, std::string text, float seconds = 0.f, std::function<void()> then = {});

    engine::Ref<CorvaneSdkCallBack> receiver_;
};

}  // namespace game
