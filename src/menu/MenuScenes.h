#pragma once
namespace engine {
class SceneManager;
}

namespace game {
// The scenes the menu loads beside the menu scene: the bridge scene, whose canvas carries the
// panels of the Challenge, Achievement and Settings pages, and the chapter-complete display's.
void RegisterMenuScenes(engine::SceneManager& scenes);
}  // namespace game
