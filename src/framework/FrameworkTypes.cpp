#include "framework/FrameworkTypes.h"

#include <memory>

#include "engine/core/Registry.h"
#include "engine/mvc/Command.h"
#include "framework/GlobalMgr.h"
#include "framework/MediatorClassRef.h"
#include "framework/StartUpCommand.h"

namespace game {

void RegisterFrameworkTypes(engine::Registry& registry) {
    // Components.
    registry.RegisterComponent<MediatorClassRef>();
    registry.RegisterComponent<GlobalMgr>();
    // Mediators (engine::mvc::RegisterMediatorClass<T>) and proxies (RegisterProxyClass<T>):
    // screens name them by these exact class names.
    // Commands.
    registry.RegisterFactory<engine::mvc::Command>(
        StartUpCommand::kTypeName, []() -> std::shared_ptr<engine::mvc::Command> { return std::make_shared<StartUpCommand>(); });
}

}  // namespace game
