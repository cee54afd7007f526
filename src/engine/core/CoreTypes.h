#pragma once
namespace engine {
class Registry;
// Registers the core's own component types (Transform).
void RegisterCoreTypes(Registry& registry);
}  // namespace engine
