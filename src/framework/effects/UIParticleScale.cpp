#include "framework/effects/UIParticleScale.h"

#include "engine/core/GameObject.h"
#include "engine/log/Log.h"
#include "engine/render/ParticleSystem.h"
#include "engine/ui/Screen.h"

namespace game {

float UIParticleScale::ScaleFor(int screenWidth, int screenHeight) {
    const float aspect = static_cast<float>(screenWidth) / static_cast<float>(screenHeight);
    return aspect < kReferenceAspect ? aspect / kReferenceAspect : 1.f;
}

// Our particle systems draw as squares of their start size; there is no stretched renderer
// whose length and velocity scales would need scaling too.
void UIParticleScale::Awake() {
    m_initialSizes.clear();
    for (auto& ps : gameObject().GetComponentsInChildren<engine::ParticleSystem>(includeInactive))
        m_initialSizes.push_back(ps->startSize);
}

void UIParticleScale::Start() {
    const float factor = ScaleFor(engine::ui::Screen::width(), engine::ui::Screen::height());
    auto systems = gameObject().GetComponentsInChildren<engine::ParticleSystem>(includeInactive);
    if (systems.size() != m_initialSizes.size())
        engine::LogWarning("[UIParticleScale.Start] the particle systems of \"" + gameObject().name() +
                           "\" changed since the object was made");
    for (std::size_t i = 0; i < systems.size() && i < m_initialSizes.size(); ++i)
        systems[i]->startSize = factor * m_initialSizes[i];
}

}  // namespace game
