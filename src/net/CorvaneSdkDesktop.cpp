/*
 * Plays the SDK's part locally: a request stores its callback in a slot, then posts a named
 * message that the receiver handles as if it came from outside. Answers go through Post, which
 * keeps them in order on one timeline. Their content comes from SdkDesktopConfig, except for a
 * sign-in that a server answers. Features that are mere pages open a local file, and reports end
 * in the log. Delivery hangs on the receiver: once it is gone, posted answers are dropped.
 */
#include "net/CorvaneSdkDesktop.h"

#include <algorithm>
#include <filesystem>

#include <fmt/format.h>

#include "engine/input/Input.h"
#include "engine/json/JsonText.h"
#include "engine/json/Redactor.h"
#include "engine/log/Log.h"
#include "engine/loop/DelayedCall.h"
#include "engine/loop/PlayerLoop.h"
#include "engine/platform/Application.h"
#include "engine/platform/Clock.h"
#include "engine/platform/DeviceInfo.h"
#include "engine/platform/Paths.h"
#include "engine/platform/Random.h"
#include "framework/config/BundleVersion.h"
#include "protocol/Messages.h"
#include "framework/util/UtilCipher.h"
#include "framework/util/UtilDevice.h"

namespace game {
namespace {

constexpr std::string_view kAccountSwitchAnswer = R"({"status":"1","memo":"account switched"})";
constexpr std::string_view kCommunityPlugin = "Plazzet";

std::string Masked(std::string_view text) { return engine::Redactor().RedactText(text); }

}  // namespace

// The opener is held as a function, so OpenPage does its checks without knowing how a page is
// shown.
CorvaneSdkDesktop::CorvaneSdkDesktop(engine::Ref<CorvaneSdkCallBack> receiver)
    : receiver_(std::move(receiver)), pageOpener_([](const std::string& path) {
          return engine::Application::OpenUrl("file://" + path);
      }) {}

// Schedules a message for the receiver, then runs `then` once it has been handled. Example: an
// answer posted at 10.0 with 0.5 s is due at 10.5; another posted at 10.2 with 0 s would be due at
// once, but takes the maximum, 10.5, and so waits 0.3 s and fires second.
void CorvaneSdkDesktop::Post(std::string message, std::string text, float seconds, std::function<void()> then) {
    auto* calls = engine::DelayedCalls::Current();
    if (!receiver_ || !calls) {
        engine::LogError("[CorvaneSdkDesktop.Post] no receiver for " + message);
        return;
    }
    // Never before an answer posted earlier: equal due times fire in posting order.
    const double now = engine::Time::unscaledTime();
    const double due = std::max(now + static_cast<double>(seconds), lastDue_);
    lastDue_ = due;
    auto receiver = receiver_;
    // Unscaled time matches the clock used for `now`, and a paused or slowed game still gets its
    // answers.
    calls->Call(
        receiver_,
        static_cast<float>(due - now),
        [receiver, message = std::move(message), text = std::move(text), then = std::move(then)] {
            if (!receiver) return;
            receiver->Receive(message, text);
            if (then) then();
        },
        /*unscaled=*/true);
}

// Readiness is itself an answer: ThirdPartySDK's flag turns true when this message is handled, not
// when Init returns.
void CorvaneSdkDesktop::Init() {
    Post("InitCallBack", "", SdkDesktopConfig::Instance().initDelay);
    // The account-switch trigger of debug builds.
    if (!BundleVersion::Instance().isDebug || !receiver_ || switchKeyWatched_) return;
    // The flag is set only once a loop was found, so a later Init can try again, while a repeated
    // one adds no second watcher that would switch twice per key press.
    if (auto* loop = engine::PlayerLoop::Current()) {
        switchKeyWatched_ = true;
        loop->AddSystem(engine::LoopPhase::Update, receiver_, [this] {
            if (engine::Input::GetKeyDown(engine::KeyCode::F8)) SimulateAccountSwitch();
        });
    }
}

void CorvaneSdkDesktop::Privacy() {
    engine::Log("Show Privacy!");
    OpenPage("Privacy");
}

void CorvaneSdkDesktop::License() {
    engine::Log("Show License!");
    OpenPage("License");
}

// Builds the sign-in answer from the configuration alone. A refusal carries just status "0" and
// the memo. A guest gets adult "0", bind "0" and isGuest "1"; the adult group gets "1", "1" and
// "0"; other groups get "0", "1" and "0".
engine::Json CorvaneSdkDesktop::CannedSignIn(const SdkDesktopConfig& config) {
    engine::Json answer = engine::Json::object();
    if (config.failSignIn) {
        answer["status"] = "0";
        answer["memo"] = config.failMessage;
        return answer;
    }
    // The id hashes the device identifier and keeps 12 of the MD5's 32 hex digits, so it repeats
    // for as long as that identifier does. The configured account is not used for guests.
    const bool guest = config.ageGroup == SdkAgeGroup::guest;
    // A guest keeps one id per install, as the SDK's device accounts do.
    const std::string userId =
        guest ? "guest-" + Util::GetMD5HashFromString(engine::DeviceInfo::deviceUniqueIdentifier()).substr(0, 12)
              : config.account;
    answer["status"] = "1";
    answer["adult"] = config.ageGroup == SdkAgeGroup::adult ? "1" : "0";
    answer["age"] = std::string(protocol::age::YearsOf(SdkAgeGroupName(config.ageGroup)));
    answer["bind"] = guest ? "0" : "1";
    answer["channelNo"] = config.channel;
    answer["game"] = config.game;
    answer["isGuest"] = guest ? "1" : "0";
    answer["memo"] = "";
    answer["registTime"] = engine::Clock::Format(engine::Clock::Now(), "yyyy-MM-dd HH:mm:ss");
    // Drawn anew for each answer, so two sign-ins of one account differ in their token.
    answer["token"] = engine::Random::RandomHex(16);
    answer["userId"] = userId;
    return answer;
}

// Takes the canned answer unless both a server address and a client are present. Whichever way is
// taken, the result arrives as a LoginCallBack message, so the caller cannot tell the two apart by
// route.
void CorvaneSdkDesktop::SignIn() {
    const SdkDesktopConfig& config = SdkDesktopConfig::Instance();
    if (config.server.empty() || !serverSignIn_) {
        if (!config.server.empty())
            engine::LogWarning("[CorvaneSdkDesktop.Login] no client for the sign-in server; the canned answer is used");
        Post("LoginCallBack", engine::WriteJson(CannedSignIn(config)), config.answerDelay);
        return;
    }
    // The address, then the body the local server's sign-in reads.
    protocol::PublisherSignInRequest body{config.account, std::string(SdkAgeGroupName(config.ageGroup)), config.channel,
                                          config.game, engine::DeviceInfo::deviceUniqueIdentifier()};
    // One object carries both: "server" for the client, and the request's own fields merged in
    // beside it.
    engine::Json request = engine::Json::object();
    request["server"] = config.server;
    request.update(engine::ToJson(body));
    engine::Log("[CorvaneSdkDesktop.Login] signing in through " + config.server);
    auto receiver = receiver_;
    // The receiver is copied in and tested before `this` is touched, since the reply may come
    // after the run's end. The refusal text is copied too, as it stood when the request was sent.
    serverSignIn_(request, [this, receiver, message = config.failMessage](std::optional<std::string> answer) {
        if (!receiver) return;  // the run has ended
        if (!answer) {
            engine::LogWarning("[CorvaneSdkDesktop.Login] the sign-in server did not answer");
            // Same shape as the canned refusal, so silence from the server reaches the login
            // callback as an ordinary failed sign-in.
            engine::Json refusal = engine::Json::object();
            refusal["status"] = "0";
            refusal["memo"] = message;
            answer = engine::WriteJson(refusal);
        }
        Post("LoginCallBack", std::move(*answer));
    });
}

void CorvaneSdkDesktop::Login(SdkCallback loginCallback) {
    // Stored before the request, and not cleared by an answer. If a second Login comes while the
    // first is pending, its callback receives both answers.
    loginEvent.Set(std::move(loginCallback));
    SignIn();
}

// Both variants share the ordinary sign-in and its slot, so they also displace a waiting Login
// callback.
void CorvaneSdkDesktop::QQLogin(SdkCallback loginCallback) { Login(std::move(loginCallback)); }
void CorvaneSdkDesktop::WxLogin(SdkCallback loginCallback) { Login(std::move(loginCallback)); }

void CorvaneSdkDesktop::Logout(SdkCallback logoutCallback) {
    logoutEvent.Set(std::move(logoutCallback));
    Post("LogoutCallBack", std::string(kOkAnswer), SdkDesktopConfig::Instance().answerDelay);
}

void CorvaneSdkDesktop::Quit(SdkCallback quitCallback) {
    quitEvent.Set(std::move(quitCallback));
    // Quitting is passed as the follow-up, so the quit notification goes out first, and so do
    // answers posted earlier.
    Post("QuitCallBack", std::string(kOkAnswer), 0.f, [] { engine::Application::Quit(); });
}

// Sets no callback: the notification goes out in any case, and a callback left from an earlier
// Logout is called again.
void CorvaneSdkDesktop::SimulateAccountSwitch() {
    engine::Log("[CorvaneSdkDesktop] the account was switched in the SDK");
    Post("LogoutCallBack", std::string(kAccountSwitchAnswer));
}

void CorvaneSdkDesktop::AccountCenter() { OpenPage("AccountCenter"); }
// Switching accounts happens inside the account centre on this platform.
void CorvaneSdkDesktop::SwitchAccount() { OpenPage("AccountCenter"); }
void CorvaneSdkDesktop::Helper() { OpenPage("Helper"); }
void CorvaneSdkDesktop::ShowHelpPage() { OpenPage("Helper"); }

// Looks the name up in the configured pages and resolves its file under the assets folder. Returns
// false for an unlisted name, a missing file or a failed opener; the error-code overloads keep
// file system failures from throwing.
bool CorvaneSdkDesktop::OpenPage(const std::string& name) {
    const auto& pages = SdkDesktopConfig::Instance().pages;
    auto it = pages.find(name);
    if (it == pages.end()) {
        engine::Log(fmt::format("[CorvaneSdkDesktop] no page \"{}\" on this platform", name));
        return false;
    }
    std::error_code error;
    // Made absolute because the opener puts the path straight into a file URL.
    const auto path = std::filesystem::absolute(std::filesystem::path(engine::Paths::AssetsDir()) / it->second, error);
    if (error || !std::filesystem::is_regular_file(path, error)) {
        engine::LogWarning(fmt::format("[CorvaneSdkDesktop] the page \"{}\" is missing: {}", name, it->second));
        return false;
    }
    engine::Log(fmt::format("[CorvaneSdkDesktop] open page \"{}\": {}", name, it->second));
    return pageOpener_ && pageOpener_(path.string());
}

void CorvaneSdkDesktop::Report(std::string_view kind, const std::string& data) {
    engine::Log(fmt::format("[CorvaneSdkDesktop] {}: {}", kind, Masked(data)));
}

void CorvaneSdkDesktop::CreateRoleReport(const std::string& data) { Report("CreateRoleReport", data); }
void CorvaneSdkDesktop::LevelUpReport(const std::string& data) { Report("LevelUpReport", data); }
void CorvaneSdkDesktop::LoginReport(const std::string& data) { Report("LoginReport", data); }

void CorvaneSdkDesktop::EventReport(const std::string& pluginName, const std::string& key, const std::string& value) {
    // The value is masked on its own before it is joined to the names; Report then masks the whole
    // line.
    Report("EventReport", fmt::format("{} {} {}", pluginName, key, Masked(value)));
}

std::optional<std::string> CorvaneSdkDesktop::GetProperties(PropEnum property) {
    // The publisher tells nothing else on this platform.
    if (property == PropEnum::exitGame) return SdkDesktopConfig::Instance().exitGame;
    // An empty text, not nullopt, which would mean that the SDK cannot tell.
    return std::string();
}

std::optional<std::string> CorvaneSdkDesktop::GetDeviceInfo() {
    // The local device's description (logged by Util with its identifiers masked), with "media"
    // taken from the property as the SDK does.
    engine::Json info = Util::GetDeviceInfo();
    info["media"] = GetProperties(PropEnum::media).value_or("");
    return engine::WriteJson(info);
}

// Other plug-ins only open their page and post no answer, yet their callback still replaces the
// stored one.
void CorvaneSdkDesktop::Start(const std::string& pluginName, const std::string& parameter, SdkCallback startCallback) {
    engine::Log("[CorvaneSdkDesktop] Start Call " + pluginName);
    startEvent.Set(std::move(startCallback));
    if (pluginName != kCommunityPlugin) {
        OpenPage(pluginName);
        return;
    }
    // The community plug-in: "1" opens it, "2" asks whether there is news; either way it answers
    // with its news flag.
    std::string action;
    // Unreadable JSON, a missing key or a number instead of a text leaves `action` empty: no page
    // opens, but the answer below is still posted.
    if (auto json = engine::ParseJson(parameter, "CorvaneSdkDesktop.Start"); json && json->is_object())
        if (auto it = json->find("action"); it != json->end() && it->is_string()) action = it->get<std::string>();
    if (action == "1") OpenPage(pluginName);
    Post("StartCallBack", SdkDesktopConfig::Instance().communityNews);
}

// Shares the start slot and message with Start, so the later caller of the two gets the answers.
// For the parameter "A,B" the answer is "A,B@" when permissions are granted and "@" when they are
// not.
void CorvaneSdkDesktop::ShowPermissionTip(const std::string& parameter, SdkCallback startCallback) {
    engine::Log("[CorvaneSdkDesktop] Start Call ShowPermissionTip");
    startEvent.Set(std::move(startCallback));
    // The granted permissions, comma-separated, before the "@".
    Post("StartCallBack", (SdkDesktopConfig::Instance().grantPermissions ? parameter : std::string()) + "@");
}

}  // namespace game
