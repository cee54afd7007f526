/*
 * Stop starts a task that does one check at the end of the frame and, while particles remain,
 * starts its own successor.
 */
#include "framework/effects/ParticleSystemStop.h"

#include "engine/core/GameObject.h"
#include "engine/render/ParticleSystem.h"

namespace game {

void ParticleSystemStop::Stop() { engine::StartTask(*this, StopAtEndOfFrame(engine::Ref<ParticleSystemStop>(this))); }

bool ParticleSystemStop::SwitchOffAndCheck() {
    bool allStopped = true;
    // The children are gathered afresh on each check, and the loop has no early exit, so every
    // system found is switched off.
    for (auto& ps : gameObject().GetComponentsInChildren<engine::ParticleSystem>()) {
        ps->emissionEnabled = false;
        ps->loop = false;
        if (!ps->isStopped()) allStopped = false;
    }
    return allStopped;
}

engine::Task ParticleSystemStop::StopAtEndOfFrame(engine::Ref<ParticleSystemStop> self) {
    co_await engine::WaitEndOfFrame();
    // The component may have been destroyed during the wait.
    if (!self) co_return;
    if (self->SwitchOffAndCheck()) {
        engine::Destroy(engine::Ref<engine::GameObject>(&self->gameObject()));
        co_return;
    }
    // A fresh task waits for the next frame's end: this one is already inside this frame's.
    engine::StartTask(*self, StopAtEndOfFrame(self));
}

}  // namespace game
