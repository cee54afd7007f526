#pragma once
// The names the menu's screens use that no lower layer shares, each spelled once: notifications,
// proxies, panels, sounds and text keys of the result page and of the achievement checks. The
// texts are the game's own.
#include <string_view>

namespace game {

// Panels ------------------------------------------------------------------------------------------

// The share card of a finish; the result page opens it over itself.
inline constexpr std::string_view kSharePanelName = "UISharePanel";

// Proxies -----------------------------------------------------------------------------------------

// The workshop's popup state: the community level being played and its template row.
inline constexpr std::string_view kPopupsProxyName = "PopupsProxy";

// Notifications -----------------------------------------------------------------------------------

// The share panel closed: the result page takes clicks again.
inline constexpr std::string_view kShareClosedNotification = "SharePanelClose";
// The community page reports the pass of a community level.
inline constexpr std::string_view kLevelPassNotification = "LEVELPASS_C2S";
// The player-level page goes back to its making view.
inline constexpr std::string_view kBackToRotateNotification = "BackToRotate";
// The workshop enters its riddle step.
inline constexpr std::string_view kSetRiddleNotification = "SET_RIDDLE";
// The share page builds the card of a carving result from screenshots.
inline constexpr std::string_view kShareToolSetupNotification = "SHARE_TOOL_SETUP";
// An achievement whose requirement the menu does not count; the body is its AchItem record.
inline constexpr std::string_view kExecuteAchievementNotification = "EXECUTE_ACHIEVEMENT";

// The back-key action of the player-level page, which the result page's close takes away.
inline constexpr std::string_view kCustomBackAction = "UICustomPage_OnBackClick";

// Tween ids ---------------------------------------------------------------------------------------

// The star tip bubble's fade.
inline constexpr std::string_view kTopTipTweenId = "TopTip";

// Sounds ------------------------------------------------------------------------------------------

inline constexpr std::string_view kWinSuccessSound = "e33";
inline constexpr std::string_view kWinFailedSound = "e31";
inline constexpr std::string_view kWinContinueSound = "e32";
inline constexpr std::string_view kWinStarSound = "e34";
inline constexpr std::string_view kWinCloseSound = "a01";
inline constexpr std::string_view kWinLikeSound = "q13";

}  // namespace game
