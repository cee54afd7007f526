/*
 * Start collects the bodies and gives each a wind slot of the same index; FixedUpdate refills
 * those slots when the timer runs out, then blends each velocity toward its slot.
 */
#include "framework/effects/BellWind.h"

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/loop/Time.h"
#include "engine/platform/Random.h"

namespace game {

void BellWind::Start() {
    rigs = gameObject().GetComponentsInChildren<engine::Rigidbody>();
    vecWind.assign(rigs.size(), engine::Vector3(0, 0, 0));
}

void BellWind::FixedUpdate() {
    const float step = engine::Time::deltaTime();
    _windDelayTime += step;
    auto& random = engine::Random::Default();
    if (_windDelayTime >= windDelayTime) {
        _windDelayTime = 0;
        const float gx = random.Range(windIntensityMin.x, windIntensityMax.x);
        const float gz = random.Range(windIntensityMin.y, windIntensityMax.y);
        for (auto& wind : vecWind) {
            const float nx = random.Range(-noiseIntensity, noiseIntensity);
            const float nz = random.Range(-noiseIntensity, noiseIntensity);
            wind = engine::Vector3(gx + nx, 0, gz + nz);
        }
    }
    // A 0.02 s step closes 2% of the gap between velocity and wind; the clamp keeps a long step
    // from overshooting.
    const float t = std::clamp(step, 0.f, 1.f);
    for (std::size_t i = 0; i < rigs.size() && i < vecWind.size(); ++i) {
        if (!rigs[i]) continue;
        const engine::Vector3 v = rigs[i]->velocity();
        rigs[i]->SetVelocity(v + (vecWind[i] - v) * t);
        // The timer restarts at 0 with each gust, so with a windDelayTime of 0.5 or less this is
        // never reached and one gust runs into the next.
        if (_windDelayTime > kGustSeconds) vecWind[i] = engine::Vector3(0, 0, 0);
    }
}

}  // namespace game
