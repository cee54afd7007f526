#include "framework/screens/UILoadPage.h"

#include "engine/anim/ClipPlayer.h"
#include "engine/core/Properties.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"

namespace game {

void UILoadPage::Describe(engine::Properties<UILoadPage>& p) {
    p.Ref("canvasGroup", &UILoadPage::canvasGroup)
        .Ref("Text_progress", &UILoadPage::Text_progress)
        .Ref("Text_poetry", &UILoadPage::Text_poetry)
        .Ref("Img", &UILoadPage::Img)
        .Ref("loading_ani", &UILoadPage::loading_ani)
        .Ref("animation", &UILoadPage::animation);
}

}  // namespace game
