/*
 * Damps a body's velocity on a collision; restTag acts as a one-shot latch that Awake sets and the
 * first accepted contact clears.
 */
#include "carving/ColliderController.h"

#include "carving/CarvingNames.h"
#include "carving/ToolProxy.h"
#include "engine/core/GameObject.h"
#include "engine/mvc/Facade.h"
#include "engine/physics/Rigidbody.h"

namespace game {

void ColliderController::Awake() {
    restTag = true;
    if (auto* facade = engine::mvc::Facade::Current()) proxy = facade->RetrieveProxy<ToolProxy>(kToolProxyName);
}

void ColliderController::OnCollisionEnter(const engine::Collision& collision) {
    if (!restTag || !collision.gameObject()) return;
    restTag = false;
    auto body = gameObject().GetComponent<engine::Rigidbody>();
    if (!body) return;
    // The fallback factor, used when the proxy has expired or holds no level record.
    double factor = static_cast<double>(0.3f);
    if (auto page = proxy.lock(); page && page->configJson) factor = page->configJson->Config.SpeedDown;
    body->SetVelocity(body->velocity() * static_cast<float>(factor));
}

}  // namespace game
