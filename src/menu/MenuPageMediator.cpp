#include "menu/MenuPageMediator.h"

#include "engine/mvc/Facade.h"

namespace game {

std::vector<std::string> MenuPageMediator::ListNotificationInterests() const { return {}; }

void MenuPageMediator::HandleNotification(const engine::mvc::Notification&) {}

void MenuPageMediator::OnRegister() {
    engine::mvc::Facade* facade = this->facade();
    if (!facade) return;
    proxy_ = std::dynamic_pointer_cast<MenuProxy>(facade->RetrieveProxy(kMenuProxyName));
    page_ = viewComponent ? viewComponent->GetComponent<UIMenuPage>() : engine::Ref<UIMenuPage>();
}

void MenuPageMediator::OnRemove() { lifetime_.reset(); }

void MenuPageMediator::InitView() {}
void MenuPageMediator::LoginAccount() {}
void MenuPageMediator::TapNextPage() {}
void MenuPageMediator::ShowHelperPage(bool) {}
void MenuPageMediator::OpenAgeTipPanel(bool) {}
void MenuPageMediator::OpenQuestAnwser(bool) {}
bool MenuPageMediator::CheckQATip() { return false; }
void MenuPageMediator::CheckToCustom() {}
bool MenuPageMediator::CheckItemState(bool) { return false; }
void MenuPageMediator::CheckPopupState(bool) {}
void MenuPageMediator::CheckHomePoint() {}
void MenuPageMediator::GetUserInfoC2S() {}
void MenuPageMediator::GetUserInfoS2C(const engine::Json&) {}
void MenuPageMediator::UpdateSubTitle(float, bool) {}
void MenuPageMediator::ChangeTitleText() {}
void MenuPageMediator::CheckTitleFont() {}
void MenuPageMediator::SetMainCg(bool) {}
engine::TaskHandle MenuPageMediator::YieldAniFinish(engine::Ref<engine::Animator>, std::string, std::function<void()>,
                                                    int, float) {
    return {};
}
void MenuPageMediator::BackToTitle(bool) {}
void MenuPageMediator::TryResumeEscapeKey() {}
engine::TaskHandle MenuPageMediator::UnoadSceneAndClearGC(std::string) { return {}; }
void MenuPageMediator::Update() {}

}  // namespace game
