// The stand-ins of the publisher's anti-addiction and content-safety services: signed requests
// only, play time by the server's clock and the account's age group, banned words rejected.
#include <gtest/gtest.h>

#include "ServerFixture.h"
#include "protocol/PublisherServices.h"
#include "server/Clock.h"

namespace server_test {
namespace {

namespace paths = protocol::paths;
using engine::Json;
using protocol::PublisherServiceSettings;

const std::string kReportKey(PublisherServiceSettings::kDefaultReportKey);
const std::string kSuffix(PublisherServiceSettings::kDefaultSafetySuffix);

// The helpers build correctly signed requests. A test that needs a bad one changes a field or the
// token afterwards, and Report sends the result as it stands.
class PublisherServicesTest : public ServerFixture {
protected:
    // Both signing values join the remembered secrets, so the base fixture's check at the end of
    // the test also fails if a log line holds either.
    void SetUp() override {
        Remember(kReportKey);
        Remember(kSuffix);
        Start();
    }

    // The token is computed last, from a report whose other fields are already filled in. Changing
    // a field afterwards leaves a stale token unless it is signed again.
    static protocol::WallowLoginReport LoginReport(std::int64_t player, bool guest) {
        protocol::WallowLoginReport r{"93806", "joinery", "", guest ? "1" : "0", std::to_string(player),
                                      "http://127.0.0.1:1//offline/notify", std::string(protocol::kReportCompany), ""};
        r.token = protocol::WallowLoginToken(r, kReportKey);
        return r;
    }
    static protocol::WallowLogoutReport LogoutReport(std::int64_t player) {
        protocol::WallowLogoutReport r{"93806", "joinery", std::to_string(player), std::string(protocol::kReportCompany), ""};
        r.token = protocol::WallowLogoutToken(r, kReportKey);
        return r;
    }

    // Expects HTTP 200 even for a refused report, because the outcome is in the body's "status". A
    // missing or unreadable answer fails an expectation and returns null.
    Json Form(std::string_view path, const httplib::Params& fields) {
        auto result = Client().Post(std::string(path), fields);
        EXPECT_TRUE(result);
        if (!result) return nullptr;
        EXPECT_EQ(result->status, 200);
        auto json = engine::ParseJson(result->body, "test");
        EXPECT_TRUE(json && json->is_object()) << result->body;
        return json.value_or(nullptr);
    }
    Json Report(const protocol::WallowLoginReport& r) {
        return Form(paths::kWallowLoginReport, {{"idCard", r.idCard}, {"game", r.game}, {"age", r.age}, {"isFast", r.isFast},
                                                {"gid", r.gid}, {"notifyUrl", r.notifyUrl}, {"company", r.company},
                                                {"token", r.token}});
    }
    Json Report(const protocol::WallowLogoutReport& r) {
        return Form(paths::kWallowLogoutReport,
                    {{"idCard", r.idCard}, {"game", r.game}, {"gid", r.gid}, {"company", r.company}, {"token", r.token}});
    }
    // A missing "usableTime" reads as -1, which can't be mistaken for 0, the value for no time
    // left.
    std::int64_t UsableAfterLogin(std::int64_t player, bool guest = false) {
        Json answer = Report(LoginReport(player, guest));
        EXPECT_EQ(answer["status"], 0) << engine::WriteJson(answer);
        return answer["data"].value("usableTime", std::int64_t{-1});
    }

