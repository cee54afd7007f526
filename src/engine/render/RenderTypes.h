#pragma once
namespace engine {
class Registry;
// Registers the render module's components (Camera, MeshFilter, MeshRenderer, LineRenderer,
// ParticleSystem, Light, ProjectedShadow, SpriteMask).
void RegisterRenderTypes(Registry& registry);
}  // namespace engine
