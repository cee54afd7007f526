#pragma once
// Slows a part on its first contact in the assembly test: armed (restTag), the next contact with
// an object that still exists multiplies this body's velocity by the level's SpeedDown, once.
#include <memory>
#include <string_view>

#include "engine/core/Component.h"
#include "engine/core/Properties.h"
#include "engine/physics/Collision.h"

namespace game {

class ToolProxy;

class ColliderController : public engine::Component, public engine::ICollisionHandler {
public:
    static constexpr std::string_view kTypeName = "ColliderController";
    bool restTag = true;
    // The page's proxy, fetched by name when the component is made; empty when none is
    // registered (or once it is removed: the controller does not keep it).
    std::weak_ptr<ToolProxy> proxy;

    void OnCollisionEnter(const engine::Collision& collision) override;

    static void Describe(engine::Properties<ColliderController>& p) { p.Bool("restTag", &ColliderController::restTag); }

protected:
    void Awake() override;
};

}  // namespace game
