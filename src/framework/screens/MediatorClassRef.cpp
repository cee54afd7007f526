/*
 * Ties a mediator to the life of a screen object: Start has the facade make the configured one,
 * and OnDestroy removes it. A weak reference to the connected mediator lets OnDestroy recognise
 * its own.
 */
#include "framework/screens/MediatorClassRef.h"

#include <fmt/format.h>

#include "engine/log/Log.h"
#include "engine/platform/Random.h"
#include "framework/screens/AppFacade.h"

namespace game {

void MediatorClassRef::Start() {
    if (mediatorClassRef.empty()) return;
    Connect();
}

void MediatorClassRef::OnDestroy() {
    if (mediatorClassRef.empty()) return;
    // While the app context is torn down there is no facade left to remove from.
    AppFacade* facade = AppFacade::GetInstance();
    if (!facade) return;
    auto mine = connected_.lock();
    connected_.reset();
    // The name may have passed to another screen's mediator meanwhile; that one is left
    // registered.
    if (!mine || facade->facade().RetrieveMediator(mediatorName) != mine) return;
    facade->DisconnectMediator(mediatorName);
}

void MediatorClassRef::Connect() {
    AppFacade* facade = AppFacade::GetInstance();
    if (!facade) {
        engine::LogError(fmt::format("[MediatorClassRef.Connect] no app facade for \"{}\"", mediatorClassRef));
        return;
    }
    // When no mediator is made, the earlier reference is kept.
    if (auto mediator = facade->ConnectMediator(*this)) connected_ = mediator;
}

void MediatorClassRef::Connect(std::string className) {
    mediatorClassRef = std::move(className);
    Connect();
}

void MediatorClassRef::Connect(std::string className, std::string name) {
    mediatorClassRef = std::move(className);
    mediatorName = std::move(name);
    Connect();
}

void MediatorClassRef::Disconnect() {
    AppFacade* facade = AppFacade::GetInstance();
    if (!facade) {
        engine::LogError(fmt::format("[MediatorClassRef.Disconnect] no app facade for \"{}\"", mediatorName));
        return;
    }
    // Removal here goes by name alone, without OnDestroy's identity check.
    connected_.reset();
    facade->DisconnectMediator(mediatorName);
}

std::string MediatorClassRef::GetName() {
    // The generated name is stored, so later calls return the same one.
    if (mediatorName.empty()) mediatorName = engine::Random::NewGuid();
    return mediatorName;
}

}  // namespace game
