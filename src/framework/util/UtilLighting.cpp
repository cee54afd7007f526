/*
 * Applies lighting and quality settings to the engine's global render state and to single lights.
 * Light texts are parsed by ParseLightData and copied onto the light here; the quality level sets
 * the global render scale, and the matching size comes from QualityResolution.
 */
#include "framework/util/UtilLighting.h"

#include <fmt/format.h>

#include "engine/core/GameObject.h"
#include "engine/log/Log.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/RenderSettings.h"
#include "engine/tween/TweenShortcuts.h"
#include "framework/managers/GlobalMgr.h"
#include "framework/util/UtilColor.h"
#include "framework/util/UtilDevice.h"

namespace game::Util {

namespace {
// Level 0 renders at the native size over this.
constexpr float kLowQualityDivisor = 1.5f;
}  // namespace

engine::Tween SmoothAmbientIntensity(engine::TweenOwner owner, const engine::Color& colour, float seconds) {
    // The colour of the ambient light is what moves; owner is handed on to the tween.
    return engine::To(
        std::move(owner), [] { return engine::RenderSettings::ambientLight(); },
        [](engine::Color c) { engine::RenderSettings::SetAmbientLight(c); }, colour, seconds);
}

bool SetLightData(engine::Light& light, std::string_view text) {
    // Parsing finishes before the light is touched, so a malformed text changes nothing.
    auto data = ParseLightData(text);
    if (!data) return false;
    light.transform().SetPosition(data->position);
    light.transform().SetEulerAngles(data->eulerAngles);
    light.intensity = data->intensity;
    light.color = data->color;
    light.range = data->range;
    // Position, angles, intensity, colour and range are already set here, so an unknown kind
    // returns false with those applied and the old type kept.
    if (!data->type) return true;
    if (*data->type == static_cast<int>(engine::LightType::Directional) ||
        *data->type == static_cast<int>(engine::LightType::Point)) {
        light.type = static_cast<engine::LightType>(*data->type);
        return true;
    }
    engine::LogError(fmt::format("[Util.SetLightData] light kind {} is not one of ours (1 directional, 2 point)", *data->type));
    return false;
}

engine::Vector2Int SetQualityResolution(int qualityLevel) {
    engine::Vector2Int native{0, 0};
    if (auto* global = GlobalMgr::Instance()) native = global->NativResolution;
    // Used when there is no GlobalMgr instance or its size is not positive.
    if (native.x <= 0 || native.y <= 0) native = engine::Camera::screenSize();
    // Switching the window's resolution would take a desktop out of full screen; the render
    // scale lowers only what the cameras draw and keeps the window and a sharp interface.
    engine::RenderScale::Set(qualityLevel == 0 ? 1.f / kLowQualityDivisor : 1.f);
    return QualityResolution(qualityLevel, native);
}

void ReplaceStandardShader(engine::GameObject&) {}
void ReplaceRuntimeShader(engine::GameObject&) {}
void ReplaceEditorShader(std::span<const std::shared_ptr<engine::Material>>) {}
void OptimizeUnnecessaryFace(engine::GameObject&, std::span<const engine::Vector3>) {}

}  // namespace game::Util
