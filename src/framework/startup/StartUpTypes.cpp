/*
 * Tells the engine how to build the start-up's components, its dialog screen and its two scenes.
 * Nothing is instantiated here: the scene functions only run when the scene manager calls them,
 * and they look up the resource manager and the app context then.
 */
#include "framework/startup/StartUpTypes.h"

#include "engine/app/AppContext.h"
#include "engine/core/Registry.h"
#include "engine/scene/SceneManager.h"
#include "framework/effects/MediaPlayer.h"
#include "framework/managers/ResMgr.h"
#include "framework/screens/ScreenKit.h"
#include "framework/screens/ScreenNames.h"
#include "framework/startup/LogoMgr.h"
#include "framework/startup/SetupMvc.h"
#include "framework/startup/UIDialogPage.h"

namespace game {

void RegisterStartUpTypes(engine::Registry& registry) {
    registry.RegisterComponent<LogoMgr>();
    registry.RegisterComponent<MediaPlayer>();
    registry.RegisterComponent<SetupMvc>();
    RegisterScreen<UIDialogPage, DialogPageMediator, DialogProxy>(registry, kDialogPanelName);
}

void RegisterStartUpScenes(engine::SceneManager& scenes) {
    auto fromTemplate = [](const char* templateName) {
        // Keeps the bare pointer, not a copy of the text, so the name must outlive the
        // registration, as the constants below do.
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
