/*
 * Registers GlobalMgr and ResMgr as component classes with the registry that the caller passes in.
 */
#include "framework/managers/FrameworkTypes.h"

#include "engine/core/Registry.h"
#include "framework/managers/GlobalMgr.h"
#include "framework/managers/ResMgr.h"

namespace game {

void RegisterFrameworkTypes(engine::Registry& registry) {
    registry.RegisterComponent<GlobalMgr>();
    registry.RegisterComponent<ResMgr>();
}

}  // namespace game
