/*
 * Sends the back-to-title notification on the first press of its button; a flag set before sending
 * makes later calls do nothing, and the button is disabled along with it.
 */
#include "menu/BridgePanelStandIn.h"

#include "framework/screens/AppFacade.h"
#include "menu/MenuNames.h"

namespace game {

void BridgePanelStandIn::Describe(engine::Properties<BridgePanelStandIn>& p) {
    p.Ref("btn_back", &BridgePanelStandIn::btn_back);
}

void BridgePanelStandIn::Start() {
    if (btn_back) btn_back->onClick.AddListener(engine::OwnerToken(*this), [this] { Back(); });
}

void BridgePanelStandIn::Back() {
    if (gone_) return;
    gone_ = true;
    if (btn_back) btn_back->interactable = false;
    if (AppFacade* app = AppFacade::GetInstance()) app->facade().SendNotification(kBackToTitleNotification);
}

}  // namespace game
