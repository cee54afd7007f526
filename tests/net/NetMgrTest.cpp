// The game-server client's transport on the scripted HTTP transport and the stepped clock: the
// wire, every handling kind of the error table, holding and resending, the re-login, the server's
// messages, the hold ids, and what reaches the log.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "engine/ui/Canvas.h"
#include "engine/mvc/Facade.h"
#include "framework/screens/ScreenNames.h"
#include "framework/screens/UtilPopup.h"
#include "net/NetFixture.h"
#include "protocol/Endpoints.h"

namespace startup_flow {
namespace {

using engine::HttpRequestState;
using engine::Json;
using game::LoginState;
using game::NetMgr;
namespace Util = game::Util;

constexpr std::string_view kPath = "player/test";
// Long enough for an attempt to be sent, answered and looked at (every 0.1 s).
constexpr double kAttempt = 0.25;

class NetMgrTest : public NetFixture {};

TEST_F(NetMgrTest, ARequestIsTheEncipheredBodyUnderTheKeyInForceWithTheSessionToken) {
    game::UserData::Get().myToken = "session-token-1";
    ASSERT_TRUE(game::GlobalData::Get().SetAesKey(kSessionKey));
    fake->Script(Url(kPath), Ok({{"success", true}, {"coin", 5}}, kSessionKey));
    std::vector<Json> got;
    Request(kPath, got, {{"uid", 7}, {"name", "Ada"}});
    RunFor(kAttempt);

    ASSERT_EQ(fake->requests().size(), 1u);
    const auto& sent = fake->requests()[0];
    EXPECT_EQ(sent.method, engine::HttpMethod::Post);
    EXPECT_EQ(sent.url, Url(kPath));
    EXPECT_EQ(sent.bodyKind, engine::HttpBodyKind::UrlEncoded);
    ASSERT_EQ(sent.fields.size(), 1u);
    EXPECT_EQ(sent.fields[0].name, "json");
    EXPECT_EQ(SentBody(sent, kSessionKey), (Json{{"uid", 7}, {"name", "Ada"}}));
    EXPECT_EQ(sent.Header("token"), "session-token-1");
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0], (Json{{"success", true}, {"coin", 5}}));
    EXPECT_TRUE(net->caches.empty());
    EXPECT_EQ(net->errcode, "0001");
}

