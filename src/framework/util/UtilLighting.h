#pragma once
// The lighting and rendering functions of `Util`: the scene's ambient light tween of the
// showroom and the chapter-complete panel, a light set from its description text, the render
// resolution of the quality setting, and the shader hooks the scenes call after they build
// their pieces.
#include <memory>
#include <span>
#include <string_view>

#include "engine/core/Math.h"
#include "engine/tween/Tween.h"

namespace engine {
class GameObject;
class Light;
class Material;
}  // namespace engine

namespace game::Util {

// Tweens the scene's ambient light from its present colour to `colour` over the time; the tween
// belongs to `owner` (the screen that asked). A second call while one runs starts a second tween
// that competes with the first until it ends.
engine::Tween SmoothAmbientIntensity(engine::TweenOwner owner, const engine::Color& colour, float seconds);

// Sets the light from its description text (see ParseLightData): position and Euler angles of
// its object (world space), intensity, colour and range, and, when given, its kind (1
// directional, 2 point). This engine's lights have no spot angle and cast no shadows of their
// own, so those two fields are read and not used. False (logged) for a text that is no light
// description or names a kind our lights do not have (the light keeps the rest of the text).
bool SetLightData(engine::Light& light, std::string_view text);

// The render scale of a quality level over GlobalMgr.NativResolution (the screen's size when
// none was recorded): level 0 renders at the native size over 1.5 (truncated), every other level
// at the native size. Only the render resolution changes; the window stays as it is (full
// screen stays full screen). Returns the resolution rendered at.
engine::Vector2Int SetQualityResolution(int qualityLevel);

// Shader hooks: the scenes call these where materials could be swapped for the device's own
// variants. Our shaders serve every device, so they leave everything as it is.
void ReplaceStandardShader(engine::GameObject& go);
void ReplaceRuntimeShader(engine::GameObject& go);
void ReplaceEditorShader(std::span<const std::shared_ptr<engine::Material>> materials);
void OptimizeUnnecessaryFace(engine::GameObject& go, std::span<const engine::Vector3> points);

}  // namespace game::Util
