#pragma once
namespace engine {
class Registry;
}

namespace game {
// Every component, mediator, proxy and command class of the framework, by its class name.
void RegisterFrameworkTypes(engine::Registry& registry);
}  // namespace game
