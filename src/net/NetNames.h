#pragma once
// The names the server and publisher services share with the screens above them, each spelled
// once; the texts are the game's own.
#include <string_view>

namespace game {

// Sent by the SDK's receiver: the SDK signed the player out (no body), or answered a quit request
// (the answer's text as body).
inline constexpr std::string_view kSdkLogoutNotification = "SDK_LOGOUT_CALLBACK";
inline constexpr std::string_view kSdkQuitNotification = "SDK_QUIT_CALLBACK";
// The menu's reset to the top after a sign-out or an account switch (no body). The game-server
// client forgets the requests it holds for the account that was signed in.
inline constexpr std::string_view kBackToTopNotification = "BackToTop";

// The login screen, which the game-server client opens when a request needs a new login.
inline constexpr std::string_view kLoginPanelName = "UILoginPanel";
// Opened on top of everything when the anti-addiction service says the play time is used up.
inline constexpr std::string_view kAntiAddictedPanelName = "UIAntiAddictedPanel";
// Broadcast through the event manager once the server's client version is known.
inline constexpr std::string_view kVersionKnownEvent = "DoTask";

}  // namespace game