// Each kind of the error table, for a player who is logged in.
TEST_F(NetMgrTest, EveryHandlingKindOfTheErrorTable) {
    struct Case {
        const char* code;
        const char* label;
        std::string toast;     // "" when none
        bool held;
        LoginState state;
        bool loginPanel;
    };
    const Case cases[] = {
        {"0002", "show message", English("ER_2"), false, LoginState::success, false},
        {"0099", "not in the table", English("G_401"), false, LoginState::success, false},
        {"", "no code", "", true, LoginState::relogin, true},
        {"0004", "relogin", "", true, LoginState::relogin, true},
        {"0005", "login failed", "", true, LoginState::fail, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        SetState(LoginState::success);
        net->ClearCache();
        game::VUIMgr::Instance()->Reset();
        fake->Script(Url(kPath), Reply(c.code));
        std::vector<Json> got;
        {
            testing_support::ExpectLog failed(engine::LogLevel::Error, "Response from " + Url(kPath));
            Request(kPath, got);
            RunFor(kAttempt);
        }
        ASSERT_EQ(got.size(), 1u);
        EXPECT_TRUE(got[0].is_null()) << "a failed attempt calls back with none";
        EXPECT_EQ(Toast(), c.toast.empty() ? "<no UIPointPanel>" : c.toast);
        EXPECT_EQ(net->caches.size(), c.held ? 1u : 0u);
        EXPECT_EQ(State(), c.state);
        RunFor(NetMgr::kLoginPanelDelay);
        EXPECT_EQ(LoginPanelOpen(), c.loginPanel);
        EXPECT_FALSE(game::VUIMgr::Instance()->IsActive("UITipsPanel")) << "the request finished: no network note";
        RunFor(0.5);
        EXPECT_EQ(SentTo(kPath), 1u) << "none of these is resent by itself";
        fake = &testing_support::FakeHttpTransport::Install(context->http());
        context->tweens().KillAll();
    }
}

// A player who is not logged in is sent to the login after a message too.
TEST_F(NetMgrTest, AMessageWhileNotLoggedInAlsoOpensTheLogin) {
    SetState(LoginState::wait);
    fake->Script(Url(kPath), Reply("0002"));
    std::vector<Json> got;
    testing_support::ExpectLog failed(engine::LogLevel::Error, "Response from");
    Request(kPath, got);
    RunFor(kAttempt + NetMgr::kLoginPanelDelay);
    EXPECT_EQ(Toast(), English("ER_2"));
    EXPECT_TRUE(net->caches.empty()) << "dropped";
    EXPECT_TRUE(LoginPanelOpen());
}

// A redo code with "maxRedo" 2: the first attempt and three resends in a row, "G_307" before each,
// then "G_303"; the request waits, held, and goes again after another request succeeds.
TEST_F(NetMgrTest, ARedoCodeIsResentMaxRedoPlusOneTimesThenWaitsForASuccess) {
    ASSERT_EQ(net->errInfoConfig().maxRedo(), 2);
    // Answers are taken in turn: four refusals, then the answer.
    for (int i = 0; i < 4; ++i) fake->Script(Url(kPath), Reply("0006"));
    fake->Script(Url(kPath), Ok({{"success", true}}));
    std::vector<Json> got;
    std::vector<std::string> beforeResends;
    {
        testing_support::ExpectLog failed(engine::LogLevel::Error, "Response from", 4);
        Request(kPath, got);
        for (std::size_t seen = 1; seen < 4 && RunUntil([&] { return SentTo(kPath) > seen; }, 1.0); ++seen)
            beforeResends.push_back(Toast());
        RunFor(1.0);
    }
    EXPECT_EQ(SentTo(kPath), 4u);
    EXPECT_EQ(beforeResends, std::vector<std::string>(3, English("G_307"))) << "shown before each resend";
    ASSERT_EQ(net->caches.size(), 1u);
    const int sid = net->caches[0].sid;
    EXPECT_EQ(net->RedoCount(sid), 3);
    EXPECT_EQ(Toast(), English("G_303"));
    EXPECT_EQ(got, std::vector<Json>(4, nullptr));
    EXPECT_FALSE(LoginPanelOpen()) << "the player is logged in";

    // Another request's success sends it once more; now it goes through.
    fake->Script(Url("player/other"), Ok({{"success", true}}));
    std::vector<Json> other;
    Request("player/other", other);
    RunFor(2 * kAttempt);
    EXPECT_EQ(SentTo(kPath), 5u);
    EXPECT_EQ(other.size(), 1u);
    ASSERT_EQ(got.size(), 5u);
    EXPECT_EQ(got.back(), (Json{{"success", true}})) << "the same callback, called again with the reply";
    EXPECT_TRUE(net->caches.empty());
}

// A request that does not finish: held under id 1, the login state relogin, the network note with
// the state, the login panel 0.15 s later; after a successful login it is resent under the same id
// and its callback gets the reply.
TEST_F(NetMgrTest, ATransportFailureOpensTheLoginAndTheRequestIsResentAfterIt) {
    fake->Script(Url(kPath), FakeHttpAnswer::Unreachable());
    fake->Script(Url(kPath), Ok({{"success", true}, {"n", 1}}));
    std::vector<Json> got;
    {
        testing_support::ExpectLog failed(engine::LogLevel::Error, "State: ConnectionTimedOut");
        Request(kPath, got);
        ASSERT_TRUE(RunUntil([&] { return !got.empty(); }, engine::HttpRequest::kDefaultConnectTimeout + 1));
    }
    ASSERT_EQ(net->caches.size(), 1u);
    EXPECT_EQ(net->caches[0].sid, 1);
    EXPECT_EQ(State(), LoginState::relogin);
    EXPECT_EQ(Tips(), English("G_327") + "(ConnectionTimedOut)");
    EXPECT_EQ(got, std::vector<Json>{nullptr});
    EXPECT_EQ(net->netErrorMsg, "Connection Timed Out!");

    // The panel waits 0.15 s from the failure.
    EXPECT_FALSE(LoginPanelOpen());
    RunFor(0.12);
    EXPECT_FALSE(LoginPanelOpen());
    RunFor(0.06);
    EXPECT_TRUE(LoginPanelOpen()) << "the login screen is asked for by name";
    EXPECT_TRUE(Tweening("redo1"));

    RunFor(1.0);
    EXPECT_EQ(SentTo(kPath), 1u) << "nothing is resent before the login";
    SetState(LoginState::success);  // what applying a login reply does
    RunFor(NetMgr::kRedoCheckSeconds + 2 * kFrame);
    EXPECT_EQ(SentTo(kPath), 2u);
    EXPECT_EQ(Toast(), English("G_307"));
    EXPECT_FALSE(Tweening("redo1"));
    RunFor(kAttempt);
    EXPECT_EQ(got, (std::vector<Json>{nullptr, Json{{"success", true}, {"n", 1}}}));
    EXPECT_TRUE(net->caches.empty());
    EXPECT_EQ(Toast(), "<no UIPointPanel>") << "the resending note goes with the answer";
}

TEST_F(NetMgrTest, EachEndingHasItsFailureTextAndStateInTheNetworkNote) {
    struct Case {
        FakeHttpAnswer answer;
        const char* state;
        std::string text;
    };
    const Case cases[] = {
        {FakeHttpAnswer::Fail(HttpRequestState::Error, "Couldn't connect to server"), "Error",
         "Request Finished with Error! Couldn't connect to server"},
        {FakeHttpAnswer::Silent(), "TimedOut", "Processing the request Timed Out!"},
        {FakeHttpAnswer::Reply(503, R"({"token":"leaked-token"})"), "Finished",
         R"(Request finished Successfully, but the server sent an error. Status Code: 503-Service Unavailable Message: {"token":"***"})"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.state);
        net->ClearCache();
        context->tweens().KillAll();
        game::VUIMgr::Instance()->Reset();
        fake = &testing_support::FakeHttpTransport::Install(context->http());
        fake->Script(Url(kPath), c.answer);
        std::vector<Json> got;
        {
            testing_support::ExpectLog failed(engine::LogLevel::Error, std::string("State: ") + c.state);
            Request(kPath, got);
            RunFor(net->timeOut + 1);
        }
        EXPECT_EQ(net->netErrorMsg, c.text);
        EXPECT_EQ(Tips(), std::string(c.state) == "Finished" ? "<no UITipsPanel>" : English("G_327") + "(" + c.state + ")");
        EXPECT_EQ(got, std::vector<Json>{nullptr});
        EXPECT_EQ(net->caches.size(), 1u);
    }
}

// Two failures within the wait: one login panel, one "redo" loop; the second request goes after the
// first one's success.
TEST_F(NetMgrTest, TwoFailuresShareOneLoginAndTheSecondGoesAfterTheFirstSuccess) {
    for (const char* path : {"player/a", "player/b"}) {
        fake->Script(Url(path), FakeHttpAnswer::Fail(HttpRequestState::Error, "down"));
        fake->Script(Url(path), Ok({{"success", true}, {"r", std::string(path).substr(7)}}));
    }
    std::vector<Json> a, b;
    {
        testing_support::ExpectLog failed(engine::LogLevel::Error, "Response from", 2);
        Request("player/a", a);
        RunFor(0.06);
        Request("player/b", b);
        RunFor(kAttempt);
    }
    ASSERT_EQ(net->caches.size(), 2u);
    EXPECT_EQ(net->caches[0].sid, 1);
    EXPECT_EQ(net->caches[1].sid, 2);
    RunFor(NetMgr::kLoginPanelDelay);
    EXPECT_TRUE(LoginPanelOpen());
    EXPECT_TRUE(Tweening("redo1"));
    EXPECT_FALSE(Tweening("redo2")) << "a failure within the wait gets no login of its own";

    SetState(LoginState::success);
    RunFor(4 * kAttempt);
    EXPECT_EQ(SentTo("player/a"), 2u);
    EXPECT_EQ(SentTo("player/b"), 2u);
    EXPECT_EQ(a.back(), (Json{{"success", true}, {"r", "a"}}));
    EXPECT_EQ(b.back(), (Json{{"success", true}, {"r", "b"}}));
    EXPECT_TRUE(net->caches.empty());
}

// The server's message for the player: shown exactly as written (its markup is not ours), nothing
// is held, the callback is never called; a held request stays as it was.
TEST_F(NetMgrTest, AMessageOfTheServerIsShownAsPlainTextAndNeverCalledBack) {
    const std::string message = "<color=red>Closed</color> for maintenance until 10:00";
    fake->Script(Url(kPath), Message(message));
    std::vector<Json> got;
    Request(kPath, got);
    RunFor(1.0);
    EXPECT_EQ(Toast(), message);
    auto toast = game::VUIMgr::Instance()->GetPanel<game::PointPanelCtrl>(game::kPointPanelName);
    ASSERT_TRUE(toast);
    EXPECT_FALSE(toast->textPoint->supportRichText);
    EXPECT_FALSE(toast->btnClose->gameObject().activeSelf());
    EXPECT_TRUE(got.empty());
    EXPECT_TRUE(net->caches.empty());
    EXPECT_EQ(State(), LoginState::success);

    // A resend that is answered with a message keeps the request held, its count as it was.
    fake->Script(Url("player/held"), FakeHttpAnswer::Fail(HttpRequestState::Error, "down"));
    fake->Script(Url("player/held"), Message("Later"));
    {
        testing_support::ExpectLog failed(engine::LogLevel::Error, "Response from");
        Request("player/held", got);
        RunFor(kAttempt);
    }
    ASSERT_EQ(net->caches.size(), 1u);
    SetState(LoginState::success);
    RunFor(kAttempt + NetMgr::kLoginPanelDelay + NetMgr::kRedoCheckSeconds);
    EXPECT_EQ(SentTo("player/held"), 2u);
    EXPECT_EQ(Toast(), "Later");
    ASSERT_EQ(net->caches.size(), 1u);
    EXPECT_EQ(net->RedoCount(net->caches[0].sid), 1);
    EXPECT_EQ(got, std::vector<Json>{nullptr});
}

// A reply that does not decipher is not a reply: the request is held and the login opens; nothing
// escapes the task.
TEST_F(NetMgrTest, AReplyThatDoesNotDecipherCountsAsUnanswered) {
    struct Case {
        const char* label;
        std::string body;
    };
    const Case cases[] = {
        {"not Base64", "%%%"},
        {"another key", protocol::EncipherJson(Json{{"success", true}}, "another-key-0000").value_or("")},
        {"not JSON", protocol::Encipher("{\"success\": tru", kFixedKey).value_or("")},
        {"not an object", protocol::Encipher("[1, 2]", kFixedKey).value_or("")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        net->ClearCache();
        context->tweens().KillAll();
        SetState(LoginState::success);
        fake->Script(Url(kPath), FakeHttpAnswer::Reply(200, c.body, {{"errcode", "0001"}}));
        std::vector<Json> got;
        {
            testing_support::ExpectLog failed(engine::LogLevel::Error, "does not decipher");
            Request(kPath, got);
            RunFor(kAttempt);
        }
        EXPECT_EQ(got, std::vector<Json>{nullptr});
        EXPECT_EQ(net->caches.size(), 1u);
        EXPECT_EQ(State(), LoginState::relogin);
        EXPECT_EQ(net->errcode, "");
    }
}

// Exchanges that end together are each handled by their own code.
TEST_F(NetMgrTest, ExchangesThatEndTogetherKeepTheirOwnCodes) {
    fake->Script(Url("player/a"), Reply("0002"));
    fake->Script(Url("player/b"), Reply("0004"));
    std::vector<Json> a, b;
    {
        testing_support::ExpectLog failed(engine::LogLevel::Error, "Response from", 2);
        Request("player/a", a);
        Request("player/b", b);
        RunFor(kAttempt);
    }
    EXPECT_EQ(a, std::vector<Json>{nullptr});
    EXPECT_EQ(b, std::vector<Json>{nullptr});
    ASSERT_EQ(net->caches.size(), 1u) << "the message drops its request, the lost session holds its own";
    EXPECT_EQ(net->caches[0].url, Url("player/b"));
    EXPECT_EQ(State(), LoginState::relogin);
}

// Hold ids run from 1 to 1000 and wrap, skipping ids still held; with every id held a new failure
// is dropped, never put in another's place.
TEST_F(NetMgrTest, HoldIdsWrapSkipIdsInUseAndNeverOverwrite) {
    fake->SetDefault(FakeHttpAnswer::Fail(HttpRequestState::Error, "down"));
    auto fail = [&](std::vector<Json>& into) {
        testing_support::ExpectLog failed(engine::LogLevel::Error, "Response from");
        Request(kPath, into);
        RunFor(kAttempt);
    };
    std::vector<Json> got;
    net->total = 1000;
    fail(got);
    ASSERT_EQ(net->caches.size(), 1u);
    EXPECT_EQ(net->caches.back().sid, 1) << "after 1000 comes 1";

    net->total = 1000;
    fail(got);
    EXPECT_EQ(net->caches.back().sid, 2) << "1 is still held";

    net->caches.clear();
    for (int sid = 1; sid <= NetMgr::kMaxHoldId; ++sid) net->caches.push_back({sid, Url("player/old"), "{}", "Old"});
    {
        testing_support::ExpectLog dropped(engine::LogLevel::Error, "all 1000 hold ids are in use");
        fail(got);
    }
    EXPECT_EQ(net->caches.size(), 1000u);
    for (const auto& held : net->caches) ASSERT_EQ(held.url, Url("player/old")) << held.sid;
    EXPECT_EQ(got, std::vector<Json>(3, nullptr));
}

// The re-login panel, when it must open again, is made afresh; above the rename panel it sorts on
// top.
TEST_F(NetMgrTest, TheLoginPanelOpensAfreshAndAboveTheRenamePanel) {
    auto* ui = game::VUIMgr::Instance();
    auto first = ui->Show(game::kLoginPanelName, game::UIType::PopUp);
    ASSERT_TRUE(first);
    Util::ShowRenamePanel();
    fake->Script(Url(kPath), Reply("0004"));
    std::vector<Json> got;
    {
        testing_support::ExpectLog failed(engine::LogLevel::Error, "Response from");
        Request(kPath, got);
        RunFor(kAttempt);
    }
    EXPECT_FALSE(first) << "the open panel was closed";
    RunFor(NetMgr::kLoginPanelDelay);
    auto panel = ui->Get(game::kLoginPanelName);
    ASSERT_TRUE(panel);
    auto canvas = panel->GetComponent<engine::ui::Canvas>();
    ASSERT_TRUE(canvas);
    EXPECT_TRUE(canvas->overrideSorting);
    EXPECT_EQ(canvas->sortingOrder, NetMgr::kLoginPanelOverRenameOrder);
}

// Faults of ownership -----------------------------------------------------------------------------

// The requests held for one account never go out under another's session.
TEST_F(NetMgrTest, HeldRequestsBelongToTheAccountThatMadeThem) {
    game::UserData::Get().userId = 7;
    fake->SetDefault(FakeHttpAnswer::Fail(HttpRequestState::Error, "down"));
    std::vector<Json> got;
    auto holdOne = [&] {
        testing_support::ExpectLog failed(engine::LogLevel::Error, "Response from");
        Request(kPath, got);
        RunFor(kAttempt + NetMgr::kLoginPanelDelay);
    };

    // The back-to-top reset forgets them, and their wait for the login ends.
    holdOne();
    ASSERT_EQ(net->caches.size(), 1u);
    EXPECT_TRUE(Tweening("redo1"));
    context->facade().SendNotification(game::kBackToTopNotification);
    EXPECT_TRUE(net->caches.empty());
    EXPECT_FALSE(Tweening("redo1"));

    // A login reply for the same player keeps them; for another, they go.
    holdOne();
    ASSERT_EQ(net->caches.size(), 1u);
    const std::string loginUrl = Url(protocol::paths::kLogin);
    fake->Script(loginUrl, Ok({{"success", true}, {"user", {{"id", 7}}}}));
    fake->Script(loginUrl, Ok({{"success", true}, {"user", {{"id", 8}}}}));
    std::vector<Json> logins;
    net->LoginByCorvane(Recorder(logins));
    RunFor(kAttempt);
    ASSERT_EQ(logins.size(), 1u);
    EXPECT_EQ(net->caches.size(), 1u) << "player 7 again";
    SetState(LoginState::relogin);
    net->LoginByCorvane(Recorder(logins));
    RunFor(kAttempt);
    ASSERT_EQ(logins.size(), 2u);
    EXPECT_TRUE(net->caches.empty()) << "player 8 does not send player 7's requests";
    SetState(LoginState::success);
    RunFor(1.0);
    EXPECT_EQ(SentTo(kPath), 2u) << "nothing was resent";
}

// A resend under way when its request is forgotten does not bring it back when it fails, nor does
// it take the account that is signed in by then.
TEST_F(NetMgrTest, ARequestForgottenDuringItsResendIsNotHeldAgain) {
    game::UserData::Get().userId = 7;
    fake->Script(Url(kPath), FakeHttpAnswer::Fail(HttpRequestState::Error, "down"));
    fake->Script(Url(kPath), FakeHttpAnswer::Fail(HttpRequestState::Error, "still down").After(0.5));
    std::vector<Json> got;
    testing_support::ExpectLog failed(engine::LogLevel::Error, "Response from", 2);
    Request(kPath, got);
    RunFor(kAttempt + NetMgr::kLoginPanelDelay);
    ASSERT_EQ(net->caches.size(), 1u);
    SetState(LoginState::success);
    ASSERT_TRUE(RunUntil([&] { return SentTo(kPath) == 2; }, 1.0));
    context->facade().SendNotification(game::kBackToTopNotification);
    game::UserData::Get().userId = 8;
    RunFor(1.0);
    EXPECT_EQ(got, std::vector<Json>(2, nullptr));
    EXPECT_TRUE(net->caches.empty());
    EXPECT_EQ(net->total, 1) << "no hold id was given out again";
}

// A held request's callback dies with its owner; the request itself is still resent.
TEST_F(NetMgrTest, AHeldRequestsCallbackGoesWithItsOwner) {
    fake->Script(Url(kPath), FakeHttpAnswer::Fail(HttpRequestState::Error, "down"));
    fake->Script(Url(kPath), Ok({{"success", true}}));
    std::vector<Json> got;
    {
        testing_support::ExpectLog failed(engine::LogLevel::Error, "Response from");
        Request(kPath, got);
        RunFor(kAttempt + NetMgr::kLoginPanelDelay);
    }
    engine::Destroy(asker);
    SetState(LoginState::success);
    RunFor(2 * kAttempt);
    EXPECT_EQ(SentTo(kPath), 2u);
    EXPECT_TRUE(net->caches.empty());
    EXPECT_EQ(got, std::vector<Json>{nullptr}) << "not called once its owner was gone";
}

// Plain HTTP goes to this machine only, except in a debug build; remote slots are HTTPS.
TEST_F(NetMgrTest, PlainHttpOnlyToThisMachineOrInADebugBuild) {
    struct Case {
        const char* label;
        std::string base;
        bool debug;
        bool sent;
    };
    const Case cases[] = {
        {"a remote plain address", "http://game.test/", false, false},
        {"a remote plain address, debug build", "http://game.test/", true, true},
        {"this machine", "http://127.0.0.1:8080/", false, true},
        {"a remote HTTPS address", "https://game.test/", false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        Restart(Build(c.base, c.debug));
        fake->SetDefault(Ok({{"success", true}}));
        std::vector<Json> got;
        {
            std::optional<testing_support::ExpectLog> refused;
            if (!c.sent) refused.emplace(engine::LogLevel::Error, "Response from");
            net->EncryRequest(NetMgr::Url(kPath), "{}", Recorder(got), "Test");
            RunFor(kAttempt);
        }
        EXPECT_EQ(fake->requests().size(), c.sent ? 1u : 0u);
        ASSERT_EQ(got.size(), 1u);
        EXPECT_EQ(got[0].is_null(), !c.sent);
    }
}

// The log: bodies and replies masked wherever the secrets sit; neither request key ever written.
TEST_F(NetMgrTest, TheLogMasksSecretsThroughTheWholeTreeAndNeverHoldsAKey) {
    game::UserData::Get().myToken = "session-token-77";
    const Json body = {{"uid", 7},
                       {"device", {{"imei", "356938035643809"}, {"oaid", "oaid-secret-1"}, {"ip", "10.1.2.3"}}},
                       {"list", Json::array({Json{{"token", "nested-token-9"}}})}};
    const Json reply = {{"success", true},
                        {"data", {{"token", "reply-token-5"}, {"key", kSessionKey}, {"idCard", "110101199003070011"}}},
                        {"user", {{"id", 7}, {"mac", "AA:BB:CC:DD:EE:FF"}}}};
    fake->Script(Url(kPath), Ok(reply));
    fake->Script(Url(kPath), Ok(reply, kSessionKey));
    std::vector<Json> got;
    net->EncryRequest(Url(kPath), engine::WriteJson(body), Recorder(got), "TestRequest");
    RunFor(kAttempt);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0], reply) << "the caller gets the reply whole";
    EXPECT_GE(LineCount("[TestRequest] <color=#EBFF4A>Response from " + Url(kPath)), 1);
    for (const char* secret : {"356938035643809", "oaid-secret-1", "10.1.2.3", "nested-token-9", "reply-token-5",
                               "110101199003070011", "AA:BB:CC:DD:EE:FF", "session-token-77"})
        EXPECT_EQ(LineCount(secret), 0) << secret;
    EXPECT_EQ(LineCount(kSessionKey), 0);
    EXPECT_EQ(LineCount(kFixedKey), 0);
    EXPECT_GE(LineCount("\"token\":\"***\""), 1);
    EXPECT_GE(LineCount("\"key\":\"***\""), 1);

    // The session key in force for the next request stays out of the log as well.
    ASSERT_TRUE(game::GlobalData::Get().SetAesKey(kSessionKey));
    net->EncryRequest(Url(kPath), engine::WriteJson(body), Recorder(got), "TestRequest");
    RunFor(kAttempt);
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[1], reply);
    EXPECT_EQ(LineCount(kSessionKey), 0);
}

}  // namespace
}  // namespace startup_flow
