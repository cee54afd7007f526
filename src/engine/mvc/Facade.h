#pragma once
// The hub of one app context: proxies and mediators by name, commands by notification name, and
// notification delivery. Each app context owns one Facade and makes it current while it lives;
// there is no process-wide instance, so a test can build and drop whole contexts.
//
// Delivery runs commands first, then the mediators observing the name, in registration order.
// It goes to a snapshot taken when the observers' turn begins, and each snapshot entry keeps its
// mediator alive, so a handler may remove itself or any other mediator: a mediator removed
// during a delivery is not called after its removal, and one registered during a delivery is not
// called for it (even under a name that was just removed).
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <typeinfo>
#include <vector>

#include "engine/core/Registry.h"
#include "engine/mvc/Command.h"
#include "engine/mvc/Mediator.h"
#include "engine/mvc/Notification.h"
#include "engine/mvc/Proxy.h"

namespace engine::mvc {

class Facade {
public:
    Facade() = default;
    // Forgets everything without running OnRemove: the context is going away as a whole.
    ~Facade();
    Facade(const Facade&) = delete;
    Facade& operator=(const Facade&) = delete;

    static Facade* Current();
    static void SetCurrent(Facade* facade);

    // Proxies ------------------------------------------------------------------------------------
    // A proxy under a name already taken replaces the old one, whose OnRemove runs first.
    void RegisterProxy(std::shared_ptr<Proxy> proxy);
    std::shared_ptr<Proxy> RetrieveProxy(std::string_view proxyName) const;
    // Null when absent; null with a warning when the proxy is of another class.
    template <class T>
    std::shared_ptr<T> RetrieveProxy(std::string_view proxyName) const {
        auto proxy = RetrieveProxy(proxyName);
        if (!proxy) return nullptr;
        auto typed = std::dynamic_pointer_cast<T>(proxy);
        if (!typed) WarnWrongClass("RetrieveProxy", proxyName, typeid(T));
        return typed;
    }
    std::shared_ptr<Proxy> RemoveProxy(std::string_view proxyName);
    bool HasProxy(std::string_view proxyName) const;

    // Mediators ----------------------------------------------------------------------------------
    // A name already registered is kept and the newcomer ignored, with a warning; false then.
    bool RegisterMediator(std::shared_ptr<Mediator> mediator);
    std::shared_ptr<Mediator> RetrieveMediator(std::string_view mediatorName) const;
    template <class T>
    std::shared_ptr<T> RetrieveMediator(std::string_view mediatorName) const {
        auto mediator = RetrieveMediator(mediatorName);
        if (!mediator) return nullptr;
        auto typed = std::dynamic_pointer_cast<T>(mediator);
        if (!typed) WarnWrongClass("RetrieveMediator", mediatorName, typeid(T));
        return typed;
    }
    std::shared_ptr<Mediator> RemoveMediator(std::string_view mediatorName);
    bool HasMediator(std::string_view mediatorName) const;

    // Commands -----------------------------------------------------------------------------------
    // One command per notification name; registering again replaces the factory.
    void RegisterCommand(std::string notificationName, CommandFactory factory);
    template <class T>
    void RegisterCommand(std::string notificationName) {
        RegisterCommand(std::move(notificationName), MakeCommandFactory<T>());
    }
    void RemoveCommand(std::string_view notificationName);
    bool HasCommand(std::string_view notificationName) const;

    void SendNotification(std::string_view name, Value body = {}, std::string_view type = {});

    // Classes by name, from Registry::Current() (see RegisterMediatorClass / RegisterProxyClass).
    // Null, with an error logged, for an unknown class. Neither registers what it makes.
    static std::shared_ptr<Mediator> CreateMediator(std::string_view className, std::string mediatorName,
                                                    Ref<GameObject> viewComponent);
    static std::shared_ptr<Proxy> CreateProxy(std::string_view className);

private:
    struct Observer {
        std::shared_ptr<Mediator> mediator;
        std::vector<std::string> interests;
        bool active = true;
    };
    static void WarnWrongClass(std::string_view method, std::string_view name, const std::type_info& wanted);

    std::map<std::string, std::shared_ptr<Proxy>, std::less<>> proxies_;
    std::map<std::string, std::shared_ptr<Observer>, std::less<>> mediators_;
    std::map<std::string, std::vector<std::shared_ptr<Observer>>, std::less<>> observers_;
    std::map<std::string, CommandFactory, std::less<>> commands_;
};

// Registers T under T::kTypeName as a mediator made from (mediatorName, viewComponent).
template <class T>
bool RegisterMediatorClass(Registry& registry) {
    return registry.RegisterFactory<Mediator, std::string, Ref<GameObject>>(
        T::kTypeName, [](std::string mediatorName, Ref<GameObject> viewComponent) -> std::shared_ptr<Mediator> {
            return std::make_shared<T>(std::move(mediatorName), std::move(viewComponent));
        });
}

// Registers T under T::kTypeName as a proxy made by its default constructor.
template <class T>
bool RegisterProxyClass(Registry& registry) {
    return registry.RegisterFactory<Proxy>(T::kTypeName,
                                           []() -> std::shared_ptr<Proxy> { return std::make_shared<T>(); });
}

}  // namespace engine::mvc
