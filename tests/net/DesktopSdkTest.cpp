// The desktop stand-in for the publisher SDK as the configuration makes it behave, and the account
// facade on top of it: sign-in of each kind of account, refusals, the server's sign-in, sign-out,
// the pages, the plug-ins and what reaches the log.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "data/UserData.h"
#include "engine/core/GameObject.h"
#include "engine/json/JsonText.h"
#include "engine/platform/Application.h"
#include "engine/platform/DeviceInfo.h"
#include "engine/platform/Paths.h"
#include "framework/config/BundleVersion.h"
#include "framework/screens/PointPanelCtrl.h"
#include "framework/screens/VUIMgr.h"
#include "net/NetMgr.h"
#include "net/SdkFixture.h"
#include "net/ThirdPartySDK.h"
#include "protocol/Messages.h"
#include "support/LogCapture.h"
#include "support/TempDir.h"

namespace startup_flow {
namespace {

using game::SdkAgeGroup;
using game::SdkDesktopConfig;
using game::ThirdPartySDK;
using game::UserData;

// Adds to the SDK fixture an owner for callbacks, a sign-in that waits for its answer, and two
// readers: one for the text the player sees in the point panel and one that searches the recorded
// log.
class DesktopSdkTest : public SdkFixture {
protected:
    DesktopSdkTest() : asker(engine::GameObject::Create("Asker")) {}

    // Signs in through the facade and waits for the answer; the callback's value, or none when
    // it was not called exactly once.
    // The answer may come after this returns (a short wait), so what it writes outlives the call.
    std::optional<bool> SignIn(double wait = 0.5) {
        struct Answer {
            int calls = 0;
            bool result = false;
        };
        auto answer = std::make_shared<Answer>();
        ThirdPartySDK::SignIn(game::Callback<bool>(asker, [answer](const bool& ok) {
            // Counting the calls separates a doubled answer from a single one. Two answers give
            // nullopt, so a test that expects SignIn() to equal true fails on a repeat as well as
            // on a refusal or on silence.
            ++answer->calls;
            answer->result = ok;
        }));
        RunFor(wait);
        return answer->calls == 1 ? std::optional<bool>(answer->result) : std::nullopt;
    }
    std::string PointPanelText() const {
        auto* ui = game::VUIMgr::Instance();
        // The bracketed texts match no message used in these tests, so a failed comparison shows
        // whether the panel or its label was missing. The check for an active panel also comes
        // before at(), which throws for a name that is not in the map.
        if (!ui || !ui->IsActive("UIPointPanel")) return "<no point panel>";
        auto ctrl = ui->allPages().at("UIPointPanel")->GetComponent<game::MessagePanelCtrl>();
        return ctrl && ctrl->textPoint ? ctrl->textPoint->text : "<no label>";
    }
    bool Logged(std::string_view secret) const {
        // This is a substring search over whole lines, so a secret is found even in the middle of
        // a logged JSON text.
        return std::any_of(recorder->lines.begin(), recorder->lines.end(),
                           [&](const std::string& l) { return l.find(secret) != std::string::npos; });
    }

