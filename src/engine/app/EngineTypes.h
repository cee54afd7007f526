#pragma once
namespace engine {
class Registry;
// Registers every component of the engine's modules, the template "rect" key (a RectTransform)
// and the asset kinds of sounds and physic materials: all the engine offers before a game adds its
// own types. The game's RegisterAll calls it first; the engine's test mains call only this.
void RegisterEngineTypes(Registry& registry);
}  // namespace engine
