#pragma once
// Wind on hanging rigid bodies (the bells and tassels of the scenes): every `windDelayTime`
// seconds a gust pulls every body under the object toward one shared horizontal wind with a
// little noise of its own, for half a second; between gusts they are pulled back toward rest.
#include <string_view>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Properties.h"
#include "engine/physics/Rigidbody.h"

namespace game {

class BellWind : public engine::Component {
public:
    static constexpr std::string_view kTypeName = "BellWind";
    // How long a gust keeps pulling, in seconds.
    static constexpr float kGustSeconds = 0.5f;

    float windDelayTime = 1.f;
    float noiseIntensity = 0.5f;
    // x: the range of the wind along world x; y: along world z.
    engine::Vector2 windIntensityMin{-1, -1};
    engine::Vector2 windIntensityMax{1, 1};

    std::vector<engine::Ref<engine::Rigidbody>> rigs;
    std::vector<engine::Vector3> vecWind;
    float _windDelayTime = 0.f;

    static void Describe(engine::Properties<BellWind>& p) {
        p.Float("windDelayTime", &BellWind::windDelayTime)
            .Float("noiseIntensity", &BellWind::noiseIntensity)
            .Vec2("windIntensityMin", &BellWind::windIntensityMin)
            .Vec2("windIntensityMax", &BellWind::windIntensityMax);
    }

protected:
    void Start() override;
    void FixedUpdate() override;
};

}  // namespace game
