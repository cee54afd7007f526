#include "framework/screens/StartUpCommand.h"

#include "engine/mvc/Facade.h"

namespace game {

void StartUpCommand::Execute(const engine::mvc::Notification&) {
    engine::mvc::Facade* target = facade();
    if (!target) return;
    // The player's proxy first: the menu's registration may read it.
    for (std::string_view className : {kPlayerInfoProxy, kMenuProxy})
        if (auto proxy = engine::mvc::Facade::CreateProxy(className)) target->RegisterProxy(std::move(proxy));
}

}  // namespace game
