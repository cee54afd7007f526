// The chapter side of the menu page: the chapter list and its cells, the chapter map and its
// level strip.
#include <string>

#include "engine/log/Log.h"
#include "menu/LevelCellView.h"
#include "menu/MenuChapterNames.h"
#include "menu/MenuPageMediator.h"

namespace game {

int MenuPageMediator::GetNumberOfCells(engine::ui::ListView&) { return 0; }
float MenuPageMediator::GetCellViewSize(engine::ui::ListView&, int) { return 0; }
engine::Ref<engine::ui::ListViewCell> MenuPageMediator::GetCellView(engine::ui::ListView&, int) { return {}; }
void MenuPageMediator::RefreshCellBoder(LevelCellView&) {}
void MenuPageMediator::RefreshEndBoder(LevelCellView&) {}
void MenuPageMediator::ReloadScroller() {}
engine::TaskHandle MenuPageMediator::ScrollMapDown(int mapid, bool) {
    engine::Log("[MenuPageMediator] The map of chapter " + std::to_string(mapid) + " would scroll down");
    return {};
}
float MenuPageMediator::ReloadSubScroller() { return 0; }
void MenuPageMediator::ClearSubCellView() {}
int MenuPageMediator::CalcSubScroller(int) { return 0; }
bool MenuPageMediator::HasFinishLevel(int) const { return false; }
bool MenuPageMediator::HasUnLockItem(int) const { return false; }
bool MenuPageMediator::IsCurrentItem(int) const { return false; }
void MenuPageMediator::DestroyEnterBoard() { engine::Log("[MenuPageMediator] The level map's board would go"); }
void MenuPageMediator::SetLayoutSpacing() { engine::Log("[MenuPageMediator] The chapter list would lay out again"); }

}  // namespace game
