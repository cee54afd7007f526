#pragma once
// A proxy holds a screen's or a service's data and its requests, found by name through the
// facade. Subclasses keep the data as typed fields.
#include <string>

#include "engine/mvc/Notification.h"

namespace engine::mvc {

class Proxy : public Notifier {
public:
    explicit Proxy(std::string proxyName = {}) : proxyName(std::move(proxyName)) {}

    const std::string& ProxyName() const { return proxyName; }

    virtual void OnRegister() {}
    virtual void OnRemove() {}

protected:
    std::string proxyName;
};

}  // namespace engine::mvc
