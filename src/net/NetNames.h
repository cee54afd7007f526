#pragma once
// The names the server and publisher services share with the screens above them, each spelled
// once; the texts are the game's own.
#include <string_view>

namespace game {

// Sent by the SDK's receiver: the SDK signed the player out (no body), or answered a quit request
// (the answer's text as body).
inline constexpr std::string_view kSdkLogoutNotification = "SDK_LOGOUT_CALLBACK";
inline constexpr std::string_view kSdkQuitNotification = "SDK_QUIT_CALLBACK";

}  // namespace game
