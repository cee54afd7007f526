#pragma once
// The names the screen framework and the start-up share with the screens above them: panel
// names, notification names and proxy names, each spelled once. The texts are the game's own
// (panel names are the templates' names in "share/runtime").
//
// A name lives in the catalogue of the lowest layer that uses it: a proxy of the menu that the
// framework reads is named here, not in a catalogue of the menu.
#include <string_view>

namespace game {

// Panels ------------------------------------------------------------------------------------------

inline constexpr std::string_view kDialogPanelName = "UIDialogPanel";
inline constexpr std::string_view kLoadPanelName = "UILoadPanel";
inline constexpr std::string_view kPointPanelName = "UIPointPanel";
inline constexpr std::string_view kTipsPanelName = "UITipsPanel";
inline constexpr std::string_view kSelectPanelName = "UISelectPanel";
// The result page of an official level, opened as a popup when its finish is judged.
inline constexpr std::string_view kWinPanelName = "UIWinPanel";
inline constexpr std::string_view kRenamePanelName = "UIRenamePanel";
inline constexpr std::string_view kShopPanelName = "UIShopPanel";

// Notifications -----------------------------------------------------------------------------------

// The start-up command's notification: the long-lived proxies are registered (again).
inline constexpr std::string_view kStartUpNotification = "AppFacade.StartUp";
// The shop has faded in; the body is the tab to show (ShopType as an integer).
inline constexpr std::string_view kShopShowNotification = "SHOP_SHOW";
// The dialog's close buttons: the question was put away, the player stays where they are.
inline constexpr std::string_view kResumeBackNotification = "ResumeBack";
// The leave-the-level question was answered yes: back to the menu.
inline constexpr std::string_view kBackToMenuNotification = "BackToMenu";
// The coins or the player record changed: the coin bars show the new values.
inline constexpr std::string_view kPlayerInfoUpdateNotification = "PLAYERINFO_UPDATE";

// The end of a login's chain (the achievement list's reply): the first login of a run and every
// login; and the server-time read that lets play begin. The account's chain sends them, the menu
// page hears them.
inline constexpr std::string_view kLoginSuccessNotification = "LOGIN_SUCCESS";
inline constexpr std::string_view kLoginCompleteNotification = "LOGIN_COMPLETE";
inline constexpr std::string_view kTapToNextNotification = "TapToNext";

// Proxies (each is also its class's registered name) ----------------------------------------------

// The menu's long-lived proxy: the framework reads the loading tips, the sound settings and the
// language-switch lists from it.
inline constexpr std::string_view kMenuProxyName = "MenuProxy";
inline constexpr std::string_view kMenuPageName = "UIMenuPage";
// The player's long-lived proxy of the account screens.
inline constexpr std::string_view kPlayerInfoProxyName = "PlayerInfoProxy";
inline constexpr std::string_view kDialogProxyName = "DialogProxy";

}  // namespace game
