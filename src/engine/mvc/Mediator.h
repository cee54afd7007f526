#pragma once
// A mediator reacts to the notifications it lists and to its view's clicks; it owns no widgets.
// Its view root is a Ref: the view may be destroyed while the mediator is still registered, and
// the mediator keeps receiving notifications until it is removed.
#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/mvc/Notification.h"

namespace engine::mvc {

class Mediator : public Notifier {
public:
    Mediator(std::string mediatorName, Ref<GameObject> viewComponent)
        : mediatorName(std::move(mediatorName)), viewComponent(std::move(viewComponent)) {}

    const std::string& MediatorName() const { return mediatorName; }
    const Ref<GameObject>& ViewComponent() const { return viewComponent; }

    // Read once, when the mediator is registered.
    virtual std::vector<std::string> ListNotificationInterests() const { return {}; }
    virtual void HandleNotification(const Notification&) {}
    // Runs after the mediator is registered and its interests are observed.
    virtual void OnRegister() {}
    // Runs after the mediator stopped observing and left the facade.
    virtual void OnRemove() {}

protected:
    std::string mediatorName;
    Ref<GameObject> viewComponent;
};

}  // namespace engine::mvc
