#include "framework/startup/StartUpServices.h"

#include "data/GameConfigs.h"
#include "data/GameSettingData.h"
#include "data/GlobalData.h"
#include "data/UserData.h"
#include "engine/json/Record.h"
#include "framework/screens/GameServices.h"
#include "framework/startup/UIDialogPage.h"
#include "framework/screens/UtilPopup.h"
#include "net/CorvaneSdk.h"
#include "net/CorvaneSdkCallBack.h"
#include "net/ThirdPartySDK.h"

namespace game {

void InstallStartUpServices() {
    GameServices& services = GameServices::Get();
    services.language = [] { return GameSettingData::Language(); };
    services.isChineseLanguage = [] { return GameSettingData::IsChineseLanguage(); };
    services.musicFlag = [] { return GameSettingData::MusicFlag(); };
    services.soundFlag = [] { return GameSettingData::SoundFlag(); };
    services.initSdk = [] { ThirdPartySDK::Init(); };
    services.storeDeviceInfo = [](const engine::Json& info) {
        DevInfo devInfo;
        engine::FromJson(info, devInfo, "GlobalData.devInfo");
        GlobalData::Get().devInfo = devInfo;
    };
    services.loadNormalConfig = [] { GameConfigs::InitNormalConfig(); };
    // The server's version flow joins with the server client; until then start-up takes the
    // fixed-address road and skips the version request.
    Util::SetTextSource([](std::string_view key) { return GlobalData::AnalysisWords(key); });

    // The quit dialog and the bottom of the back-key stack ask the SDK; the services live as long
    // as its receiver. The logout report to the game server joins with the server client.
    if (auto receiver = CorvaneSdkCallBack::Init()) {
        engine::OwnerToken owner(receiver);
        UIDialogPage::QuitServices quit;
        quit.isLoggedIn = [] { return UserData::Get().curLoginStatus == LoginState::success; };
        quit.sdkQuit = [owner] {
            if (auto* sdk = CorvaneSdk::Instance()) sdk->Quit(SdkCallback(owner, [](const std::string&) {}));
        };
        quit.exitGame = [] {
            auto* sdk = CorvaneSdk::Instance();
            return sdk ? sdk->GetProperties(PropEnum::exitGame).value_or("") : std::string();
        };
        UIDialogPage::SetQuitServices(owner, std::move(quit));
    }
}

}  // namespace game
