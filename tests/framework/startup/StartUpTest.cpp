// The start-up from the first scene to the menu scene, headless on a stepped clock: the logo
// scene and its video, the UI root, the managers on "[Singleton]", the menu scene loaded
// additively behind the logo and activated once the video is over, the screen framework with
// its two long-lived proxies, and the version flow with and without a dynamic server address.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "framework/GameStartFixture.h"
#include "engine/core/Transform.h"
#include "engine/loop/DelayedCall.h"
#include "engine/loop/Time.h"
#include "engine/mvc/Facade.h"
#include "engine/scene/SceneManager.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Text.h"
#include "data/GameConfigs.h"
#include "data/GlobalData.h"
#include "engine/json/Record.h"
#include "framework/config/BundleVersion.h"
#include "framework/util/UtilDevice.h"
#include "net/CorvaneSdkCallBack.h"
#include "net/NetMgr.h"
#include "framework/managers/GlobalMgr.h"
#include "framework/screens/LoadMgr.h"
#include "framework/startup/LogoMgr.h"
#include "framework/effects/MediaPlayer.h"
#include "framework/screens/PointPanelCtrl.h"
#include "framework/managers/ResMgr.h"
#include "framework/startup/StartUpTypes.h"
#include "support/FakeHttpTransport.h"
#include "support/LogCapture.h"
#include "framework/managers/EventMgr.h"
#include "net/NetNames.h"
#include "protocol/ProtocolSettings.h"
#include "protocol/Wire.h"

namespace startup_flow {
namespace {

using engine::GameObject;
using engine::Ref;

// Each test installs the texts, calls BeginStartUp, and only then steps the clock. Whatever a test
// wants to change, such as a scripted answer or a video path, has to be set between BeginStartUp
// and the first Step, because the scene's objects exist by then but have not started.
class StartUpTest : public GameStartFixture {
protected:
    // Registers the scenes and builds the logo scene, as the app does before its first frame. The
    // HTTP client's transport is a scripted one whose version reply says 0, unless a test
    // scripts other answers before the first frame.
    void BeginStartUp() {
        // The scripted transport goes in before the logo scene is built, so requests sent from the
        // first frame on are already answered by it.
        fake = &testing_support::FakeHttpTransport::Install(context->http());
        const std::string fixedKey(protocol::ProtocolSettings::kDefaultRequestKey);
        // The body is enciphered under the fixed key and comes with errcode "0001"; a test that
        // scripts nothing thus gets a well-formed version reply with the number 0.
        fake->SetDefault(testing_support::FakeHttpAnswer::Reply(
            200, protocol::EncipherJson({{"version", 0}}, fixedKey).value_or(""), {{"errcode", "0001"}}));
        game::RegisterStartUpScenes(context->scenes());
        ASSERT_TRUE(context->scenes().LoadScene(game::kLogoSceneName));
        logo = Logo();
        ASSERT_TRUE(logo);
    }
    Ref<game::LogoMgr> Logo() const {
        // Tries every root of the logo scene and returns the first match. An empty Ref means the
        // scene has no LogoMgr, which BeginStartUp turns into a failure.
        for (auto& root : context->scenes().GetRootObjects(game::kLogoSceneName))
            if (auto found = root->GetComponentInChildren<game::LogoMgr>(true)) return found;
        return {};
    }
    Ref<GameObject> SingletonObject() const {
        // The managers' object lives in the persistent scene, not in the logo or menu scene, so it
        // has to be looked up there by name. The result is empty until it has been created.
        for (auto& root : context->world().RootObjects(context->world().persistentScene()))
            if (root->name() == "[Singleton]") return root;
        return {};
    }
    bool MenuIsUp() const {
        // The menu is loaded additively, so its being loaded is not enough: the logo scene must
        // also be gone before the change counts as finished.
        return context->scenes().IsLoaded(game::kMenuSceneName) && !context->scenes().IsLoaded(game::kLogoSceneName);
    }
    // The configured logo video, whose length the stand-in player reports once it plays.
    static constexpr double kLogoVideoSeconds = 3.0;

