// The exchanges beside the game-server transport, on the scripted HTTP transport: the
// server-information file and the server it names, the anti-addiction reports with their
// tokens and what their answers do, and the content-safety checks with their signature and
// results.
#include <gtest/gtest.h>

#include <cctype>
#include <optional>
#include <string>
#include <vector>

#include "framework/util/UtilCipher.h"
#include "net/NetFixture.h"
#include "protocol/PublisherServices.h"

namespace startup_flow {
namespace {

using engine::HttpRequestState;
using engine::Json;
using game::NetMgr;
using testing_support::FakeHttpAnswer;

// Seconds of simulated running granted to one exchange. A scripted answer is expected well within
// it, while a silent service is not yet given up on, so a result still missing after this time
// counts as no callback.
constexpr double kAttempt = 0.25;
// The transport is scripted and queried by whole URL, so this text must equal, character for
// character, the address the code under test asks for.
const std::string kInfoUrl = std::string(game::BundleVersion::kDefaultUpdateHost) + "/qorvel/corvane/server_info.dis";
const std::string kWallowHost(game::BundleVersion::kDefaultWallowHost);
// Objects at namespace scope in one file are initialised in the order they are written, so the
// host has to stand above the addresses built from it.
const std::string kLoginReportUrl = kWallowHost + "/gameproxy/api/wallow/login_report";
const std::string kLogoutReportUrl = kWallowHost + "/gameproxy/api/wallow/logout_report";
const std::string kSafetyHost(game::BundleVersion::kDefaultSafetyHost);
const std::string kNicknameUrl = kSafetyHost + "/common/sensitive/detection/nickname";
const std::string kTextUrl = kSafetyHost + "/common/sensitive/detection/text";

class NetServicesTest : public NetFixture {
protected:
    // A signed-in player of the publisher: a guest unless told otherwise.
    void SignedIn(bool guest, int adult) {
        // These are process-wide singletons, so the values outlast this call. A test that restarts
        // and then reports or checks calls SignedIn again after the Restart.
        game::UserData& user = game::UserData::Get();
        user.userId = 4321;
        user.userName = "Ada";
        user.isGuest = guest;
        user.adult = adult;
        user.idCard = "id-card-secret";
        user.channelNo = "desktop";
        game::UserData::Corvane::Get().gameCode = "joinery";
        // The age is text in the login data and reaches the report form unchanged as "16".
        user._loginData = Json{{"age", "16"}};
        game::GlobalData::Get().devInfo.imei = "imei-1";
        game::GlobalData::Get().devInfo.ip = "10.0.0.2";
    }
    // Turns the sent form into plain name and value pairs, kept in sending order. Comparing the
    // vectors therefore also catches a swapped, missing, extra or repeated field.
    static std::vector<std::pair<std::string, std::string>> Fields(const engine::HttpTransfer& sent) {
        std::vector<std::pair<std::string, std::string>> out;
        for (const auto& f : sent.fields) out.emplace_back(f.name, f.value);
        return out;
    }
    // Works out a digest apart from the token and signature code under test. Lowering the letters
    // makes the comparison independent of the case Util writes, and the cast to unsigned char is
    // needed because tolower is undefined for negative char values.
    static std::string LowerMd5(const std::string& text) {
        std::string digest = game::Util::GetMD5HashFromString(text);
        for (char& c : digest) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        return digest;
    }
    // Gives an HTTP 200, so success or refusal is decided by the JSON inside and not by the HTTP
    // status.
    static FakeHttpAnswer Service(const Json& answer) { return FakeHttpAnswer::Reply(200, engine::WriteJson(answer)); }

