#include "engine/render/RenderSettings.h"

#include <algorithm>
#include <cmath>

#include "engine/render/EnabledList.h"
#include "engine/render/Light.h"

namespace engine {
namespace {

struct State {
    Color ambient{0.4f, 0.4f, 0.4f, 1.f};
    float ambientIntensity = 1.f;
    float scale = 1.f;
};

State& S() {
    static State s;
    return s;
}

}  // namespace

Color RenderSettings::ambientLight() { return S().ambient; }
void RenderSettings::SetAmbientLight(const Color& c) { S().ambient = c; }
float RenderSettings::ambientIntensity() { return S().ambientIntensity; }
void RenderSettings::SetAmbientIntensity(float v) { S().ambientIntensity = v; }
void RenderSettings::Reset() { S() = State(); }

float RenderScale::value() { return S().scale; }

void RenderScale::Set(float scale) { S().scale = std::isfinite(scale) ? std::clamp(scale, kMin, 1.f) : 1.f; }

Vector2Int RenderScale::Apply(int width, int height) {
    float s = S().scale;
    return {std::max(1, static_cast<int>(std::lround(static_cast<float>(width) * s))),
            std::max(1, static_cast<int>(std::lround(static_cast<float>(height) * s)))};
}

Light::~Light() { EnabledList<Light>::Remove(this); }
void Light::OnEnable() { EnabledList<Light>::Add(this); }
void Light::OnDisable() { EnabledList<Light>::Remove(this); }

}  // namespace engine
