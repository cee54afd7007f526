// The start-up from the first scene to the menu scene, headless on a stepped clock: the logo
// scene and its video, the UI root, the managers on "[Singleton]", the menu scene loaded
// additively behind the logo and activated once the video is over, the screen framework with
// its two long-lived proxies, and the version flow with and without a dynamic server address.
#include <gtest/gtest.h>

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
#include "support/LogCapture.h"

namespace startup_flow {
namespace {

using engine::GameObject;
using engine::Ref;

class StartUpTest : public GameStartFixture {
protected:
    // Registers the scenes and builds the logo scene, as the app does before its first frame.
    void BeginStartUp() {
        game::RegisterStartUpScenes(context->scenes());
        ASSERT_TRUE(context->scenes().LoadScene(game::kLogoSceneName));
        logo = Logo();
        ASSERT_TRUE(logo);
    }
    Ref<game::LogoMgr> Logo() const {
        for (auto& root : context->scenes().GetRootObjects(game::kLogoSceneName))
            if (auto found = root->GetComponentInChildren<game::LogoMgr>(true)) return found;
        return {};
    }
    Ref<GameObject> SingletonObject() const {
        for (auto& root : context->world().RootObjects(context->world().persistentScene()))
            if (root->name() == "[Singleton]") return root;
        return {};
    }
    bool MenuIsUp() const {
        return context->scenes().IsLoaded(game::kMenuSceneName) && !context->scenes().IsLoaded(game::kLogoSceneName);
    }
    // The configured logo video, whose length the stand-in player reports once it plays.
    static constexpr double kLogoVideoSeconds = 3.0;

