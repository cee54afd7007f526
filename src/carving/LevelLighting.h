#pragma once
// The lighting of a level scene, carried by its static scene centre: one preset per time of day
// (0 day, 1 dusk, 2 night), each a text asset
//   {"ambient": [r, g, b, a], "sun": "<light description, see Util::SetLightData>",
//    "background": [r, g, b, a]}
// that sets the scene's ambient light, the sun and the camera's clear colour.
#include <memory>
#include <string_view>

#include "engine/assets/TextAsset.h"
#include "engine/core/Component.h"
#include "engine/core/Properties.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"

namespace game {

class LevelLighting : public engine::Component {
public:
    static constexpr std::string_view kTypeName = "LevelLighting";

    std::shared_ptr<engine::TextAsset> dayPreset, duskPreset, nightPreset;
    engine::Ref<engine::Light> sun;
    engine::Ref<engine::Camera> sceneCamera;
    // The preset in use, -1 before the first.
    int currentIndex = -1;

    // False (logged) for an index that is no time of day or a preset that is missing or damaged;
    // the lighting then stays as it was.
    bool LoadLightingData(int index);

    static void Describe(engine::Properties<LevelLighting>& p) {
        JOINERY_FIELDS(p, LevelLighting, dayPreset, duskPreset, nightPreset, sun, sceneCamera);
    }
};

}  // namespace game
