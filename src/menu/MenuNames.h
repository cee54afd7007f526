#pragma once
// The names of the menu's own panels and notifications (the lower layers' names live in their
// catalogues: ScreenNames.h, DataNames.h, CarvingNames.h).
#include <string_view>

namespace game {

// Panels ------------------------------------------------------------------------------------------

// The result page of an official level, opened as a popup once its report is answered.
inline constexpr std::string_view kWinPanelName = "UIWinPanel";

}  // namespace game
