// The game requests on the scripted transport: for fixed inputs and session records, the exact
// body each request function sends (deciphered under the session key, byte for byte), its address
// and its log tag; a progress text that the server could not read is never sent; a failed
// request is held like any other.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "framework/managers/GlobalMgr.h"
#include "net/NetFixture.h"
#include "net/ThirdPartySDK.h"
#include "protocol/GameRequests.h"

namespace startup_flow {
namespace {

using engine::HttpRequestState;
using engine::Json;
using game::NetMgr;
using game::UserData;
using protocol::SectionPlace;

// Seconds that cover sending, answering and the client's look at the result, which it takes every
// 0.1 s.
constexpr double kAttempt = 0.25;

// Starts each test inside a session, so bodies are enciphered under kSessionKey and not under the
// fixed key that the login uses.
class NetMgrRequestsTest : public NetFixture {
protected:
    // NetFixture is constructed first, so the scripted transport is already there to be given its
    // default answer. The work sits in a void function because gtest's fatal assertions cannot be
    // used directly in a constructor.
    NetMgrRequestsTest() { SessionOf(1000); }

    // A player signed in on the expansion set, through the SDK, wearing title 3 and seal 2, avatar
    // 5, showing three achievements.
    void SessionOf(int player) {
        // These values come back in the expected bodies: the name as "username", title, seal and
        // avatar as "title", "stamp" and "head", and the three achievements joined by dashes as
        // "A1-B2-C3". Changing one here means changing the bodies that carry it.
        UserData& user = UserData::Get();
        user.userId = player;
        user.userName = "Joiner";
        user.myToken = "session-token-8";
        user.userCurTitle = 3;
        user.userCurStamp = 2;
        user.head = 5;
        user.userCurAchi = {"A1", "B2", "C3"};
        game::GlobalMgr::Instance()->dlcType = 1;
        game::ThirdPartySDK::Get().platform = std::string(game::ThirdPartySDK::kPlatformCorvane);
        // The key and the default answer go together: a reply enciphered under any other key would
        // not decipher, and each request would count as failed.
        ASSERT_TRUE(game::GlobalData::Get().SetAesKey(kSessionKey));
        fake->SetDefault(Ok({{"success", true}}, kSessionKey));
    }

