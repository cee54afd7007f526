#include "framework/screens/StartUpCommand.h"

#include "engine/mvc/Facade.h"
#include "framework/screens/ScreenNames.h"

namespace game {

void StartUpCommand::Execute(const engine::mvc::Notification&) {
    engine::mvc::Facade* target = facade();
    if (!target) return;
    // The player's proxy first: the menu's registration may read it.
    for (std::string_view className : {kPlayerInfoProxyName, kMenuProxyName})
        if (auto proxy = engine::mvc::Facade::CreateProxy(className)) target->RegisterProxy(std::move(proxy));
}

}  // namespace game
