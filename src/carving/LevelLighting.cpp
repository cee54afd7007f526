/*
 * Applies one of three lighting presets, picked by index, to the scene's ambient light, camera
 * background and sun. The JSON is parsed and its entries checked before the first setting is
 * written, and the index is recorded last.
 */
#include "carving/LevelLighting.h"

#include <fmt/format.h>

#include "engine/core/Properties.h"
#include "engine/core/GameObject.h"
#include "engine/json/JsonText.h"
#include "engine/log/Log.h"
#include "engine/render/RenderSettings.h"
#include "framework/util/UtilLighting.h"

namespace game {

bool LevelLighting::LoadLightingData(int index) {
    const std::shared_ptr<engine::TextAsset>* presets[] = {&dayPreset, &duskPreset, &nightPreset};
    // The range test must come first, as it protects the array access after it.
    if (index < 0 || index > 2 || !*presets[index]) {
        engine::LogError(fmt::format("[LevelLighting.LoadLightingData] \"{}\" has no lighting preset {}", gameObject().name(), index));
        return false;
    }
    auto json = engine::ParseJson((*presets[index])->text(), "LevelLighting.LoadLightingData");
    engine::Color ambient, background;
    // Colours go into locals, so a missing or mistyped entry is found before the ambient light
    // changes.
    const bool ok = json && json->is_object() && json->contains("ambient") && engine::ReadJsonValue((*json)["ambient"], ambient) &&
                    json->contains("background") && engine::ReadJsonValue((*json)["background"], background) &&
                    json->contains("sun") && (*json)["sun"].is_string();
    if (!ok) {
        engine::LogError(fmt::format("[LevelLighting.LoadLightingData] lighting preset {} of \"{}\" is damaged", index, gameObject().name()));
        return false;
    }
    engine::RenderSettings::SetAmbientLight(ambient);
    // Camera and sun are optional; without them the preset still sets the ambient light and counts
    // as loaded.
    if (sceneCamera) sceneCamera->backgroundColor = background;
    if (sun && !Util::SetLightData(*sun, (*json)["sun"].get_ref<const std::string&>())) return false;
    currentIndex = index;
    return true;
}

}  // namespace game