    Ref<game::LogoMgr> logo;
};

TEST_F(StartUpTest, RunsFromTheLogoSceneToTheMenuSceneInItsOrder) {
    InstallTexts();
    BeginStartUp();
    // At creation: the UI root exists before the first screen.
    ASSERT_TRUE(game::VUIMgr::Exists());
    game::VUIMgr* ui = game::VUIMgr::Instance();
    EXPECT_EQ(ui->gameObject().name(), "UIManager");
    EXPECT_FALSE(logo->logViewer->activeSelf()) << "the log viewer shows only in debug builds";

    Step();
    // When it starts: the event system is handed to the UI root, then the services in order.
    ASSERT_TRUE(logo->eventSystem);
    EXPECT_EQ(logo->eventSystem->transform().parent(), &ui->gameObject().transform());
    EXPECT_EQ(logo->eventSystem->transform().localPosition(), (engine::Vector3{0, 0, 0}));
    EXPECT_EQ(ui->eventSystem, logo->eventSystem);
    EXPECT_TRUE(game::CorvaneSdkCallBack::Init()) << "the SDK bridge is set up";
    const engine::Json deviceInfo = engine::ToJson(game::GlobalData::Get().devInfo);
    for (const char* key : {"osVer", "terminInfo", "media", "ip", "imei", "mac", "oaid"})
        EXPECT_TRUE(deviceInfo.contains(key)) << key;
    EXPECT_EQ(game::GlobalData::Get().devInfo.osVer, game::Util::GetDeviceInfo()["osVer"])
        << "the device information is stored";
    EXPECT_FALSE(game::GameConfigs::Get().materialConfigs.empty()) << "the shared tables are loaded";
    const long banner = LineIndex("启动《ArbeloCorvane版》");
    ASSERT_GE(banner, 0);
    EXPECT_NE(recorder->lines[banner].find(" on Android "), std::string::npos) << recorder->lines[banner];
    EXPECT_NE(recorder->lines[banner].find(" in English"), std::string::npos) << recorder->lines[banner];

    // The menu scene loads behind the video and waits, held at 0.9, while the film runs.
    RunFor(1.0);
    ASSERT_TRUE(logo->opScene);
    EXPECT_FLOAT_EQ(logo->opScene->progress(), 0.9f);
    EXPECT_FALSE(context->scenes().IsLoaded(game::kMenuSceneName));
    EXPECT_FLOAT_EQ(logo->vedioPlayerGanvasGroup->alpha, 1.f) << "the first frame shows the video surface";
    EXPECT_EQ(LineIndex("LogoCoroutine 1"), -1);

    RunFor(kLogoVideoSeconds - 1.2);
    EXPECT_FALSE(context->scenes().IsLoaded(game::kMenuSceneName)) << "the video has not ended yet";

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
    EXPECT_EQ(load->canvas->transform().parent(), &singleton->transform());
    EXPECT_FLOAT_EQ(load->canvas->alpha, 0.f);
    EXPECT_FALSE(load->canvas->blocksRaycasts);
    EXPECT_TRUE(game::ResMgr::Instance()->loadedBundles.count("share/runtime"));

    // The log tells the story in order.
    const long bundle = LineIndex("[RequestBundleSync] Load bundle <color=green>share/runtime</color>");
    const long step1 = LineIndex("LogoCoroutine 1", banner);
    const long step2 = LineIndex("LogoCoroutine 2", step1);
    const long step3 = LineIndex("LogoCoroutine 3", step2);
    EXPECT_GE(bundle, 0);
    EXPECT_GT(step1, banner);
    EXPECT_GT(step2, step1);
    EXPECT_GT(step3, step2);
    EXPECT_EQ(LineCount("LogoCoroutine 1"), 1);
}

TEST_F(StartUpTest, AVideoThatCannotPlayCountsAsPlayed) {
    struct Case {
        const char* name;
        const char* videoPath;  // null: the scene has no video player
        const char* expected;
    };
    const Case cases[] = {
        {"missing video", "share/runtime:video/NoSuchFilm", "[MediaPlayer.Play] no video"},
        {"not a video", "share/runtime:analysis", "has no valid \"length\""},
        {"no player", nullptr, "has no video player"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MakeContext();
        InstallTexts();
        testing_support::ExpectLog reason(engine::LogLevel::Warning, c.expected);
        BeginStartUp();
        if (c.videoPath) {
            logo->mediaPlayer->videoPath = c.videoPath;
        } else {
            logo->mediaPlayer = {};
        }
        // The load alone takes a few frames; nothing waits for a film.
        EXPECT_TRUE(RunUntil([this] { return MenuIsUp(); }, 0.5));
        if (c.videoPath) {
            EXPECT_GE(LineCount("[LogoMgr.OnVideoEvent] the logo video failed"), 1);
        }
    }
}

TEST_F(StartUpTest, WithoutAServerInformationHookTheFixedAddressRoadIsTaken) {
    auto& build = context->EmplaceService<game::BundleVersion>();
    build.useDynamicUrl = true;
    InstallTexts();
    int versionRequests = 0;
    game::NetMgr::Instance()->SetVersionClient({.getNowVersion = [&] { ++versionRequests; }});
    BeginStartUp();
    ASSERT_TRUE(RunUntil([this] { return MenuIsUp(); }, kLogoVideoSeconds + 1.0));
    EXPECT_EQ(versionRequests, 1) << "the version request runs beside the logo";
}

class VersionFlowTest : public StartUpTest {
protected:
    // A server-information fetch that fails until attempt `succeedOn` (0: always fails); the
    // answers come a frame later, as a request's would.
    void InstallFetch(int succeedOn) {
        auto& build = context->EmplaceService<game::BundleVersion>();
        build.useDynamicUrl = true;
        InstallTexts();
        game::NetMgr::VersionClient client;
        client.getVersionConfig = [this, succeedOn](engine::OwnerToken owner, std::function<void(bool)> done) {
            const int attempt = static_cast<int>(attempts.size()) + 1;
            attempts.push_back(engine::Time::time());
            const bool success = succeedOn > 0 && attempt >= succeedOn;
            engine::DelayedCalls::Current()->Call(owner, 0.f, [done, success] { done(success); });
        };
        game::NetMgr::Instance()->SetVersionClient(std::move(client));
    }
    std::vector<double> attempts;
};

TEST_F(VersionFlowTest, ElevenFailedFetchesHalfASecondApartEndInTheNetworkToast) {
    InstallFetch(0);
    BeginStartUp();
    RunFor(10.0);
    ASSERT_EQ(attempts.size(), 11u) << "the first attempt and ten retries";
    for (std::size_t i = 1; i < attempts.size(); ++i)
        EXPECT_NEAR(attempts[i] - attempts[i - 1], 0.5 + kFrame, 2 * kFrame) << "retry " << i;
    EXPECT_FALSE(context->scenes().IsLoaded(game::kMenuSceneName)) << "start-up goes no further";
    EXPECT_TRUE(context->scenes().IsLoaded(game::kLogoSceneName));
    auto toast = game::VUIMgr::Instance()->GetPanel<game::PointPanelCtrl>("UIPointPanel");
    ASSERT_TRUE(toast) << "the toast stays";
    ASSERT_TRUE(toast->textPoint);
    EXPECT_EQ(toast->textPoint->text, English("G_404"));
    EXPECT_FALSE(toast->btnClose->gameObject().activeSelf()) << "no close button";
}

TEST_F(VersionFlowTest, ASuccessOnTheFifthAttemptStartsTheLogoAtOnce) {
    InstallFetch(5);
    BeginStartUp();
    ASSERT_TRUE(RunUntil([this] { return attempts.size() == 5; }, 5.0));
    Step(2);
    ASSERT_TRUE(logo->opScene) << "the menu scene starts loading with the fifth answer";
    EXPECT_EQ(logo->_retry, 4) << "the count is kept";
    ASSERT_TRUE(RunUntil([this] { return MenuIsUp(); }, kLogoVideoSeconds + 1.0));
    EXPECT_EQ(attempts.size(), 5u);
    EXPECT_FALSE(game::VUIMgr::Instance()->Get("UIPointPanel"));
}

TEST_F(StartUpTest, MenuSceneLoadedAgainSetsUpAgainAndRegistersFreshProxies) {
    InstallTexts();
    BeginStartUp();
    ASSERT_TRUE(RunUntil([this] { return MenuIsUp(); }, kLogoVideoSeconds + 1.0));
    auto firstMenuProxy = context->facade().RetrieveProxy("MenuProxy");
    auto* load = game::LoadMgr::Instance();
    auto panel = load->canvas;
    engine::Time::SetTargetFrameRate(30);

    ASSERT_TRUE(context->scenes().LoadScene(game::kMenuSceneName));
    Step();
    EXPECT_EQ(engine::Time::targetFrameRate(), 60);
    EXPECT_NE(context->facade().RetrieveProxy("MenuProxy"), firstMenuProxy) << "registered anew";
    EXPECT_TRUE(context->facade().HasProxy("PlayerInfoProxy"));
    EXPECT_EQ(load->canvas, panel) << "the loading panel is made once";
    EXPECT_EQ(SingletonObject()->transform().childCount(), 1) << "only the loading panel";
}

}  // namespace
}  // namespace startup_flow
