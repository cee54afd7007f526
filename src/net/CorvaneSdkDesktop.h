#pragma once
// The publisher SDK as this platform answers it, behaving as its configuration says
// (SdkDesktopConfig). A call the SDK would post to the phone's UI thread is answered, as the SDK
// answers, by a message to the receiver a frame or more later (never inside the call), in the
// order the calls were made:
// - Init: "InitCallBack" after a short delay;
// - Login (and the QQ/WeChat variants): "LoginCallBack" with a sign-in answer for the configured
//   account — from the local server's publisher sign-in when a server is configured and a client
//   for it is installed (SetServerSignIn: CorvaneSdk::Instance installs one on the game's HTTP
//   client), else a canned one; or a refusal with the configured message;
// - Logout: "LogoutCallBack"; Quit: "QuitCallBack", then the program ends as the SDK does after
//   its own exit;
// - the pages (agreement, privacy, information lists, help, account centre, the community
//   plug-in) open as local documents of the assets; the community plug-in answers a poll for
//   news; the permission tip grants or refuses as configured;
// - the reports are written to the log, secrets masked.
// SimulateAccountSwitch (also the F8 key in debug builds) plays "the player switched accounts
// inside the SDK": the SDK signs the game out.
#include <functional>
#include <optional>
#include <string>

#include "engine/core/Object.h"
#include "engine/json/Json.h"
#include "net/CorvaneSdk.h"
#include "net/CorvaneSdkCallBack.h"
#include "net/SdkDesktopConfig.h"

namespace game {

class CorvaneSdkDesktop : public CorvaneSdk {
public:
    static constexpr std::string_view kOkAnswer = R"({"status":"1"})";
    // Asks the local server's publisher sign-in for an answer: `request` names the server (its base
    // address), then holds the body to send there (protocol::PublisherSignInRequest: the account,
    // its age group, the channel, the game and this install's device id); `answer` is called once
    // with the server's sign-in answer (a JSON text) or none when the server could not be reached.
    using ServerSignIn =
        std::function<void(const engine::Json& request, std::function<void(std::optional<std::string>)> answer)>;
    // Shows a local document (an absolute path); false when it cannot.
    using PageOpener = std::function<bool(const std::string& path)>;

    explicit CorvaneSdkDesktop(engine::Ref<CorvaneSdkCallBack> receiver);

    void Init() override;
    void Privacy() override;
    void License() override;
    void Login(SdkCallback loginCallback) override;
    void Logout(SdkCallback logoutCallback) override;
    void Quit(SdkCallback quitCallback) override;
    void QQLogin(SdkCallback loginCallback) override;
    void WxLogin(SdkCallback loginCallback) override;
    void AccountCenter() override;
    void SwitchAccount() override;
    void Helper() override;
    void ShowHelpPage() override;
    std::optional<std::string> GetDeviceInfo() override;
    void CreateRoleReport(const std::string& data) override;
    void LevelUpReport(const std::string& data) override;
    void LoginReport(const std::string& data) override;
    void EventReport(const std::string& pluginName, const std::string& key, const std::string& value) override;
    std::optional<std::string> GetProperties(PropEnum property) override;
    void Start(const std::string& pluginName, const std::string& parameter, SdkCallback startCallback) override;
    void ShowPermissionTip(const std::string& parameter, SdkCallback startCallback) override;

    // The debug trigger: the SDK tells the game that the player switched accounts (it signs the
    // game out; the game's log-out handling takes it from there).
    void SimulateAccountSwitch();

    void SetServerSignIn(ServerSignIn signIn) { serverSignIn_ = std::move(signIn); }
    void SetPageOpener(PageOpener opener) { pageOpener_ = std::move(opener); }

    // The canned sign-in answer for the configured account (or its refusal), as a JSON object.
    static engine::Json CannedSignIn(const SdkDesktopConfig& config);

private:
    // The receiver gets `message` once `seconds` of unscaled time have passed (at the earliest on
    // the next frame, after the messages posted before it); `then` runs after it, both only while
    // the receiver lives.
    void Post(std::string message, std::string text, float seconds = 0.f, std::function<void()> then = {});
    void SignIn();
    // Opens the configured page of that name; false when none is configured or it cannot be shown.
    bool OpenPage(const std::string& name);
    void Report(std::string_view kind, const std::string& data);

    engine::Ref<CorvaneSdkCallBack> receiver_;
    ServerSignIn serverSignIn_;
    PageOpener pageOpener_;
    // Posted answers keep their order even when an earlier one waits longer.
    double lastDue_ = 0;
    bool switchKeyWatched_ = false;
};

}  // namespace game
