/*
 * Passes each render component type to the given Registry, one RegisterComponent call per type. No
 * state is kept here, so a new component type needs its own line in this function before this call
 * will register it.
 */
#include "engine/render/RenderTypes.h"

#include "engine/core/Registry.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/LineRenderer.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/ProjectedShadow.h"
#include "engine/render/SpriteMask.h"

namespace engine {

void RegisterRenderTypes(Registry& registry) {
    registry.RegisterComponent<Camera>();
    registry.RegisterComponent<MeshFilter>();
    registry.RegisterComponent<MeshRenderer>();
    registry.RegisterComponent<LineRenderer>();
    registry.RegisterComponent<ParticleSystem>();
    registry.RegisterComponent<Light>();
    registry.RegisterComponent<ProjectedShadow>();
    registry.RegisterComponent<SpriteMask>();
}

}  // namespace engine
