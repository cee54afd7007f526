#pragma once
// The start-up's classes and scenes: the logo and menu scenes' components, the scene-loading,
// bundle and audio managers, the loading panel and the language-switch components.
namespace engine {
class Registry;
class SceneManager;
}  // namespace engine

namespace game {

inline constexpr const char* kLogoSceneName = "LogoScene";
inline constexpr const char* kMenuSceneName = "Scenes/MenuScene";
// The templates of "share/runtime" the two scenes are made from.
inline constexpr const char* kLogoSceneTemplate = "LogoScene";
inline constexpr const char* kMenuSceneTemplate = "MenuScene";

void RegisterStartUpTypes(engine::Registry& registry);
// "LogoScene" and "Scenes/MenuScene", each made from its template.
void RegisterStartUpScenes(engine::SceneManager& scenes);

}  // namespace game
