/*
 * Resets the background's starting values, then provides them to the engine until the proxy's
 * removal.
 */
#include "menu/WinProxy.h"

#include "engine/app/Provided.h"

namespace game {

void WinProxy::OnRegister() {
    lookAD = false;
    shadowBlur = 1.f;
    backAlpha = 0.f;
    engine::Provide<WinBackgroundState>(this);
}

void WinProxy::OnRemove() { engine::Withdraw<WinBackgroundState>(this); }

}  // namespace game
