#include "framework/util/Delay.h"

#include "engine/core/GameObject.h"
#include "engine/loop/DelayedCall.h"
#include "engine/log/Log.h"

namespace game {

void Delay::OnEnable() {
    if (isDelayActive) return;
    auto* calls = engine::DelayedCalls::Current();
    if (!calls) {
        engine::LogWarning("[Delay.OnEnable] no player loop: the object shows at once");
        return;
    }
    gameObject().SetActive(false);
    // Tied to this component, not to its object's active state: the call must come while the
    // object is off.
    calls->Call(*this, delayTime, [this] { DelayFunc(); });
}

void Delay::DelayFunc() {
    isDelayActive = true;
    gameObject().SetActive(true);
}

void Delay::OnDisable() { isDelayActive = false; }

}  // namespace game
