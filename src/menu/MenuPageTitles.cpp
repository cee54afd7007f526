#include "menu/MenuPageMediator.h"

namespace game {

void MenuPageMediator::OnButtonClick(engine::ui::PointerEventData&) {}
void MenuPageMediator::OnPointerDown(engine::ui::PointerEventData&) {}
void MenuPageMediator::OnPointerUp(engine::ui::PointerEventData&) {}
void MenuPageMediator::ExecutePointUp(float, engine::Ref<engine::GameObject>) {}
void MenuPageMediator::OnPageNext() {}
void MenuPageMediator::OnPageBack() {}
void MenuPageMediator::JumpToPage(int) {}
void MenuPageMediator::TitleButton_OnClick(engine::ui::PointerEventData&) {}
void MenuPageMediator::ScrollMoveAction(bool) {}
void MenuPageMediator::ChangeTitleBar(bool) {}
void MenuPageMediator::DoTextBlur(int, float, float) {}
void MenuPageMediator::SetMainEnable(bool) {}
void MenuPageMediator::PlayIntoVoice() {}
void MenuPageMediator::OnPopupClick() {}
void MenuPageMediator::FoldOutPopup() {}
void MenuPageMediator::OnEnterClick() {}
void MenuPageMediator::ChangeStyleScroller(int) {}
engine::TaskHandle MenuPageMediator::BridgeScenePanel(std::string, std::string) { return {}; }
engine::TaskHandle MenuPageMediator::LoadScene() { return {}; }
void MenuPageMediator::OnButtonBack() {}
void MenuPageMediator::BackToTitleEnd(bool) {}

}  // namespace game
