/*
 * Registers the account classes with the given registry, the proxy through the MVC helper and the
 * component on the registry itself.
 */
#include "account/AccountTypes.h"

#include "engine/core/Registry.h"
#include "engine/mvc/Facade.h"
#include "account/LoginStandIn.h"
#include "account/PlayerInfoProxy.h"

namespace game {

void RegisterAccountTypes(engine::Registry& registry) {
    // Proxies.
    engine::mvc::RegisterProxyClass<PlayerInfoProxy>(registry);
    // Components.
    registry.RegisterComponent<LoginStandIn>();
}

}  // namespace game
