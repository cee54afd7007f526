#pragma once
namespace engine {
class Registry;
}

namespace game {
// Registers every component, mediator, proxy and command of the engine and the game.
// Called once by the app and by every test main; a name registered twice is refused.
void RegisterAll(engine::Registry& registry);
}  // namespace game