    // Three outcomes are kept apart: true, false, and nullopt when the callback did not run within
    // kAttempt. A comparison with false therefore fails if the callback never came.
    std::optional<bool> Fetch() {
        std::optional<bool> result;
        net->GetVersionConfig(engine::OwnerToken(asker), [&result](bool ok) { result = ok; });
        RunFor(kAttempt);
        return result;
    }
    // Every callback is collected, not just the last, so comparing with a one-element vector
    // proves that the check answered exactly once within kAttempt.
    std::vector<int> Check(bool nickname, std::string text) {
        std::vector<int> results;
        game::Callback<int> done(asker, [&results](const int& r) { results.push_back(r); });
        if (nickname)
            net->CheckNickname(std::move(text), done);
        else
            net->CheckContent(std::move(text), done);
        RunFor(kAttempt);
        return results;
    }
};

// The entry of this build's version, else "default", becomes the current slot's address, and only
// an address the whole run may safely use.
TEST_F(NetServicesTest, TheServerInformationNamesTheServerOfThisVersion) {
    struct Case {
        const char* name;
        std::string file;
        int version;
        bool debug;
        std::optional<std::string> server;  // nullopt: refused, nothing changes
    };
    const std::string both = R"({"107": "https://a.example.com", "default": "https://b.example.com:8443"})";
    const Case cases[] = {
        {"its own entry", both, 107, false, "https://a.example.com/"},
        {"no entry of its own", both, 108, false, "https://b.example.com:8443/"},
        {"plain http to this machine", R"({"default": "http://127.0.0.1:9000"})", 1, false, "http://127.0.0.1:9000/"},
        {"plain http elsewhere", R"({"default": "http://b.example.com"})", 1, false, std::nullopt},
        {"plain http in a debug build", R"({"default": "http://b.example.com"})", 1, true, "http://b.example.com/"},
        {"no scheme", R"({"default": "b.example.com"})", 1, true, std::nullopt},
        {"a local file", R"({"default": "file:///etc"})", 1, true, std::nullopt},
        {"an entry that is no text", R"({"default": 7})", 1, false, std::nullopt},
        {"neither entry", R"({"106": "https://a.example.com"})", 107, false, std::nullopt},
        {"not JSON", "<html>", 1, false, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        game::BundleVersion build = Build(kBase, c.debug);
        // The version has to be set before Restart, which takes the build and starts the run from
        // it.
        build.version = c.version;
        Restart(build);
        fake->Script(kInfoUrl, FakeHttpAnswer::Reply(200, c.file));
        // The expectation exists only for refused rows and must be in place before Fetch, because
        // the error is logged while the fetch runs. It stays until the end of this pass of the
        // loop.
        std::optional<testing_support::ExpectLog> refused;
        if (!c.server) refused.emplace(engine::LogLevel::Error, "[GetVersionConfig]");
        EXPECT_EQ(Fetch(), c.server.has_value());
        // A refused file must leave the address at kBase, the one the run started with.
        EXPECT_EQ(NetMgr::ServerUrl(), c.server.value_or(kBase));
        // The version is asked of the new server at once.
        EXPECT_EQ(fake->RequestsTo(c.server.value_or(kBase) + "setting/version").size(), c.server ? 1u : 0u);
    }
}

// A transport failure and an HTTP error both have to reach the caller as false, since a caller
// left without a callback would wait forever. Neither may disturb the current address.
TEST_F(NetServicesTest, AFetchThatIsNotAnsweredReportsFalse) {
    for (FakeHttpAnswer answer : {FakeHttpAnswer::Fail(HttpRequestState::Error, "Could not resolve host"),
                                  FakeHttpAnswer::Reply(404, "no such file")}) {
        Restart(Build(kBase));
        fake->Script(kInfoUrl, answer);
        EXPECT_EQ(Fetch(), false);
        EXPECT_EQ(NetMgr::ServerUrl(), kBase);
    }
}

// The login report of a guest or a minor: the form in its order, the token the service checks,
// and what its answer does to the play.
TEST_F(NetServicesTest, TheLoginReportEndsThePlayOnlyWhenNoTimeIsLeft) {
    struct Case {
        const char* name;
        FakeHttpAnswer answer;
        bool endsPlay;
        const char* tips;  // "" none
    };
    // Play ends when usableTime is zero or less, whether given as a number or as text, and a
    // missing status counts as success. A status of 1 makes the same zero harmless, and a missing
    // usableTime is not read as zero. When the service can't be reached or answers 500, the player
    // sees a tip but plays on.
    const Case cases[] = {
        {"no time left", Service({{"status", 0}, {"data", {{"usableTime", 0}}}}), true, ""},
        {"no time left, as text, no status", Service({{"data", {{"usableTime", "-5"}}}}), true, ""},
        {"two minutes left", Service({{"status", 0}, {"data", {{"usableTime", 120}}}}), false, ""},
        {"a refused report", Service({{"status", 1}, {"data", {{"usableTime", 0}}}}), false, ""},
        {"no play time given", Service({{"status", 0}, {"data", Json::object()}}), false, ""},
        {"no service", FakeHttpAnswer::Fail(HttpRequestState::Error, "refused"), false, "连接服务器失败！"},
        {"an error status", FakeHttpAnswer::Reply(500), false, "连接服务器失败！"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Restart(Build(kBase));
        // No guest, but adult is 0, so the report is due because the player is a minor.
        SignedIn(/*guest=*/false, /*adult=*/0);
        // Set to true beforehand so that the later check can see it fall to false when the play
        // ends, and stay true otherwise.
        game::GlobalData::Get().getTimeLogin = true;
        fake->Script(kLoginReportUrl, c.answer);
        net->LoginReport();
        RunFor(kAttempt);
        const auto sent = fake->RequestsTo(kLoginReportUrl);
        ASSERT_EQ(sent.size(), 1u);
        // The members are filled by position, so their order matters. The token starts empty
        // because it is computed from the others on the next step.
        protocol::WallowLoginReport report{"id-card-secret", "joinery", "16", "0", "4321",
                                           kBase + "/offline/notify", "corvane", ""};
        report.token = protocol::WallowLoginToken(report, protocol::PublisherServiceSettings::kDefaultReportKey);
        // Pins the token's recipe by hand: age, game, ID card, isFast and then the key, which is
        // not the order of the form. The gid, the notify address and the company do not enter it.
        EXPECT_EQ(report.token, LowerMd5(std::string("16joinery") + "id-card-secret" + "0" +
                                                                 std::string(protocol::PublisherServiceSettings::kDefaultReportKey)));
        // The notify address carries a double slash because kBase already ends in one and
        // "/offline/notify" begins with one. It is spelled out so that tidying either side shows
        // up here.
        const std::vector<std::pair<std::string, std::string>> expected = {
            {"idCard", report.idCard}, {"game", "joinery"},   {"age", "16"},        {"isFast", "0"},
            {"gid", "4321"},           {"notifyUrl", "https://game.test//offline/notify"}, {"company", "corvane"},
            {"token", report.token}};
        EXPECT_EQ(Fields(sent[0]), expected);
        EXPECT_EQ(game::VUIMgr::Instance()->IsActive(game::kAntiAddictedPanelName), c.endsPlay);
        EXPECT_EQ(game::GlobalData::Get().getTimeLogin, !c.endsPlay);
        EXPECT_EQ(Tips(), std::string_view(c.tips).empty() ? "<no UITipsPanel>" : std::string(c.tips));
    }
    // The ID card number belongs in the form that is sent, but no recorded log line may contain
    // it.
    for (const std::string& line : recorder->lines) EXPECT_EQ(line.find("id-card-secret"), std::string::npos) << line;
}

// The logout report goes once per login; a failed one goes again at the next call; an adult who
// is no guest sends neither report.
TEST_F(NetServicesTest, TheLogoutReportGoesOncePerLoginAndAgainAfterAFailure) {
    // A guest marked as adult still has to report, so being a guest is enough by itself.
    SignedIn(/*guest=*/true, /*adult=*/1);
    // Two answers queued for one address are used in turn: the first request fails, the second
    // succeeds.
    fake->Script(kLogoutReportUrl, FakeHttpAnswer::Fail(HttpRequestState::Error, "refused"));
    fake->Script(kLogoutReportUrl, Service({{"status", 0}, {"data", Json::object()}}));
    net->LogoutReport();
    // Called before any time has run, so the first report is still under way and this call must
    // send nothing.
    net->LogoutReport();
    RunFor(kAttempt);
    EXPECT_EQ(fake->RequestsTo(kLogoutReportUrl).size(), 1u) << "the second call waits for the first";
    EXPECT_FALSE(net->IsLogoutReport()) << "the failure lets the next call try again";
    net->LogoutReport();
    RunFor(kAttempt);
    // The report has succeeded by now, so this call must send nothing. Four calls in all thus make
    // two requests.
    net->LogoutReport();
    RunFor(kAttempt);
    const auto sent = fake->RequestsTo(kLogoutReportUrl);
    ASSERT_EQ(sent.size(), 2u);
    protocol::WallowLogoutReport report{"id-card-secret", "joinery", "4321", "corvane", ""};
    report.token = protocol::WallowLogoutToken(report, protocol::PublisherServiceSettings::kDefaultReportKey);
    const std::vector<std::pair<std::string, std::string>> expected = {
        {"idCard", "id-card-secret"}, {"game", "joinery"}, {"gid", "4321"}, {"company", "corvane"}, {"token", report.token}};
    // The retry has to carry the whole form again, token included.
    EXPECT_EQ(Fields(sent[1]), expected);
    EXPECT_TRUE(net->IsLogoutReport());

    // The restart also empties the list of requests. Without that, the two logout reports above
    // would make the final check fail.
    Restart(Build(kBase));
    SignedIn(/*guest=*/false, /*adult=*/1);
    net->LoginReport();
    net->LogoutReport();
    RunFor(kAttempt);
    EXPECT_TRUE(fake->requests().empty());
}

// The check's body in its order with its signature, and the three results.
TEST_F(NetServicesTest, TheContentSafetyCheckGivesPassedRejectedOrNoVerdict) {
    SignedIn(/*guest=*/false, /*adult=*/1);
    fake->Script(kNicknameUrl, Service({{"status", 0}, {"data", {{"code", "1"}}}}));
    EXPECT_EQ(Check(true, "Tess"), std::vector<int>{NetMgr::kSafetyPassed});
    const auto sent = fake->RequestsTo(kNicknameUrl);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].bodyKind, engine::HttpBodyKind::Raw);
    EXPECT_EQ(sent[0].Header("Content-Type"), "application/json");
    EXPECT_EQ(sent[0].Header("Accept"), "application/json");
    // The signature covers the game code, the user id and the suffix, here "joinery" followed by
    // "4321". The checked text is not part of it.
    const std::string sign = LowerMd5(
        std::string("joinery4321") + std::string(protocol::PublisherServiceSettings::kDefaultSafetySuffix));
    // The body is compared as text, so the order of keys and the kind of each value count: zone is
    // the string "1", while os is the number 1. For a nickname check, nickName and content both
    // hold the proposed name, not the signed-in name "Ada".
    EXPECT_EQ(sent[0].body, R"({"channelId":"desktop","game":"joinery","sid":"4321","imei":"imei-1","zone":"1","os":1,)"
                            R"("nickName":"Tess","gid":"4321","gameLevel":"1","server":"昵称修改","content":"Tess",)"
                            R"("ip":"10.0.0.2","isYd":2,"isReturnWord":0,"isReplace":1,"sign":")" +
                                sign + "\"}");

    struct Case {
        const char* name;
        FakeHttpAnswer answer;
        int result;
        const char* toast;  // "" none
    };
    // Only code "1" passes; another code, a missing code or a body that is not JSON is a
    // rejection, even with HTTP 502. No verdict comes from a non-zero status, whose number and
    // message are shown with the tags left as they are, or from a transport failure, which shows
    // no toast.
    const Case cases[] = {
        {"passed", Service({{"status", 0}, {"data", {{"code", "1"}}}}), NetMgr::kSafetyPassed, ""},
        {"rejected", Service({{"status", 0}, {"data", {{"code", "2"}}}}), NetMgr::kSafetyRejected, ""},
        {"no code", Service({{"status", 0}}), NetMgr::kSafetyRejected, ""},
        {"the service's refusal", Service({{"status", 5}, {"message", "<b>busy</b>"}}), NetMgr::kSafetyFailed,
         "5\n<b>busy</b>"},
        {"an answer that is not JSON", FakeHttpAnswer::Reply(502, "<html>bad gateway</html>"), NetMgr::kSafetyRejected, ""},
        {"no service", FakeHttpAnswer::Fail(HttpRequestState::Error, "refused"), NetMgr::kSafetyFailed, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Restart(Build(kBase));
        SignedIn(/*guest=*/false, /*adult=*/1);
        fake->Script(kTextUrl, c.answer);
        std::optional<testing_support::ExpectLog> error;
        // An error line is expected only when the transport itself fails; a refusal by the service
        // reaches the player as a toast instead.
        if (c.answer.failure) error.emplace(engine::LogLevel::Error, "[ConnectSafePlatform]");
        EXPECT_EQ(Check(false, "Cross lap"), std::vector<int>{c.result});
        // Using at(0) throws if nothing was sent, which fails the test instead of reading past the
        // end of an empty list.
        const auto body = engine::ParseJson(fake->RequestsTo(kTextUrl).at(0).body, "body");
        ASSERT_TRUE(body);
        EXPECT_EQ((*body)["nickName"], "Ada") << "a level name is checked under the player's name";
        EXPECT_EQ((*body)["content"], "Cross lap");
        // The server field tells the two kinds of check apart: this text for a level name, another
        // for a nickname.
        EXPECT_EQ((*body)["server"], "关卡命名");
        EXPECT_EQ(Toast(), std::string_view(c.toast).empty() ? "<no UIPointPanel>" : std::string(c.toast));
    }
}

TEST_F(NetServicesTest, ACheckWithoutAnAnswerInTenSecondsHasNoVerdict) {
    SignedIn(/*guest=*/false, /*adult=*/1);
    fake->Script(kNicknameUrl, FakeHttpAnswer::Silent());
    std::vector<int> results;
    // Called directly because Check runs for only kAttempt and would return long before the time
    // limit.
    net->CheckNickname("Tess", game::Callback<int>(asker, [&results](const int& r) { results.push_back(r); }));
    testing_support::ExpectLog error(engine::LogLevel::Error, "[ConnectSafePlatform]");
    // The two runs bracket the limit: nothing may arrive by 9.5 seconds, and exactly one result
    // must be there by 10.5.
    RunFor(9.5);
    EXPECT_TRUE(results.empty());
    RunFor(1.0);
    EXPECT_EQ(results, std::vector<int>{NetMgr::kSafetyFailed});
}

}  // namespace
}  // namespace startup_flow
