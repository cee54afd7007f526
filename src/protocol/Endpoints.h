#pragma once
// The paths of the game server. Game endpoints are appended to the base URL, which ends with "/";
// the server-information file hangs from the host's root.
#include <string_view>

namespace protocol::paths {

inline constexpr std::string_view kLogin = "user/login";         // the publisher account's login
inline constexpr std::string_view kDeviceLogin = "user/loginfn";  // the device account's login
inline constexpr std::string_view kPlayerInit = "player/init";
inline constexpr std::string_view kLogout = "player/logout";
inline constexpr std::string_view kChannel = "player/channel";  // the channel table
inline constexpr std::string_view kVersion = "setting/version";  // no body, no token

// The publisher sign-in that the desktop SDK asks, appended to the SDK's "server" base address:
// a raw JSON body (PublisherSignInRequest), a plain JSON answer (PublisherSignInAnswer).
inline constexpr std::string_view kPublisherSignIn = "publisher/signin";

// GET; a plain JSON object: client versions as decimal text (optionally + "_ios") and "default",
// each the game server's base address without the final "/".
inline constexpr std::string_view kServerInfo = "/qorvel/corvane/server_info.dis";
inline constexpr std::string_view kServerInfoDefault = "default";

}  // namespace protocol::paths
