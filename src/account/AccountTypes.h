#pragma once
namespace engine {
class Registry;
}

namespace game {
// Every component, mediator and proxy class of the account screens, by its class name.
void RegisterAccountTypes(engine::Registry& registry);
}  // namespace game
