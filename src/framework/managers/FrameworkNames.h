#pragma once
// The names the framework's lower layer (managers, helpers, effects) shares with the screens
// above it, each spelled once; the texts are the game's own.
#include <string_view>

namespace game {

// The result page's proxy, read by the carving background each frame (WinBackgroundState).
inline constexpr std::string_view kWinProxyName = "WinProxy";

}  // namespace game
