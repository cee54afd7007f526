#pragma once
// Keeps effects the same size relative to the screen's width on screens narrower than 9:16:
// particle sizes taken when the object is made are scaled by (aspect / 0.5625) at start.
#include <string_view>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Properties.h"

namespace game {

class UIParticleScale : public engine::Component {
public:
    static constexpr std::string_view kTypeName = "UIParticleScale";
    static constexpr float kReferenceAspect = 0.5625f;  // 9:16

    bool includeInactive = false;
    std::vector<float> m_initialSizes;

    // The scale for a screen of that size: narrower than 9:16 shrinks, anything else is 1.
    static float ScaleFor(int screenWidth, int screenHeight);

    static void Describe(engine::Properties<UIParticleScale>& p) {
        p.Bool("includeInactive", &UIParticleScale::includeInactive);
    }

protected:
    void Awake() override;
    void Start() override;
};

}  // namespace game