    // Turns false once the logo scene is unloaded, so it must not be dereferenced after MenuIsUp()
    // has become true.
    Ref<game::LogoMgr> logo;
    // Not owned here. Each BeginStartUp sets it again, which matters to the tests that make a new
    // context in a loop: the pointer from the round before belongs to the old context's HTTP
    // client.
    testing_support::FakeHttpTransport* fake = nullptr;
};

// One start-up is followed through checkpoints: what exists at creation, what the first frame
// does, the wait at 1.0 s, the wait at 2.8 s, and the menu scene. The expectations between two
// steps hold only for that moment, so they can't be moved across a Step or RunFor.
TEST_F(StartUpTest, RunsFromTheLogoSceneToTheMenuSceneInItsOrder) {
    InstallTexts();
    BeginStartUp();
    // At creation: the UI root exists before the first screen.
    ASSERT_TRUE(game::VUIMgr::Exists());
    game::VUIMgr* ui = game::VUIMgr::Instance();
    EXPECT_EQ(ui->gameObject().name(), "UIManager");
    EXPECT_FALSE(logo->logViewer->activeSelf()) << "the log viewer shows only in debug builds";

    // A single frame is enough for the start methods to run; the checks above see only what
    // creating the scene did.
    Step();
    // When it starts: the event system is handed to the UI root, then the services in order.
    ASSERT_TRUE(logo->eventSystem);
    EXPECT_EQ(logo->eventSystem->transform().parent(), &ui->gameObject().transform());
    EXPECT_EQ(logo->eventSystem->transform().localPosition(), (engine::Vector3{0, 0, 0}));
    EXPECT_EQ(ui->eventSystem, logo->eventSystem);
    EXPECT_TRUE(game::CorvaneSdkCallBack::Init()) << "the SDK bridge is set up";
    // Turned into JSON so that the fields can be checked by the names they are written under.
    const engine::Json deviceInfo = engine::ToJson(game::GlobalData::Get().devInfo);
    for (const char* key : {"osVer", "terminInfo", "media", "ip", "imei", "mac", "oaid"})
        EXPECT_TRUE(deviceInfo.contains(key)) << key;
    EXPECT_EQ(game::GlobalData::Get().devInfo.osVer, game::Util::GetDeviceInfo()["osVer"])
        << "the device information is stored";
    EXPECT_FALSE(game::GameConfigs::Get().materialConfigs.empty()) << "the shared tables are loaded";
    const long banner = LineIndex("启动《ArbeloCorvane版》");
    // LineIndex gives -1 for a line that was not logged. The test has to stop here in that case,
    // as the index is used on the recorded lines just below.
    ASSERT_GE(banner, 0);
    EXPECT_NE(recorder->lines[banner].find(" on Android "), std::string::npos) << recorder->lines[banner];
    EXPECT_NE(recorder->lines[banner].find(" in English"), std::string::npos) << recorder->lines[banner];

    // The menu scene loads behind the video and waits, held at 0.9, while the film runs.
    RunFor(1.0);
    ASSERT_TRUE(logo->opScene);
    EXPECT_FLOAT_EQ(logo->opScene->progress(), 0.9f);
    EXPECT_FALSE(context->scenes().IsLoaded(game::kMenuSceneName));
    EXPECT_FLOAT_EQ(logo->vedioPlayerGanvasGroup->alpha, 1.f) << "the first frame shows the video surface";
    // The first coroutine line must not have been logged while the film is still running.
    EXPECT_EQ(LineIndex("LogoCoroutine 1"), -1);

    // 3.0 - 1.2 is 1.8 s, which with the 1.0 s above makes 2.8 s, about 0.2 s short of the film's
    // end.
    RunFor(kLogoVideoSeconds - 1.2);
    EXPECT_FALSE(context->scenes().IsLoaded(game::kMenuSceneName)) << "the video has not ended yet";

    // The second allowed here covers the rest of the film and the activation of the waiting menu
    // scene.
    ASSERT_TRUE(RunUntil([this] { return MenuIsUp(); }, 1.0));
    EXPECT_FALSE(logo) << "the logo scene's objects went with it";
    EXPECT_EQ(context->scenes().GetActiveScene().name, game::kMenuSceneName);

    // The menu scene's set-up ran.
    EXPECT_EQ(engine::Time::targetFrameRate(), 60);
    auto facade = &context->facade();
    EXPECT_TRUE(facade->HasProxy("PlayerInfoProxy"));
    EXPECT_TRUE(facade->HasProxy("MenuProxy"));
    auto singleton = SingletonObject();
    ASSERT_TRUE(singleton);
    EXPECT_TRUE(singleton->GetComponent<game::GlobalMgr>());
    EXPECT_TRUE(singleton->GetComponent<game::ResMgr>());
    EXPECT_TRUE(singleton->GetComponent<game::LoadMgr>());
    EXPECT_EQ(game::GlobalMgr::Instance()->NativResolution, (engine::Vector2Int{1080, 1920}));
    auto* load = game::LoadMgr::Instance();
    ASSERT_TRUE(load->canvas);
    EXPECT_EQ(load->canvas->gameObject().name(), "UILoadPanel");
    // As a child of the persistent object, the loading panel outlives changes of scene.
    EXPECT_EQ(load->canvas->transform().parent(), &singleton->transform());
    // The panel is present but hidden, and with raycasts off it does not catch touches meant for
    // the menu.
    EXPECT_FLOAT_EQ(load->canvas->alpha, 0.f);
    EXPECT_FALSE(load->canvas->blocksRaycasts);
    EXPECT_TRUE(game::ResMgr::Instance()->loadedBundles.count("share/runtime"));

    // The log tells the story in order.
    const long bundle = LineIndex("[RequestBundleSync] Load bundle <color=green>share/runtime</color>");
    // Each search starts at the line found before it, so the three steps must follow the banner in
    // this order. A missing line gives -1, and as banner is at least 0, the comparisons below then
    // fail.
    const long step1 = LineIndex("LogoCoroutine 1", banner);
    const long step2 = LineIndex("LogoCoroutine 2", step1);
    const long step3 = LineIndex("LogoCoroutine 3", step2);
    EXPECT_GE(bundle, 0);
    EXPECT_GT(step1, banner);
    EXPECT_GT(step2, step1);
    EXPECT_GT(step3, step2);
    // A second line would mean that the logo sequence had been started twice.
    EXPECT_EQ(LineCount("LogoCoroutine 1"), 1);
}

// Each case breaks the film in another way and must still reach the menu within 0.5 s. That is far
// less than the film's 3 s, so a start-up that waited for the film would fail.
TEST_F(StartUpTest, AVideoThatCannotPlayCountsAsPlayed) {
    struct Case {
        const char* name;
        const char* videoPath;  // null: the scene has no video player
        const char* expected;
    };
    // The first path names no asset, the second names one that lacks a usable length, and the last
    // case removes the player itself. Each has its own warning text, so the cases can't pass for
    // one another's reason.
    const Case cases[] = {
        {"missing video", "share/runtime:video/NoSuchFilm", "[MediaPlayer.Play] no video"},
        {"not a video", "share/runtime:analysis", "has no valid \"length\""},
        {"no player", nullptr, "has no video player"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A context per case keeps the managers and scenes left by one start-up out of the next.
        MakeContext();
        InstallTexts();
        // Created before the start-up and alive to the end of the loop body, so the warning is
        // caught in whichever frame it comes.
        testing_support::ExpectLog reason(engine::LogLevel::Warning, c.expected);
        BeginStartUp();
        // Changed after the scene is built but before its first frame, while the player has not
        // yet started on the configured film.
        if (c.videoPath) {
            logo->mediaPlayer->videoPath = c.videoPath;
        } else {
            logo->mediaPlayer = {};
        }
        // The load alone takes a few frames; nothing waits for a film.
        EXPECT_TRUE(RunUntil([this] { return MenuIsUp(); }, 0.5));
        // The LogoMgr line is asked for only where there is a player; without one, the expected
        // "has no video player" warning is the evidence.
        if (c.videoPath) {
            EXPECT_GE(LineCount("[LogoMgr.OnVideoEvent] the logo video failed"), 1);
        }
    }
}

// The build's own address: "setting/version" goes out beside the logo (no fields, no token) and
// never holds it back; its reply, always under the fixed key, tells the server's client version.
TEST_F(StartUpTest, TheFixedAddressRoadAsksTheVersionBesideTheLogo) {
    const std::string versionUrl = "https://corvane.invalid/setting/version";
    const std::string fixedKey(protocol::ProtocolSettings::kDefaultRequestKey);
    // Enciphers under the fixed key. The case with another key calls EncipherJson directly, since
    // its reply must not be readable with this one.
    auto enciphered = [&](const engine::Json& body) { return protocol::EncipherJson(body, fixedKey).value_or(""); };
    using testing_support::FakeHttpAnswer;
    struct Case {
        const char* name;
        FakeHttpAnswer answer;
        int bundleVer;      // what GlobalMgr holds afterwards
        const char* toast;  // a text key, or the server's message; "" none
        bool broadcast;     // "DoTask" heard
    };
    // A version is accepted as a number or as text, and only then is the event sent. With errcode
    // "0000" the plain body is the toast itself. A reply that can't be read, a failed connection
    // and a 502 all end in the G_404 text, and in these cases bundleVer stays -1.
    const Case cases[] = {
        {"the version", FakeHttpAnswer::Reply(200, enciphered({{"success", true}, {"version", 107}}), {{"errcode", "0001"}}),
         107, "", true},
        {"the version as text", FakeHttpAnswer::Reply(200, enciphered({{"version", "108"}}), {{"errcode", "0001"}}), 108,
         "", true},
        {"a message", FakeHttpAnswer::Reply(200, "Maintenance until noon", {{"errcode", "0000"}}), -1,
         "Maintenance until noon", false},
        {"a reply under another key",
         FakeHttpAnswer::Reply(200, protocol::EncipherJson({{"version", 9}}, "S3ssion-Key-0042").value_or(""),
                               {{"errcode", "0001"}}),
         -1, "G_404", false},
        {"no server", FakeHttpAnswer::Fail(engine::HttpRequestState::Error, "Connection refused"), -1, "G_404", false},
        {"an error status", FakeHttpAnswer::Reply(502), -1, "G_404", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MakeContext();
        InstallTexts();
        BeginStartUp();
        // Scripted after BeginStartUp, which installs the transport, and before the first frame,
        // so this answer is served and not the default version 0.
        fake->Script(versionUrl, c.answer);
        int heard = 0;
        auto listener = engine::GameObject::Create("Listener");
        // The listener has to outlive the logo scene, or the callback tied to it could be gone
        // when the event comes.
        engine::DontDestroyOnLoad(*listener);
        game::EventMgr::Instance()->AddListener<>(game::kVersionKnownEvent, game::Callback<>(listener, [&] { ++heard; }));
        // The expectation exists only in the G_404 cases, as the others log no such warning. The
        // string_view makes the test compare the characters; == on two char pointers would compare
        // addresses.
        std::optional<testing_support::ExpectLog> failure;
        if (std::string_view(c.toast) == "G_404") failure.emplace(engine::LogLevel::Warning, "[GetNowVersion]");
        ASSERT_TRUE(RunUntil([this] { return MenuIsUp(); }, kLogoVideoSeconds + 1.0)) << "the logo is never held back";
        const auto sent = fake->RequestsTo(versionUrl);
        // Exactly one request, so a failed version call is not repeated. It is an ASSERT because
        // sent[0] is read next.
        ASSERT_EQ(sent.size(), 1u);
        EXPECT_EQ(sent[0].method, engine::HttpMethod::Post);
        EXPECT_TRUE(sent[0].fields.empty());
        EXPECT_FALSE(sent[0].Header("token")) << "no session yet";
        EXPECT_EQ(game::GlobalMgr::Instance()->bundleVer, c.bundleVer);
        EXPECT_EQ(heard, c.broadcast ? 1 : 0);
        auto* ui = game::VUIMgr::Instance();
        if (std::string_view(c.toast).empty()) {
            EXPECT_FALSE(ui->IsActive("UIPointPanel"));
        } else {
            auto toast = ui->GetPanel<game::PointPanelCtrl>("UIPointPanel");
            ASSERT_TRUE(toast);
            // A toast starting with "G_" is a text key and is looked up in the English texts;
            // anything else is the server's own message and must appear unchanged.
            const std::string expected = std::string_view(c.toast).starts_with("G_") ? English(c.toast) : c.toast;
            EXPECT_EQ(toast->textPoint->text, expected);
        }
    }
}

// Adds the step that comes first with a dynamic address: the server information is fetched, with
// retries, before the menu scene starts loading or the version is asked for.
class VersionFlowTest : public StartUpTest {
protected:
    static constexpr const char* kInfoUrl = "https://update.corvane.invalid/qorvel/corvane/server_info.dis";
    // A dynamic server address whose server-information file fails until attempt `succeedOn`
    // (0: always), then names the game server "https://game.test".
    // Begins the start-up with it.
    void BeginWithFetch(int succeedOn) {
        // The build settings are placed in the context before the logo scene exists, so the
        // start-up finds useDynamicUrl already set.
        auto& build = context->EmplaceService<game::BundleVersion>();
        build.useDynamicUrl = true;
        InstallTexts();
        BeginStartUp();
        using testing_support::FakeHttpAnswer;
        // For succeedOn 5, attempts 1 to 4 are scripted to fail and the answer below becomes the
        // fifth. For 0 the condition never turns false, so the break ends the loop after one
        // scripted failure.
        for (int attempt = 1; succeedOn == 0 || attempt < succeedOn; ++attempt) {
            fake->Script(kInfoUrl, FakeHttpAnswer::Fail(engine::HttpRequestState::Error, "Could not resolve host"));
            if (succeedOn == 0) break;
        }
        // The keys are client versions. "107" is there as an entry that must not be picked; a
        // client without an entry of its own gets "default".
        if (succeedOn > 0)
            fake->Script(kInfoUrl, FakeHttpAnswer::Reply(200, R"({"107": "https://old.test", "default": "https://game.test"})"));
        const std::string fixedKey(protocol::ProtocolSettings::kDefaultRequestKey);
        // Version 3 differs from the default reply's 0, so finding 3 in bundleVer shows that the
        // answer came from the chosen server.
        fake->Script("https://game.test/setting/version",
                     FakeHttpAnswer::Reply(200, protocol::EncipherJson({{"version", 3}}, fixedKey).value_or(""),
                                           {{"errcode", "0001"}}));
    }
    // Runs frame by frame, noting when each fetch went out.
    void RunNoting(double seconds, std::size_t until = 0) {
        const double end = engine::Time::time() + seconds;
        // With `until` at 0 the whole time is run; otherwise the loop also stops in the frame
        // where that many fetches have gone out.
        while (engine::Time::time() < end && (until == 0 || attempts.size() < until)) {
            // A fetch is noted after the frame that sent it, so the times are exact to about one
            // frame.
            Step();
            while (attempts.size() < fake->RequestsTo(kInfoUrl).size()) attempts.push_back(engine::Time::time());
        }
    }
    // Game time in seconds of each fetch, in order; index 0 is the first attempt, not a retry.
    std::vector<double> attempts;
};

TEST_F(VersionFlowTest, ElevenFailedFetchesHalfASecondApartEndInTheNetworkToast) {
    BeginWithFetch(0);
    // Ten retries about 0.6 s apart are over after some 6 s. The rest of the 12 s is there to
    // reveal a twelfth fetch.
    RunNoting(12.0);
    ASSERT_EQ(attempts.size(), 11u) << "the first attempt and ten retries";
    // Each failure is seen at the next 0.1 s poll, then the retry waits 0.5 s.
    for (std::size_t i = 1; i < attempts.size(); ++i)
        EXPECT_NEAR(attempts[i] - attempts[i - 1], 0.6, 3 * kFrame) << "retry " << i;
    EXPECT_FALSE(context->scenes().IsLoaded(game::kMenuSceneName)) << "start-up goes no further";
    EXPECT_TRUE(context->scenes().IsLoaded(game::kLogoSceneName));
    auto toast = game::VUIMgr::Instance()->GetPanel<game::PointPanelCtrl>("UIPointPanel");
    ASSERT_TRUE(toast) << "the toast stays";
    ASSERT_TRUE(toast->textPoint);
    EXPECT_EQ(toast->textPoint->text, English("G_404"));
    EXPECT_FALSE(toast->btnClose->gameObject().activeSelf()) << "no close button";
    EXPECT_TRUE(fake->RequestsTo("https://corvane.invalid/setting/version").empty()) << "no version without a server";
}

// Four failures at about 0.6 s each put the fifth fetch near 2.4 s, inside the 4 s allowed.
TEST_F(VersionFlowTest, ASuccessOnTheFifthAttemptPicksTheServerAndStartsTheLogoAtOnce) {
    BeginWithFetch(5);
    RunNoting(4.0, 5);
    ASSERT_EQ(attempts.size(), 5u);
    // Gives the poll time to notice the fifth answer and act on it, while the film still keeps the
    // logo up.
    Step(7);
    ASSERT_TRUE(logo) << "still on the logo";
    ASSERT_TRUE(logo->opScene) << "the menu scene started loading with the fifth answer";
    EXPECT_EQ(logo->_retry, 4) << "the count is kept";
    // The entry in the server file has no slash at its end, the stored address has one.
    EXPECT_EQ(game::NetMgr::ServerUrl(), "https://game.test/") << "this client version has no entry: the default";
    EXPECT_EQ(fake->RequestsTo("https://game.test/setting/version").size(), 1u) << "the version is asked there";
    // These frames let the version reply reach GlobalMgr.
    Step(7);
    EXPECT_EQ(game::GlobalMgr::Instance()->bundleVer, 3);
    ASSERT_TRUE(RunUntil([this] { return MenuIsUp(); }, kLogoVideoSeconds + 1.0));
    // Still five after the whole start-up: a success ends the fetching for good.
    EXPECT_EQ(fake->RequestsTo(kInfoUrl).size(), 5u);
}

// Loads the menu scene a second time in the same context, so what belongs to the scene must be set
// up anew while what hangs on the persistent object must be reused.
TEST_F(StartUpTest, MenuSceneLoadedAgainSetsUpAgainAndRegistersFreshProxies) {
    InstallTexts();
    BeginStartUp();
    ASSERT_TRUE(RunUntil([this] { return MenuIsUp(); }, kLogoVideoSeconds + 1.0));
    auto firstMenuProxy = context->facade().RetrieveProxy("MenuProxy");
    auto* load = game::LoadMgr::Instance();
    auto panel = load->canvas;
    // A value other than 60, so that reading 60 afterwards proves the set-up ran again.
    engine::Time::SetTargetFrameRate(30);

    ASSERT_TRUE(context->scenes().LoadScene(game::kMenuSceneName));
    Step();
    EXPECT_EQ(engine::Time::targetFrameRate(), 60);
    EXPECT_NE(context->facade().RetrieveProxy("MenuProxy"), firstMenuProxy) << "registered anew";
    EXPECT_TRUE(context->facade().HasProxy("PlayerInfoProxy"));
    EXPECT_EQ(load->canvas, panel) << "the loading panel is made once";
    // A second panel would show up here as a second child, even if the manager still pointed to
    // the first.
    EXPECT_EQ(SingletonObject()->transform().childCount(), 1) << "only the loading panel";
}

}  // namespace
}  // namespace startup_flow
