#pragma once
// A proxy holds a screen's or a service's data and its requests, found by name through the
// facade. Subclasses usually keep typed fields; `data` is for the simple cases.
#include <string>

#include "engine/mvc/Notification.h"

namespace engine::mvc {

class Proxy : public Notifier {
public:
    explicit Proxy(std::string proxyName = {}, Value data = {})
        : proxyName(std::move(proxyName)), data(std::move(data)) {}

    const std::string& ProxyName() const { return proxyName; }
    const Value& Data() const { return data; }
    void SetData(Value value) { data = std::move(value); }

    virtual void OnRegister() {}
    virtual void OnRemove() {}

protected:
    std::string proxyName;
    Value data;
};

}  // namespace engine::mvc
