#include "app/RegisterAll.h"

#include "account/AccountTypes.h"
#include "app/DemoScene.h"
#include "engine/app/EngineTypes.h"
#include "framework/EffectTypes.h"
#include "framework/FrameworkTypes.h"
#include "framework/StartUpTypes.h"
#include "framework/VUIMgr.h"
#include "menu/MenuTypes.h"
#include "net/NetTypes.h"

namespace game {

void RegisterAll(engine::Registry& registry) {
    engine::RegisterEngineTypes(registry);

    RegisterFrameworkTypes(registry);
    RegisterUIPanelTypes(registry);
    RegisterStartUpTypes(registry);
    RegisterEffectTypes(registry);
    RegisterNetTypes(registry);
    RegisterMenuTypes(registry);
    RegisterAccountTypes(registry);
    RegisterDemoTypes(registry);
}

}  // namespace game
