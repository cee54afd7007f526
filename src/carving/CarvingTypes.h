#pragma once
// The carving pages' classes and the level scenes.
namespace engine {
class Registry;
class SceneManager;
}  // namespace engine

namespace game {

// The template of "share/runtime" the level scenes are made from.
inline constexpr const char* kLevelSceneTemplate = "WoodScene";

void RegisterCarvingTypes(engine::Registry& registry);
// "Scenes/WoodScene", "Scenes/OvankScene" and "Scenes/LevelScene", each made from the level
// scene's template, and the designer's level list "Scenes/LevelSelect" (developer builds).
void RegisterCarvingScenes(engine::SceneManager& scenes);

}  // namespace game
