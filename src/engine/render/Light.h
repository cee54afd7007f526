#pragma once
// A light of the lit shader kinds: a directional light shines along its object's forward axis
// everywhere; a point light shines from its object's position and fades to nothing at `range`.
// The renderer uses the brightest enabled directional light and up to kMaxPointLights point
// lights (in the order they were enabled), plus RenderSettings' ambient light.
#include <string_view>

#include "engine/core/Component.h"
#include "engine/core/Properties.h"

namespace engine {

enum class LightType { Directional = 1, Point = 2 };

class Light : public Component {
public:
    static constexpr std::string_view kTypeName = "Light";
    static constexpr int kMaxPointLights = 4;

    LightType type = LightType::Directional;
    Color color = Color::White();
    float intensity = 1.f;
    float range = 10.f;  // point lights

    static void Describe(Properties<Light>& p) {
        p.Enum("type", &Light::type).Colour("color", &Light::color).Float("intensity", &Light::intensity).Float("range", &Light::range);
    }

    ~Light() override;

protected:
    void OnEnable() override;
    void OnDisable() override;
};

}  // namespace engine
