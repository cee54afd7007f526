// The requests that open and close a session: the two logins and their own transport, the player's
// init, logout and the quit's report, the channel table, the simulated login.
#include <fmt/format.h>

#include "data/GlobalData.h"
#include "data/UserData.h"
#include "engine/json/JsonText.h"
#include "engine/json/Redactor.h"
#include "engine/log/Log.h"
#include "engine/platform/Application.h"
#include "framework/screens/UtilPopup.h"
#include "net/NetMgr.h"
#include "net/ThirdPartySDK.h"
#include "protocol/Messages.h"

namespace game {
namespace {

namespace codes = protocol::codes;


bool OnIPhone() { return engine::Application::platform() == engine::RuntimePlatform::IPhonePlayer; }

// Both Logout and QuitGame send this body. It is filled by position, so its order has to follow
// the fields of LogoutRequest. Several neighbours are of like kind, and a swap could compile
// unnoticed.
protocol::LogoutRequest LogoutBody() {
    const UserData& user = UserData::Get();
    const DevInfo& dev = GlobalData::Get().devInfo;
    return {user.userId, dev.osVer, dev.terminInfo, user.code, user.channelNo, dev.ip, dev.imei, dev.mac, dev.oaid};
}

}  // namespace

// Device login: it goes through StartLogin rather than StartRequest, so its outcome is not left to
// the ordinary exchange's handling. The account code, not the numeric player id, identifies the
// user here.
void NetMgr::Login(ReplyCallback callback) {
    const DevInfo& dev = GlobalData::Get().devInfo;
    protocol::DeviceLoginRequest body{UserData::Get().code, dev.oaid, dev.media, dev.osVer, dev.terminInfo, dev.ip,
                                      dev.imei, dev.mac,
                                      std::string(OnIPhone() ? kPlatformIPhone : kPlatformAndroid)};
    StartLogin(LoginUrl(), engine::ToJson(body), std::move(callback), "Login");
}

void NetMgr::LoginByCorvane(ReplyCallback callback) {
    ClearLogoutReport();
    const UserData& user = UserData::Get();
    const UserData::Corvane& sdk = UserData::Corvane::Get();
    const DevInfo& dev = GlobalData::Get().devInfo;
    protocol::LoginRequest body;
    // Left out while this device knows no player.
    if (user.saveData.uid != -1) body.uid = std::to_string(user.saveData.uid);
    // The request's userId takes the account code. The numeric id travels as text in uid, so the
    // two must not be exchanged.
    body.userId = user.code;
    body.game = sdk.gameCode;
    body.channelNo = user.channelNo;
    body.token = sdk.token;
    body.media = dev.media;
    body.osVer = dev.osVer;
    body.terminInfo = dev.terminInfo;
    body.ip = dev.ip;
    body.imei = dev.imei;
    body.mac = dev.mac;
    body.oaid = dev.oaid;
    body.new_version = dev.new_version;
    body.new_caid = dev.new_caid;
    body.last_version = dev.last_version;
    body.last_caid = dev.last_caid;
    body.ios = OnIPhone() ? "1" : "0";
    StartLogin(LoginCorvaneUrl(), body.ToJson(), std::move(callback), "LoginCorvane");
}

// Not held for a later resend. The body is built before the request starts, so it carries the user
// as known at this call, whatever the sign-out changes afterwards.
void NetMgr::Logout() {
    // The sign-out follows the one attempt whatever its outcome.
    StartRequest(LogoutUrl(), engine::ToJson(LogoutBody()),
                 ReplyCallback(*this, [](const engine::Json&) { ThirdPartySDK::SignOut(); }), "Logout",
                 /*holds=*/false);
}

// Same address and body as Logout, but with an empty callback: no sign-out follows and the outcome
// is not looked at here.
void NetMgr::QuitGame() {
    StartRequest(LogoutUrl(), engine::ToJson(LogoutBody()), ReplyCallback(), "QuitGame", /*holds=*/false);
}

void NetMgr::InitPlayerInfo(ReplyCallback callback) {
    StartRequest(InitPlayerInfoUrl(), engine::ToJson(protocol::PlayerInitRequest{UserData::Get().userId}),
                 std::move(callback), "InitPlayerInfo", /*holds=*/true);
}

void NetMgr::RequestChannelConfig(ReplyCallback callback) {
    StartRequest(GetChannelConfigUrl(), engine::ToJson(protocol::ChannelRequest{UserData::Get().userId}),
                 std::move(callback), "RequestChannelConfig", /*holds=*/true);
}

void NetMgr::LoginSimulate(Callback<> done) { engine::StartTask(*this, SimulateLogin(std::move(done))); }

// Sends nothing: it waits and then reports done. The callback is taken by value so that the
// coroutine keeps its own copy across the wait.
engine::Task NetMgr::SimulateLogin(Callback<> done) {
    co_await engine::WaitSeconds(kLoginSimulateSeconds);
    done.Invoke();
}

// The login's transport ----------------------------------------------------------------------------

engine::Task NetMgr::LoginProcess(engine::Ref<NetMgr> self, Attempt attempt) {
    // The login screen has put the fixed request key back: the login and its reply use it.
    return Exchange(std::move(self), std::move(attempt), &NetMgr::SettleLogin);
}

// Ends a login in one of four ways, tested in order: a server message, a refusal, a success, or
// any other failure. The callback gets the reply on success and a null Json on other failures. The
// first two show their own panel and return without invoking it.
void NetMgr::SettleLogin(Attempt a, Outcome o) {
    // Set before the branches so that both members describe this attempt on each path. An attempt
    // with no answer leaves "0".
    errcode = o.answered ? o.code : "0";
    netErrorMsg = o.message;
    if (o.answered && o.code == codes::kMessage) {
        ShowServerMessage(o.body);
        return;
    }
    if (o.answered && o.code == codes::kLoginRefused) {
        Util::ShowPointPanel(Util::Words("G_328"), true, false, false, kMessageSeconds, true);
        return;
    }
    if (o.answered && IsSuccessCode(o.code)) {
        engine::Log(fmt::format("[{}] <color=#EBFF4A>Login from {}</color>\nJsonData: {}", a.method, a.url,
                                engine::WriteJson(engine::Redactor().Redact(o.reply))));
        // Requests held for another account must not go out under this one's session.
        if (auto user = o.reply.find("user"); user != o.reply.end() && user->is_object())
            if (auto id = user->find("id"); id != user->end())
                if (auto player = protocol::PlayerIdOf(*id)) ForgetOtherAccounts(*player);
        // Invoked after the other accounts' requests are dropped, so whatever the callback starts
        // comes after that clean-up.
        a.callback.Invoke(o.reply);
        return;
    }
    const std::string_view stateName = engine::HttpRequestStateName(o.state);
    // Only a request that did not finish gets the tip, with its state in brackets. A finished one
    // with an unsuccessful code is just logged before the callback gets its null.
    if (o.state != engine::HttpRequestState::Finished)
        Util::ShowTipsPanel(fmt::format("{}({})", Util::Words("G_327"), stateName), true, true, false,
                            kMessageSeconds, true);
    engine::LogError(fmt::format("[{}] <color=#EBFF4A>Login from {}</color>, errcode: {}, State: {}\nError: {}", a.method,
                                 a.url, errcode, stateName, o.message));
    a.callback.Invoke(engine::Json());
}

}  // namespace game
