/*
 * Two debug actions call screen functions held in one process-wide slot, which SetScreens replaces
 * whole. Each entry is tested before its call, so a button pressed while the slot is still empty
 * opens nothing and logs a warning.
 */
#include "framework/effects/UIButtonDebug.h"

#include "engine/core/GameObject.h"
#include "engine/log/Log.h"
#include "framework/config/BundleVersion.h"

namespace game {

namespace {
UIButtonDebug::Screens& ScreensSlot() {
    static UIButtonDebug::Screens screens;
    return screens;
}
}  // namespace

void UIButtonDebug::SetScreens(Screens screens) { ScreensSlot() = std::move(screens); }
const UIButtonDebug::Screens& UIButtonDebug::screens() { return ScreensSlot(); }

void UIButtonDebug::Awake() { gameObject().SetActive(BundleVersion::Instance().isDebug); }

void UIButtonDebug::DebugShowComment() {
    if (!screens().showCommentPanel) {
        engine::LogWarning("[UIButtonDebug.DebugShowComment] the rating prompt is not available");
        return;
    }
    screens().showCommentPanel();
}

void UIButtonDebug::DebugFunction() {
    // Stopping the earlier run drops its pending close, which would otherwise hide the overlay the
    // new run opens: with presses at 0 s and 2 s, it closes at 4.5 s, not 2.5 s.
    loadingProcess.Stop();
    loadingProcess = engine::StartTask(*this, LoadingTest(engine::Ref<UIButtonDebug>(this)));
}

engine::Task UIButtonDebug::LoadingTest(engine::Ref<UIButtonDebug> self) {
    if (screens().openLoginning) {
        screens().openLoginning(kTestTitle);
    } else {
        engine::LogWarning("[UIButtonDebug.DebugFunction] the logging-in overlay is not available");
    }
    co_await engine::WaitSeconds(kTestSeconds);
    if (screens().closeLoginning) screens().closeLoginning();
    // The component may be gone after the wait, hence the test before its handle is cleared.
    if (self) self->loadingProcess = {};
}

}  // namespace game