    // The plain text of the "json" field, as the server deciphers it.
    static std::string SentText(const engine::HttpTransfer& sent) {
        // The text is returned as deciphered and not parsed, so a comparison also catches a
        // changed key order, added spaces, or a number sent as text. A parsed comparison could
        // miss some of these.
        for (const auto& field : sent.fields)
            if (field.name == protocol::kBodyField) {
                protocol::DecipheredText text = protocol::Decipher(field.value, kSessionKey);
                // A fault is returned in angle brackets, which no expected body contains, so the
                // comparison fails and prints the reason.
                return text.ok() ? text.text : "<" + std::string(protocol::WireFaultText(text.fault)) + ">";
            }
        return "<no json field>";
    }
};

using Call = std::function<void(NetMgr&, NetMgr::ReplyCallback)>;

// Writes a progress text from two places. Each place becomes ten times its first number plus its
// second, and a dash joins them: {20, 9} and {1, 0} give "209-10", while {12, 3} and {0, 4} give
// "123-4", with no leading zero. A refused place yields a text that the request functions will not
// send, so its case fails at the request count.
std::string Section(std::vector<SectionPlace> places) { return protocol::SectionText(places).value_or("<refused>"); }

// Runs each function through the whole exchange and checks address, body, header, log line and
// callback together, so a slip in any one of them is reported under the function's name.
TEST_F(NetMgrRequestsTest, EachRequestSendsItsBodyToItsEndpoint) {
    // The call receives the client as an argument because the game is restarted before each case;
    // a client captured when the table was built would be out of date. The setup is optional and
    // changes the session record for a single case.
    struct Case {
        const char* name;  // the function, which is also the log tag
        const char* path;
        Call call;
        const char* body;
        std::function<void()> setup = {};
    };
    using R = NetMgr::ReplyCallback;
    // Key names are not uniform: a level is "id" in some bodies and "lid" in others, so they
    // cannot be swapped. Values that look empty are still sent, such as "startid":0.
    // RequestPlayerInfo sends the player asked about, 77, not the one signed in. The coin requests
    // share one address and are told apart by "type", 1 to 7. PassLevel's "isdouble" and the
    // "target" fields are not arguments of the calls.
    const Case cases[] = {
        {"RequestLevelData", "level/one", [](NetMgr& n, R r) { n.RequestLevelData(42, r); }, R"({"id":42})"},
        {"DeleteLevel", "level/delete", [](NetMgr& n, R r) { n.DeleteLevel(42, r); }, R"({"id":42,"uid":1000})"},
        {"ChallengeLevel", "level/challenge", [](NetMgr& n, R r) { n.ChallengeLevel(42, r); },
         R"({"id":42,"uid":1000})"},
        {"PassLevel", "level/pass", [](NetMgr& n, R r) { n.PassLevel(42, 17, true, r); },
         R"({"id":42,"uid":1000,"username":"Joiner","step":17,"islike":true,"isdouble":false})"},
        {"RequestPublishedLevels", "level/publishlist", [](NetMgr& n, R r) { n.RequestPublishedLevels(r); },
         R"({"uid":1000})"},
        {"RequestCollectedLevels", "level/collectlist", [](NetMgr& n, R r) { n.RequestCollectedLevels(r); },
         R"({"uid":1000})"},
        {"RequestRecommendLevels", "level/recommend", [](NetMgr& n, R r) { n.RequestRecommendLevels(2, 5, r); },
         R"({"uid":1000,"page":2,"totalpage":5})"},
        {"RequestHotLevels", "level/hotlist", [](NetMgr& n, R r) { n.RequestHotLevels(1, 0, r); },
         R"({"uid":1000,"page":1,"totalpage":0})"},
        {"RequestNewLevels", "level/newlist", [](NetMgr& n, R r) { n.RequestNewLevels(3, 6, 88, r); },
         R"({"uid":1000,"page":3,"totalpage":6,"startid":88})"},
        {"RequestNewLevels", "level/newlist", [](NetMgr& n, R r) { n.RequestNewLevels(1, 0, 0, r); },
         R"({"uid":1000,"page":1,"totalpage":0,"startid":0})"},
        {"RequestLastLevels", "level/lastlist", [](NetMgr& n, R r) { n.RequestLastLevels(Json{{"levels", {7, 3}}}, r); },
         R"({"levels":[7,3]})"},
        {"RequestPopularRankData", "level/popularrank", [](NetMgr& n, R r) { n.RequestPopularRankData(1, r); },
         R"({"uid":1000,"index":1})"},
        {"RequestHardRankData", "level/hardrank", [](NetMgr& n, R r) { n.RequestHardRankData(2, r); },
         R"({"uid":1000,"index":2})"},
        {"RequestStrengthRankData", "player/passrank", [](NetMgr& n, R r) { n.RequestStrengthRankData(3, r); },
         R"({"uid":1000,"index":3})"},
        {"CollectLevel", "level/addcollect", [](NetMgr& n, R r) { n.CollectLevel(42, r); }, R"({"lid":42,"uid":1000})"},
        {"UncollectLevel", "level/deletecollect", [](NetMgr& n, R r) { n.UncollectLevel(42, r); },
         R"({"lid":42,"uid":1000})"},
        {"RequestMyGrade", "level/mygrade", [](NetMgr& n, R r) { n.RequestMyGrade(42, r); }, R"({"lid":42,"uid":1000})"},
        {"PraiseLevel", "level/like", [](NetMgr& n, R r) { n.PraiseLevel(42, r); }, R"({"lid":42,"uid":1000})"},
        {"UploadAchievement", "level/putachieve",
         [](NetMgr& n, R r) {
             // The caller's array is the whole body: nothing is wrapped around it, and the
             // player's id is found only inside the row.
             n.UploadAchievement(Json::array({Json{{"id", 5}, {"aid", "X101"}, {"uid", 1000}, {"step", 2}, {"total", 3},
                                                   {"isfocus", true}}}),
                                 r);
         },
         R"([{"id":5,"aid":"X101","uid":1000,"step":2,"total":3,"isfocus":true}])"},
        {"RequestAchievement", "level/getachieve", [](NetMgr& n, R r) { n.RequestAchievement(r); }, R"({"uid":1000})"},
        {"RequestAchievementReward", "level/award", [](NetMgr& n, R r) { n.RequestAchievementReward("X101", r); },
         R"({"uid":1000,"aid":"X101"})"},
        {"UpdatePlayerInfo", "player/update", [](NetMgr& n, R r) { n.UpdatePlayerInfo(r); },
         R"({"uid":1000,"title":3,"stamp":2,"head":5,"achieve":"A1-B2-C3"})"},
        {"UpdatePlayerInfo", "player/update", [](NetMgr& n, R r) { n.UpdatePlayerInfo(r); },
         R"({"uid":1000,"title":-1,"stamp":-1,"head":0,"achieve":""})",
         [] {
             // The bare record: an empty achievement list becomes an empty text, and the -1 values
             // are sent as they are, not left out.
             UserData& user = UserData::Get();
             user.userCurAchi.clear();
             user.userCurTitle = -1;
             user.userCurStamp = -1;
             user.head = 0;
         }},
        {"UpdateChapterData", "player/update", [](NetMgr& n, R r) { n.UpdateChapterData(Section({{0, 0}, {0, 0}}), r); },
         R"({"uid":1000,"section":"0-0"})"},
        {"UpdateChapterData", "player/update",
         [](NetMgr& n, R r) { n.UpdateChapterData(Section({{20, 9}, {1, 0}}), r); },
         R"({"uid":1000,"section":"209-10"})"},
        {"PassCraft", "player/passcraft", [](NetMgr& n, R r) { n.PassCraft(Section({{12, 3}, {0, 4}}), 7, 4, r); },
         R"({"uid":1000,"section":"123-4","target":1,"index":7,"status":4})"},
        {"RequestServerTime", "player/gettime", [](NetMgr& n, R r) { n.RequestServerTime(r); }, R"({"uid":1000})"},
        {"RequestNotice", "player/notice", [](NetMgr& n, R r) { n.RequestNotice(r); }, R"({"uid":1000})"},
        {"RequestMails", "player/mails", [](NetMgr& n, R r) { n.RequestMails(r); }, R"({"uid":1000})"},
        {"RequestMailReward", "player/mailprize", [](NetMgr& n, R r) { n.RequestMailReward("3,4", r); },
         R"({"uid":1000,"mid":"3,4"})"},
        {"RequestQuestionnaire", "player/quiz", [](NetMgr& n, R r) { n.RequestQuestionnaire(r); }, R"({"uid":1000})"},
        {"SubmitQuestionnaire", "player/putquiz",
         [](NetMgr& n, R r) {
             // Each row becomes one object in a bare array, in the order given. An empty last
             // field still appears, as "other_answer":"".
             n.SubmitQuestionnaire({{1000, 1, "desktop1000", "2", ""}, {1000, 3, "desktop1000", "1,3", "more oak"}}, r);
         },
         R"([{"gid":1000,"questionid":1,"account":"desktop1000","answers":"2","other_answer":""},)"
         R"({"gid":1000,"questionid":3,"account":"desktop1000","answers":"1,3","other_answer":"more oak"}])"},
        {"RequestEntityShopData", "player/entity", [](NetMgr& n, R r) { n.RequestEntityShopData(r); },
         R"({"uid":1000})"},
        {"RequestPlayerInfo", "player/info", [](NetMgr& n, R r) { n.RequestPlayerInfo(77, r); }, R"({"uid":77})"},
        {"RequestChannelConfig", "player/channel", [](NetMgr& n, R r) { n.RequestChannelConfig(r); },
         R"({"uid":1000})"},
        {"InitPlayerInfo", "player/init", [](NetMgr& n, R r) { n.InitPlayerInfo(r); }, R"({"uid":1000})"},
        {"CostCoinByUnlockMap", "player/cost", [](NetMgr& n, R r) { n.CostCoinByUnlockMap(4, r); },
         R"({"uid":1000,"type":1,"index":4,"target":1})"},
        {"CostCoinByUnlockTemplate", "player/cost", [](NetMgr& n, R r) { n.CostCoinByUnlockTemplate(9, r); },
         R"({"uid":1000,"type":2,"index":9})"},
        {"CostCoinByResetSchedule", "player/cost", [](NetMgr& n, R r) { n.CostCoinByResetSchedule(0, r); },
         R"({"uid":1000,"type":3,"index":0})"},
        {"CostCoinByRename", "player/cost", [](NetMgr& n, R r) { n.CostCoinByRename("Oak \"Ada\"", r); },
         R"({"uid":1000,"type":4,"new":"Oak \"Ada\""})"},
        {"CostCoinByExchange", "player/cost", [](NetMgr& n, R r) { n.CostCoinByExchange(50, r); },
         R"({"uid":1000,"type":5,"expend":50})"},
        {"CostCoinByUnlockMaterial", "player/cost", [](NetMgr& n, R r) { n.CostCoinByUnlockMaterial(2, r); },
         R"({"uid":1000,"type":6,"index":2})"},
        {"CostCoinByUnlockFrame", "player/cost", [](NetMgr& n, R r) { n.CostCoinByUnlockFrame(1, r); },
         R"({"uid":1000,"type":7,"index":1})"},
        // The one body whose "uid" (and "platform", this build's Android number) are texts.
        {"BindThirdParty", "player/bind", [](NetMgr& n, R r) { n.BindThirdParty("wx-778", r); },
         R"({"code":"wx-778","uid":"1000","atype":"corvane","platform":"11"})"},
    };
    for (const Case& c : cases) {
        // The name alone would not identify a case, since some functions appear twice with
        // different bodies.
        SCOPED_TRACE(std::string(c.name) + " " + c.body);
        // Gives each case its own transport record, so exactly one request is expected below. The
        // session made in the constructor belonged to the game before the restart and has to be
        // made again.
        Restart(Build(kBase));
        SessionOf(1000);
        // Drops what the restart and the session setup logged, leaving only this call's lines to
        // be counted.
        recorder->lines.clear();
        // Has to come after SessionOf, which would otherwise put title 3, seal 2 and the
        // achievements back.
        if (c.setup) c.setup();
        std::vector<Json> got;
        c.call(*net, Recorder(got));
        RunFor(kAttempt);
        // Fatal, because the next line reads the first request.
        ASSERT_EQ(fake->requests().size(), 1u);
        const auto& sent = fake->requests()[0];
        EXPECT_EQ(sent.url, kBase + c.path);
        // Compared byte for byte: "uid":1000 and "uid":"1000" are different here, which matters
        // for BindThirdParty, whose id is a text.
        EXPECT_EQ(SentText(sent), c.body);
        EXPECT_EQ(sent.Header("token"), "session-token-8");
        // No key of these bodies is masked: the log shows what was sent.
        EXPECT_EQ(LineCount("[" + std::string(c.name) + "] <color=#00F8FB>Request to " + kBase + c.path +
                            "</color>\nJsonData: " + c.body),
                  1);
        // One call with the deciphered reply; a second call or a null would both fail.
        EXPECT_EQ(got, (std::vector<Json>{Json{{"success", true}}}));
    }
}

// The functions are static and build the address when called, so they need no client object but do
// depend on the current server slot.
TEST_F(NetMgrRequestsTest, EveryEndpointAddressIsTheServersBaseAndItsPath) {
    const std::pair<std::string (*)(), const char*> addresses[] = {
        {&NetMgr::LoginUrl, "user/loginfn"},
        {&NetMgr::LoginCorvaneUrl, "user/login"},
        {&NetMgr::LogoutUrl, "player/logout"},
        {&NetMgr::InitPlayerInfoUrl, "player/init"},
        {&NetMgr::PublishLevelUrl, "level/create"},
        {&NetMgr::GetLevelDataUrl, "level/one"},
        {&NetMgr::DeleteLevelUrl, "level/delete"},
        {&NetMgr::ChallengeLevelUrl, "level/challenge"},
        {&NetMgr::PassLevelUrl, "level/pass"},
        {&NetMgr::PublishedLevelsUrl, "level/publishlist"},
        {&NetMgr::CollectedLevelsUrl, "level/collectlist"},
        {&NetMgr::RecommendLevelsUrl, "level/recommend"},
        {&NetMgr::HotLevelsUrl, "level/hotlist"},
        {&NetMgr::NewLevelsUrl, "level/newlist"},
        {&NetMgr::LastLevelsUrl, "level/lastlist"},
        {&NetMgr::PopularRankUrl, "level/popularrank"},
        {&NetMgr::HardRankUrl, "level/hardrank"},
        {&NetMgr::StrengthRankUrl, "player/passrank"},
        {&NetMgr::CollectLevelUrl, "level/addcollect"},
        {&NetMgr::UncollectLevelUrl, "level/deletecollect"},
        {&NetMgr::UploadAchievementUrl, "level/putachieve"},
        {&NetMgr::GetAchievementUrl, "level/getachieve"},
        {&NetMgr::GetAchievementRewardUrl, "level/award"},
        {&NetMgr::UpdatePlayerInfoUrl, "player/update"},
        {&NetMgr::PassCraftUrl, "player/passcraft"},
        {&NetMgr::GetServerTimeUrl, "player/gettime"},
        {&NetMgr::GetMyGradeUrl, "level/mygrade"},
        {&NetMgr::PraiseUrl, "level/like"},
        {&NetMgr::NoticeUrl, "player/notice"},
        {&NetMgr::MailsUrl, "player/mails"},
        {&NetMgr::GetMailRewardUrl, "player/mailprize"},
        {&NetMgr::QuestionnaireUrl, "player/quiz"},
        {&NetMgr::SubmitQuestionnaireUrl, "player/putquiz"},
        {&NetMgr::EntityShopUrl, "player/entity"},
        {&NetMgr::GetPlayerInfoUrl, "player/info"},
        {&NetMgr::GetChannelConfigUrl, "player/channel"},
        {&NetMgr::CostCoinUrl, "player/cost"},
        {&NetMgr::BindUrl, "player/bind"},
    };
    // The base ends in a slash and the paths start without one, so the two are simply put
    // together. A path written with a leading slash would give a double one.
    for (const auto& [address, path] : addresses) EXPECT_EQ(address(), kBase + path);
    // The server-information fetch may move the current slot: every address follows it.
    net->serverUrls[0] = "https://moved.test/";
    // An address stored at startup would still show the old base here.
    EXPECT_EQ(NetMgr::CostCoinUrl(), "https://moved.test/player/cost");
}

// A progress text the server cannot read is not sent: the caller gets its null, once, after the
// call has returned (as after any failed attempt), and nothing is held.
TEST_F(NetMgrRequestsTest, AProgressTextTheServerCannotReadIsNeverSent) {
    // Each text breaks the form "number-number" in its own way: nothing at all, no dash, a missing
    // second or first number, two dashes, letters, a wrong separator, and a space before or after.
    // "1--2" and "-3" also rule out reading a dash as a minus sign.
    const char* texts[] = {"", "1000", "12-", "-3", "1--2", "a-b", "1+2", " 12", "12 "};
    using SendSection = std::function<void(NetMgr&, const std::string&, NetMgr::ReplyCallback)>;
    // Both functions that take a progress text are covered. The tag is kept beside each because
    // the refusal is logged under it.
    const std::pair<const char*, SendSection> senders[] = {
        {"[UpdateChapterData]", [](NetMgr& n, const std::string& s, NetMgr::ReplyCallback r) { n.UpdateChapterData(s, r); }},
        {"[PassCraft]", [](NetMgr& n, const std::string& s, NetMgr::ReplyCallback r) { n.PassCraft(s, 3, 2, r); }},
    };
    // The cases share one client without a restart, so the two checks after the loops speak for
    // all the combinations at once.
    for (const auto& [tag, send] : senders)
        for (const char* text : texts) {
            SCOPED_TRACE(std::string(tag) + " \"" + text + "\"");
            std::vector<Json> got;
            {
                // The error line must quote the refused text, for example [PassCraft] "12-", so
                // the log shows what was wrong.
                testing_support::ExpectLog refused(engine::LogLevel::Error, std::string(tag) + " \"" + text + "\"");
                send(*net, text, Recorder(got));
                // A caller may still be setting itself up when it makes the request, so even an
                // instant refusal is put off until the call is over.
                EXPECT_TRUE(got.empty()) << "not inside the call";
            }
            // One step is enough to deliver the null. It must arrive while the list it is recorded
            // in still exists.
            Step();
            ASSERT_EQ(got.size(), 1u);
            EXPECT_TRUE(got[0].is_null());
            // Runs for the length of a real attempt, to show that the refusal does not call back a
            // second time.
            RunFor(kAttempt);
            EXPECT_EQ(got.size(), 1u);
        }
    // The default answer is a success, so a text that slipped through would have been sent and
    // would show up here.
    EXPECT_TRUE(fake->requests().empty());
    EXPECT_TRUE(net->caches.empty());
}

// The request functions use the ordinary exchange: a failed one is held with its body and tag,
// and resent as it was once the player has logged in again.
TEST_F(NetMgrRequestsTest, AFailedCoinSpendingIsHeldAndResentUnchanged) {
    // Answers for one address are used in turn: the first attempt fails in transport and the
    // resend gets the reply with the coins.
    fake->Script(Url("player/cost"), FakeHttpAnswer::Fail(HttpRequestState::Error, "down"));
    fake->Script(Url("player/cost"), Ok({{"success", true}, {"coin", 250}}, kSessionKey));
    std::vector<Json> got;
    {
        testing_support::ExpectLog failed(engine::LogLevel::Error, "[CostCoinByExchange] <color=#EBFF4A>Response from");
        net->CostCoinByExchange(50, Recorder(got));
        RunFor(kAttempt);
    }
    ASSERT_EQ(got.size(), 1u);
    EXPECT_TRUE(got[0].is_null());
    // Fatal, because the held entry is read next.
    ASSERT_EQ(net->caches.size(), 1u);
    // The log tag is held with the request, so the resend is logged under the same name as the
    // first attempt.
    EXPECT_EQ(net->caches[0].method, "CostCoinByExchange");
    // The body is held as plain JSON text, before enciphering, with the amount as it was when the
    // call was made.
    EXPECT_EQ(net->caches[0].json, R"({"uid":1000,"type":5,"expend":50})");

    // Stands in for a completed login; until the state is success, the held request stays where it
    // is.
    SetState(game::LoginState::success);
    // Adds up the longest path: the delay before the login panel, several rounds of the check for
    // a finished login, then the resent exchange itself.
    RunFor(NetMgr::kLoginPanelDelay + 3 * NetMgr::kRedoCheckSeconds + kAttempt);
    auto sent = fake->RequestsTo(Url("player/cost"));
    // The first attempt and a single resend. A third would spend the coins once more.
    ASSERT_EQ(sent.size(), 2u);
    // Compares the deciphered texts, so the resend has to repeat the amount and the player
    // exactly.
    EXPECT_EQ(SentText(sent[1]), SentText(sent[0]));
    // The same callback runs twice, first with null and then with the reply, so a caller must not
    // take the null as the final word.
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[1]["coin"], 250);
    // An answered request leaves the held list; otherwise the next success would send it again.
    EXPECT_TRUE(net->caches.empty());
}

}  // namespace
}  // namespace startup_flow
