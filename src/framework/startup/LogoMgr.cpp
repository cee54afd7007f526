/*
 * Takes the game from the logo scene to the menu scene. Awake readies the UI root; Start fills the
 * shared data, listens to the video and calls StartLogo, directly or, with useDynamicUrl, once the
 * version configuration has arrived. LogoCoroutine loads the menu scene but holds it back in
 * opScene until isLogoVideoPlayingComplete is set, by OnVideoEvent or by Start, then activates it
 * and unloads the logo scene. The LogoMgr may die during a wait, so the tasks and delayed calls
 * hold a Ref and test it when they resume.
 */
#include "framework/startup/LogoMgr.h"

#include <fmt/format.h>

#include "engine/core/GameObject.h"
#include "engine/core/Properties.h"
#include "engine/core/Transform.h"
#include "engine/log/Log.h"
#include "engine/platform/Application.h"
#include "engine/platform/DeviceInfo.h"
#include "engine/scene/SceneManager.h"
#include "engine/text/Format.h"
#include "engine/tween/Tween.h"
#include "engine/tween/TweenShortcuts.h"
#include "engine/ui/CanvasGroup.h"
#include "framework/config/BundleVersion.h"
#include "data/GameConfigs.h"
#include "data/GameSettingData.h"
#include "data/GlobalData.h"
#include "engine/json/Record.h"
#include "net/NetMgr.h"
#include "net/ThirdPartySDK.h"
#include "framework/util/UtilDevice.h"
#include "framework/screens/UtilPopup.h"
#include "framework/managers/DebugMgr.h"
#include "framework/screens/VUIMgr.h"
#include "framework/startup/UIDialogPage.h"

