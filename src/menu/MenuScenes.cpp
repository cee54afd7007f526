#include "menu/MenuScenes.h"

#include <string>

#include "engine/app/AppContext.h"
#include "engine/scene/SceneManager.h"
#include "framework/managers/ResMgr.h"
#include "menu/MenuTitleNames.h"

namespace game {

void RegisterMenuScenes(engine::SceneManager& scenes) {
    scenes.RegisterScene(std::string(kBridgeSceneName), [](engine::SceneId) {
        if (auto* res = ResMgr::Instance(); res && res->ShareRuntime())
            if (auto* context = engine::AppContext::Current())
                context->bundles().Instantiate(ResMgr::kShareRuntime, kBridgeSceneTemplate);
    });
}

}  // namespace game
