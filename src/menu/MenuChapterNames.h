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
// returns: end ---------------------------------------------------------------------------------------

}  // namespace game
