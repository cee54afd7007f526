#include "engine/app/AppContext.h"

#include <cstdlib>

#include "engine/audio/SdlMixerAudioBackend.h"
#include "engine/log/Log.h"
#include "engine/net/CurlHttpTransport.h"
#include "engine/physics/BulletPhysicsBackend.h"
#include "engine/physics/Physics.h"
#include "engine/platform/Paths.h"
#include "engine/render/DebugGui.h"
#include "engine/render/ParticleSystem.h"

namespace engine {
namespace {
AppContext* gCurrent = nullptr;

std::vector<std::string> DefaultRoots() {
    std::vector<std::string> roots{Paths::AssetsDir()};
    if (const char* generated = std::getenv("JOINERY_GENERATED_ASSETS_DIR"); generated && *generated)
        roots.emplace_back(generated);
#ifdef JOINERY_DEFAULT_GENERATED_ASSETS_DIR
    else
        roots.emplace_back(JOINERY_DEFAULT_GENERATED_ASSETS_DIR);
#endif
    return roots;
}

Registry* RegistryOrEmpty(Registry* chosen) {
    if (chosen) return chosen;
    LogError("[AppContext] no registry: call RegisterAll before making the context");
    static Registry empty;
    return &empty;
}
}  // namespace

AppContext* AppContext::Current() { return gCurrent; }
void CurrentSlot<AppContext>::Set(AppContext* context) { gCurrent = context; }

AppContext::AppContext(AppOptions options)
    : registry_(RegistryOrEmpty(options.registry ? options.registry : Registry::Current())),
      registryCurrent_(registry_) {
    prefs_ = std::make_unique<Preferences>(options.configDir);
    if (options.bulletPhysics)
        physics_ = std::make_unique<BulletPhysicsBackend>();
    else
        physics_ = std::make_unique<NullPhysicsBackend>();
    physicsCurrent_.emplace(physics_.get());
    if (options.deviceAudio)
        audio_ = std::make_unique<SdlMixerAudioBackend>();
    else
        audio_ = std::make_unique<NullAudioBackend>();
    audioCurrent_.emplace(audio_.get());
    world_ = std::make_unique<World>();
    worldCurrent_.emplace(world_.get());
    loop_ = std::make_unique<PlayerLoop>(*world_);
    loop_->AddSystem(LoopPhase::FixedUpdate, anchor_, [] { Physics::Simulate(Time::fixedDeltaTime()); });
    // Unscaled: the assembly test's slow motion must not stretch the sounds.
    loop_->AddSystem(LoopPhase::Update, anchor_, [this] { audio_->Update(Time::unscaledDeltaTime()); });
    loop_->AddSystem(LoopPhase::Update, anchor_, [this] { ParticleSystem::UpdateAll(*world_, Time::deltaTime()); });
    tweens_ = std::make_unique<TweenManager>();
    tweensCurrent_.emplace(tweens_.get());
    tweens_->AttachTo(*loop_);
    http_ = std::make_unique<HttpClient>(std::make_unique<CurlHttpTransport>());
    httpCurrent_.emplace(http_.get());
    http_->AttachTo(*loop_);
    facade_ = std::make_unique<mvc::Facade>();
    facadeCurrent_.emplace(facade_.get());
    bundles_ = std::make_unique<BundleManager>(options.assetRoots.empty() ? DefaultRoots() : options.assetRoots);
    bundlesCurrent_.emplace(bundles_.get());
    scenes_ = std::make_unique<SceneManager>(*world_, bundles_.get());
    scenesCurrent_.emplace(scenes_.get());
}

AppContext::~AppContext() {
    // Screens first: mediators and proxies may still send notifications while they go.
    facadeCurrent_.reset();
    facade_.reset();
    // Every object, persistent ones included, while the loop, tweens and services still exist
    // for their OnDestroy callbacks.
    scenesCurrent_.reset();
    scenes_.reset();
    loop_->tasks().StopAll();
    worldCurrent_.reset();
    world_.reset();
    // Game records and manager state, newest first.
    while (!order_.empty()) {
        auto key = order_.back();
        order_.pop_back();
        auto keep = std::move(services_[key]);
        services_.erase(key);
    }
    bundlesCurrent_.reset();
    bundles_.reset();
    // Whatever is still in flight ends Aborted; its owners are gone, so nothing calls back.
    httpCurrent_.reset();
    http_.reset();
    tweensCurrent_.reset();
    tweens_.reset();
    loop_.reset();
    audioCurrent_.reset();
    audio_.reset();
    physicsCurrent_.reset();
    physics_.reset();
    prefs_.reset();
}

void AppContext::Step(float dt) {
    if (beginFrame_) beginFrame_();
    // Debug labels are asked for anew each frame; a frame nobody draws (headless) must not
    // leave them to pile up.
    DebugGui::LabelsOf(world()).clear();
    DebugGui::LinesOf(world()).clear();
    bundles_->Step();
    scenes_->Step();
    loop_->Step(dt);
}

void AppContext::RunFor(double seconds, float dt) {
    double left = seconds;
    while (left > 1e-9) {
        float step = static_cast<float>(left < dt ? left : dt);
        Step(step);
        left -= step;
    }
}

void AppContext::RunFrames(int frames, float dt) {
    for (int i = 0; i < frames; ++i) Step(dt);
}

}  // namespace engine
