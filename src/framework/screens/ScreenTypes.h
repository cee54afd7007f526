#pragma once
namespace engine {
class Registry;
}

namespace game {
// The screen framework's classes by class name: the page manager, mediator references, the
// start-up command, the popups' controllers, the loading panel, the audio manager and the
// language-switch components.
void RegisterScreenTypes(engine::Registry& registry);
}  // namespace game