    // Callbacks are tied to a game object and go unanswered once it is destroyed, so the fixture
    // holds one for the whole test.
    engine::Ref<engine::GameObject> asker;
};

TEST_F(DesktopSdkTest, AnswersArriveLaterOnTheMainThreadInTheOrderOfTheCalls) {
    SdkDesktopConfig config;
    config.answerDelay = 0.3f;  // longer than the quit answer, which comes at once
    Configure(config);
    const auto mainThread = std::this_thread::get_id();
    std::vector<std::string> got;
    auto note = [&](std::string what) {
        // The label and the thread id are copied because the parameter is gone when note returns,
        // long before the answer. The list is captured by reference, which works because the
        // answers arrive inside this test's own RunFor.
        return SdkCallback(asker, [&got, what, mainThread](const std::string&) {
            EXPECT_EQ(std::this_thread::get_id(), mainThread);
            got.push_back(what);
        });
    };
    sdk->Login(note("login"));
    sdk->Logout(note("logout"));
    sdk->Quit(note("quit"));
    EXPECT_TRUE(got.empty() && heard.empty()) << "never answered inside the call";
    // On its own the quit would be answered in this Step, as the quit test for the wrapper shows.
    // Here it stands behind two answers that are due after 0.3, so nothing may come out yet.
    Step();
    EXPECT_TRUE(got.empty() && heard.empty()) << "the quit answer waits for the sign-in before it";
    EXPECT_FALSE(engine::Application::quitRequested());
    RunFor(0.5);

    // The order is read from the log because the quit answer never reaches got.
    const long login = LineIndex("[CorvaneSdkCallBack] LoginCallBack: ");
    const long logout = LineIndex("[CorvaneSdkCallBack] LogoutCallBack: ");
    const long quit = LineIndex("[CorvaneSdkCallBack] QuitCallBack: ");
    // LineIndex gives -1 for a line that is not there. A missing login would let login < logout
    // pass, so it is ruled out first. A missing logout or quit needs no check of its own, because
    // -1 fails the comparison with the index before it.
    ASSERT_NE(login, -1);
    EXPECT_LT(login, logout);
    EXPECT_LT(logout, quit);
    EXPECT_EQ(got, (std::vector<std::string>{"login", "logout"})) << "the quit answer goes to the notification";
    // The log-out answer goes both to its callback and to the notification, so it appears in got
    // and in heard. The quit appears only here.
    EXPECT_EQ(heard, (std::vector<std::string>{"SDK_LOGOUT_CALLBACK", R"(SDK_QUIT_CALLBACK {"status":"1"})"}));
    EXPECT_TRUE(engine::Application::quitRequested());
}

TEST_F(DesktopSdkTest, SignsInTheConfiguredAccountAndTheFacadeAppliesIt) {
    struct Case {
        SdkAgeGroup group;
        bool guest;
        int adult;
    };
    // A guest and a minor both have adult 0, so isGuest is what tells them apart. The rows run
    // without a sign-out between them, so each sign-in must replace the record left by the one
    // before.
    const Case cases[] = {{SdkAgeGroup::guest, true, 0}, {SdkAgeGroup::minor, false, 0}, {SdkAgeGroup::adult, false, 1}};
    std::string guestId;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(game::SdkAgeGroupName(c.group)));
        SdkDesktopConfig config;
        config.ageGroup = c.group;
        config.account = "tester-7";
        config.channel = "ch-desk";
        Configure(config);
        EXPECT_EQ(SignIn(), true);
        EXPECT_EQ(ThirdPartySDK::Platform(), "corvane");
        EXPECT_TRUE(ThirdPartySDK::IsAuthenticated());
        const UserData& user = UserData::Get();
        EXPECT_EQ(user.isGuest, c.guest);
        EXPECT_EQ(user.adult, c.adult);
        EXPECT_EQ(user.channelNo, "ch-desk");
        const auto& corvane = UserData::Corvane::Get();
        // The id and the name the facade reports are the same value, the sid of the login record.
        EXPECT_EQ(ThirdPartySDK::UserId(), corvane.sid);
        EXPECT_EQ(ThirdPartySDK::UserName(), corvane.sid);
        EXPECT_EQ(corvane.gameCode, "joinery");
        EXPECT_EQ(corvane.token.size(), 32u);
        if (c.guest) {
            // With start position 0, rfind can match only at the beginning, so this is a prefix
            // test. The configured account "tester-7" is ignored for a guest, whose id is derived
            // from the device.
            EXPECT_EQ(corvane.sid.rfind("guest-", 0), 0u) << corvane.sid;
            guestId = corvane.sid;
        } else {
            EXPECT_EQ(corvane.sid, "tester-7");
        }
    }
    // The local server names this install's guest the same way.
    EXPECT_EQ(guestId, protocol::GuestAccountId(engine::DeviceInfo::deviceUniqueIdentifier()));
    // A guest is the same guest at every sign-in on this install.
    SdkDesktopConfig guest;
    // This configuration sets neither account nor channel, unlike the guest row above. Getting the
    // same id shows that it depends on neither of them.
    guest.ageGroup = SdkAgeGroup::guest;
    Configure(guest);
    EXPECT_EQ(SignIn(), true);
    EXPECT_EQ(UserData::Corvane::Get().sid, guestId);
}

