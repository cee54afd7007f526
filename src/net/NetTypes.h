#pragma once
namespace engine {
class Registry;
}

namespace game {
// Every component of the server and publisher services, by its class name.
void RegisterNetTypes(engine::Registry& registry);
}  // namespace game
