#include "engine/app/AppContext.h"

#include <cstdlib>

#include "engine/audio/SdlMixerAudioBackend.h"
#include "engine/log/Log.h"
#include "engine/physics/BulletPhysicsBackend.h"
#include "engine/physics/Physics.h"
#include "engine/platform/Paths.h"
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
}  // namespace

AppContext* AppContext::Current() { return gCurrent; }

AppContext::AppContext(AppOptions options)
    : registry_(options.registry ? options.registry : Registry::Current()),
      previousRegistry_(Registry::Current()),
      previous_(gCurrent) {
    if (!registry_) {
        LogError("[AppContext] no registry: call RegisterAll before making the context");
        static Registry empty;
        registry_ = &empty;
    }
    Registry::SetCurrent(registry_);
    gCurrent = this;

    prefs_ = std::make_unique<Preferences>(options.configDir);
    if (options.bulletPhysics)
        physics_ = std::make_unique<BulletPhysicsBackend>();
    else
        physics_ = std::make_unique<NullPhysicsBackend>();
    PhysicsBackend::SetCurrent(physics_.get());
    if (options.deviceAudio)
        audio_ = std::make_unique<SdlMixerAudioBackend>();
    else
        audio_ = std::make_unique<NullAudioBackend>();
    AudioBackend::SetCurrent(audio_.get());
    world_ = std::make_unique<World>();
    World::SetCurrent(world_.get());
    loop_ = std::make_unique<PlayerLoop>(*world_);
    loop_->AddSystem(LoopPhase::FixedUpdate, anchor_, [] { Physics::Simulate(Time::fixedDeltaTime()); });
    // Unscaled: the assembly test's slow motion must not stretch the sounds.
    loop_->AddSystem(LoopPhase::Update, anchor_, [this] { audio_->Update(Time::unscaledDeltaTime()); });
    loop_->AddSystem(LoopPhase::Update, anchor_, [] { ParticleSystem::UpdateAll(Time::deltaTime()); });
    tweens_ = std::make_unique<TweenManager>();
    TweenManager::SetCurrent(tweens_.get());
    tweens_->AttachTo(*loop_);
    facade_ = std::make_unique<mvc::Facade>();
    mvc::Facade::SetCurrent(facade_.get());
    bundles_ = std::make_unique<BundleManager>(options.assetRoots.empty() ? DefaultRoots() : options.assetRoots);
    BundleManager::SetCurrent(bundles_.get());
    scenes_ = std::make_unique<SceneManager>(*world_, bundles_.get());
    SceneManager::SetCurrent(scenes_.get());
}

AppContext::~AppContext() {
    // Screens first: mediators and proxies may still send notifications while they go.
    mvc::Facade::SetCurrent(nullptr);
    facade_.reset();
    // Every object, persistent ones included, while the loop, tweens and services still exist
    // for their OnDestroy callbacks.
    SceneManager::SetCurrent(nullptr);
    scenes_.reset();
    loop_->tasks().StopAll();
    World::SetCurrent(nullptr);
    world_.reset();
    // Game records and manager state, newest first.
    while (!order_.empty()) {
        auto key = order_.back();
        order_.pop_back();
        auto keep = std::move(services_[key]);
        services_.erase(key);
    }
    BundleManager::SetCurrent(nullptr);
    bundles_.reset();
    TweenManager::SetCurrent(nullptr);
    tweens_.reset();
    loop_.reset();
    AudioBackend::SetCurrent(nullptr);
    audio_.reset();
    PhysicsBackend::SetCurrent(nullptr);
    physics_.reset();
    prefs_.reset();
    gCurrent = previous_;
    Registry::SetCurrent(previousRegistry_);
}

void AppContext::Step(float dt) {
    if (beginFrame_) beginFrame_();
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
