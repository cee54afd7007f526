#include "menu/MenuTypes.h"

#include "engine/core/Registry.h"
#include "engine/mvc/Facade.h"
#include "menu/MenuProxy.h"

namespace game {

void RegisterMenuTypes(engine::Registry& registry) {
    // Proxies.
    engine::mvc::RegisterProxyClass<MenuProxy>(registry);
}

}  // namespace game
