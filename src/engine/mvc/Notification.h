#pragma once
// What travels through the facade: a name, a body and an optional type that narrows the name
// (one notification name, several variants). Mediators, proxies and commands send through their
// Notifier base.
#include <string>
#include <string_view>

#include "engine/mvc/Value.h"

namespace engine::mvc {

class Facade;

struct Notification {
    std::string name;
    Value body;
    std::string type;
};

class Notifier {
public:
    Notifier() = default;
    Notifier(const Notifier&) = delete;
    Notifier& operator=(const Notifier&) = delete;
    virtual ~Notifier() = default;

    // Sends through facade(); with no facade at all the notification is lost and an error logged.
    void SendNotification(std::string_view name, Value body = {}, std::string_view type = {}) const;

    // The facade this was registered with (or, for a command, the one executing it); before
    // registration and after removal, the current app context's facade (possibly none).
    Facade* facade() const;

private:
    friend class Facade;
    friend class MacroCommand;
    Facade* facade_ = nullptr;
};

}  // namespace engine::mvc
