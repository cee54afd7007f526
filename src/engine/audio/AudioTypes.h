#pragma once
namespace engine {
class Registry;
// Registers AudioSource and AudioListener.
void RegisterAudioTypes(Registry& registry);
}  // namespace engine
