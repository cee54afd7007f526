#pragma once
// The names the screen framework shares with the screens above it: panel names, notification
// names and proxy names, each spelled once. The texts are the game's own.
#include <string_view>

namespace game {

inline constexpr std::string_view kDialogPanelName = "UIDialogPanel";

}  // namespace game
