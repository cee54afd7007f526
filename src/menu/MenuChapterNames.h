#pragma once
// Names of the chapter list, the chapter maps and a level's way out and back: objects of the
// templates, clips, sounds and texts.
#include <string_view>

namespace game {

// chapters ------------------------------------------------------------------------------------------
// Templates of the content set's runtime bundle (both sets: "dlc{n}/runtime"); the second of each
// pair serves the languages that are not Chinese.
inline constexpr std::string_view kCellViewAsset = "CellView";
inline constexpr std::string_view kCellViewLatinAsset = "CellViewL";
inline constexpr std::string_view kMapBoardAsset = "Template";
inline constexpr std::string_view kMapBoardLatinAsset = "TemplateL";
inline constexpr std::string_view kLevelCellAsset = "CellSub";
inline constexpr std::string_view kLevelCellLatinAsset = "CellSubL";
inline constexpr std::string_view kEnterBoardName = "EnterBoard";
// A chapter's map picture is the template "Map" + its number from 1, named "Map" in the panel.
inline constexpr std::string_view kMapAssetPrefix = "Map";
inline constexpr std::string_view kMapName = "Map";
inline constexpr std::string_view kMapGlowPath = "Map/Glow";
inline constexpr std::string_view kMapMainViewPath = "Map/MainView";
inline constexpr std::string_view kSealsName = "Seals";
inline constexpr std::string_view kSealTextName = "explain";
inline constexpr std::string_view kMapTitlePath = "Text_mainTitle";
inline constexpr std::string_view kMapTipPath = "Text_mainTip";
inline constexpr std::string_view kCombineButtonName = "btn_combine";

// The chapter list's cells: the borders at its two ends and the names the cells take.
inline constexpr std::string_view kBoderFrontName = "boderFront";
inline constexpr std::string_view kBoderBackName = "boderBack";
inline constexpr std::string_view kBoderBackEndName = "boderBackEnd";
inline constexpr std::string_view kBoderFrontCellName = "BoderFront";
inline constexpr std::string_view kBoderBackCellName = "BoderBack";
// Children of a chapter item ("0", "1", "2" of a cell).
inline constexpr std::string_view kItemImageName = "Image";
inline constexpr std::string_view kItemMaskName = "Mask";
inline constexpr std::string_view kItemMaskImagePath = "Mask/Image";
inline constexpr std::string_view kItemSmokeName = "smoke";
inline constexpr std::string_view kParLinePath = "Lock/par_line";
inline constexpr std::string_view kFinishName = "Finish";
// Children shared by chapter items and level cells.
inline constexpr std::string_view kBgName = "bg";
inline constexpr std::string_view kLockName = "Lock";
inline constexpr std::string_view kTextLockName = "Text_lock";
inline constexpr std::string_view kFinishFlagName = "FinishFlag";
// A level cell of the strip.
inline constexpr std::string_view kLevelTitleName = "Text_title";
inline constexpr std::string_view kViewLineName = "ViewLine";
inline constexpr std::string_view kViewName = "View";
inline constexpr std::string_view kLockViewPath = "Lock/View2";
inline constexpr std::string_view kStarName = "Star";
inline constexpr std::string_view kToggleName = "Toggle";
inline constexpr std::string_view kToggleFlagName = "ToggleFlag";
// Sprite atlases of the content set, and the texts of the cells.
inline constexpr std::string_view kTitleIconAtlas = "TitleIcon";
inline constexpr std::string_view kSubIconAtlas = "SubIcon";
inline constexpr std::string_view kLastChapterNumberText = "A_99";
inline constexpr std::string_view kLockedLevelText = "G_62";

// Clips, animator states, tween ids and sounds.
inline constexpr std::string_view kChapterPressClip = "CellView_ani01";
inline constexpr std::string_view kLevelPressClip = "CellSub_ani01";
inline constexpr std::string_view kDownMapState = "DownMap";
inline constexpr int kMapLayer = 3;
inline constexpr std::string_view kScrollButtonTween = "ScrollButton";
inline constexpr std::string_view kLevelPressTween = "OnLevelMapClick";
inline constexpr std::string_view kCombineTipTween = "CombineTip";
inline constexpr std::string_view kPageMoveTween = "PageMove";
inline constexpr std::string_view kOpenPressSound = "a05";
inline constexpr std::string_view kLockedPressSound = "a06";
inline constexpr std::string_view kCombinePressSound = "a01";
inline constexpr std::string_view kMapOpenSound = "x01";
// chapters: end --------------------------------------------------------------------------------------

// returns -------------------------------------------------------------------------------------------
// Scenes a launch goes to and a return unloads (the level scenes are the carving page's names).
inline constexpr std::string_view kChapterPassSceneName = "Scenes/ChapterPassScene";
inline constexpr std::string_view kChapterPassSceneTemplate = "ChapterPassScene";
inline constexpr std::string_view kCustomSceneName = "Scenes/CustomScene";
// The active scene's short name while a level is played, and the designer's scenes' mark.
inline constexpr std::string_view kWoodSceneShortName = "WoodScene";
inline constexpr std::string_view kDesignerSceneMark = "LevelScene";
// The workshop's and the community's screens, which a player-made level returns to.
inline constexpr std::string_view kCreatePanelName = "UICreatePanel";
inline constexpr std::string_view kCommentPanelName = "UICommentPanel";
inline constexpr std::string_view kReloadLocalLevelNotification = "ReloadLocalLevel";
// The chapter-complete display's own back-key action.
inline constexpr std::string_view kChapterPassBackAction = "ChapterPassPanel_OnButtonClick";
// Objects of the chapter list's items and borders, of the level cells and of the map board.
inline constexpr std::string_view kListContentName = "Container";
inline constexpr std::string_view kMapGlowOutlinePath = "Map/Glow/outline";
inline constexpr std::string_view kTintProperty = "_Tintcolor";
inline constexpr std::string_view kCaptionTextPath = "VideoPlayer/Image/Text";
inline constexpr std::string_view kCaptionImagePath = "VideoPlayer/Image";
// Clips.
inline constexpr std::string_view kItemPerfectClip = "CellView_ani03";
inline constexpr std::string_view kItemUnlockClip = "CellView_ani04";
inline constexpr std::string_view kLevelPassedClip = "CellSub_ani03";
inline constexpr std::string_view kLevelUnlockClip = "CellSub_ani02";
inline constexpr std::string_view kStarClip = "CellSub_star_ani01";
inline constexpr std::string_view kDlcFinishClip = "Animation_CellView_Finish";
inline constexpr std::string_view kDlcReachedClip = "Animation_CellView_DLC";
// Animator states of the map's layer (kMapLayer).
inline constexpr std::string_view kDownMapBackState = "DownMapR";
inline constexpr std::string_view kNullState = "Null";
// Sounds.
inline constexpr std::string_view kUnlockSound = "x05";
inline constexpr std::string_view kGlowLoopSound = "x06";
inline constexpr std::string_view kPerfectSound = "x07";
// Texts: the chapter-complete caption and the close button's.
inline constexpr std::string_view kCaptionWords = "G_105";
inline constexpr std::string_view kDoneWords = "G_36";
// returns: end ---------------------------------------------------------------------------------------

}  // namespace game
