/*
 * Adds the SDK's callback receiver and the network manager to the engine's component registry.
 */
#include "net/NetTypes.h"

#include "engine/core/Registry.h"
#include "net/CorvaneSdkCallBack.h"
#include "net/NetMgr.h"

namespace game {

void RegisterNetTypes(engine::Registry& registry) {
    registry.RegisterComponent<CorvaneSdkCallBack>();
    registry.RegisterComponent<NetMgr>();
}

}  // namespace game
