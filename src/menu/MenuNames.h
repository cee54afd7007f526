#pragma once
// The names of the menu page and its screens, each spelled once; the texts are the game's own
// (panel names are the templates' names in "share/runtime", scene names the scenes' own).
#include <string_view>

namespace game {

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
