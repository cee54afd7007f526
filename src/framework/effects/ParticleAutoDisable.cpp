/*
 * Polls a list of particle systems every frame and puts the object away when none is still
 * running. Start gathers the list once, so systems added under the object later are not waited
 * for.
 */
#include "framework/effects/ParticleAutoDisable.h"

#include <algorithm>

#include "engine/core/GameObject.h"
#include "framework/managers/PoolMgr.h"

namespace game {

void ParticleAutoDisable::Start() { particleSystems = gameObject().GetComponentsInChildren<engine::ParticleSystem>(); }

bool ParticleAutoDisable::AllStopped() const {
    return std::all_of(particleSystems.begin(), particleSystems.end(),
                       [](const engine::Ref<engine::ParticleSystem>& ps) { return !ps || ps->isStopped(); });
}

void ParticleAutoDisable::Update() {
    if (AllStopped()) gameObject().SetActive(false);
}

void ParticleAutoRelease::Update() {
    if (!AllStopped()) return;
    // Without a pool manager the object is just switched off.
    if (auto* pool = PoolMgr::Instance())
        pool->ReleaseObject(engine::Ref<engine::GameObject>(&gameObject()));
    else
        gameObject().SetActive(false);
}

}  // namespace game
