// GlobalData and UserData: their defaults, their resets, and that they live and die with the
// app context.
#include <gtest/gtest.h>

#include "data/GameConfigs.h"
#include "data/GameSettingData.h"
#include "data/GlobalData.h"
#include "data/UserData.h"
#include "engine/json/JsonText.h"
#include "framework/util/UtilCipher.h"
#include "DataFixture.h"
#include "support/LogCapture.h"

namespace data_test {
namespace {

using game::GlobalData;
using game::LoginState;
using game::UserData;

// Checks the two shared records by writing fields through the reference from Get(), calling a
// static reset or update, and reading the same reference again. The resets work in place and are
// partial, so the tests fill fields on both sides: those that go back to a default and those that
// must stay. MakeContext is the full restart, after which the records are fetched anew with Get().
class RecordsTest : public DataFixture {};

TEST_F(RecordsTest, GlobalDataDefaults) {
    const GlobalData& g = GlobalData::Get();
    EXPECT_EQ(g.aesKey(), game::Util::FixedRequestKey());
    EXPECT_EQ(g.aesKey().size(), 16u);
    // Stops the test on a null pointer, since the next line reads through it.
    ASSERT_TRUE(g.levelConfigJson);
    EXPECT_EQ(g.levelConfigJson->step, -1);
    EXPECT_EQ(g.serverTime, engine::DateTime{});
    EXPECT_TRUE(g.loginData.data.is_null());
    EXPECT_TRUE(g.otherPlayer.is_null());
    EXPECT_EQ(g.levelNameMax, 16);
    EXPECT_EQ(g.levelNameMin, 2);
    EXPECT_EQ(g.userNameMax, 12);
    EXPECT_EQ(g.userNameMin, 2);
    EXPECT_EQ(g.lastDlcType, -1);
    EXPECT_FALSE(g.configArray);
    // The whole text is compared, so the order of the keys and every empty string count, and a
    // field added to devInfo fails here.
    EXPECT_EQ(engine::ToJsonText(g.devInfo),
              R"({"osVer":"","terminInfo":"","media":"","ip":"","imei":"","mac":"","oaid":"","new_version":"",)"
              R"("new_caid":"","last_version":"","last_caid":""})");
}

TEST_F(RecordsTest, ResetDataBringsTheFixedKeyBackAndKeepsTheTables) {
    GlobalData& g = GlobalData::Get();
    // These values differ from what a reset would leave, so a field that is skipped, or cleared
    // when it should stay, shows up below.
    g.SetAesKey("session-key-0001");
    g.revokeCount = 6;
    g.isQuit = true;
    g.getTimeCount = 4;
    g.lastDlcType = 1;
    g.levelNameMax = 20;
    g.configArray = std::vector<int>{1};
    g.stageIdToId = {{1, 1}};
    g.otherPlayer = engine::Json::object();
    // With the object gone, ResetData has to make a new one; setting step back on an existing one
    // would not be enough.
    g.levelConfigJson.reset();
    GlobalData::ResetData();
    EXPECT_EQ(g.aesKey(), game::Util::FixedRequestKey());
    EXPECT_EQ(g.revokeCount, 0);
    EXPECT_FALSE(g.isQuit);
    EXPECT_EQ(g.getTimeCount, 0);
    EXPECT_EQ(g.lastDlcType, -1);
    EXPECT_TRUE(g.otherPlayer.is_null());
    ASSERT_TRUE(g.levelConfigJson);
    EXPECT_EQ(g.levelConfigJson->step, -1);
    // The name limit stays at the changed 20 instead of going back to 16, and the two tables keep
    // their contents.
    EXPECT_EQ(g.levelNameMax, 20);
    EXPECT_TRUE(g.configArray);
    EXPECT_EQ(g.stageIdToId.size(), 1u);
}

TEST_F(RecordsTest, NewYearSwitch) {
    struct Case {
        const char* global;
        bool on;
    };
    // Only the value 1 under the key "23" turns the switch on, as a number or as text. Null, a
    // missing key, 0, 2 and another key all leave it off.
    const Case cases[] = {{"null", false}, {"{}", false}, {R"({"23":1})", true}, {R"({"23":0})", false},
                          {R"({"23":"1"})", true}, {R"({"23":2})", false}, {R"({"22":1})", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.global);
        // isNewyear follows whatever loginData.global holds at the call, so each case just
        // replaces the JSON.
        GlobalData::Get().loginData.global = engine::Json::parse(c.global);
        EXPECT_EQ(GlobalData::Get().isNewyear(), c.on);
    }
}

TEST_F(RecordsTest, UserDataDefaults) {
    const UserData& u = UserData::Get();
    EXPECT_EQ(u.userId, -1);
    EXPECT_EQ(u.userAdress, "--");
    EXPECT_FALSE(u.userName.empty());
    EXPECT_EQ(u.adult, 2);
    EXPECT_TRUE(u.isGuest);
    EXPECT_EQ(u.idCard, "93806");
    EXPECT_EQ(u.myToken, "93806");
    EXPECT_EQ(u.codeType, "imei");
    EXPECT_EQ(u.lastLoginStatus, LoginState::wait);
    EXPECT_EQ(u.curLoginStatus, LoginState::wait);
    EXPECT_EQ(u.curPublish, 5);
    EXPECT_EQ(u.maxPublish, 5);
    EXPECT_EQ(u.userCurTitle, -1);
    EXPECT_EQ(u.userCurStamp, -1);
    EXPECT_TRUE(u.saveData.craftData.empty());  // bare until the save is read
    EXPECT_TRUE(u._loginData.is_null());
}

TEST_F(RecordsTest, ResetUserDataKeepsAddressIdentityAndSave) {
    UserData& u = UserData::Get();
    UserData::ResetSaveData();
    u.saveData.uid = 7;
    u.userId = 7;
    u.userAdress = "Somewhere";
    u.idCard = "id-1";
    u.myToken = "tok";
    u.curCoin = 500;
    u.curLoginStatus = LoginState::success;
    u.unlockDrawing = {"1"};
    u.unlock = {3, 1};
    u._loginData = engine::Json::object();
    // Corvane has its own instance but is reset along with the user data, and only in part: sid
    // and isReport are cleared while token stays.
    auto& corvane = UserData::Corvane::Get();
    corvane.sid = "sid";
    corvane.token = "sdk-token";
    corvane.isReport = true;

    UserData::ResetUserData();
    EXPECT_EQ(u.userId, -1);
    EXPECT_EQ(u.curCoin, 0);
    EXPECT_EQ(u.myToken, "93806");
    // A reset record is not the same as a new one: the current state becomes change, where a new
    // record has wait.
    EXPECT_EQ(u.curLoginStatus, LoginState::change);
    EXPECT_EQ(u.lastLoginStatus, LoginState::wait);
    EXPECT_TRUE(u.unlockDrawing.empty());
    EXPECT_TRUE(u.unlock.empty());
    // The object was stored through u._loginData and is looked for here through Corvane's
    // accessor.
    EXPECT_TRUE(UserData::Corvane::LoginData().is_null());
    EXPECT_EQ(u.userAdress, "Somewhere");
    EXPECT_EQ(u.idCard, "id-1");
    EXPECT_EQ(u.saveData.uid, 7);
    EXPECT_TRUE(corvane.sid.empty());
    EXPECT_FALSE(corvane.isReport);
    EXPECT_EQ(corvane.token, "sdk-token");
}

TEST_F(RecordsTest, TemplateUnlockTextGivesTheIdsOfItsOnes) {
    // Places count from 1: in "0101" the ones stand at places 2 and 4, which gives the ids "2" and
    // "4" as text.
    UserData::UpdateTemplateUnlockInfo("0101");
    EXPECT_EQ(UserData::Get().unlockInfo, "0101");
    EXPECT_EQ(UserData::Get().unlockDrawing, (std::vector<std::string>{"2", "4"}));
    // An empty text must clear the ids of the call before, so the list is rebuilt and not added
    // to.
    UserData::UpdateTemplateUnlockInfo("");
    EXPECT_TRUE(UserData::Get().unlockDrawing.empty());
}

TEST_F(RecordsTest, CurrentProgressEntryIsAlwaysValid) {
    UserData& u = UserData::Get();
    {
        testing_support::ExpectLog added(engine::LogLevel::Warning, "no progress entries yet");
        u.curCraftData().mainTitleIdx = 2;  // a bare record gets its entries
    }
    EXPECT_EQ(u.saveData.craftData.size(), 2u);
    u.saveData.dlcType = 1;
    // Addresses are compared because the caller writes progress through this reference; a copy
    // would lose it.
    EXPECT_EQ(&u.curCraftData(), &u.saveData.craftData[1]);
    // Index 7 is past the two entries. The lookup falls back to entry 0, which still holds the 2
    // written above, and also puts 0 back into dlcType.
    u.saveData.dlcType = 7;
    testing_support::ExpectLog mended(engine::LogLevel::Error, "content set 7 does not exist");
    EXPECT_EQ(u.curCraftData().mainTitleIdx, 2);
    EXPECT_EQ(u.saveData.dlcType, 0);
}

TEST_F(RecordsTest, TextLookupHasNoFallback) {
    // The three entries differ in form: G_1 is an object, G_2 holds its object as JSON text that
    // has to be parsed first, and G_3 lacks the English text.
    game::GameConfigs::Get().analysisConfig = engine::Json::parse(
        R"({"G_1":{"english":"Yes","chinese":"是"},"G_2":"{\"english\":\"From text\"}","G_3":{"chinese":"只有中文"}})");
    game::GameSettingData::SetLanguage("English");
    EXPECT_EQ(GlobalData::AnalysisWords("G_1"), "Yes");
    EXPECT_EQ(GlobalData::AnalysisWords("G_2"), "From text");
    // A missing translation and an unknown key both give an empty result; the Chinese text of G_3
    // is not used instead.
    EXPECT_FALSE(GlobalData::AnalysisWords("G_3"));
    EXPECT_FALSE(GlobalData::AnalysisWords("G_404"));
    game::GameSettingData::SetLanguage("Chinese");
    EXPECT_EQ(GlobalData::AnalysisWords("G_1"), "是");
}

// The records are services of the app context: a new context starts from the defaults.
TEST_F(RecordsTest, RecordsDieWithTheContext) {
    GlobalData::Get().SetAesKey("session-key-0001");
    UserData::Get().curCoin = 99;
    game::GameConfigs::Get().mainConfig.resize(4);
    MakeContext();
    EXPECT_EQ(GlobalData::Get().aesKey(), game::Util::FixedRequestKey());
    EXPECT_EQ(UserData::Get().curCoin, 0);
    EXPECT_TRUE(game::GameConfigs::Get().mainConfig.empty());
}

}  // namespace
}  // namespace data_test
