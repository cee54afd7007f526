#pragma once
// One-shot effects that put themselves away once every particle system under them has stopped:
// switched off, or handed back to the object pool they were spawned from.
#include <string_view>
#include <vector>

#include "engine/core/Component.h"
#include "engine/render/ParticleSystem.h"

namespace game {

// Deactivates its object once the systems taken at start have all stopped (at once when there
// are none).
class ParticleAutoDisable : public engine::Component {
public:
    static constexpr std::string_view kTypeName = "ParticleAutoDisable";

    std::vector<engine::Ref<engine::ParticleSystem>> particleSystems;

    // Every system taken at start has stopped (a destroyed one counts as stopped).
    bool AllStopped() const;

protected:
    void Start() override;
    void Update() override;
};

// The same, but the object goes back to PoolMgr, which reactivates it on its next spawn.
class ParticleAutoRelease : public ParticleAutoDisable {
public:
    static constexpr std::string_view kTypeName = "ParticleAutoRelease";

protected:
    void Update() override;
};

}  // namespace game
