// A login reply of the game server and the publisher SDK's sign-in answer applied to GlobalData
// and UserData: whole or not at all, the session key and the storage address only when given,
// the progress of every content set, the template unlocks, the save record changing hands, and
// the back-to-top reset.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "data/DataMgr.h"
#include "data/GameConfigs.h"
#include "data/GlobalData.h"
#include "data/LoginReply.h"
#include "data/UserData.h"
#include "engine/json/JsonText.h"
#include "engine/log/Log.h"
#include "engine/platform/Paths.h"
#include "framework/config/BundleVersion.h"
#include "framework/managers/GlobalMgr.h"
#include "framework/util/UtilCipher.h"
#include "TablesFixture.h"
#include "support/LogCapture.h"

namespace data_test {
namespace {

using engine::Json;
using engine::LogLevel;
using game::GlobalData;
using game::LoginState;
using game::UserData;
using testing_support::ExpectLog;

// A missing file is recorded as a failure and read as JSON null, so the fixture object can still
// be built. Text that is not JSON makes the parse throw.
Json FixtureJson(const std::string& name) {
    auto text = engine::ReadTextFile((TablesFixture::SourceDir() / "tests/data/fixtures" / name).string());
    EXPECT_TRUE(text) << "missing fixture " << name;
    return Json::parse(text.value_or("null"));
}

// Each test gets a new object of this class, so the fixture file is read again and no test sees
// another's changes to its copies.
class LoginApplyTest : public TablesFixture {
protected:
    // The template table has to be in before a reply is applied, because UpdateData matches the
    // unlock string against its rows. EXPECT is used since an ASSERT cannot return from a
    // constructor.
    LoginApplyTest() {
        EXPECT_TRUE(game::GameConfigs::InitNormalConfig());  // the template table
        UserData::ResetSaveData();
    }
    // The order a login takes: the session first, then the player. When SetLoginData refuses the
    // reply, UpdateData is not called, so tests that want the answer of both call them separately.
    static bool ApplyLogin(const Json& reply) { return GlobalData::SetLoginData(reply) && UserData::UpdateData(reply); }
    static std::string DownloadUrl() { return game::GlobalMgr::Instance()->downloadUrl; }

