// The publisher SDK bridge as this platform answers it, and the start-up with the real services
// of the layers above the framework (the game data's settings and records, the SDK bridge).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "data/GlobalData.h"
#include "engine/core/World.h"
#include "engine/mvc/Facade.h"
#include "engine/platform/Application.h"
#include "engine/scene/SceneManager.h"
#include "net/SdkFixture.h"
#include "framework/startup/LogoMgr.h"
#include "framework/startup/StartUpTypes.h"
#include "framework/startup/UIDialogPage.h"
#include "framework/screens/VUIMgr.h"
#include "framework/screens/UtilPopup.h"
#include "net/CorvaneSdk.h"
#include "net/CorvaneSdkCallBack.h"
#include "net/NetTypes.h"
#include "net/ThirdPartySDK.h"
#include "support/LogCapture.h"

namespace startup_flow {
namespace {

using CorvaneSdkTest = SdkFixture;

TEST_F(CorvaneSdkTest, OneWrapperAndOneReceiverThatSurvivesSceneChanges) {
    // The fixture's wrapper and Instance() must be one object, since the tests here drive the SDK
    // through sdk while start-up reaches it through Instance().
    ASSERT_NE(sdk, nullptr);
    EXPECT_EQ(CorvaneSdk::Instance(), sdk);
    auto receiver = Receiver();
    ASSERT_TRUE(receiver);
    EXPECT_EQ(CorvaneSdkCallBack::Init(), receiver) << "found again, not made twice";
    // Creating the wrapper and its receiver does not initialise anything: the flag stays false
    // until Init() has been called and answered.
    EXPECT_FALSE(game::ThirdPartySDK::IsInit());
}

TEST_F(CorvaneSdkTest, InitIsAnsweredAfterAShortDelay) {
    sdk->Init();
    // One Step is too short for the answer and RunFor(0.5) is long enough, so the configured delay
    // must lie between the two.
    Step();
    EXPECT_FALSE(game::ThirdPartySDK::IsInit());
    RunFor(0.5);
    EXPECT_TRUE(game::ThirdPartySDK::IsInit());
    // Exactly one receiver line shows that the answer travelled through the receiver and was not
    // delivered twice.
    EXPECT_EQ(LineCount("[CorvaneSdkCallBack] InitCallBack: "), 1);
}

TEST_F(CorvaneSdkTest, TheGameShowsItsOwnQuitDialogAndTellsNoOtherProperty) {
    EXPECT_EQ(sdk->GetProperties(PropEnum::exitGame), "1");
    // The properties are listed by hand, so a value added to PropEnum is not checked until it is
    // added here too.
    for (PropEnum p : {PropEnum::channelType, PropEnum::game, PropEnum::mac, PropEnum::imei, PropEnum::osVer,
                       PropEnum::terminInfo, PropEnum::media}) {
        SCOPED_TRACE(std::string(game::PropEnumName(p)));
        EXPECT_EQ(sdk->GetProperties(p), "");
    }
    EXPECT_EQ(game::PropEnumName(PropEnum::exitGame), "exitGame");
}

TEST_F(CorvaneSdkTest, QuitAnswersWithTheNotificationThenEndsTheProgram) {
    bool called = false;
    auto asker = engine::GameObject::Create("Asker");
    sdk->Quit(SdkCallback(asker, [&](const std::string&) { called = true; }));
    EXPECT_TRUE(heard.empty()) << "answered later, never inside the call";
    EXPECT_FALSE(engine::Application::quitRequested());
    Step();
    // An entry in heard is the notification's name, followed by a space and the body when there is
    // one.
    EXPECT_EQ(heard, (std::vector<std::string>{R"(SDK_QUIT_CALLBACK {"status":"1"})"}));
    EXPECT_FALSE(called) << "the answer goes to the notification, not to the stored callback";
    EXPECT_TRUE(engine::Application::quitRequested());
}

TEST_F(CorvaneSdkTest, ReceiverHandsEachAnswerToTheLatestCallbackOfItsKind) {
    std::vector<std::string> got;
    auto first = engine::GameObject::Create("First");
    auto second = engine::GameObject::Create("Second");
    sdk->Start("Plazzet", R"({"action":"2"})", SdkCallback(first, [&](const std::string& t) { got.push_back("first " + t); }));
    sdk->Start("Plazzet", R"({"action":"2"})", SdkCallback(second, [&](const std::string& t) { got.push_back("second " + t); }));
    auto receiver = Receiver();
    // Both Start calls share one slot, so the second callback replaces the first. Receive is
    // called by hand before any Step, so the SDK's own answers are not in the list and "dot" is
    // the only text: got becomes {"second dot"}.
    EXPECT_TRUE(receiver->Receive("StartCallBack", "dot"));
    EXPECT_EQ(got, (std::vector<std::string>{"second dot"}));

    sdk->Login(SdkCallback(first, [&](const std::string& t) { got.push_back("login " + t); }));
    // The stored login callback is tied to this object. Once it is destroyed the receiver logs a
    // line in place of calling the lambda.
    engine::Destroy(first);
    receiver->Receive("LoginCallBack", "{}");
    EXPECT_EQ(LineCount("[CorvaneSdkCallBack] LoginEvent object is null"), 1) << "a dead caller is not answered";

    // Logout was not called in this test, so its slot is empty. The notification still goes out,
    // and the empty slot is logged with the same wording as a destroyed caller.
    receiver->Receive("LogoutCallBack", "bye");
    EXPECT_EQ(heard, (std::vector<std::string>{"SDK_LOGOUT_CALLBACK"})) << "sent without a stored callback too";
    EXPECT_EQ(LineCount("[CorvaneSdkCallBack] LogoutEvent object is null"), 1);

    // The expectation has to exist before the call that logs the warning.
    testing_support::ExpectLog unknown(engine::LogLevel::Warning, "unknown message \"NoSuchCallBack\"");
    EXPECT_FALSE(receiver->Receive("NoSuchCallBack", ""));
}

TEST_F(CorvaneSdkTest, DeviceInfoIsTheLocalDevicesWithTheMediaProperty) {
    auto text = sdk->GetDeviceInfo();
    ASSERT_TRUE(text);
    auto info = engine::ParseJson(*text, "test");
    ASSERT_TRUE(info);
    // These keys are checked for presence only. The value of media is compared as well, and it is
    // the same empty string that GetProperties gives for it.
    for (const char* key : {"osVer", "terminInfo", "media", "ip", "imei", "mac", "oaid"}) EXPECT_TRUE(info->contains(key)) << key;
    EXPECT_EQ((*info)["media"], "");
}

// An empty subclass gives the start-up test its own suite name on GameStartFixture, apart from the
// SdkFixture tests above.
class StartUpWithSdkTest : public GameStartFixture {};

TEST_F(StartUpWithSdkTest, StartUpFillsTheSessionRecordAndStartsTheSdk) {
    // One type name stands for the whole set, so the net types are registered only when they are
    // not there yet.
    if (!registry.Has("CorvaneSdkCallBack")) game::RegisterNetTypes(registry);
    // The scenes are loaded by name, so they must be registered before LoadScene.
    game::RegisterStartUpScenes(context->scenes());
    ASSERT_TRUE(context->scenes().LoadScene(game::kLogoSceneName));
    // Waiting for the menu alone could end while the logo scene is still loaded, so the condition
    // asks for both the arrival and the removal.
    ASSERT_TRUE(RunUntil([this] { return context->scenes().IsLoaded(game::kMenuSceneName) &&
                                         !context->scenes().IsLoaded(game::kLogoSceneName); },
                         5.0));
    EXPECT_FALSE(game::GlobalData::Get().devInfo.osVer.empty());
    EXPECT_FALSE(game::GlobalData::Get().devInfo.imei.empty());
    EXPECT_NE(LineIndex(" in English"), -1) << "the banner names the interface language";
    auto* sdk = CorvaneSdk::Instance();
    ASSERT_NE(sdk, nullptr);
    EXPECT_TRUE(game::ThirdPartySDK::IsInit()) << "the SDK answered its initialisation during the logo";

    // The bottom of the back-key stack: the SDK's "exitGame" is "1", so the game's own dialog.
    game::UIDialogPage::OnNativeEscape();
    EXPECT_TRUE(game::VUIMgr::Instance()->IsActive(game::kDialogPanelName));
    // Its quit button asks the SDK, whose answer ends the program.
    game::UIDialogPage::RequestQuit();
    // RequestQuit only passes the question on. The program is asked to end when the answer arrives
    // in the next Step.
    EXPECT_FALSE(engine::Application::quitRequested());
    Step();
    EXPECT_TRUE(engine::Application::quitRequested());
}

}  // namespace
}  // namespace startup_flow