TEST_F(DesktopSdkTest, ARefusedSignInShowsTheSdkMessageAndLeavesThePlayerSignedOut) {
    ASSERT_NE(game::VUIMgr::Instance(), nullptr);
    // Signing in first gives the refusal a login record to clear; without it the checks below
    // would hold from the start.
    ASSERT_EQ(SignIn(), true);
    SdkDesktopConfig config;
    config.failSignIn = true;
    config.failMessage = "The account is frozen";
    Configure(config);
    EXPECT_EQ(SignIn(), false);
    // The platform name goes from "corvane" back to "imei", the value it has when nobody is signed
    // in.
    EXPECT_EQ(ThirdPartySDK::Platform(), "imei");
    EXPECT_FALSE(ThirdPartySDK::IsAuthenticated()) << "the login record is cleared";
    // This is the facade's own flag, while IsAuthenticated() follows the login record. The two can
    // differ, as they do between a sign-out and the clearing of the record, so both are checked.
    EXPECT_FALSE(ThirdPartySDK::Get().isAuthenticated);
    EXPECT_FALSE(ThirdPartySDK::UserId().has_value());
    EXPECT_FALSE(ThirdPartySDK::UserName().has_value());
    EXPECT_EQ(PointPanelText(), "The account is frozen");
}

TEST_F(DesktopSdkTest, WithAServerConfiguredTheSignInAsksTheServersClient) {
    ASSERT_NE(game::VUIMgr::Instance(), nullptr);
    SdkDesktopConfig config;
    config.server = "http://127.0.0.1:8790";
    config.ageGroup = SdkAgeGroup::minor;
    config.account = "kid-3";
    config.failMessage = "No sign-in server";
    Configure(config);
    std::vector<engine::Json> requests;
    std::function<void(std::optional<std::string>)> pending;
    // The test plays the server: it keeps each request and the function that answers it, and calls
    // that function when it chooses. A new sign-in overwrites pending, so each one has to be
    // answered before the next begins. The lambda refers to locals, so this client is good only
    // while the test body runs.
    Desktop()->SetServerSignIn([&](const engine::Json& request, std::function<void(std::optional<std::string>)> answer) {
        requests.push_back(request);
        pending = std::move(answer);
    });

    // Answered when the server answers.
    int calls = 0;
    bool result = false;
    ThirdPartySDK::SignIn(game::Callback<bool>(asker, [&](const bool& ok) {
        ++calls;
        result = ok;
    }));
    // The request leaves inside the SignIn call, with no Step in between; only the answer is
    // delayed. The size is asserted before the first element is read.
    ASSERT_EQ(requests.size(), 1u);
    // Comparing the written text fixes the order of the keys as well as their values. The device
    // id goes through WriteJson so that it gets the same quoting and escaping as in the request.
    EXPECT_EQ(engine::WriteJson(requests[0]),
              R"({"server":"http://127.0.0.1:8790","account":"kid-3","ageGroup":"minor","channel":"desktop","game":"joinery","device":)" +
                  engine::WriteJson(engine::DeviceInfo::deviceUniqueIdentifier()) + "}");
    RunFor(0.5);
    // The wait is as long as the one that is enough for a canned answer, so silence here shows
    // that the sign-in really waits for the server.
    EXPECT_EQ(calls, 0);
    pending(R"({"status":"1","userId":"kid-3","token":"server-token-1","game":"joinery","channelNo":"desktop","adult":"0","isGuest":"0"})");
    RunFor(0.1);
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(result);
    EXPECT_EQ(UserData::Corvane::Get().token, "server-token-1");
    // The answer carries adult as the string "0", and the login record turns it into the number 0.
    EXPECT_EQ(UserData::Get().adult, 0);

    // A server that cannot be reached refuses with the configured message.
    EXPECT_EQ(SignIn(0), std::nullopt);
    // An empty optional is how the client reports that no answer could be had from the server.
    pending(std::nullopt);
    RunFor(0.1);
    EXPECT_FALSE(ThirdPartySDK::IsAuthenticated());
    EXPECT_EQ(PointPanelText(), "No sign-in server");

    // A signed-in answer the login record refuses is a failed sign-in, not half a login.
    {
        // The inner block limits the expected error to this one sign-in.
        testing_support::ExpectLog refused(engine::LogLevel::Error, "the sign-in answer is refused whole");
        int failed = 0;
        // A refusal adds 1 and a success adds 100, so a total of 1 means exactly one refusal: two
        // refusals would give 2, and a wrong success at least 100.
        ThirdPartySDK::SignIn(game::Callback<bool>(asker, [&](const bool& ok) { failed += ok ? 100 : 1; }));
        // The status says signed in, but adult is a JSON boolean here, where the accepted answer
        // above has a string, and channelNo and isGuest are absent.
        pending(R"({"status":"1","userId":"kid-3","token":"t","game":"joinery","adult":true})");
        RunFor(0.1);
        EXPECT_EQ(failed, 1);
    }
    EXPECT_EQ(ThirdPartySDK::Platform(), "imei");
    EXPECT_FALSE(ThirdPartySDK::IsAuthenticated());
}

