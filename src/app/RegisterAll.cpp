#include "app/RegisterAll.h"

#include "account/AccountTypes.h"
#include "engine/anim/AnimTypes.h"
#include "engine/core/CoreTypes.h"
#include "framework/FrameworkTypes.h"
#include "menu/MenuTypes.h"

namespace game {

void RegisterAll(engine::Registry& registry) {
    engine::RegisterCoreTypes(registry);
    engine::RegisterAnimTypes(registry);
    RegisterFrameworkTypes(registry);
    RegisterMenuTypes(registry);
    RegisterAccountTypes(registry);
}

}  // namespace game
