#pragma once
// What the facade needs of a screen to make its mediator: the class to make, the name to
// register it under and the screen's root object.
#include <string>

#include "engine/core/GameObject.h"

namespace game {

class IMediatorClassRef {
public:
    virtual ~IMediatorClassRef() = default;

    virtual void Connect() = 0;
    virtual void Connect(std::string className) = 0;
    virtual void Connect(std::string className, std::string mediatorName) = 0;
    virtual void Disconnect() = 0;
    // The configured name, or a GUID made (and kept) on first asking.
    virtual std::string GetName() = 0;
    virtual std::string GetClassRef() const = 0;
    virtual engine::Ref<engine::GameObject> GetView() const = 0;
};

}  // namespace game
