#pragma once
// The view of the official carving page (the object kToolPageName of the level scenes): its
// widgets and scene components, bound from the scene's template by the fields' own names. While
// its mediator is set it hands the frame and the physics step to it.
#include <memory>
#include <string_view>

#include "engine/anim/Animator.h"
#include "engine/core/Component.h"
#include "engine/core/Properties.h"
#include "engine/render/Material.h"
#include "engine/render/ProjectedShadow.h"
#include "engine/ui/Button.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Text.h"
#include "framework/effects/FadeMateralAlpha.h"

namespace game {

class LevelLighting;
class ToolPageMediator;

class UIToolPage : public engine::Component {
public:
    static constexpr std::string_view kTypeName = "UIToolPage";
    using ButtonRef = engine::Ref<engine::ui::Button>;
    using GroupRef = engine::Ref<engine::ui::CanvasGroup>;
    using TextRef = engine::Ref<engine::ui::Text>;

    // The player's tools: reset, box tool, blueprint map, outline switch, cut-line tool, hint,
    // undo, back, finish.
    ButtonRef btn_rest, btn_frame, btn_map, btn_frameSwitch, btn_line, btn_quest, btn_revoke, btn_back, btn_finish;
    ButtonRef Btn_mapback, Btn_mapBg;
    // The designer's tools.
    ButtonRef btn_state, btn_noEditor, btn_relevel, btn_restart, btn_addPlan, btn_removePlan, btn_save, btn_config;
    // Help pictures: close, open, page.
    ButtonRef btn_close1, btn_close2, btn_helpQuest, btn_helpTap;
    ButtonRef btn_purchaseMap, btn_unlockMap;
    engine::Ref<engine::GameObject> power_help, mapBg;
    engine::Ref<engine::ui::RectTransform> mapTitle;
    bool handleFlag = false, revokeFlag = false;
    // The shadow whose colour the level sets, the background fader, the two shadow projectors
    // and the scene centre that carries the lighting presets.
    engine::Ref<engine::ProjectedShadow> shadowTex;
    engine::Ref<FadeMateralAlpha> fadeBg;
    engine::Ref<engine::ProjectedShadow> fastShadow, softShadowProjector;
    engine::Ref<LevelLighting> staticCenter;
    engine::Ref<engine::GameObject> TextBox;
    TextRef planTitle, handleText0, handleText1, revokeText0, revokeText1, mapItemText, msgMapText;
    engine::Ref<engine::ui::ScrollRect> scrollGroup;
    engine::Ref<engine::ui::Image> mapDown, helpUsage;
    std::shared_ptr<engine::Material> greyMat, BackGroundMat;
    GroupRef extendCanvasGroup, scrollCanvasGroup, makeCanvasGroup, toolCanvasGroup, mapCanvasGroup, helpCanvasGroup,
        tipsCanvasGroup, lockMapCg, PurchaseCg;
    engine::Ref<engine::Animator> makeAnimator;
    // Set by the mediator when it registers.
    std::weak_ptr<ToolPageMediator> mediator;

    static void Describe(engine::Properties<UIToolPage>& p);

protected:
    void Update() override;
    void FixedUpdate() override;
};

}  // namespace game
