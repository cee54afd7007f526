/*
 * Tells the engine's registry which screens, proxy and components carving uses, and gives the
 * scene manager a builder for each carving scene name. The three play scenes share one builder,
 * which makes a template from the shared runtime bundle; the level list's builder makes a canvas
 * and hangs a panel on it. Each builder looks up the resource manager and the application context
 * when it is called, not at registration, and builds nothing if one of them is missing.
 */
#include "carving/CarvingTypes.h"

#include "carving/CarvingNames.h"
#include "carving/CellComponents.h"
#include "carving/ColliderController.h"
#include "carving/CombineMeshes.h"
#include "carving/CustomProxy.h"
#include "carving/LevelLighting.h"
#include "carving/ToolPageMediator.h"
#include "carving/UISelectScenePanel.h"
#include "carving/WireFrame.h"
#include "engine/app/AppContext.h"
#include "engine/core/Registry.h"
#include "engine/mvc/Facade.h"
#include "engine/log/Log.h"
#include "engine/scene/SceneManager.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasScaler.h"
#include "framework/config/BundleVersion.h"
#include "framework/managers/ResMgr.h"
#include "framework/screens/ScreenKit.h"

namespace game {

void RegisterCarvingTypes(engine::Registry& registry) {
    RegisterScreen<UIToolPage, ToolPageMediator, ToolProxy>(registry, kToolPageName);
    RegisterScreen<UISelectScenePanel>(registry, kSelectScenePanelName);
    // Proxies.
    engine::mvc::RegisterProxyClass<CustomProxy>(registry);
    // Components.
    registry.RegisterComponent<DrawOnModel>();
    registry.RegisterComponent<PlaneSplitter>();
    registry.RegisterComponent<Wood>();
    registry.RegisterComponent<WireFrame>();
    registry.RegisterComponent<CreateMesh>();
    registry.RegisterComponent<CombineMeshes>();
    registry.RegisterComponent<ColliderController>();
    registry.RegisterComponent<LevelLighting>();
}

void RegisterCarvingScenes(engine::SceneManager& scenes) {
    auto build = [](engine::SceneId) {
        if (auto* res = ResMgr::Instance(); res && res->ShareRuntime())
            if (auto* context = engine::AppContext::Current())
                context->bundles().Instantiate(ResMgr::kShareRuntime, kLevelSceneTemplate);
    };
    // One builder serves all three names and ignores the scene id, so the scenes start out with
    // the same content. Whatever sets them apart has to be added after this builder has run.
    for (std::string_view name : {kWoodSceneName, kOvankSceneName, kLevelSceneName}) scenes.RegisterScene(std::string(name), build);
    // The designer's level list: a developer build's tool, empty in a player's build.
    scenes.RegisterScene(std::string(kLevelSelectSceneName), [](engine::SceneId) {
        if (!BundleVersion::Instance().isDebug) {
            engine::LogWarning("[RegisterCarvingScenes] the designer's level list is for developer builds only");
            return;
        }
        auto* res = ResMgr::Instance();
        auto* context = engine::AppContext::Current();
        // The checks all come before the canvas is made, so a failed one leaves the scene empty
        // instead of holding a bare canvas.
        if (!res || !res->ShareRuntime() || !context) return;
        auto canvas = engine::GameObject::Create("LevelSelectCanvas");
        canvas->SetLayer(engine::LayerFromName("UI"));
        canvas->AddComponent<engine::ui::Canvas>();
        canvas->AddComponent<engine::ui::CanvasScaler>();
        context->bundles().Instantiate(ResMgr::kShareRuntime, kSelectScenePanelName, &canvas->transform());
    });
}

}  // namespace game
