/*
 * Ambient light lives in a record kept by each World: the static getters reach it through Read and
 * the setters through Write, while the overloads taking a World skip the current-world lookup. The
 * render scale is instead a single process-wide float, bounded when set and applied when a size is
 * asked for. Light's enable, disable and destructor hooks keep its entry in the EnabledList up to
 * date.
 */
#include "engine/render/RenderSettings.h"

#include <algorithm>
#include <cmath>

#include "engine/core/World.h"
#include "engine/log/Log.h"
#include "engine/render/EnabledList.h"
#include "engine/render/Light.h"

namespace engine {
namespace {

struct Lighting {
    Color ambient{0.4f, 0.4f, 0.4f, 1.f};
    float ambientIntensity = 1.f;
};

const Lighting kDefaults;

const Lighting& Read() {
    World* world = World::Current();
    return world ? world->State<Lighting>() : kDefaults;
}

// Gives null without a world, where Read gives kDefaults, so a setter can never change the shared
// defaults.
Lighting* Write(const char* method) {
    World* world = World::Current();
    if (!world) {
        LogError(fmt::format("[RenderSettings.{}] no current world; unchanged", method));
        return nullptr;
    }
    return &world->State<Lighting>();
}

float gScale = 1.f;

}  // namespace

Color RenderSettings::ambientLight() { return Read().ambient; }
void RenderSettings::SetAmbientLight(const Color& c) {
    if (Lighting* l = Write("SetAmbientLight")) l->ambient = c;
}
float RenderSettings::ambientIntensity() { return Read().ambientIntensity; }
void RenderSettings::SetAmbientIntensity(float v) {
    if (Lighting* l = Write("SetAmbientIntensity")) l->ambientIntensity = v;
}
void RenderSettings::Reset() {
    if (World* world = World::Current()) world->State<Lighting>() = Lighting();
}
Color RenderSettings::ambientLight(World& world) { return world.State<Lighting>().ambient; }
float RenderSettings::ambientIntensity(World& world) { return world.State<Lighting>().ambientIntensity; }

float RenderScale::value() { return gScale; }

// Finiteness is tested first because std::clamp would return a NaN unchanged.
void RenderScale::Set(float scale) { gScale = std::isfinite(scale) ? std::clamp(scale, kMin, 1.f) : 1.f; }

// Rounds to the nearest pixel: 1001 at 0.25 is 250.25 and gives 250, while 1 at 0.25 rounds to 0
// and is raised to 1.
Vector2Int RenderScale::Apply(int width, int height) {
    float s = gScale;
    return {std::max(1, static_cast<int>(std::lround(static_cast<float>(width) * s))),
            std::max(1, static_cast<int>(std::lround(static_cast<float>(height) * s)))};
}

// Add was given a raw this, so the destructor removes it as well, for a light destroyed while
// still enabled.
Light::~Light() { EnabledList<Light>::Of(*this).Remove(this); }
void Light::OnEnable() { EnabledList<Light>::Of(*this).Add(this); }
void Light::OnDisable() { EnabledList<Light>::Of(*this).Remove(this); }

}  // namespace engine
