/*
 * Exposes the page's widgets to the property system and forwards the frame and physics callbacks
 * to the mediator, with no page logic of its own. The mediator is held weakly, so both callbacks
 * lock it first: it stays alive for the length of the call, and when it is unset or gone the call
 * does nothing.
 */
#include "carving/UIToolPage.h"

#include "carving/LevelLighting.h"
#include "carving/ToolPageMediator.h"

namespace game {

// Binding goes by these names, so renaming a field here also means renaming it in the scene's
// template.
void UIToolPage::Describe(engine::Properties<UIToolPage>& p) {
    JOINERY_FIELDS(p, UIToolPage, btn_rest, btn_frame, btn_map, btn_frameSwitch, btn_line, btn_quest, btn_revoke,
                   btn_back, btn_finish, Btn_mapback, Btn_mapBg, btn_state, btn_noEditor, btn_relevel, btn_restart,
                   btn_addPlan, btn_removePlan, btn_save, btn_config, btn_close1, btn_close2, btn_helpQuest, btn_helpTap,
                   btn_purchaseMap, btn_unlockMap, power_help, mapBg, mapTitle, handleFlag, revokeFlag, shadowTex, fadeBg,
                   fastShadow, softShadowProjector, staticCenter, TextBox, planTitle, handleText0, handleText1,
                   revokeText0, revokeText1, mapItemText, msgMapText, scrollGroup, mapDown, helpUsage, greyMat,
                   BackGroundMat, extendCanvasGroup, scrollCanvasGroup, makeCanvasGroup, toolCanvasGroup,
                   mapCanvasGroup, helpCanvasGroup, tipsCanvasGroup, lockMapCg, PurchaseCg, makeAnimator);
}

void UIToolPage::Update() {
    if (auto page = mediator.lock()) page->Update();
}

void UIToolPage::FixedUpdate() {
    if (auto page = mediator.lock()) page->FixedUpdate();
}

}  // namespace game
