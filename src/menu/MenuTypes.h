#pragma once
namespace engine {
class Registry;
}

namespace game {
// Every component, mediator and proxy class of the menu, by its class name.
void RegisterMenuTypes(engine::Registry& registry);
}  // namespace game
