#pragma once
// Registers the visual-effect and layout components and the screen sprite mask with their
// property tables, so that scenes and templates can carry them by name.
namespace engine {
class Registry;
}

namespace game {

void RegisterEffectTypes(engine::Registry& registry);

}  // namespace game
