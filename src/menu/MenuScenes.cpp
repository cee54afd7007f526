/*
 * Registers two scenes whose callbacks each instantiate one canvas template from the shared
 * runtime bundle.
 */
#include "menu/MenuScenes.h"

#include <string>

#include "engine/app/AppContext.h"
#include "engine/scene/SceneManager.h"
#include "framework/managers/ResMgr.h"
#include "menu/MenuChapterNames.h"
#include "menu/MenuTitleNames.h"

namespace game {

// The managers are looked up when a callback runs, not at registration, so this may be called
// before they exist. If one is missing or ShareRuntime() yields nothing, the callback instantiates
// nothing.
void RegisterMenuScenes(engine::SceneManager& scenes) {
    scenes.RegisterScene(std::string(kBridgeSceneName), [](engine::SceneId) {
        if (auto* res = ResMgr::Instance(); res && res->ShareRuntime())
            if (auto* context = engine::AppContext::Current())
                context->bundles().Instantiate(ResMgr::kShareRuntime, kBridgeSceneTemplate);
    });
    // The chapter-complete display's stand-in, one canvas of the shared bundle.
    scenes.RegisterScene(std::string(kChapterPassSceneName), [](engine::SceneId) {
        if (auto* res = ResMgr::Instance(); res && res->ShareRuntime())
            if (auto* context = engine::AppContext::Current())
                context->bundles().Instantiate(ResMgr::kShareRuntime, kChapterPassSceneTemplate);
    });
}

}  // namespace game
