#pragma once
namespace engine {
class Registry;
}

namespace game {
// The component classes of the framework's lower layer, by class name.
void RegisterFrameworkTypes(engine::Registry& registry);
}  // namespace game
