// The cell views of the chapter list and the level strip.
#include <utility>

#include "engine/log/Log.h"
#include "menu/DLCellView.h"
#include "menu/LevelCellView.h"
#include "menu/MenuPageMediator.h"
#include "menu/SubCellView.h"

namespace game {

void LevelCellView::Describe(engine::Properties<LevelCellView>& p) {
    DescribeCell(p);
    JOINERY_FIELDS(p, LevelCellView, levelIdx, scrollItem, idText, scrollText, scrollImg, mainImg, mainLockImg)
        .Data("style", &LevelCellView::style);
}

void LevelCellView::Awake() {}
void LevelCellView::SetData(std::vector<std::string> titles, int first, std::weak_ptr<MenuPageMediator> owner) {
    scrollTitle = std::move(titles);
    levelIdx = first;
    mediator = std::move(owner);
}
void LevelCellView::SetCellEnable(bool) {}
void LevelCellView::OnClick(int item) { engine::Log("[LevelCellView] chapter item " + std::to_string(item) + " pressed"); }

void DLCellView::Describe(engine::Properties<DLCellView>& p) {
    DescribeCell(p);
    JOINERY_FIELDS(p, DLCellView, unlock, configIdx, btn_combine, btn_mainView).Data("circlePos", &DLCellView::circlePos);
}
void DLCellView::SetData(int, std::weak_ptr<MenuPageMediator> owner) { mediator = std::move(owner); }
void DLCellView::StarClear() {}
void DLCellView::SetUnlockState(bool open) { unlock = open; }
void DLCellView::OnClick() {}
void DLCellView::OnClickCombine() {}

void SubCellView::Describe(engine::Properties<SubCellView>& p) {
    DescribeCell(p);
    JOINERY_FIELDS(p, SubCellView, isLock);
}
void SubCellView::SetData(int, std::weak_ptr<MenuPageMediator> owner, int) { mediator = std::move(owner); }
void SubCellView::OnLevelMapClick() {}
std::string SubCellView::WrapTitle(std::string_view title) { return std::string(title); }

}  // namespace game
