#pragma once
// The names the menu's screens use that no lower layer shares, each spelled once: notifications,
// proxies, panels, tween ids, sounds and text keys of the menu page, the result page and the
// achievement checks. The texts are the game's own (panel names are the templates' names in
// "share/runtime", scene names the scenes' own).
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
// The cover, the login hand-off, red dots and tips ---------------------------------------------------

// Notifications the menu page listens to (their senders are named beside each).
// A chapter cell asks for its map (boxed int: the map id).
inline constexpr std::string_view kScrollerEnableNotification = "ScrollerEnable";
inline constexpr std::string_view kEnterLevelMapNotification = "EnterLevelMap";
// Back to the title pages (none, or boxed bool: from the showroom).
inline constexpr std::string_view kBackToTitleNotification = "BackToTitle";
inline constexpr std::string_view kDestroyEnterBoardNotification = "DestroyEnterBoard";
inline constexpr std::string_view kSetMainCgNotification = "SetMainCg";
inline constexpr std::string_view kOpenQuestAnwserNotification = "OpenQuestAnwser";
inline constexpr std::string_view kChapterPassAniCompleteNotification = "CHAPTER_PASS_ANI_COMPLETE";
inline constexpr std::string_view kChapterPassClosedNotification = "CHAPTER_PASS_PANEL_CLOSE";
// Shows or hides the tap prompt and the cover's account buttons (boxed bool).
inline constexpr std::string_view kShowHelperPageNotification = "ShowHelperPage";
// The mail list arrived: the red dots are worked out again.
inline constexpr std::string_view kCheckPopupStateNotification = "CheckPopupState";
inline constexpr std::string_view kCheckItemStateNotification = "CheckItemState";
inline constexpr std::string_view kCheckToCustomNotification = "CheckToCustom";
inline constexpr std::string_view kShopExitNotification = "SHOP_EXIT";
inline constexpr std::string_view kOpenAgeTipNotification = "OPEN_AGE_TIP";

// Panels the menu page opens or looks at.
inline constexpr std::string_view kAgreementPanelName = "UIAgreementPanel";
inline constexpr std::string_view kMailPanelName = "UIMailPanel";
inline constexpr std::string_view kNoticePanelName = "UINoticePanel";
inline constexpr std::string_view kQuestPanelName = "UIQuestPanel";
inline constexpr std::string_view kUserPanelName = "UIUserPanel";


// Tween ids and back-key actions of the cover's half.
inline constexpr std::string_view kCheckHomePointTween = "CheckHomePoint";
inline constexpr std::string_view kCustomTipBackAction = "OnButtonCustomTip";
inline constexpr std::string_view kBackFadeTween = "btn_back-dofade";
inline constexpr std::string_view kDownMapBackAction = "UIMenuPage_DownMap";

// The community plug-in of the publisher SDK that the home button's red dot asks for news.
inline constexpr std::string_view kCommunityPluginName = "Plazzet";

}  // namespace game
