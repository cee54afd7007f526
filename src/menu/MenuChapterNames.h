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
// chapters: end --------------------------------------------------------------------------------------

// returns -------------------------------------------------------------------------------------------
// returns: end ---------------------------------------------------------------------------------------

}  // namespace game