TEST_F(DesktopSdkTest, AServerWithoutAClientFallsBackToTheCannedAnswer) {
    SdkDesktopConfig config;
    config.server = "http://127.0.0.1:8790";
    Configure(config);
    // An empty function takes the client away while the server stays configured.
    Desktop()->SetServerSignIn({});  // the game installs one on its HTTP client
    testing_support::ExpectLog warning(engine::LogLevel::Warning, "no client for the sign-in server");
    // The sign-in still succeeds after the warning, with the default account, since this
    // configuration sets none.
    EXPECT_EQ(SignIn(), true);
    EXPECT_EQ(UserData::Corvane::Get().sid, "desktop-tester");
}

TEST_F(DesktopSdkTest, SignOutOnlyWhenSignedInAndTheRecordDecidesWhoIsSignedIn) {
    // Not signed in: nothing at all, not even the log-out report.
    ThirdPartySDK::SignOut();
    // The wait gives a late answer time to show up, so the empty list below means that nothing was
    // sent and not that it was read too early.
    RunFor(0.5);
    EXPECT_TRUE(heard.empty());
    EXPECT_EQ(LineCount("SignOutCorvane"), 0);
    EXPECT_FALSE(game::NetMgr::Instance()->IsLogoutReport());

    struct Case {
        SdkAgeGroup group;
        bool reports;  // the anti-addiction log-out report is for guests and minors only
    };
    for (const Case& c : {Case{SdkAgeGroup::adult, false}, Case{SdkAgeGroup::guest, true}}) {
        SCOPED_TRACE(std::string(game::SdkAgeGroupName(c.group)));
        heard.clear();
        // Both the heard notifications and the report mark last from one pass to the next, so each
        // pass clears them before it signs in.
        game::NetMgr::Instance()->ClearLogoutReport();
        SdkDesktopConfig config;
        config.ageGroup = c.group;
        Configure(config);
        ASSERT_EQ(SignIn(), true);
        ThirdPartySDK::SignOut();
        // The facade changes its platform, its flag and the report mark inside SignOut itself.
        // Only the notification has to wait for the SDK's answer, which is why heard is checked
        // after RunFor.
        EXPECT_EQ(ThirdPartySDK::Platform(), "imei");
        EXPECT_FALSE(ThirdPartySDK::Get().isAuthenticated);
        EXPECT_EQ(game::NetMgr::Instance()->IsLogoutReport(), c.reports);
        RunFor(0.5);
        EXPECT_EQ(heard, (std::vector<std::string>{"SDK_LOGOUT_CALLBACK"}));
        // Until the log-out's receivers clear the login record, the player counts as signed in.
        EXPECT_TRUE(ThirdPartySDK::IsAuthenticated());
        // A null record clears the login. The test does it by hand in the place of the
        // notification's receivers, which in this fixture have left the record alone.
        UserData::Corvane::SetLoginData(nullptr);
        EXPECT_FALSE(ThirdPartySDK::IsAuthenticated());
    }
}

