/*
 * Hands the loading page's six references to the engine's property description, under the field
 * names as the class spells them.
 */
#include "framework/screens/UILoadPage.h"

#include "engine/anim/ClipPlayer.h"
#include "engine/core/Properties.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"

namespace game {

void UILoadPage::Describe(engine::Properties<UILoadPage>& p) {
    JOINERY_FIELDS(p, UILoadPage, canvasGroup, Text_progress, Text_poetry, Img, loading_ani, animation);
}

}  // namespace game
