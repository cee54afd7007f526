// A level's way out of the menu and back: the launch, the return task, the unlocks it plays, the
// way from a chapter map back to the chapter list and the map's completion glow.
#include <string>

#include "engine/log/Log.h"
#include "menu/MenuChapterNames.h"
#include "menu/MenuPageMediator.h"

namespace game {

void MenuPageMediator::OnLevelMapClick(int levelId, int) {
    engine::Log("[MenuPageMediator] Level " + std::to_string(levelId) + " would start");
}
void MenuPageMediator::OnLevelMapClick(engine::ui::PointerEventData&) {}
engine::TaskHandle MenuPageMediator::BackToMenu(bool) {
    engine::Log("[MenuPageMediator] The way back from a level would run");
    return {};
}
void MenuPageMediator::DlcMapDown() {}
void MenuPageMediator::PlayUnlockAnimation() {}
void MenuPageMediator::OnButtonDownMap() { engine::Log("[MenuPageMediator] The level map would close"); }
void MenuPageMediator::FadeGlowColor(bool) {}
void MenuPageMediator::DisableParline() {}
void MenuPageMediator::Update() {}

}  // namespace game