    // Constant, so a test that needs a different reply copies this one and changes the copy.
    const Json reply = FixtureJson("login_reply.json");
};

TEST_F(LoginApplyTest, LoginReplyFillsTheSessionAndThePlayer) {
    ASSERT_TRUE(GlobalData::SetLoginData(reply));
    const GlobalData& g = GlobalData::Get();
    EXPECT_EQ(g.aesKey(), "Sess10nKey-77aBc");
    EXPECT_EQ(g.revokeCount, 4);
    // The parts of the reply are kept as the JSON that came, next to the values read from them.
    EXPECT_EQ(g.loginData.data, reply["data"]);
    EXPECT_EQ(g.loginData.user, reply["user"]);
    EXPECT_EQ(g.loginData.achieves, reply["achieves"]);
    EXPECT_EQ(g.loginData.goods, reply["goods"]);
    EXPECT_EQ(g.loginData.global, reply["global"]);
    EXPECT_EQ(g.loginData.quiz, reply["quiz"]);
    EXPECT_TRUE(g.isNewyear());

    ASSERT_TRUE(UserData::UpdateData(reply));
    const UserData& u = UserData::Get();
    EXPECT_EQ(u.curLoginStatus, LoginState::success);
    // The status before this login moves here: wait after the first login, success after a second
    // one.
    EXPECT_EQ(u.lastLoginStatus, LoginState::wait);
    EXPECT_EQ(DownloadUrl(), "https://oss.joinery.example");
    EXPECT_EQ(u.myToken, "tok-8c1f2e");
    EXPECT_EQ(u.idCard, "id-553201");
    EXPECT_EQ(u.userId, 4021);
    EXPECT_EQ(u.userName, "Carpenter Lin");
    EXPECT_EQ(u.rename, 1);
    EXPECT_EQ(u.createTime, (engine::DateTime{2024, 1, 20, 9, 15, 0, 0}));
    EXPECT_EQ(u.loginTime, (engine::DateTime{2024, 3, 4, 21, 40, 12, 0}));
    // The seven numbers are compared in one list, so a failure prints them all; the expected
    // values stand in the same order.
    EXPECT_EQ((std::vector<int>{u.head, u.small, u.pub, u.pass, u.challenge, u.win, u.top}),
              (std::vector<int>{3, 2, 1, 17, 6, 4, 0}));
    EXPECT_EQ(u.curCoin, 1250);
    EXPECT_EQ(u.userCurTitle, 1);
    EXPECT_EQ(u.userTitles, "110");
    EXPECT_EQ(u.userCurStamp, 0);
    EXPECT_EQ(u.userStamps, "100");
    EXPECT_EQ(u.userMaterials, "1100");
    EXPECT_EQ(u.userFrames, "101");
    EXPECT_EQ(u.userCurAchi, (std::vector<std::string>{"A_1", "A_2"}));  // the empty slot shows nothing
    EXPECT_EQ(u.unlock, (std::vector<int>{3, 1}));

    // Templates against the table: positions, unlock conditions, and the ones unlocked.
    EXPECT_EQ(u.unlockInfo, "0101");
    // Maps the "typeid" of a template to its row key in the table, so "21" leads to template "3".
    EXPECT_EQ(u.typeIdToId, (std::map<std::string, std::string>{{"11", "1"}, {"12", "2"}, {"21", "3"}, {"22", "4"}}));
    ASSERT_EQ(u.unlockConditions.size(), 4u);
    // Positions count from 0 while row keys start at "1", so template "2" has position 1.
    EXPECT_EQ(u.unlockConditions.at("2").idx, 1);
    EXPECT_EQ(u.unlockConditions.at("2").power, 150);
    EXPECT_EQ(u.unlockConditions.at("3").achievement, "A_2");
    // The unlock string "0101" has its ones at positions 1 and 3, which are the templates "2" and
    // "4".
    EXPECT_EQ(u.unlockDrawing, (std::vector<std::string>{"2", "4"}));
    const auto fromLogin = u.unlockDrawing;
    // Applying the same string again must rebuild the list; if it only appended, the list would
    // read 2, 4, 2, 4.
    UserData::UpdateTemplateUnlockInfo("0101");
    EXPECT_EQ(UserData::Get().unlockDrawing, fromLogin);

    // The progress: "021" and "4433" in the main set, "0" and "1" in the expansion; the save
    // record was a stranger's (no player yet), so it now belongs to this player and is written.
    const auto& save = u.saveData;
    EXPECT_EQ(save.uid, 4021);
    ASSERT_EQ(save.craftData.size(), 2u);
    // A section is two digits of chapter and one of level: "021" is chapter 2, level 1.
    EXPECT_EQ(save.craftData[0].mainTitleIdx, 2);
    EXPECT_EQ(save.craftData[0].subTitleIdx, 1);
    // Star slots count from 1, so slot 0 is skipped. A digit is one more than the stars earned:
    // "4433" gives 3, 3, 2, 2, and the fifth level, which has no digit, stays at 0.
    EXPECT_EQ(std::vector<int>(save.craftData[0].subTitleStar.begin() + 1, save.craftData[0].subTitleStar.begin() + 6),
              (std::vector<int>{3, 3, 2, 2, 0}));
    // The fourth digit exists, so the fourth level is open.
    EXPECT_EQ(save.craftData[0].subMapUnlock[4], 1);
    EXPECT_EQ(save.craftData[1].mainTitleIdx, 0);
    EXPECT_EQ(save.craftData[1].subMapUnlock[1], 1);
    // The digit "1" means open but without a star yet, so the level is unlocked above and has 0
    // stars here.
    EXPECT_EQ(save.craftData[1].subTitleStar[1], 0);
    // Read back from the file, which shows that the login wrote the record and did not only change
    // it in memory.
    auto written = files().ReadGameData<game::SaveData>();
    ASSERT_TRUE(written);
    EXPECT_EQ(written->uid, 4021);
    EXPECT_EQ(written->craftData[0].subTitleStar[3], 2);
    // The folder for custom levels carries the player's id, so it can be right only after the
    // login has supplied one.
    EXPECT_TRUE(files().customPath.ends_with("/Custom/4021/"));
}

// One value of the wrong kind refuses the reply: neither record takes anything from it.
TEST_F(LoginApplyTest, MistypedReplyIsRefusedWhole) {
    // A JSON pointer names the one value to replace in a good reply; a number in the path is a
    // list position, so /user/stage/0/1 is the section of the first content set.
    struct Case {
        const char* pointer;
        Json value;
        const char* fault;
    };
    // Not every fault is a wrong JSON type. "99999999999" has only digits but exceeds an int,
    // February 30 is no calendar day, and the keys fail by length (9 and 17 characters), by a tab,
    // by letters outside ASCII or by being a number.
    const Case cases[] = {
        {"/user/coin", "lots", "\"user\".\"coin\" is not an integer"},
        {"/user/id", 4021.5, "\"user\".\"id\" is not an integer"},
        {"/user/head", true, "\"user\".\"head\" is not an integer"},
        {"/user/title", "99999999999", "\"user\".\"title\" is not an integer"},
        {"/user/name", Json{{"first", "Lin"}}, "\"user\".\"name\" is not a text"},
        {"/user/ctime", "yesterday", "\"user\".\"ctime\" is not a date and time"},
        {"/user/pretime", "2024-02-30 10:00:00", "\"user\".\"pretime\" is not a date and time"},
        {"/user/stage", "021", "\"user\".\"stage\" is not a list"},
        {"/user/stage/0", 5, "\"user\".\"stage[0]\" is not a list"},
        {"/user/stage/0/0", "three", "\"user\".\"stage[0][0]\" (open chapters) is not an integer"},
        {"/user/stage/0/1", "0a1", "\"user\".\"stage[0][1]\" (section)"},
        {"/user/stage/1/3", "1-2", "\"user\".\"stage[1][3]\" (stars)"},
        {"/user", "{\"id\": 1}", "\"user\" is not an object"},
        {"/data/token", Json::array({"t"}), "\"data\".\"token\" is not a text"},
        {"/data/key", "short-key", "\"data\".\"key\" is not a key of 16"},
        {"/data/key", "Sess10nKey-77aBcd", "\"data\".\"key\" is not a key of 16"},
        {"/data/key", "ключключ", "\"data\".\"key\" is not a key of 16"},  // 16 bytes, not ASCII
        {"/data/key", "Sess10nKey-77a\tc", "\"data\".\"key\" is not a key of 16"},
        {"/data/key", 1234567890123456, "\"data\".\"key\" is not a key of 16"},
        {"/global", Json::array({1}), "\"global\" is not an object"},
        {"/global/6", "six", "\"global\".\"6\" is not an integer"},
        {"/global/23", "yes", "\"global\".\"23\" is not an integer"},
        {"/oss", Json{{"host", "x"}}, "\"oss\" is not a text"},
        {"/oss", "", "\"oss\" is empty"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.pointer) + " = " + c.value.dump());
        // A new copy for each case, so exactly one value is wrong at a time.
        Json bad = reply;
        bad[Json::json_pointer(c.pointer)] = c.value;
        {
            // Two log entries are expected, one from each call below. Both check the whole reply,
            // so a fault under "user" also stops SetLoginData and one under "data" also stops
            // UpdateData.
            ExpectLog refused(LogLevel::Error, std::string("refused whole: ") + c.fault, 2);
            EXPECT_FALSE(GlobalData::SetLoginData(bad));
            EXPECT_FALSE(UserData::UpdateData(bad));
        }
        // Nothing is reset between the cases, so these start values also prove that no earlier
        // case left anything behind.
        const GlobalData& g = GlobalData::Get();
        const UserData& u = UserData::Get();
        // Until a login gives a session key, the fixed request key is in use.
        EXPECT_EQ(g.aesKey(), game::Util::FixedRequestKey());
        EXPECT_TRUE(g.loginData.data.is_null());
        EXPECT_TRUE(g.loginData.user.is_null());
        EXPECT_EQ(g.revokeCount, 0);
        EXPECT_EQ(u.curLoginStatus, LoginState::wait);
        EXPECT_EQ(u.userId, -1);
        EXPECT_EQ(u.curCoin, 0);
        EXPECT_EQ(u.myToken, UserData::kDefaultToken);
        EXPECT_TRUE(u.unlock.empty());
        EXPECT_TRUE(u.typeIdToId.empty());
        EXPECT_EQ(DownloadUrl(), game::GlobalMgr::kDefaultDownloadUrl);
        EXPECT_EQ(u.saveData.uid, -1);
        // A refused reply must not reach the disk either.
        EXPECT_FALSE(files().HasSaveFile());
    }
    // The outermost value is checked as well: a list is refused before any part is looked up.
    ExpectLog notObject(LogLevel::Error, "\"reply\" is a JSON array, not an object", 2);
    EXPECT_FALSE(GlobalData::SetLoginData(Json::array()));
    EXPECT_FALSE(UserData::UpdateData(Json::array()));
}

TEST_F(LoginApplyTest, SessionKeyAndStorageAddressChangeOnlyWhenGiven) {
    ASSERT_TRUE(ApplyLogin(reply));
    // This reply has a token and the same player, but neither "key" nor "oss".
    const Json later = {{"data", {{"token", "tok-2"}}}, {"user", {{"id", 4021}}}};
    ASSERT_TRUE(ApplyLogin(later));
    EXPECT_EQ(GlobalData::Get().aesKey(), "Sess10nKey-77aBc");
    // The "data" part is replaced as a whole and no longer holds a key, yet the session key
    // checked above stays, because it is stored apart from that JSON.
    EXPECT_EQ(GlobalData::Get().loginData.data, later["data"]);
    EXPECT_EQ(GlobalData::Get().loginData.global, reply["global"]);  // a part not sent stays
    EXPECT_EQ(DownloadUrl(), "https://oss.joinery.example");
    EXPECT_EQ(UserData::Get().myToken, "tok-2");
    EXPECT_EQ(UserData::Get().lastLoginStatus, LoginState::success);

    // The length is counted in bytes and must be 16: the second and third keys have 15 and 17. The
    // Cyrillic one has 16 bytes in eight letters and is refused for not being ASCII. After each
    // refusal the key in use is unchanged.
    for (const char* key : {"", "fifteen-chars-k", "seventeen-chars-k", "ключключ", "line\nbreak-key-16"}) {
        SCOPED_TRACE(key);
        ExpectLog refused(LogLevel::Error, "[GlobalData.SetAesKey]");
        EXPECT_FALSE(GlobalData::Get().SetAesKey(key));
        EXPECT_EQ(GlobalData::Get().aesKey(), "Sess10nKey-77aBc");
    }
    EXPECT_TRUE(GlobalData::Get().SetAesKey("another-key-0016"));
    EXPECT_EQ(GlobalData::Get().aesKey(), "another-key-0016");

    // The local server's store is reached over plain http on this machine.
    ASSERT_TRUE(ApplyLogin({{"oss", "127.0.0.1:8123/oss"}, {"user", {{"id", 4021}}}}));
    EXPECT_EQ(DownloadUrl(), "http://127.0.0.1:8123/oss");
}

// The store's address is https, except for a store on this machine, which the local server runs
// over plain http.
TEST_F(LoginApplyTest, AStoreOnThisMachineIsReachedOverPlainHttp) {
    const std::pair<const char*, const char*> cases[] = {
        {"oss.joinery.example", "https://oss.joinery.example"},
        {"127.0.0.1:8080/oss", "http://127.0.0.1:8080/oss"},
        {"localhost:9/oss/", "http://localhost:9/oss"},
        {"127.0.0.1.example/oss", "https://127.0.0.1.example/oss"},
    };
    for (const auto& [oss, base] : cases) {
        SCOPED_TRACE(oss);
        Json withStore = reply;
        withStore["oss"] = oss;
        ASSERT_TRUE(ApplyLogin(withStore));
        EXPECT_EQ(DownloadUrl(), base);
    }
}

TEST_F(LoginApplyTest, BackToTopResetRestoresTheFixedKeyAndSignsOut) {
    ASSERT_TRUE(ApplyLogin(reply));
    // A content set is loaded first so that lastDlcType holds 0; otherwise finding -1 after the
    // reset would prove nothing.
    UserData::Get().saveData.dlcType = 0;
    ASSERT_TRUE(game::GameConfigs::InitCraftConfig());
    ASSERT_NE(GlobalData::Get().aesKey(), game::Util::FixedRequestKey());

    // The two records are reset by separate calls: this one restores the key, the login parts and
    // the content set mark, the next one the player.
    GlobalData::ResetData();
    UserData::ResetUserData();
    // Both references are taken once and g is read again after the later login, which works
    // because the records are changed in place.
    const GlobalData& g = GlobalData::Get();
    const UserData& u = UserData::Get();
    EXPECT_EQ(g.aesKey(), game::Util::FixedRequestKey());
    EXPECT_EQ(g.lastDlcType, -1);
    EXPECT_EQ(g.revokeCount, 0);
    EXPECT_TRUE(g.loginData.global.is_null());
    EXPECT_FALSE(g.isNewyear());
    EXPECT_EQ(u.userId, -1);
    // A reset leaves the status at change, not at the wait of a player who has not logged in yet.
    EXPECT_EQ(u.curLoginStatus, LoginState::change);
    EXPECT_EQ(u.myToken, UserData::kDefaultToken);
    EXPECT_TRUE(u.unlockDrawing.empty());
    EXPECT_TRUE(u.unlock.empty());
    // The identity value and the save record stay until the next login.
    EXPECT_EQ(u.idCard, "id-553201");
    EXPECT_EQ(u.saveData.uid, 4021);

    // The next login takes a session key again.
    ASSERT_TRUE(ApplyLogin(reply));
    EXPECT_EQ(g.aesKey(), "Sess10nKey-77aBc");
}

TEST_F(LoginApplyTest, ProgressFromTheStageList) {
    auto& save = UserData::Get().saveData;
    // The id equals the one in the reply. With another id the login would replace the save record,
    // and the expansion progress set below would be lost.
    save.uid = 4021;
    save.craftData[1].mainTitleIdx = 4;
    save.craftData[1].subTitleStar[2] = 3;

    // One entry: the main set only; the expansion keeps its progress.
    Json one = reply;
    // In an entry, the first item is the number of open chapters, the second the section and the
    // fourth the stars. "013" gives chapter 1 and level 3, and "22" gives one star to each of two
    // levels.
    one["user"]["stage"] = Json::array({Json::array({2, "013", "", "22"})});
    ASSERT_TRUE(ApplyLogin(one));
    EXPECT_EQ(save.craftData[0].mainTitleIdx, 1);
    EXPECT_EQ(save.craftData[0].subTitleIdx, 3);
    EXPECT_EQ(save.craftData[0].subTitleStar[2], 1);
    EXPECT_EQ(save.craftData[1].mainTitleIdx, 4);
    EXPECT_EQ(save.craftData[1].subTitleStar[2], 3);
    // The list is rebuilt from the entries sent, so one entry leaves one number.
    EXPECT_EQ(UserData::Get().unlock, (std::vector<int>{2}));

    // A section of more than three digits is read by its first three.
    Json longer = reply;
    // "10579" is read as "105", chapter 10 and level 5; the "79" is ignored.
    longer["user"]["stage"] = Json::array({Json::array({2, "10579", "", "22"})});
    ASSERT_TRUE(ApplyLogin(longer));
    EXPECT_EQ(save.craftData[0].mainTitleIdx, 10);
    EXPECT_EQ(save.craftData[0].subTitleIdx, 5);
    // Puts chapter 1 and level 3 back, so the check without a stage list starts from values known
    // to come from here.
    one["user"]["stage"] = Json::array({Json::array({2, "013", "", "22"})});
    ASSERT_TRUE(ApplyLogin(one));

    // No stage list at all: the progress held and the open chapters stay.
    Json none = reply;
    none["user"].erase("stage");
    ASSERT_TRUE(ApplyLogin(none));
    EXPECT_EQ(save.craftData[0].mainTitleIdx, 1);
    EXPECT_EQ(save.craftData[0].subTitleIdx, 3);
    EXPECT_EQ(save.craftData[1].mainTitleIdx, 4);
    EXPECT_EQ(UserData::Get().unlock, (std::vector<int>{2}));
}

TEST_F(LoginApplyTest, AnotherAccountReplacesTheSaveRecord) {
    UserData& u = UserData::Get();
    // The change of owner must not depend on progress being sent, so both kinds of reply go
    // through the same steps.
    for (bool withStages : {true, false}) {
        SCOPED_TRACE(withStages ? "with a stage list" : "without a stage list");
        UserData::ResetSaveData();
        u.saveData.uid = 4021;
        // Serves as a marker: it survives while the record stays with its player and is empty once
        // a new record has taken its place.
        u.saveData.lastModifyGuid = "kept";
        // Set on the user record only; a new save record has to take it over from there.
        u.code = "sdk-user";
        Json same = reply;
        if (!withStages) same["user"].erase("stage");
        ASSERT_TRUE(ApplyLogin(same));
        EXPECT_EQ(u.saveData.lastModifyGuid, "kept");

        Json other = same;
        // Only the player id differs from the reply before, so the id alone decides that the
        // record changes hands.
        other["user"]["id"] = 5000;
        ASSERT_TRUE(ApplyLogin(other));
        EXPECT_EQ(u.saveData.uid, 5000);
        EXPECT_EQ(u.saveData.code, "sdk-user");
        EXPECT_EQ(u.saveData.lastModifyGuid, "");
        EXPECT_EQ(files().ReadGameData<game::SaveData>()->uid, 5000);
        EXPECT_TRUE(files().customPath.ends_with("/Custom/5000/"));
    }
}

TEST_F(LoginApplyTest, DatesOfTheServer) {
    struct Case {
        const char* text;
        std::optional<engine::DateTime> date;
    };
    // Either separator is accepted but not a mix, and single digits are fine. A missing time means
    // midnight, while a time without seconds is refused. The fraction is a part of a second, so
    // ".25" gives 250 milliseconds. Days are checked against the calendar: 2023 has no February
    // 29.
    const Case cases[] = {
        {"2024-03-05 14:07:09", engine::DateTime{2024, 3, 5, 14, 7, 9, 0}},
        {"2024/3/5 4:07:09", engine::DateTime{2024, 3, 5, 4, 7, 9, 0}},
        {"2024-03-05T14:07:09.25", engine::DateTime{2024, 3, 5, 14, 7, 9, 250}},
        {"2024-03-05", engine::DateTime{2024, 3, 5, 0, 0, 0, 0}},
        {"2024-13-01 00:00:00", std::nullopt},
        {"2023-02-29", std::nullopt},
        {"2024-03-05 24:00:00", std::nullopt},
        {"2024-03/05", std::nullopt},
        {"2024-03-05 14:07", std::nullopt},
        {"2024-03-05 14:07:09 ", std::nullopt},
        {"", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(game::LoginReply::ParseDateTime(c.text), c.date);
    }
}

// Builds on the login fixture, so the template table is loaded and the save record is new before
// each sign-in.
class SdkSignInTest : public LoginApplyTest {
protected:
    const Json answer = FixtureJson("sdk_signin.json");
    const Json device = FixtureJson("device_info.json");
};

TEST_F(SdkSignInTest, AnswerDerivesTheIdsTheDeviceAndTheSign) {
    // Collects the log entries of the sign-in. The sink is added just before the call and removed
    // just after it, and the shared pointer keeps its entries readable.
    auto ring = std::make_shared<engine::RingSink>();
    int handle = engine::Logger::Instance().AddSink(ring);
    ASSERT_TRUE(UserData::Corvane::SetLoginData(answer, device));
    engine::Logger::Instance().RemoveSink(handle);

    const UserData& u = UserData::Get();
    const auto& corvane = UserData::Corvane::Get();
    EXPECT_EQ(UserData::Corvane::LoginData(), answer);
    EXPECT_EQ(corvane.gameCode, "joinery");
    EXPECT_EQ(corvane.sid, "u-771");
    EXPECT_EQ(corvane.token, "sdk-secret-token");
    EXPECT_EQ(u.code, "u-771");
    EXPECT_EQ(u.channelNo, "ch9");
    EXPECT_EQ(u.adult, 1);
    EXPECT_FALSE(u.isGuest);
    // The account is the channel number followed by the user id, "ch9" and "u-771".
    EXPECT_EQ(corvane.account, "ch9u-771");
    const GlobalData& g = GlobalData::Get();
    EXPECT_EQ(g.devInfo.osVer, "Android 13");
    EXPECT_EQ(g.devInfo.new_caid, "caid-new");
    EXPECT_EQ(g.devInfo.media, "");  // it only repeated the install channel
    EXPECT_EQ(u.media, "");
    const std::string signKey = UserData::Corvane::SignKey();
    // The sign is the MD5 of game code, user id, account, channel number and sign key, joined in
    // this order without separators. Another order would give another hash.
    std::string sign = game::Util::GetMD5HashFromString(std::string("joinery") + "u-771" + "ch9u-771" + "ch9" + signKey);
    // The sign is kept in lower case, so the expected hash is lowered before comparing. The cast
    // is needed because tolower is undefined for a negative char.
    for (char& ch : sign) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    EXPECT_EQ(corvane.sign, sign);
    // Only the length of the key is compared, so a failure does not print the key.
    EXPECT_EQ(signKey.size(), game::BundleVersion::kSdkSignKeyLength);

    // The answer is logged with its secrets masked.
    std::string logged;
    for (const auto& entry : ring->Entries())
        if (entry.text.find("[UserData.Corvane.LoginData]") != std::string::npos) logged += entry.text;
    // Without an entry the searches for secrets below would succeed on an empty text.
    ASSERT_FALSE(logged.empty());
    EXPECT_NE(logged.find("***"), std::string::npos);
    // The user id stays readable, so masking covers chosen fields and not the whole answer.
    EXPECT_NE(logged.find("u-771"), std::string::npos);
    for (const std::string& secret : {std::string("sdk-secret-token"), std::string("110101199003070000"),
                                      std::string("86000000000001"), signKey})
        EXPECT_EQ(logged.find(secret), std::string::npos) << secret;
}

TEST_F(SdkSignInTest, GuestFlagAndMediaChannel) {
    struct Case {
        Json isGuest;  // null: absent
        bool guest;
    };
    // The text "1" and the number 1 both mean a guest. Anything else does not, and "yes" is read
    // as false instead of refusing the answer, unlike a mistyped "adult".
    const Case cases[] = {{"1", true}, {"0", false}, {nullptr, false}, {1, true}, {"yes", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.isGuest.dump());
        Json a = answer;
        // Null only marks the case; the field is removed, so the answer really lacks it.
        if (c.isGuest.is_null()) a.erase("isGuest");
        else a["isGuest"] = c.isGuest;
        ASSERT_TRUE(UserData::Corvane::SetLoginData(a, device));
        EXPECT_EQ(UserData::Get().isGuest, c.guest);
    }
    Json ownMedia = device;
    // Differs from the install channel, so it is kept and reaches both the device record and the
    // user record.
    ownMedia["media"] = "m-7";
    ASSERT_TRUE(UserData::Corvane::SetLoginData(answer, ownMedia));
    EXPECT_EQ(GlobalData::Get().devInfo.media, "m-7");
    EXPECT_EQ(UserData::Get().media, "m-7");
    // Without device information the device record stays as it was.
    ASSERT_TRUE(UserData::Corvane::SetLoginData(answer));
    EXPECT_EQ(GlobalData::Get().devInfo.osVer, "Android 13");
}

TEST_F(SdkSignInTest, NoneClearsTheAnswerAndAMistypedOneChangesNothing) {
    ASSERT_TRUE(UserData::Corvane::SetLoginData(answer, device));
    // Kept for comparison: a refused answer must leave the derived sign as it is.
    const std::string sign = UserData::Corvane::Get().sign;

    struct Case {
        Json answer;
        Json device;
        const char* fault;
    };
    Json badAdult = answer;
    badAdult["adult"] = "grown-up";
    Json badUser = answer;
    badUser["userId"] = Json{{"id", 1}};
    Json badDevice = device;
    badDevice["ip"] = 7;
    // The third case has a good answer and bad device information, and is still refused: the two
    // are taken together or not at all.
    const Case cases[] = {{badAdult, device, "\"adult\" is not an integer"},
                          {badUser, device, "\"userId\" is not a text"},
                          {answer, badDevice, "the device information: ip"},
                          {Json::array(), device, "not an object"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fault);
        ExpectLog refused(LogLevel::Error, c.fault);
        EXPECT_FALSE(UserData::Corvane::SetLoginData(c.answer, c.device));
        // The answer accepted at the start is still held, so a refusal does not clear it.
        EXPECT_EQ(UserData::Corvane::LoginData(), answer);
        EXPECT_EQ(UserData::Get().adult, 1);
        EXPECT_EQ(UserData::Corvane::Get().sign, sign);
        EXPECT_EQ(GlobalData::Get().devInfo.ip, "10.0.0.7");
    }

    // Null is a valid argument that drops the stored answer, while the empty list above counts as
    // a wrong type.
    ASSERT_TRUE(UserData::Corvane::SetLoginData(nullptr));
    EXPECT_TRUE(UserData::Corvane::LoginData().is_null());
    EXPECT_EQ(UserData::Corvane::Get().sid, "u-771");  // derived fields keep their values
    EXPECT_EQ(UserData::Corvane::Get().sign, sign);
}

}  // namespace
}  // namespace data_test
