#pragma once
// The names the game data shares with the screens above it, each spelled once; the texts are the
// game's own.
#include <string_view>

namespace game {

// The interface texts may have changed (the save's settings were applied, or the language was
// switched by the menu): the menu page lays its texts out again.
inline constexpr std::string_view kSetLayoutSpacingNotification = "SetLayoutSpacing";

}  // namespace game
