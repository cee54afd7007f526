#pragma once
// The view of the menu page (the object "UIMenuPage" of "Scenes/MenuScene"): the cover, the five
// title pages, the side popup bar and the chapter list, bound from the scene by the fields' own
// names. Once its mediator is set it hands the frame to it.
#include <memory>
#include <string_view>
#include <vector>

#include "engine/anim/Animator.h"
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Properties.h"
#include "engine/render/Sprite.h"
#include "engine/ui/Button.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/ListView.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Text.h"

namespace game {

class MenuPageMediator;

class UIMenuPage : public engine::Component {
public:
    static constexpr std::string_view kTypeName = "UIMenuPage";
    using ButtonRef = engine::Ref<engine::ui::Button>;
    using GroupRef = engine::Ref<engine::ui::CanvasGroup>;
    using TextRef = engine::Ref<engine::ui::Text>;
    using ObjectRef = engine::Ref<engine::GameObject>;

    // The menu animator, on mainMenuCg's object.
    engine::Ref<engine::Animator> mainAnimator;
    // The level map's glow overlay; the cover over the showroom entry.
    engine::Ref<engine::ui::Image> glowShadow, topScreen;
    // Title-bar points of the page on show and of the others.
    std::shared_ptr<engine::Sprite> pointSelect, pointNormal;
    GroupRef baseCg, titlePage, levelPage, mainMenuCg, FXTopCg, coverCg, ageTipCg, scrollTop, text_subTitle, unlockCg,
        greenDotCg, DlcCg, qaCg, tapCg, customTipCg;
    ObjectRef TitlePoint, enterBoard, pointShow, fx_spread, fx_font;
    // The title surface and the enter button: swipes and taps page and enter.
    ButtonRef btn_into, btn_enter, btn_back, btn_cover, btn_ageTip, btn_ageConfirm, btn_link, btn_left, btn_right,
        btn_done;
    // The side bar.
    ButtonRef btn_user, btn_shop, btn_home, btn_mail, btn_notice, btn_popup, btn_quest;
    ButtonRef btn_qaclose, btn_qaopen, btn_dlc, btn_helper, btn_logout, btn_customTip, btn_agreement, btn_ar;
    TextRef text_dlc0, text_dlc1, text_customTipt, text_customTipc, text_helper, text_change, text_ageTip;
    // The chapter list and the level strip of a chapter map.
    engine::Ref<engine::ui::ListView> scroller;
    engine::Ref<engine::ui::ScrollRect> subScroller;
    // The strip's group (a chapter map's level entries) and the chapter list's title.
    GroupRef enterLevelCg;
    TextRef text_title;
    ObjectRef particles;
    // The title-bar point buttons "p1" … "p5".
    std::vector<ButtonRef> titleButton;
    engine::Ref<engine::ui::RectTransform> popupBar;

    // Set by the mediator's InitView.
    std::weak_ptr<MenuPageMediator> mediator;

    static void Describe(engine::Properties<UIMenuPage>& p);
    // Shows the side bar's buttons that the build configuration lets the player see.
    void Start() override;
    void Update() override;
};

}  // namespace game
