#pragma once
// The start-up of the first scene "LogoScene": the UI root, the publisher SDK, the start-up
// banner, the device information and the shared configuration, then the version flow, the logo
// video and the hand-over to the menu scene, which loads additively behind the video and is
// activated once both the load is ready and the video has ended; then "LogoScene" goes.
//
// Without a game-server client that can fetch the server information (NetMgr's version client)
// the flow takes the fixed server address and starts at once; the version request runs beside
// the logo and never holds it back.
//
// A logo video that reports an error, or a scene without a video player, counts as a video that
// has finished: start-up never waits on a film that will not end.
#include <memory>
#include <string>
#include <string_view>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/loop/Task.h"
#include "framework/effects/MediaPlayer.h"

namespace engine {
class GameObject;
class SceneOperation;
template <class T>
class Properties;
}  // namespace engine
namespace engine::ui {
class CanvasGroup;
}

namespace game {

class LogoMgr : public engine::Component {
public:
    static constexpr std::string_view kTypeName = "LogoMgr";
    static constexpr std::string_view kLogoScene = "LogoScene";
    static constexpr std::string_view kLogoPage = "Logo";
    // The server-information fetch is made once and retried this many times, 0.5 s apart.
    static constexpr int kMaxRetry = 10;
    static constexpr float kRetryDelay = 0.5f;
    // The held-back scene load stops here until it may activate.
    static constexpr float kLoadReady = 0.9f;
    static constexpr std::string_view kRetryTweenId = "LogoMgr.VersionRetry";

    std::string menuScene;
    engine::Ref<MediaPlayer> mediaPlayer;
    engine::Ref<engine::ui::CanvasGroup> vedioPlayerGanvasGroup;
    engine::Ref<engine::GameObject> logViewer;
    engine::Ref<engine::GameObject> eventSystem;
    std::shared_ptr<engine::SceneOperation> opScene;
    bool isLogoVideoPlayingComplete = false;
    int _retry = 0;

    static void Describe(engine::Properties<LogoMgr>& p);

    void OnVideoEvent(MediaPlayer& player, MediaPlayer::EventType type, int errorCode);
    void GetVersionConfigCallback(bool success);

    // The banner's text, as logged at start.
    static std::string BannerText();

protected:
    void Awake() override;
    void Start() override;

private:
    void StartLogo();
    void RequestVersionConfig();
};

// The hand-over to the menu scene, started once the version flow lets start-up go on.
engine::Task LogoCoroutine(engine::Ref<LogoMgr> self);
// The additive, held-back load of the menu scene, up to the point where it waits to activate.
engine::Task AsyncLoadingSceneProcess(engine::Ref<LogoMgr> self);

}  // namespace game
