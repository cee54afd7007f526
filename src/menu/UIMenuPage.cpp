/*
 * Exposes the menu scene's widgets by field name, shows or hides the side bar's buttons at Start,
 * and then passes each Update to the mediator, which the view holds only weakly.
 */
#include "menu/UIMenuPage.h"

#include <utility>

#include "framework/config/BundleVersion.h"
#include "menu/MenuPageMediator.h"

namespace game {

void UIMenuPage::Describe(engine::Properties<UIMenuPage>& p) {
    JOINERY_FIELDS(p, UIMenuPage, mainAnimator, glowShadow, topScreen, pointSelect, pointNormal, baseCg, titlePage,
                   levelPage, mainMenuCg, FXTopCg, coverCg, ageTipCg, scrollTop, text_subTitle, unlockCg, greenDotCg,
                   DlcCg, qaCg, tapCg, customTipCg, TitlePoint, enterBoard, pointShow, fx_spread, fx_font, btn_into,
                   btn_enter, btn_back, btn_cover, btn_ageTip, btn_ageConfirm, btn_link, btn_left, btn_right, btn_done,
                   btn_user, btn_shop, btn_home, btn_mail, btn_notice, btn_popup, btn_quest, btn_qaclose, btn_qaopen,
                   btn_dlc, btn_helper, btn_logout, btn_customTip, btn_agreement, btn_ar, text_dlc0, text_dlc1,
                   text_customTipt, text_customTipc, text_helper, text_change, text_ageTip, scroller, subScroller,
                   particles, titleButton, popupBar);
    JOINERY_FIELDS(p, UIMenuPage, enterLevelCg, text_title);
}

void UIMenuPage::Start() {
    const BundleVersion& build = BundleVersion::Instance();
    // Each button is paired by address with its build flag, so no Ref is copied; the loop skips a
    // button the scene did not bind.
    const std::pair<const ButtonRef*, bool> shown[] = {{&btn_user, build.showUser}, {&btn_notice, build.showNotice},
                                                       {&btn_quest, build.showQuest}, {&btn_mail, build.showMail},
                                                       {&btn_shop, build.showShop}, {&btn_home, build.showHome}};
    for (const auto& [button, show] : shown)
        if (*button) (*button)->gameObject().SetActive(show);
}

void UIMenuPage::Update() {
    // lock gives null before the mediator is set and after it is destroyed, and the frame then
    // does nothing. The local shared_ptr keeps the mediator alive until its Update returns.
    if (auto page = mediator.lock()) page->Update();
}

}  // namespace game
