#pragma once
// The game's side of the publisher's SDK: one operation per SDK feature. The SDK itself lies
// outside this program; its answers come back as messages to the receiver object "CorvaneSdk"
// (CorvaneSdkCallBack) and reach the game through the callback slots of CorvaneEvent and two
// notifications (kSdkLogoutNotification, kSdkQuitNotification). The instance is made on first use, kept by the app context for the whole run,
// and is this platform's stand-in for the publisher's Android SDK (CorvaneSdkDesktop).
#include <optional>
#include <string>
#include <string_view>

#include "net/CorvaneEvent.h"

namespace game {

// The device properties the SDK tells, by name.
enum class PropEnum { channelType = 0, game = 1, mac = 2, imei = 3, osVer = 4, terminInfo = 5, media = 6, exitGame = 7 };
std::string_view PropEnumName(PropEnum property);

class CorvaneSdk : public CorvaneEvent {
public:
    // Sets up the receiver, then makes the SDK wrapper; Init is not called here (the account
    // facade does that at start-up). Null, with an error line, when no app context runs.
    static CorvaneSdk* Instance();

    virtual void Init() = 0;
    virtual void Privacy() = 0;
    virtual void License() = 0;
    virtual void Login(SdkCallback loginCallback) = 0;
    virtual void Logout(SdkCallback logoutCallback) = 0;
    virtual void Quit(SdkCallback quitCallback) = 0;
    virtual void QQLogin(SdkCallback) {}
    virtual void WxLogin(SdkCallback) {}
    virtual void AccountCenter() = 0;
    virtual void SwitchAccount() = 0;
    virtual void Helper() = 0;
    virtual void ShowHelpPage() = 0;
    virtual std::optional<std::string> GetPhoneBindMessage() { return std::nullopt; }
    // A JSON text.
    virtual std::optional<std::string> GetDeviceInfo() { return std::nullopt; }
    virtual void ShowStoreReview() {}
    virtual void CreateRoleReport(const std::string&) {}
    virtual void LevelUpReport(const std::string&) {}
    virtual void LoginReport(const std::string&) {}
    virtual void EventReport(const std::string& /*pluginName*/, const std::string& /*key*/, const std::string& /*value*/) {}
    // None when the SDK cannot tell.
    virtual std::optional<std::string> GetProperties(PropEnum property) = 0;
    virtual void Start(const std::string& pluginName, const std::string& parameter, SdkCallback startCallback) = 0;
    virtual void ShowPermissionTip(const std::string& /*parameter*/, SdkCallback /*startCallback*/) {}
};

}  // namespace game
