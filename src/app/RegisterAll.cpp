/*
 * Passes one registry through the engine's registration function and then through those of the
 * framework, the game's modules and the demo, so their types are known before a scene is built; a
 * new module joins by adding its call here.
 */
#include "app/RegisterAll.h"

#include "account/AccountTypes.h"
#include "app/DemoScene.h"
#include "carving/CarvingTypes.h"
#include "engine/app/EngineTypes.h"
#include "framework/effects/EffectTypes.h"
#include "framework/managers/FrameworkTypes.h"
#include "framework/screens/ScreenTypes.h"
#include "framework/startup/StartUpTypes.h"
#include "menu/MenuTypes.h"
#include "net/NetTypes.h"

namespace game {

void RegisterAll(engine::Registry& registry) {
    engine::RegisterEngineTypes(registry);

    RegisterFrameworkTypes(registry);
    RegisterScreenTypes(registry);
    RegisterStartUpTypes(registry);
    RegisterEffectTypes(registry);
    RegisterNetTypes(registry);
    RegisterCarvingTypes(registry);
    RegisterMenuTypes(registry);
    RegisterAccountTypes(registry);
    RegisterDemoTypes(registry);
}

}  // namespace game
