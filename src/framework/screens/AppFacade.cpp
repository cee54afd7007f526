#include "framework/screens/AppFacade.h"

#include <fmt/format.h>

#include "engine/app/AppContext.h"
#include "engine/core/Registry.h"
#include "engine/log/Log.h"
#include "framework/screens/IMediatorClassRef.h"
#include "framework/screens/ScreenNames.h"
#include "framework/screens/StartUpCommand.h"

namespace game {

AppFacade* AppFacade::GetInstance() {
    auto* context = engine::AppContext::Current();
    if (!context) return nullptr;
    // The context clears the current facade first when it goes; screens destroyed after that
    // must not reach it.
    auto* current = engine::mvc::Facade::Current();
    if (!current || current != &context->facade()) return nullptr;
    if (auto* existing = context->FindService<AppFacade>()) return existing;
    auto& made = context->EmplaceService<AppFacade>(*current);
    made.InitializeController();
    return &made;
}

void AppFacade::InitializeController() {
    facade_->RegisterCommand<StartUpCommand>(std::string(kStartUpNotification));
}

void AppFacade::StartUp() { facade_->SendNotification(kStartUpNotification); }

std::shared_ptr<engine::mvc::Mediator> AppFacade::ConnectMediator(IMediatorClassRef& classRef) {
    const std::string className = classRef.GetClassRef();
    engine::Registry* registry = engine::Registry::Current();
    // Screens may name classes this build does not have; that is not an error.
    if (!registry || className.empty() || !registry->Has(className)) return nullptr;
    if (registry->FindComponent(className)) {
        engine::LogError(
            fmt::format("[AppFacade.ConnectMediator] \"{}\" is not a mediator class; nothing registered", className));
        return nullptr;
    }
    // A factory of another kind is refused (and logged) by the registry.
    auto mediator = registry->Create<engine::mvc::Mediator, std::string, engine::Ref<engine::GameObject>>(
        className, classRef.GetName(), classRef.GetView());
    if (!mediator) return nullptr;
    if (!facade_->RegisterMediator(mediator)) return nullptr;
    return mediator;
}

void AppFacade::DisconnectMediator(std::string_view mediatorName) { facade_->RemoveMediator(mediatorName); }

}  // namespace game