namespace game {

void LogoMgr::Describe(engine::Properties<LogoMgr>& p) {
    JOINERY_FIELDS(p, LogoMgr, menuScene, mediaPlayer, vedioPlayerGanvasGroup, logViewer, eventSystem);
}

std::string LogoMgr::BannerText() {
    const BundleVersion& build = BundleVersion::Instance();
    return engine::Format("启动《ArbeloCorvane版》{0}({1}){2} on {3} {4} in {5}",
                          {engine::Application::version(), build.buildNumber, build.version,
                           engine::RuntimePlatformName(engine::Application::platform()),
                           engine::DeviceInfo::operatingSystem(), GameSettingData::Language()});
}

void LogoMgr::Awake() {
    // The engine collects no analytics or performance reports, so there is nothing to switch off.
    if (logViewer) logViewer->SetActive(BundleVersion::Instance().isDebug);
    if (BundleVersion::Instance().isDebug) DebugMgr::Instance();
    if (auto* ui = VUIMgr::Instance()) ui->Init();
    UIDialogPage::BindNativeEscape();
}

void LogoMgr::Start() {
    auto* ui = VUIMgr::Instance();
    if (ui && eventSystem && ui->root) {
        // Under the persistent root the event system outlives the logo scene, which is unloaded at
        // the end of start-up.
        eventSystem->transform().SetParent(ui->root.get(), false);
        eventSystem->transform().SetLocalPosition({0, 0, 0});
        ui->eventSystem = eventSystem;
    }
    // A phone app always covers the screen; the desktop window keeps the size the player gave it.

    ThirdPartySDK::Init();
    engine::LogWarning(BannerText());
    DevInfo devInfo;
    engine::FromJson(Util::GetDeviceInfo(), devInfo, "GlobalData.devInfo");
    GlobalData::Get().devInfo = devInfo;
    GameConfigs::InitNormalConfig();

    if (mediaPlayer) {
        // Cleared first, so that the handler added next is the only one on the player at this
        // point. It sets the flag LogoCoroutine waits for.
        mediaPlayer->RemoveAllListeners();
        mediaPlayer->AddListener(*this, [this](MediaPlayer& player, MediaPlayer::EventType type, int errorCode) {
            OnVideoEvent(player, type, errorCode);
        });
    } else {
        engine::LogWarning("[LogoMgr.Start] the logo scene has no video player; the logo counts as played");
        isLogoVideoPlayingComplete = true;
    }

    if (BundleVersion::Instance().useDynamicUrl) {
        RequestVersionConfig();
        // The logo is started from GetVersionConfigCallback in this case; going on would start it
        // before the configuration is there, and then a second time.
        return;
    }
    // The version request runs beside the logo and never holds it back.
    if (NetMgr* net = NetMgr::Instance()) net->GetNowVersion();
    StartLogo();
}

void LogoMgr::RequestVersionConfig() {
    engine::Ref<LogoMgr> self(this);
    auto done = [self](bool success) {
        if (self) self->GetVersionConfigCallback(success);
    };
    // Without a NetMgr the request counts as failed at once and takes the same retry path as a
    // failed fetch.
    if (NetMgr* net = NetMgr::Instance())
        net->GetVersionConfig(*this, std::move(done));
    else
        done(false);
}

void LogoMgr::GetVersionConfigCallback(bool success) {
    if (success) {
        StartLogo();
        return;
    }
    // The first request is not counted, so _retry is 0 at the first failure and 10 at the
    // eleventh. The message therefore appears after 11 failed requests, with ten pauses of 0.5 s,
    // 5 s in all, between them. It has no button and does not close by itself, and nothing starts
    // the logo afterwards: start-up stops here.
    if (_retry >= kMaxRetry) {
        Util::ShowPointPanel(Util::Words("G_404"), true, false, false, 3.f, true);
        return;
    }
    engine::Ref<LogoMgr> self(this);
    engine::CreateSequence(*this)
        .AppendInterval(kRetryDelay)
        .AppendCallback([self] {
            if (!self) return;
            ++self->_retry;
            self->RequestVersionConfig();
        })
        .SetId(std::string(kRetryTweenId));
}

void LogoMgr::StartLogo() { engine::StartTask(*this, LogoCoroutine(engine::Ref<LogoMgr>(this))); }

void LogoMgr::OnVideoEvent(MediaPlayer&, MediaPlayer::EventType type, int errorCode) {
    switch (type) {
        case MediaPlayer::EventType::FirstFrameReady:
            // The video layer is made opaque only when there is a first frame to show.
            if (vedioPlayerGanvasGroup) vedioPlayerGanvasGroup->alpha = 1;
            break;
        case MediaPlayer::EventType::FinishedPlaying:
            isLogoVideoPlayingComplete = true;
            break;
        case MediaPlayer::EventType::Error:
            engine::LogWarning(fmt::format("[LogoMgr.OnVideoEvent] the logo video failed (error {}); it counts as played",
                                           errorCode));
            isLogoVideoPlayingComplete = true;
            break;
        default:
            break;
    }
}

engine::Task AsyncLoadingSceneProcess(engine::Ref<LogoMgr> self) {
    auto* scenes = engine::SceneManager::Current();
    if (!self || !scenes) co_return;
    std::shared_ptr<engine::SceneOperation> operation =
        scenes->LoadSceneAsync(self->menuScene, engine::LoadSceneMode::Additive);
    // Set before the first wait, so the menu scene cannot activate while the logo is still
    // playing.
    operation->allowSceneActivation = false;
    // Stored on the component, because LogoCoroutine goes on with the same operation after this
    // task has ended.
    self->opScene = operation;
    // A load that is held back stops at 0.9 and does not get done, so waiting for isDone alone
    // would hang. Testing isDone too lets an operation that ends earlier out of the loop.
    while (!operation->isDone() && operation->progress() < LogoMgr::kLoadReady) {
        co_await engine::WaitEndOfFrame();
        if (!self) co_return;
    }
}

engine::Task LogoCoroutine(engine::Ref<LogoMgr> self) {
    co_await AsyncLoadingSceneProcess(self);
    // opScene is still empty when no load was begun for want of a scene manager.
    if (!self || !self->opScene || self->opScene->failed()) co_return;  // the scene manager said why
    // A dead LogoMgr counts as done, so the wait ends and the check after it can leave.
    std::function<bool()> videoDone = [self] { return !self || self->isLogoVideoPlayingComplete; };
    co_await engine::WaitUntil(std::move(videoDone));
    if (!self) co_return;
    engine::Log("LogoCoroutine 1");
    // The local pointer keeps the operation alive through the wait, even if the LogoMgr and its
    // opScene go meanwhile.
    std::shared_ptr<engine::SceneOperation> operation = self->opScene;
    operation->allowSceneActivation = true;
    co_await engine::Await(operation);
    if (!self) co_return;
    engine::Log("LogoCoroutine 2");
    // Comes after the awaited activation, so the menu scene is in place before the logo scene
    // goes. The LogoMgr that owns this task goes with that scene, so no step start-up depends on
    // may follow.
    if (auto* scenes = engine::SceneManager::Current()) scenes->UnloadSceneAsync(LogoMgr::kLogoScene);
    engine::Log("LogoCoroutine 3");
}

}  // namespace game