TEST_F(DesktopSdkTest, TheAccountSwitchTriggerSignsTheGameOut) {
    // The switch is announced with the ordinary log-out notification, though nobody called Logout
    // and no callback is stored. Like the other answers it comes in a later Step.
    Desktop()->SimulateAccountSwitch();
    EXPECT_TRUE(heard.empty());
    Step();
    EXPECT_EQ(heard, (std::vector<std::string>{"SDK_LOGOUT_CALLBACK"}));

    // In a debug build the F8 key does the same.
    game::BundleVersion debug;
    debug.isDebug = true;
    // The debug version is in place before Init is called, so the key watch is set up under it.
    context->EmplaceService<game::BundleVersion>(debug);
    sdk->Init();
    // A second watch would turn one key press into two notifications, and the exact comparison at
    // the end would fail.
    sdk->Init();  // watched once
    // The answers to both Init calls are given time to arrive, and the list is cleared afterwards,
    // so what is heard next comes from the key.
    RunFor(0.6);
    heard.clear();
    input.PressKey(engine::KeyCode::F8);
    RunFor(0.1);
    EXPECT_EQ(heard, (std::vector<std::string>{"SDK_LOGOUT_CALLBACK"}));
}

TEST_F(DesktopSdkTest, PagesOpenAsLocalDocumentsOfTheAssets) {
    struct Case {
        const char* label;
        std::function<void()> open;
        const char* file;
    };
    // Helper and ShowHelpPage share one page. For the community plug-in the action decides: "1"
    // opens the page, while "2" is the poll for news and opens nothing.
    const Case cases[] = {
        {"Privacy", [this] { sdk->Privacy(); }, "privacy.html"},
        {"License", [this] { sdk->License(); }, "agreement.html"},
        {"Helper", [this] { sdk->Helper(); }, "help.html"},
        {"ShowHelpPage", [this] { sdk->ShowHelpPage(); }, "help.html"},
        {"AccountCenter", [this] { sdk->AccountCenter(); }, "account.html"},
        {"Start PrivacyCollection", [this] { sdk->Start("PrivacyCollection", "", {}); }, "privacy-collection.html"},
        {"Start ThirdpartyCollection", [this] { sdk->Start("ThirdpartyCollection", "", {}); }, "thirdparty-collection.html"},
        {"Start Plazzet open", [this] { sdk->Start("Plazzet", R"({"action":"1","nickname":"n"})", {}); }, "community.html"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // Clearing the list on each pass makes a size of 1 mean that this very call opened one
        // page, neither none nor two.
        opened.clear();
        c.open();
        ASSERT_EQ(opened.size(), 1u);
        const std::filesystem::path path(opened[0]);
        EXPECT_TRUE(path.is_absolute());
        // Only the file name is compared, so the folder inside the assets may change. The next
        // check still requires the file to be on disk.
        EXPECT_EQ(path.filename(), c.file);
        EXPECT_TRUE(std::filesystem::is_regular_file(path));
    }
    opened.clear();
    // An unknown plug-in opens no page and leaves one line in the log that names it.
    sdk->Start("NoSuchPlugin", "", {});
    EXPECT_TRUE(opened.empty());
    EXPECT_EQ(LineCount("no page \"NoSuchPlugin\""), 1);
}

TEST_F(DesktopSdkTest, PluginsAnswerThroughTheStartSlot) {
    std::vector<std::string> got;
    // One callback serves all four calls. Each call is followed by a Step, so its answer is in
    // before the next call takes the slot.
    auto into = SdkCallback(asker, [&](const std::string& t) { got.push_back(t); });
    // The community plug-in's poll for news opens nothing.
    sdk->Start("Plazzet", R"({"action":"2"})", into);
    Step();
    EXPECT_TRUE(opened.empty());
    SdkDesktopConfig news;
    news.communityNews = "1";
    news.grantPermissions = false;
    Configure(news);
    sdk->Start("Plazzet", R"({"action":"2"})", into);
    Step();
    // The permission tip lists what it granted before the "@".
    sdk->ShowPermissionTip("android.permission.CAMERA", into);
    Step();
    Configure(SdkDesktopConfig{});
    sdk->ShowPermissionTip("android.permission.CAMERA", into);
    Step();
    // In order: the default poll finds no news and gives "0", and communityNews turns the second
    // into "1". With permissions refused nothing stands before the "@", and with the default
    // configuration the requested permission does.
    EXPECT_EQ(got, (std::vector<std::string>{"0", "1", "@", "android.permission.CAMERA@"}));
}

TEST_F(DesktopSdkTest, SecretsNeverReachTheLog) {
    ASSERT_EQ(SignIn(), true);
    const std::string token = UserData::Corvane::Get().token;
    // An empty token would be found in every line, and the search below would then report a leak
    // that did not happen.
    ASSERT_FALSE(token.empty());
    // The same kinds of secret go in by three routes: a login report, an event report and an
    // answer handed straight to the receiver. Each has to mask its own JSON before logging it.
    sdk->LoginReport(R"({"roleId":"7","token":"tk-5566778899","idCard":"110101199003070011","imei":"867530900000001"})");
    sdk->EventReport("Plazzet", "open", R"({"token":"tk-5566778899"})");
    Receiver()->Receive("BindIdCallBack", R"({"idCard":"110101199003070011"})");
    // The report itself is still logged; masking replaces the secret values and does not drop the
    // line.
    EXPECT_EQ(LineCount("[CorvaneSdkDesktop] LoginReport: "), 1);
    // One masked line is needed for each of the three payloads. It is a lower bound because the
    // sign-in before them may log masked values too.
    EXPECT_GE(LineCount("***"), 3);
    // The list also holds the sign key, which none of the calls above passes in, and the token of
    // the sign-in itself.
    for (const std::string& secret : {token, std::string("tk-5566778899"), std::string("110101199003070011"),
                                      std::string("867530900000001"), game::BundleVersion::Instance().sdkSignKey}) {
        SCOPED_TRACE(secret);
        EXPECT_FALSE(Logged(secret));
    }
}

TEST_F(DesktopSdkTest, PlatformAchievementsAreNotAvailable) {
    bool called = false;
    // Nobody is signed in, so the platform is "imei" and the call ends with a log line. The
    // callback is dropped altogether, not called with false, so a caller must not wait for it.
    ThirdPartySDK::ReportAchievementProgress("A1", 1, 0.5, game::Callback<bool>(asker, [&](const bool&) { called = true; }));
    ThirdPartySDK::ShowAchievementsUI();
    RunFor(0.2);
    EXPECT_FALSE(called);
    EXPECT_EQ(LineCount("[ThirdPartySDK] ReportAchievement isn't available on imei"), 1);
    EXPECT_EQ(LineCount("[ThirdPartySDK] ShowAchievementsUI isn't available on imei"), 1);
}

// The configuration file ------------------------------------------------------------------------

engine::Json Parse(const std::string& text) { return *engine::ParseJson(text, "test"); }

TEST(SdkDesktopConfigTest, BadValuesKeepTheirDefaultsAndPagesStayInsideTheAssets) {
    const SdkDesktopConfig defaults;
    // Taking the lines empties what was recorded before, so the count further down belongs to this
    // one FromJson call.
    testing_support::TakeLines();
    SdkDesktopConfig c = SdkDesktopConfig::FromJson(
        Parse(R"({"ageGroup": "elder", "initDelay": -1, "failSignIn": "yes", "account": "qa-1",
                  "pages": {"Helper": "../../etc/passwd", "Privacy": "/etc/hosts", "License": "sdk/pages/x.html",
                            "Extra": 5}})"),
        "test");
    // "elder" is no known group, so the default stays. The same goes for failSignIn, where "yes"
    // is a string and not a boolean.
    EXPECT_EQ(c.ageGroup, SdkAgeGroup::adult);
    // A delay of -1 comes out as 0.
    EXPECT_EQ(c.initDelay, 0.f);
    EXPECT_FALSE(c.failSignIn);
    // One bad value does not spoil the rest: the account beside it is still taken.
    EXPECT_EQ(c.account, "qa-1");
    // A path that climbs out with ".." and an absolute path are both refused and leave the default
    // page in place. The relative path given for License is accepted.
    EXPECT_EQ(c.pages.at("Helper"), defaults.pages.at("Helper"));
    EXPECT_EQ(c.pages.at("Privacy"), defaults.pages.at("Privacy"));
    EXPECT_EQ(c.pages.at("License"), "sdk/pages/x.html");
    // A page that is not a string and has no default to fall back on is left out of the map.
    EXPECT_EQ(c.pages.count("Extra"), 0u);
    // The six are ageGroup, initDelay, failSignIn, Helper, Privacy and Extra.
    EXPECT_EQ(testing_support::TakeLines().size(), 6u) << "one warning per bad value";
    // A valid group is read, so the adult result above comes from the bad value and not from a
    // field that is ignored.
    EXPECT_EQ(SdkDesktopConfig::FromJson(Parse(R"({"ageGroup": "minor"})"), "test").ageGroup, SdkAgeGroup::minor);
}

