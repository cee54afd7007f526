/*
 * Opens the panel through the screen manager and sets its canvas group's alpha to 0; without a
 * manager or a returned panel nothing happens, and a missing group is skipped.
 */
#include "menu/CommentMediator.h"

#include "engine/core/GameObject.h"
#include "engine/ui/CanvasGroup.h"
#include "framework/screens/VUIMgr.h"
#include "menu/MenuChapterNames.h"

namespace game {

void CommentMediator::ShowCommentPanel() {
    VUIMgr* ui = VUIMgr::Instance();
    engine::Ref<engine::GameObject> panel = ui ? ui->Show(kCommentPanelName, UIType::PopUp) : engine::Ref<engine::GameObject>();
    if (!panel) return;
    if (auto group = panel->GetComponent<engine::ui::CanvasGroup>()) group->alpha = 0.f;
}

}  // namespace game
