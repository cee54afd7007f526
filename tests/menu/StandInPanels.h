#pragma once
// Bare templates of the panels the menu page opens that the game has not built yet (the notice
// board, the profile, the questionnaire, the mail box), in a bundle root of the test's own whose
// "share/runtime" listing merges with the packaged one.
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

#include "menu/MenuNames.h"

namespace menu_test {

inline void WriteStandInPanels(const std::filesystem::path& root) {
    const std::filesystem::path bundle = root / "share/runtime";
    std::filesystem::create_directories(bundle / "templates");
    std::ofstream(bundle / "bundle.json")
        << R"({"name": "share/runtime", "assets": [{"kind": "Template", "folder": "templates", "ext": ".json"}]})";
    for (std::string_view name : {game::kNoticePanelName, game::kUserPanelName, game::kQuestPanelName, game::kMailPanelName})
        std::ofstream(bundle / "templates" / (std::string(name) + ".json"))
            << R"({"name": ")" << name
            << R"(", "layer": "UI", "rect": {"anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]},
                 "components": [{"type": "Canvas"}, {"type": "CanvasGroup"}]})";
}

}  // namespace menu_test
