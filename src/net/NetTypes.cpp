#include "net/NetTypes.h"

#include "engine/core/Registry.h"
#include "net/CorvaneSdkCallBack.h"

namespace game {

void RegisterNetTypes(engine::Registry& registry) { registry.RegisterComponent<CorvaneSdkCallBack>(); }

}  // namespace game