    // An empty `sign` means a correct one is computed from the game, the sid and the suffix. Any
    // other value is sent unchanged, to test a bad signature.
    Json Check(std::string_view path, const std::string& content, std::string sign = "") {
        protocol::SafetyCheckRequest r;
        r.channelId = "desktop";
        r.game = "joinery";
        r.sid = r.gid = "3";
        r.nickName = "Mina";
        r.server = "关卡命名";
        r.content = content;
        r.sign = sign.empty() ? protocol::SafetySign(r.game, r.sid, kSuffix) : sign;
        auto result = Client().Post(std::string(path), engine::WriteJson(engine::ToJson(r)), "application/json");
        EXPECT_TRUE(result);
        auto json = result ? engine::ParseJson(result->body, "test") : std::nullopt;
        EXPECT_TRUE(json);
        return json.value_or(nullptr);
    }
};

// A minor plays 90 minutes a day: what was played today is taken off at the next login, and a
// new day starts afresh; an adult is not limited.
TEST_F(PublisherServicesTest, AMinorsPlayTimeIsCountedOnTheServersClock) {
    const std::int64_t day = Server().config().settings.minorSecondsPerDay;
    ASSERT_EQ(day, 90 * 60);
    // This always moves forward, to 01:00 of the next day. The steps up to the third login add 6 h
    // 40 min and end at 07:40, so they stay within one day.
    Advance(server::DayStart(Now()) + 25 * 3600 - Now());  // one in the morning, local time
    EXPECT_EQ(UsableAfterLogin(3), day);
    Advance(30 * 60);
    EXPECT_EQ(Report(LogoutReport(3))["status"], 0);
    Advance(5 * 3600);  // not playing
    // Only the 30 minutes between login and logout count, not the five hours after: 5400 - 1800 =
    // 3600 seconds are left.
    EXPECT_EQ(UsableAfterLogin(3), day - 30 * 60);
    Advance(70 * 60);   // no logout report: the next login ends the period
    // 30 + 70 = 100 minutes exceed the 90 allowed, and the answer stops at 0 instead of going
    // negative.
    EXPECT_EQ(UsableAfterLogin(3), 0);
    // The game was killed then; the period ends with the day it began, not with the next report.
    Advance(24 * 3600);
    // The period opened at 07:40 is closed a day later. Were the hours since midnight charged to
    // the new day, they would use up its 90 minutes and the next login would get 0.
    Report(LogoutReport(3));
    EXPECT_EQ(UsableAfterLogin(3), day) << "another day";

    EXPECT_EQ(UsableAfterLogin(2), 24 * 3600) << "an adult";
    // The age group is the account's: a report that claims a guest for an adult changes nothing.
    EXPECT_EQ(UsableAfterLogin(2, true), 24 * 3600);
}

TEST_F(PublisherServicesTest, AGuestsDayIsShorter) {
    // A guest signs in with an empty account name and a device id, and the player number comes
    // from the login reply.
    Session guest = Login("", "guest", "install-42");
    EXPECT_EQ(UsableAfterLogin(guest.player, true), Server().config().settings.guestSecondsPerDay);
}

TEST_F(PublisherServicesTest, AReportWhoseTokenDoesNotVerifyChangesNothing) {
    auto forged = LoginReport(3, false);
    forged.token = protocol::WallowLoginToken(forged, std::string(32, '0'));
    auto otherAge = LoginReport(3, false);
    otherAge.age = "18";  // signed for another age
    auto otherGame = LoginReport(3, false);
    otherGame.game = "other";
    // Signed again after the change, so the token verifies and the refusal is for the game itself:
    // kBadRequest, not kBadSignature.
    otherGame.token = protocol::WallowLoginToken(otherGame, kReportKey);
    // Properly signed, but for a player number that has no account here.
    auto noPlayer = LoginReport(424242, false);
    auto logout = LogoutReport(3);
    // The replacement always differs from the original character: 'a' becomes 'b', and anything
    // else becomes 'a'.
    logout.token[0] = logout.token[0] == 'a' ? 'b' : 'a';

    // The database's change counter is read before the refused reports and compared after them, so
    // a write by any of them fails the test.
    const auto before = TotalChanges();
    EXPECT_EQ(Report(forged)["status"], protocol::service_status::kBadSignature);
    EXPECT_EQ(Report(otherAge)["status"], protocol::service_status::kBadSignature);
    EXPECT_EQ(Report(otherGame)["status"], protocol::service_status::kBadRequest);
    EXPECT_EQ(Report(noPlayer)["status"], protocol::service_status::kBadRequest);
    EXPECT_EQ(Report(logout)["status"], protocol::service_status::kBadSignature);
    // A repeated field is a malformed request, and the expected status is kBadRequest although no
    // token is sent either.
    EXPECT_EQ(Form(paths::kWallowLoginReport, {{"gid", "3"}, {"gid", "4"}})["status"], protocol::service_status::kBadRequest);
    EXPECT_TRUE(Report(forged).contains("message"));
    EXPECT_EQ(TotalChanges(), before);
}

TEST_F(PublisherServicesTest, ContentWithABannedWordIsRejected) {
    struct Case {
        std::string content;
        std::string_view code;
    };
    const Case cases[] = {{"Pine stool", protocol::safety::kPassed},
                          {"My STUPID stool", protocol::safety::kRejected},
                          {"木工外挂", protocol::safety::kRejected},
                          {"榫卯", protocol::safety::kPassed}};
    for (std::string_view path : {paths::kNicknameCheck, paths::kTextCheck}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(path) + " " + c.content);
            Json answer = Check(path, c.content);
            // A rejected text is still a successful check: "status" stays 0 and the verdict is in
            // the data's "code".
            EXPECT_EQ(answer["status"], 0);
            EXPECT_EQ(answer["data"]["code"], c.code);
        }
    }
    // The text is one that passes above, so only the signature can cause the refusal.
    EXPECT_EQ(Check(paths::kTextCheck, "Pine stool", std::string(32, 'f'))["status"], protocol::service_status::kBadSignature);
    // Posted directly, since Check can only send well-formed JSON. Even an unparsable body gets
    // HTTP 200, with the failure in "status".
    auto notJson = Client().Post(std::string(paths::kTextCheck), "{", "application/json");
    ASSERT_TRUE(notJson);
    EXPECT_EQ(notJson->status, 200);
    EXPECT_NE(notJson->body.find("\"status\":1"), std::string::npos);
}

}  // namespace
}  // namespace server_test
