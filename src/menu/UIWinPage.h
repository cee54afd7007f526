#pragma once
// The view of the result page "UIWinPanel": its animator, the twelve buttons (each inside its
// outcome's button row), the widget groups and the three press areas of the star tips, bound from
// the panel template by the fields' own names.
#include <string_view>
#include <vector>

#include "engine/anim/Animator.h"
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Properties.h"
#include "engine/ui/Button.h"
#include "engine/ui/CanvasGroup.h"

namespace game {

class UIWinPage : public engine::Component {
public:
    static constexpr std::string_view kTypeName = "UIWinPage";
    using ButtonRef = engine::Ref<engine::ui::Button>;
    using GroupRef = engine::Ref<engine::ui::CanvasGroup>;

    engine::Ref<engine::Animator> winAnimator;
    ButtonRef btn_continueFaild, btn_finishWin, btn_restartFaild, btn_finishFaild, btn_backFixS, btn_backFixF,
        btn_setRiddle, btn_rotateFix, btn_support, btn_sharePanel, btn_customModify, btn_customClose;
    // The coin reward item, the step count, the three outcomes' button rows, the star tip bubble,
    // a tip label and a group kept hidden.
    GroupRef mapItemCg, StepShowCg, successCg, continueCg, failedCg, tipCg, failTipCg, remainCg;
    // The star tips' press areas, named "0", "1" and "2".
    std::vector<engine::Ref<engine::GameObject>> aeraTip;

    static void Describe(engine::Properties<UIWinPage>& p) {
        JOINERY_FIELDS(p, UIWinPage, winAnimator, btn_continueFaild, btn_finishWin, btn_restartFaild, btn_finishFaild,
                       btn_backFixS, btn_backFixF, btn_setRiddle, btn_rotateFix, btn_support, btn_sharePanel,
                       btn_customModify, btn_customClose, mapItemCg, StepShowCg, successCg, continueCg, failedCg,
                       tipCg, failTipCg, remainCg, aeraTip);
    }
};

}  // namespace game
