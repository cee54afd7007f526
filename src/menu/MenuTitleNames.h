#pragma once
// The names of the menu's title pages, side bar and page entries: panels, scenes, objects,
// tween ids, back-key actions, notifications and sounds, each spelled once.
#include <array>
#include <string_view>

#include "carving/CarvingNames.h"
#include "menu/MenuNames.h"

namespace game {

// (The names the cover shares with the title pages are in MenuNames.h.)

// Panels opened from the title pages and the side bar.
inline constexpr std::string_view kChallengePanelName = "UIChallengePanel";
inline constexpr std::string_view kAchievementPanelName = "UIAchievementPanel";
inline constexpr std::string_view kSettingPanelName = "UISettingPanel";
inline constexpr std::string_view kPopsPanelName = "UIPopsPanel";

// Scenes the title pages load. The bridge scene carries the panels of the last three pages
// under its canvas; the showroom is a scene of its own.
inline constexpr std::string_view kBridgeSceneName = "Scenes/BridgeScene";
inline constexpr std::string_view kBridgeSceneTemplate = "BridgeScene";
inline constexpr std::string_view kBridgeCanvasName = "BridgeCanvas";
inline constexpr std::string_view kExhibitionSceneName = "Scenes/ExhibitionScene";
inline constexpr std::string_view kArSceneName = "Scenes/ARScene";

// Tween ids: while one of these or the carving page's kHelpSequenceTween runs, the page takes
// no click.
inline constexpr std::string_view kPopupDownTween = "PopupDown";
inline constexpr std::string_view kDlcCgTween = "DlcCg";
inline constexpr std::string_view kBoderAnimationTween = "BoderAnimation";

// Back-key actions.
inline constexpr std::string_view kMenuBackAction = "UIMenuPage_btn_back";

// Notifications sent from the title pages (the age tip closes the first naming).
inline constexpr std::string_view kCloseNamingNotification = "RENAMEPANEL_CLOSE";

// The title pages, by page index: the child of `titlePage` (pages 2 and 3 swap their children),
// the title image under `TitlePoint`, and the page state names' stem.
inline constexpr std::array<std::string_view, 5> kTitlePageChild = {"0", "1", "3", "2", "4"};
inline constexpr std::array<std::string_view, 5> kTitleImageName = {"Craft", "Collect", "Challenge", "Achievement",
                                                                    "Setting"};
// The knife effect of the Challenge page, under `titlePage`.
inline constexpr std::string_view kKnifeEffectPath = "3/Effect_Titelpage_ani08";
// The chapter cell whose border opens the first Crafting show, under `scroller`.
inline constexpr std::string_view kBoderFrontPath = "Container/BoderFront";
inline constexpr std::string_view kBoderFrontClip = "boderFront";

// Animator states of the entries (layer 0).
inline constexpr std::string_view kEnterCraftState = "Enter0";
inline constexpr std::string_view kEnterCraftShowState = "EnterShow0";
inline constexpr std::string_view kEnterExhibitionState = "Enter1";
inline constexpr std::string_view kEnterChallengeState = "Enter2";
inline constexpr std::string_view kEnterAchievementState = "Enter3";
inline constexpr std::string_view kEnterSettingState = "Enter4";

// Sounds.
inline constexpr std::string_view kSideButtonSound = "a01";
inline constexpr std::string_view kPopupToggleSound = "m13";
inline constexpr std::string_view kPageEnterSound = "m11";
inline constexpr std::string_view kCraftEntrySound = "x01";
inline constexpr std::string_view kCraftFirstEntrySound = "x03";
// The arrival sound of each title page; Settings plays its own when the move ends.
inline constexpr std::string_view kCraftingArrivalSound = "m01";
inline constexpr std::string_view kExhibitionArrivalSound = "m02";
inline constexpr std::string_view kChallengeArrivalSound = "m03";
inline constexpr std::string_view kAchievementArrivalSound = "m04";
inline constexpr std::string_view kSettingsArrivalSound = "m05";
inline constexpr std::string_view kMenuMusic = "BGM02";

}  // namespace game
