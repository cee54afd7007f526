#pragma once
// The app context: everything that lives for one run of the game. It owns the engine's managers
// (world, loop, tweens, facade, bundles, scenes, preferences, the HTTP client) and the game's static
// records and managers as typed services, installs them as the "current" ones while it lives,
// and tears them down whole. A test fixture makes one, runs a flow, destroys it and can make
// another in the same process.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "engine/assets/BundleManager.h"
#include "engine/audio/AudioBackend.h"
#include "engine/core/Registry.h"
#include "engine/core/ScopedCurrent.h"
#include "engine/core/World.h"
#include "engine/loop/PlayerLoop.h"
#include "engine/mvc/Facade.h"
#include "engine/net/HttpClient.h"
#include "engine/physics/PhysicsBackend.h"
#include "engine/platform/Preferences.h"
#include "engine/scene/SceneManager.h"
#include "engine/tween/TweenManager.h"

namespace engine {

struct AppOptions {
    // Bundle roots searched in order; empty: the packaged assets folder (Paths::AssetsDir()),
    // then JOINERY_GENERATED_ASSETS_DIR when that is set.
    std::vector<std::string> assetRoots;
    // Preference-store folder; empty: the user's config folder.
    std::string configDir;
    // The registry of named types; nullptr: Registry::Current() (filled by RegisterAll).
    Registry* registry = nullptr;
    // The game runs rigid bodies on Bullet and plays sound through SDL_mixer; tests keep the null
    // backends (no motion from physics, sounds timed from their clips' lengths).
    bool bulletPhysics = false;
    bool deviceAudio = false;
};

class AppContext {
public:
    explicit AppContext(AppOptions options = {});
    ~AppContext();
    AppContext(const AppContext&) = delete;
    AppContext& operator=(const AppContext&) = delete;

    static AppContext* Current();

    Registry& registry() { return *registry_; }
    World& world() { return *world_; }
    PlayerLoop& loop() { return *loop_; }
    TweenManager& tweens() { return *tweens_; }
    mvc::Facade& facade() { return *facade_; }
    BundleManager& bundles() { return *bundles_; }
    SceneManager& scenes() { return *scenes_; }
    Preferences& prefs() { return *prefs_; }
    PhysicsBackend& physics() { return *physics_; }
    AudioBackend& audio() { return *audio_; }
    // On libcurl, pumped by the loop; tests replace its transport (HttpClient::SetTransport).
    HttpClient& http() { return *http_; }

    // One frame: bundle and scene operations are stepped, then the player loop runs.
    void Step(float dt);
    void RunFor(double seconds, float dt = 1.f / 60.f);
    void RunFrames(int frames, float dt = 1.f / 60.f);
    // Called at the start of every frame before the loop (the input module's BeginFrame is
    // hooked here by the app, since the loop sits below input).
    void SetBeginFrame(std::function<void()> beginFrame) { beginFrame_ = std::move(beginFrame); }

    // Typed services: the game's static records and per-class manager state. Made on first use
    // with T's default constructor; destroyed with the context, newest first, after the world.
    template <class T>
    T& Service() {
        if (T* existing = FindService<T>()) return *existing;
        return EmplaceService<T>();
    }
    template <class T>
    T* FindService() const {
        auto it = services_.find(std::type_index(typeid(T)));
        return it == services_.end() ? nullptr : static_cast<T*>(it->second.get());
    }
    // Replaces any existing one (the old one is destroyed first).
    template <class T, class... Args>
    T& EmplaceService(Args&&... args) {
        ResetService<T>();
        auto holder = std::shared_ptr<T>(new T(std::forward<Args>(args)...));
        T* raw = holder.get();
        services_[std::type_index(typeid(T))] = std::shared_ptr<void>(holder, raw);
        order_.push_back(std::type_index(typeid(T)));
        return *raw;
    }
    template <class T>
    void ResetService() {
        auto key = std::type_index(typeid(T));
        auto it = services_.find(key);
        if (it == services_.end()) return;
        auto keep = std::move(it->second);  // destroyed after the map no longer names it
        services_.erase(it);
        std::erase(order_, key);
    }

private:
    Object anchor_;  // owns the context's own loop systems
    Registry* registry_;
    // Current for the whole life of the context: put back after everything else has gone.
    ScopedCurrent<Registry> registryCurrent_;
    ScopedCurrent<AppContext> contextCurrent_{this};
    std::unique_ptr<Preferences> prefs_;
    std::unique_ptr<PhysicsBackend> physics_;
    std::unique_ptr<AudioBackend> audio_;
    std::unique_ptr<World> world_;
    std::unique_ptr<PlayerLoop> loop_;
    std::unique_ptr<TweenManager> tweens_;
    std::unique_ptr<HttpClient> http_;
    std::unique_ptr<mvc::Facade> facade_;
    std::unique_ptr<BundleManager> bundles_;
    std::unique_ptr<SceneManager> scenes_;
    std::unordered_map<std::type_index, std::shared_ptr<void>> services_;
    std::vector<std::type_index> order_;
    std::function<void()> beginFrame_;
    // Each manager is current from when it is made until just before it goes.
    std::optional<ScopedCurrent<PhysicsBackend>> physicsCurrent_;
    std::optional<ScopedCurrent<AudioBackend>> audioCurrent_;
    std::optional<ScopedCurrent<World>> worldCurrent_;
    std::optional<ScopedCurrent<TweenManager>> tweensCurrent_;
    std::optional<ScopedCurrent<HttpClient>> httpCurrent_;
    std::optional<ScopedCurrent<mvc::Facade>> facadeCurrent_;
    std::optional<ScopedCurrent<BundleManager>> bundlesCurrent_;
    std::optional<ScopedCurrent<SceneManager>> scenesCurrent_;
};

template <>
struct CurrentSlot<AppContext> {
    static AppContext* Get() { return AppContext::Current(); }
    static void Set(AppContext* context);
};

}  // namespace engine
