/*
 * Registers the start-up components, then the logo and menu scenes, each scene with a callback
 * that builds it from a bundle template. The callbacks look up ResMgr and the application context
 * when they run, so scenes can be registered before either exists.
 */
#include "framework/StartUpTypes.h"

#include "engine/app/AppContext.h"
#include "engine/core/Registry.h"
#include "engine/scene/SceneManager.h"
#include "framework/AudioMgr.h"
#include "framework/LanguageSwitch.h"
#include "framework/LoadMgr.h"
#include "framework/LogoMgr.h"
#include "framework/MediaPlayer.h"
#include "framework/ResMgr.h"
#include "framework/SetupMvc.h"
#include "framework/UILoadPage.h"

namespace game {

void RegisterStartUpTypes(engine::Registry& registry) {
    registry.RegisterComponent<LogoMgr>();
    registry.RegisterComponent<MediaPlayer>();
    registry.RegisterComponent<SetupMvc>();
    registry.RegisterComponent<ResMgr>();
    registry.RegisterComponent<LoadMgr>();
    registry.RegisterComponent<AudioMgr>();
    registry.RegisterComponent<UILoadPage>();
    registry.RegisterComponent<FontPathRef>();
    registry.RegisterComponent<AutoObjectsChange>();
    registry.RegisterComponent<AutoObjectChange>();
    registry.RegisterComponent<AutoImageChange>();
    registry.RegisterComponent<AutoImageMatChange>();
    registry.RegisterComponent<AutoFontsChange>();
}

void RegisterStartUpScenes(engine::SceneManager& scenes) {
    // The closure keeps the pointer, not the text, so a name passed here must outlive the
    // registered scene. The scene id is ignored. With no ResMgr, a ShareRuntime() that tests false
    // or no current context, nothing is instantiated and no error is raised.
    auto fromTemplate = [](const char* templateName) {
        return [templateName](engine::SceneId) {
            if (auto* res = ResMgr::Instance(); res && res->ShareRuntime())
                if (auto* context = engine::AppContext::Current())
                    context->bundles().Instantiate(ResMgr::kShareRuntime, templateName);
        };
    };
    scenes.RegisterScene(kLogoSceneName, fromTemplate(kLogoSceneTemplate));
    scenes.RegisterScene(kMenuSceneName, fromTemplate(kMenuSceneTemplate));
}

}  // namespace game
