#pragma once
// The names of the account, settings and shop screens, each spelled once; the texts are the game's
// own (panel names are the templates' names in "share/runtime").
#include <string_view>

namespace game {

// The update page, shown when the server expects a newer client.
inline constexpr std::string_view kUpdatePanelName = "UIUpdatePanel";

}  // namespace game
