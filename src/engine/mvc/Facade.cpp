/*
 * Routes each notification to the command registered for its name and then to the mediators
 * interested in it, all synchronously on the caller's stack. A mediator is reachable two ways, by
 * its own name in mediators_ and through each interest in observers_, and both lead to one shared
 * Observer record. Registration points facade_ back at this object, which is what lets Notifier
 * send through the right context; without it, Notifier falls back to the current facade. The
 * OnRegister and OnRemove hooks run after the map change they report, so they can call back into
 * the facade.
 */
#include "engine/mvc/Facade.h"

#include <algorithm>

#include <fmt/format.h>

#include "engine/log/Log.h"
#include "engine/mvc/TypeName.h"

namespace engine::mvc {

namespace {
// Not owned: whoever sets it keeps the facade alive, and the destructor clears it.
Facade* gCurrent = nullptr;
}

Facade* Facade::Current() { return gCurrent; }
void Facade::SetCurrent(Facade* facade) { gCurrent = facade; }

Facade::~Facade() {
    // Snapshots still on the stack of a handler that destroyed the context must not call on.
    for (auto& [name, observer] : mediators_) {
        observer->active = false;
        // Others may still hold the mediator. A null facade_ makes it fall back to
        // Facade::Current() instead of using a dead facade.
        observer->mediator->facade_ = nullptr;
    }
    for (auto& [name, proxy] : proxies_) proxy->facade_ = nullptr;
    // Only the current facade resets this, so dropping an older context leaves a newer one in
    // place.
    if (gCurrent == this) gCurrent = nullptr;
}

void Facade::WarnWrongClass(std::string_view method, std::string_view name, const std::type_info& wanted) {
    LogWarning(fmt::format("[Facade.{}] \"{}\" is not a {}", method, name, ReadableTypeName(wanted)));
}

// Proxies -----------------------------------------------------------------------------------------

void Facade::RegisterProxy(std::shared_ptr<Proxy> proxy) {
    if (!proxy) {
        LogError("[Facade.RegisterProxy] null proxy");
        return;
    }
    const std::string name = proxy->ProxyName();
    if (auto it = proxies_.find(name); it != proxies_.end()) {
        // Registering the same instance twice does nothing: neither OnRemove nor OnRegister runs
        // again.
        if (it->second == proxy) return;
        // Taken out of the map before OnRemove, so the hook no longer finds itself by name, yet
        // its facade_ still points here and it can send.
        std::shared_ptr<Proxy> old = std::move(it->second);
        proxies_.erase(it);
        old->OnRemove();
        old->facade_ = nullptr;
    }
    proxy->facade_ = this;
    proxies_[name] = proxy;
    proxy->OnRegister();
}

std::shared_ptr<Proxy> Facade::RetrieveProxy(std::string_view proxyName) const {
    auto it = proxies_.find(proxyName);
    return it == proxies_.end() ? nullptr : it->second;
}

std::shared_ptr<Proxy> Facade::RemoveProxy(std::string_view proxyName) {
    auto it = proxies_.find(proxyName);
    if (it == proxies_.end()) return nullptr;
    std::shared_ptr<Proxy> proxy = std::move(it->second);
    proxies_.erase(it);
    proxy->OnRemove();
    // OnRemove may have registered the proxy again, here or with another facade. The link is
    // cleared only if it still points here and the name no longer leads to this instance.
    if (proxy->facade_ == this && RetrieveProxy(proxy->ProxyName()) != proxy) proxy->facade_ = nullptr;
    return proxy;
}

bool Facade::HasProxy(std::string_view proxyName) const { return proxies_.find(proxyName) != proxies_.end(); }

// Mediators ---------------------------------------------------------------------------------------

bool Facade::RegisterMediator(std::shared_ptr<Mediator> mediator) {
    if (!mediator) {
        LogError("[Facade.RegisterMediator] null mediator");
        return false;
    }
    const std::string name = mediator->MediatorName();
    if (mediators_.find(name) != mediators_.end()) {
        LogWarning(
            fmt::format("[Facade.RegisterMediator] a mediator named \"{}\" is already registered; ignored", name));
        return false;
    }
    auto observer = std::make_shared<Observer>();
    observer->mediator = mediator;
    // Repeated interests are dropped, so a list of A, B, A is stored as A, B. Otherwise the
    // observer would stand twice under A and its mediator would be called twice for one
    // notification.
    for (auto& interest : mediator->ListNotificationInterests())
        if (std::find(observer->interests.begin(), observer->interests.end(), interest) == observer->interests.end())
            observer->interests.push_back(std::move(interest));
    mediators_.emplace(name, observer);
    // Appending here is what gives mediators their delivery order.
    for (const auto& interest : observer->interests) observers_[interest].push_back(observer);
    // Set before OnRegister so that the hook can send through this facade; its own interests are
    // already observed, so it can receive what it sends.
    mediator->facade_ = this;
    mediator->OnRegister();
    return true;
}

std::shared_ptr<Mediator> Facade::RetrieveMediator(std::string_view mediatorName) const {
    auto it = mediators_.find(mediatorName);
    return it == mediators_.end() ? nullptr : it->second->mediator;
}

std::shared_ptr<Mediator> Facade::RemoveMediator(std::string_view mediatorName) {
    auto it = mediators_.find(mediatorName);
    if (it == mediators_.end()) return nullptr;
    std::shared_ptr<Observer> observer = std::move(it->second);
    mediators_.erase(it);
    // Reaches the snapshots of deliveries in progress, which erasing from observers_ cannot.
    observer->active = false;
    // Uses the interests saved at registration, not a new call to ListNotificationInterests, so
    // the lists cleaned are the ones that were filled even if the mediator would now answer
    // differently.
    for (const auto& interest : observer->interests) {
        auto list = observers_.find(interest);
        if (list == observers_.end()) continue;
        std::erase(list->second, observer);
        if (list->second.empty()) observers_.erase(list);
    }
    std::shared_ptr<Mediator> mediator = observer->mediator;
    mediator->OnRemove();
    // OnRemove may have registered the same instance again.
    if (mediator->facade_ == this && RetrieveMediator(mediator->MediatorName()) != mediator)
        mediator->facade_ = nullptr;
    return mediator;
}

bool Facade::HasMediator(std::string_view mediatorName) const {
    return mediators_.find(mediatorName) != mediators_.end();
}

// Commands ----------------------------------------------------------------------------------------

void Facade::RegisterCommand(std::string notificationName, CommandFactory factory) {
    // Refused here because calling an empty std::function during delivery would throw.
    if (!factory) {
        LogError(fmt::format("[Facade.RegisterCommand] no factory for \"{}\"", notificationName));
        return;
    }
    commands_[std::move(notificationName)] = std::move(factory);
}

void Facade::RemoveCommand(std::string_view notificationName) {
    if (auto it = commands_.find(notificationName); it != commands_.end()) commands_.erase(it);
}

bool Facade::HasCommand(std::string_view notificationName) const {
    return commands_.find(notificationName) != commands_.end();
}

// Delivery ----------------------------------------------------------------------------------------

void Facade::SendNotification(std::string_view name, Value body, std::string_view type) {
    // Owns its name and type, so handlers can read them even if the caller's text changes
    // meanwhile.
    const Notification notification{std::string(name), std::move(body), std::string(type)};
    if (auto it = commands_.find(notification.name); it != commands_.end()) {
        // A copy: the command may replace or remove its own registration.
        CommandFactory factory = it->second;
        if (std::shared_ptr<Command> command = factory()) {
            // Must come before Execute, so that the command's own sends go through this facade
            // even when another one is current. Such a nested notification is delivered completely
            // before the outer one reaches its mediators.
            command->facade_ = this;
            command->Execute(notification);
        } else {
            // A failed command does not stop the delivery; the mediators are still notified.
            LogError(fmt::format("[Facade.SendNotification] the command factory for \"{}\" made nothing",
                                 notification.name));
        }
    }
    // Looked up only after the command has run, so a mediator that the command registers does
    // receive this notification.
    auto it = observers_.find(notification.name);
    if (it == observers_.end()) return;
    // The loop below works on this copy alone and reads no facade member, so handlers may change
    // observers_ freely.
    const std::vector<std::shared_ptr<Observer>> snapshot = it->second;
    for (const auto& observer : snapshot)
        if (observer->active) observer->mediator->HandleNotification(notification);
}

// Classes by name ---------------------------------------------------------------------------------

std::shared_ptr<Mediator> Facade::CreateMediator(std::string_view className, std::string mediatorName,
                                                 Ref<GameObject> viewComponent) {
    Registry* registry = Registry::Current();
    if (!registry || !registry->Has(className)) {
        LogError(fmt::format("[Facade.CreateMediator] no mediator class named \"{}\"", className));
        return nullptr;
    }
    // The template arguments match those in RegisterMediatorClass; change both together.
    return registry->Create<Mediator, std::string, Ref<GameObject>>(className, std::move(mediatorName),
                                                                     std::move(viewComponent));
}

std::shared_ptr<Proxy> Facade::CreateProxy(std::string_view className) {
    Registry* registry = Registry::Current();
    if (!registry || !registry->Has(className)) {
        LogError(fmt::format("[Facade.CreateProxy] no proxy class named \"{}\"", className));
        return nullptr;
    }
    return registry->Create<Proxy>(className);
}

// Notifier and commands ---------------------------------------------------------------------------

Facade* Notifier::facade() const { return facade_ ? facade_ : Facade::Current(); }

void Notifier::SendNotification(std::string_view name, Value body, std::string_view type) const {
    Facade* target = facade();
    if (!target) {
        LogError(fmt::format("[Notifier.SendNotification] no facade for \"{}\"", name));
        return;
    }
    target->SendNotification(name, std::move(body), type);
}

void MacroCommand::Execute(const Notification& notification) {
    if (!initialized_) {
        // Set before the call, so a nested Execute on this instance cannot add the sub-commands a
        // second time.
        initialized_ = true;
        InitializeMacroCommand();
    }
    // An index stays valid if a sub-command's Execute makes the vector grow, and since the size is
    // read on each pass, an entry added that way still runs.
    for (std::size_t i = 0; i < subCommands_.size(); ++i) {
        // An empty factory and one returning null are treated alike: logged by position, counted
        // from 0, and skipped while the rest still run.
        std::shared_ptr<Command> command = subCommands_[i] ? subCommands_[i]() : nullptr;
        if (!command) {
            LogError(fmt::format("[MacroCommand.Execute] sub-command {} of \"{}\" made nothing", i, notification.name));
            continue;
        }
        // Passes on the macro's own facade. If that is null, the sub-command falls back to the
        // current one.
        command->facade_ = facade_;
        command->Execute(notification);
    }
}

}  // namespace engine::mvc
