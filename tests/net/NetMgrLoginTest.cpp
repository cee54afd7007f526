// The requests that open and close a session, on the scripted transport: the login bodies and the
// login's own transport (never held, resent nor handled by the table), logout and the quit's report
// (sent once, the SDK signed out once), the player's init, the channel table and the simulated
// login.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/platform/DeviceInfo.h"
#include "net/NetFixture.h"
#include "net/ThirdPartySDK.h"
#include "protocol/Endpoints.h"

namespace startup_flow {
namespace {

using engine::HttpRequestState;
using engine::Json;
using game::LoginState;
using game::NetMgr;
using game::UserData;
namespace paths = protocol::paths;

// Seconds to run for one exchange. The client looks at a pending request every 0.1 s, so 0.25 s
// leaves room for two looks with a few frames to spare.
constexpr double kAttempt = 0.25;

// Adds the SDK's sign-in record to the shared fixture, because both the login and the logout
// bodies are filled from it.
class NetMgrLoginTest : public NetFixture {
protected:
    // Signed in through the SDK as the login screen leaves it: the sign-in answer stored, the
    // device information read, the fixed request key in force.
    void SignedIn(int uid = -1) {
        // The texts differ from each other, so a value put under the wrong key shows at once. This
        // "token" is the SDK's and travels in the login body; the request header has a token of
        // its own.
        const Json answer = {{"status", "1"},         {"userId", "desktop-tester"}, {"token", "sdk-token-31"},
                             {"game", "joinery"},     {"channelNo", "desktop"},     {"adult", "1"},
                             {"isGuest", "0"}};
        const Json device = {{"osVer", "Linux 6"}, {"terminInfo", "Desk"}, {"imei", "imei-77"}, {"mac", "mac-77"},
                             {"oaid", "oaid-77"},  {"ip", "10.0.0.7"}};
        // A fatal assertion in a helper ends only the helper: the calling test would run on with
        // the two settings below not made.
        ASSERT_TRUE(UserData::Corvane::SetLoginData(answer, device));
        // With -1 the login body has no "uid". The login sends this saved id, whereas logout sends
        // userId, which the tests set separately.
        UserData::Get().saveData.uid = uid;
        SetState(LoginState::wait);
    }
    // Takes the newest login, since a test may send several. With nothing sent it gives a null
    // Json, on which a check that a key is absent would pass, so the tests also look for keys that
    // must be there.
    Json LoginBodySent() const {
        auto sent = fake->RequestsTo(Url(paths::kLogin));
        return sent.empty() ? Json() : SentBody(sent.back());
    }
};

TEST_F(NetMgrLoginTest, ThePublisherLoginCarriesTheSignInAndTheDeviceUnderTheFixedKey) {
    SignedIn();
    // No reply comes while the bodies are read, so reply handling cannot change the stored sign-in
    // between the logins.
    fake->SetDefault(FakeHttpAnswer::Silent());
    std::vector<Json> got;
    net->LoginByCorvane(Recorder(got));
    Step();
    Json first = LoginBodySent();
    EXPECT_FALSE(first.contains("uid")) << "a device that knows no player";
    // The order of the keys is checked too: the body opens with "userId" when no player is known
    // and with "uid" when one is.
    EXPECT_EQ(first.begin().key(), "userId");
    EXPECT_EQ(first["userId"], "desktop-tester");
    EXPECT_EQ(first["game"], "joinery");
    EXPECT_EQ(first["channelNo"], "desktop");
    EXPECT_EQ(first["token"], "sdk-token-31");
    EXPECT_EQ(first["osVer"], "Linux 6");
    EXPECT_EQ(first["imei"], "imei-77");
    EXPECT_EQ(first["ios"], "0");
    // No session has begun, so the header holds the default token and not the SDK's.
    EXPECT_EQ(fake->Last()->Header("token"), std::string(UserData::kDefaultToken));

    // The same device, now knowing its player. The first login is still unanswered, and that must
    // not hold back the second.
    SignedIn(1024);
    net->LoginByCorvane(Recorder(got));
    Step();
    EXPECT_EQ(LoginBodySent().begin().key(), "uid");
    EXPECT_EQ(LoginBodySent()["uid"], "1024") << "sent as text";

    // The device login, which no screen uses, says which platform this is.
    net->Login(Recorder(got));
    Step();
    auto device = fake->RequestsTo(Url(paths::kDeviceLogin));
    // The device login has its own address, so the two publisher logins above are not counted
    // here.
    ASSERT_EQ(device.size(), 1u);
    EXPECT_EQ(SentBody(device[0]), (Json{{"code", "desktop-tester"}, {"oaid", "oaid-77"}, {"media", ""},
                                          {"osVer", "Linux 6"}, {"terminInfo", "Desk"}, {"ip", "10.0.0.7"},
                                          {"imei", "imei-77"}, {"mac", "mac-77"}, {"platform", "11"}}));
}

// LogoutReport raises the flag and starting a login clears it. No step runs before the last check,
// so the clearing has to happen inside the call and cannot depend on a reply.
TEST_F(NetMgrLoginTest, ANewLoginMaySendItsLogoutReportAgain) {
    SignedIn();
    UserData::Get().isGuest = true;
    net->LogoutReport();
    ASSERT_TRUE(net->IsLogoutReport());
    fake->SetDefault(FakeHttpAnswer::Silent());
    std::vector<Json> got;
    net->LoginByCorvane(Recorder(got));
    EXPECT_FALSE(net->IsLogoutReport());
}

// The login is never held, resent or handled by the table; the login screen is told none, or
// nothing at all for the two codes that carry a message.
TEST_F(NetMgrLoginTest, TheLoginIsNeverHeldNorResentNorHandledByTheTable) {
    // A false calledBack means no call at all, which is different from a call with null. An empty
    // toast or tips means that its panel must not be open.
    struct Case {
        const char* label;
        FakeHttpAnswer answer;
        bool calledBack;
        std::string toast;
        std::string tips;
        const char* error;  // the error line expected, or null
    };
    // Only the transport failure brings up the network note. The HTTP error is given no code, and
    // its expected text ends in a comma because "errcode: 0" alone would also match "errcode:
    // 0004".
    const Case cases[] = {
        {"a dead network", FakeHttpAnswer::Fail(HttpRequestState::Error, "Couldn't connect to server"), true, "",
         English("G_327") + "(Error)", "Login from"},
        {"a lost session", Reply("0004"), true, "", "", "errcode: 0004"},
        {"a busy server", Reply("0006"), true, "", "", "errcode: 0006"},
        {"an HTTP error", FakeHttpAnswer::Reply(500, "oops"), true, "", "", "errcode: 0,"},
        {"a refused login", Reply("0010"), false, English("G_328"), "", nullptr},
        {"a message", Message("Logins resume at noon"), false, "Logins resume at noon", "", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // Each case needs a fresh game, or panels and send counts would carry over from the one
        // before. The sign-in is therefore repeated after it.
        Restart(Build(kBase));
        SignedIn();
        fake->Script(Url(paths::kLogin), c.answer);
        std::vector<Json> got;
        {
            // Built only when the case expects an error line, and kept until the attempt has run
            // its full time.
            std::optional<testing_support::ExpectLog> failed;
            if (c.error) failed.emplace(engine::LogLevel::Error, c.error);
            net->LoginByCorvane(Recorder(got));
            RunFor(kAttempt);
        }
        EXPECT_EQ(got.size(), c.calledBack ? 1u : 0u);
        if (!got.empty()) {
            EXPECT_TRUE(got[0].is_null());
        }
        EXPECT_EQ(Toast(), c.toast.empty() ? "<no UIPointPanel>" : c.toast);
        EXPECT_EQ(Tips(), c.tips.empty() ? "<no UITipsPanel>" : c.tips);
        // Runs well past the login panel's delay, so the checks below show that no panel or resend
        // is coming, not just that none has come yet.
        RunFor(1.0);
        EXPECT_TRUE(net->caches.empty());
        EXPECT_EQ(SentTo(paths::kLogin), 1u);
        EXPECT_FALSE(LoginPanelOpen());
        EXPECT_EQ(State(), LoginState::wait) << "the login screen decides";
    }
}

// The caller gets the reply untouched while the log gets it masked, so masking must never alter
// the object handed to the callback.
TEST_F(NetMgrLoginTest, ASuccessfulLoginCallsBackWithTheReplyAndLogsItMasked) {
    SignedIn();
    // The secrets sit one level down, under "data", so masking that looked at top-level keys alone
    // would fail.
    const Json reply = {{"success", true},
                        {"data", {{"token", "session-token-8"}, {"key", kSessionKey}, {"idCard", "id-card-8"}}},
                        {"user", {{"id", 1000}, {"name", "Joiner1000"}}}};
    fake->Script(Url(paths::kLogin), Ok(reply));
    std::vector<Json> got;
    net->LoginByCorvane(Recorder(got));
    RunFor(kAttempt);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0], reply);
    EXPECT_EQ(LineCount("[LoginCorvane] <color=#EBFF4A>Login from " + Url(paths::kLogin)), 1);
    // Covers both directions: values from the reply, the SDK token and "imei" from the body sent,
    // and the two keys.
    for (const std::string& secret : {std::string("session-token-8"), kSessionKey, std::string("id-card-8"),
                                      std::string("sdk-token-31"), std::string("imei-77"), kFixedKey})
        EXPECT_EQ(LineCount(secret), 0) << secret;
}

// Logout goes once: never held, never resent, no login; the SDK signs out once whatever came back.
TEST_F(NetMgrLoginTest, LogoutIsSentOnceAndTheSdkSignsOutExactlyOnce) {
    struct Case {
        const char* label;
        FakeHttpAnswer answer;
        const char* error;
    };
    // The last reply has status 200 and the code of a success, but "%%" is not Base64, so it still
    // counts as failed. A server message is not logged as an error.
    const Case cases[] = {
        {"answered", Ok({{"success", true}}), nullptr},
        {"a dead network", FakeHttpAnswer::Fail(HttpRequestState::Error, "down"), "Response from"},
        {"a lost session", Reply("0004"), "errcode: 0004"},
        {"a busy server", Reply("0006"), "errcode: 0006"},
        {"a message", Message("Bye"), nullptr},
        {"a reply that does not decipher", FakeHttpAnswer::Reply(200, "%%", {{"errcode", "0001"}}), "does not decipher"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        Restart(Build(kBase));
        SignedIn();
        UserData::Get().userId = 1000;
        // Must follow SignedIn, which leaves the state at wait.
        SetState(LoginState::success);
        fake->Script(Url(paths::kLogout), c.answer);
        {
            std::optional<testing_support::ExpectLog> failed;
            if (c.error) failed.emplace(engine::LogLevel::Error, c.error);
            net->Logout();
            RunFor(kAttempt);
        }
        EXPECT_EQ(LineCount("SignOutCorvane"), 1);
        EXPECT_TRUE(net->caches.empty());
        // After code "0004" an ordinary request would have moved the state to relogin; logout
        // leaves it alone.
        EXPECT_EQ(State(), LoginState::success);

        // A later success resends nothing, and no login opens.
        fake->Script(Url("player/next"), Ok({{"success", true}}));
        std::vector<Json> next;
        // The success of an ordinary request is what sends held ones again, so this would bring
        // out a logout that had been held.
        Request("player/next", next);
        RunFor(1.0);
        EXPECT_EQ(SentTo(paths::kLogout), 1u);
        EXPECT_FALSE(LoginPanelOpen());
        EXPECT_EQ(LineCount("SignOutCorvane"), 1);
        auto sent = fake->RequestsTo(Url(paths::kLogout));
        ASSERT_EQ(sent.size(), 1u);
        // Here "uid" is the number 1000 from userId, not a text as in the login body, and "code"
        // is the SDK's user id.
        EXPECT_EQ(SentBody(sent[0]),
                  (Json{{"uid", 1000}, {"osVer", "Linux 6"}, {"terminInfo", "Desk"}, {"code", "desktop-tester"},
                        {"channelNo", "desktop"}, {"ip", "10.0.0.7"}, {"imei", "imei-77"}, {"mac", "mac-77"},
                        {"oaid", "oaid-77"}}));
        // LineCount goes through the lines gathered so far; left in place, this case's sign-out
        // would be counted again in the next.
        recorder->lines.clear();
    }
}

// The quit's report: the same body, nothing waits for it, a failure opens nothing.
TEST_F(NetMgrLoginTest, TheQuitsReportIsTheLogoutBodyAndAFailureOpensNothing) {
    SignedIn();
    UserData::Get().userId = 1000;
    SetState(LoginState::success);
    fake->Script(Url(paths::kLogout), FakeHttpAnswer::Fail(HttpRequestState::Error, "down"));
    {
        testing_support::ExpectLog failed(engine::LogLevel::Error, "[QuitGame]");
        net->QuitGame();
        // Long enough for the login panel to open, had the failure been handled like an ordinary
        // request's.
        RunFor(kAttempt + NetMgr::kLoginPanelDelay);
    }
    EXPECT_EQ(SentTo(paths::kLogout), 1u);
    EXPECT_EQ(SentBody(fake->requests()[0])["uid"], 1000);
    EXPECT_TRUE(net->caches.empty());
    EXPECT_FALSE(LoginPanelOpen());
    EXPECT_EQ(State(), LoginState::success);
    EXPECT_EQ(LineCount("SignOutCorvane"), 0) << "quitting is not signing out";
}

TEST_F(NetMgrLoginTest, ThePlayersRequestsCarryTheirIdUnderTheSession) {
    UserData::Get().userId = 1000;
    UserData::Get().myToken = "session-token-8";
    // Replies are deciphered under the key in force, so this key and the one enciphering the
    // default answer must be the same.
    ASSERT_TRUE(game::GlobalData::Get().SetAesKey(kSessionKey));
    fake->SetDefault(Ok({{"success", true}}, kSessionKey));
    std::vector<Json> got;
    net->InitPlayerInfo(Recorder(got));
    net->RequestChannelConfig(Recorder(got));
    RunFor(kAttempt);
    for (std::string_view path : {paths::kPlayerInit, paths::kChannel}) {
        SCOPED_TRACE(std::string(path));
        auto sent = fake->RequestsTo(Url(path));
        ASSERT_EQ(sent.size(), 1u);
        EXPECT_EQ(SentBody(sent[0], kSessionKey), (Json{{"uid", 1000}}));
        EXPECT_EQ(sent[0].Header("token"), "session-token-8");
    }
    // Both callbacks write to one list and both replies are equal, so the order in which they
    // arrive does not matter.
    EXPECT_EQ(got, std::vector<Json>(2, Json{{"success", true}}));
}

TEST_F(NetMgrLoginTest, TheSimulatedLoginCallsBackAfterTwoSecondsAndSendsNothing) {
    int done = 0;
    net->LoginSimulate(game::Callback<>(asker, [&done] { ++done; }));
    // Stops 0.1 s short of the wait, and the next run ends 0.1 s past it, which pins the call to
    // that window.
    RunFor(NetMgr::kLoginSimulateSeconds - 0.1);
    EXPECT_EQ(done, 0);
    RunFor(0.2);
    EXPECT_EQ(done, 1);
    EXPECT_TRUE(fake->requests().empty());
}

}  // namespace
}  // namespace startup_flow
