#pragma once
// The game's face of the app context's facade: the start-up command binding and the screens'
// mediators by class name. One per app context, made on first use; it is never replaced while
// the context lives, so starting up again (after a back-to-top reset) reuses it.
#include <memory>
#include <string_view>

#include "engine/mvc/Facade.h"

namespace game {

class IMediatorClassRef;

class AppFacade {
public:
    // Made by GetInstance; bound to the context's facade for the context's whole life.
    explicit AppFacade(engine::mvc::Facade& facade) : facade_(&facade) {}
    AppFacade(const AppFacade&) = delete;
    AppFacade& operator=(const AppFacade&) = delete;

    // The current app context's facade, made (and its controller set up) on first use; nullptr
    // when no app context runs or while one is being torn down.
    static AppFacade* GetInstance();

    // Binds kStartUpNotification to StartUpCommand.
    void InitializeController();
    // Sends kStartUpNotification (no body): the long-lived proxies are registered (again).
    void StartUp();
    // Makes the screen's mediator from its class name and registers it; the registered mediator,
    // or nullptr. A class name that names nothing gives nothing, silently; one that names a class
    // that is not a mediator is an error and registers nothing.
    std::shared_ptr<engine::mvc::Mediator> ConnectMediator(IMediatorClassRef& classRef);
    void DisconnectMediator(std::string_view mediatorName);

    engine::mvc::Facade& facade() const { return *facade_; }

private:
    engine::mvc::Facade* facade_;
};

}  // namespace game