TEST(SdkDesktopConfigTest, ThePackagedFileLoadsCleanlyAndNamesOnlyPagesThatExist) {
    // With the variable set, Load would read another file and the test would say nothing about the
    // packaged one.
    ASSERT_EQ(std::getenv(SdkDesktopConfig::kConfigFileEnv), nullptr);
    testing_support::TakeLines();
    const SdkDesktopConfig c = SdkDesktopConfig::Load();
    EXPECT_TRUE(testing_support::TakeLines().empty());
    EXPECT_FALSE(c.failSignIn);
    for (const auto& [name, page] : c.pages) {
        SCOPED_TRACE(name);
        EXPECT_TRUE(std::filesystem::is_regular_file(std::filesystem::path(engine::Paths::AssetsDir()) / page));
    }
}

TEST(SdkDesktopConfigTest, TheEnvironmentNamesAnotherFile) {
    testing_support::TempDir dir("joinery-sdk");
    const std::string file = dir / "config.json";
    // The stream is a temporary, so it is flushed and closed at the end of this statement, before
    // Load opens the file.
    std::ofstream(file) << R"({"ageGroup": "guest", "failSignIn": true, "failMessage": "nope"})";
    ::setenv(SdkDesktopConfig::kConfigFileEnv, file.c_str(), 1);
    // The variable is set for this call alone and removed before the checks, because it belongs to
    // the whole process and the packaged-file test requires it to be unset.
    const SdkDesktopConfig c = SdkDesktopConfig::Load();
    ::unsetenv(SdkDesktopConfig::kConfigFileEnv);
    // The guest group and the failing sign-in both differ from the defaults, so these values can
    // only have come from the named file.
    EXPECT_EQ(c.ageGroup, SdkAgeGroup::guest);
    EXPECT_TRUE(c.failSignIn);
    EXPECT_EQ(c.failMessage, "nope");
}

}  // namespace
}  // namespace startup_flow
