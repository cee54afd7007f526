/*
 * Fades the rename panel in and holds back touches on its widgets until the fade completes.
 */
#include "framework/screens/RenamePanelCtrl.h"

#include "engine/tween/TweenShortcuts.h"

namespace game {

void RenamePanelCtrl::Show() {
    if (mainGroup) mainGroup->blocksRaycasts = false;
    if (!canvasGroup) {
        // Without a canvasGroup no fade runs, so no OnComplete would lift the block set above.
        if (mainGroup) mainGroup->blocksRaycasts = true;
        return;
    }
    engine::ui::CanvasGroup* group = canvasGroup.get();
    const engine::Ref<engine::ui::CanvasGroup> main = mainGroup;
    engine::To(
        canvasGroup, [group] { return group->alpha; }, [group](float a) { group->alpha = a; }, 1.f, kShowSeconds)
        .SetTarget(canvasGroup)
        .OnComplete([main] {
            if (main) main->blocksRaycasts = true;
        });
}

}  // namespace game
