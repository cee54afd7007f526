/*
 * Opens the shared panels through VUIMgr and hands each call's arguments to the controller found
 * on the panel; delays are built from tween sequences, and the animator wait from a task that
 * restarts itself. The popup openers go through FindOrOpen, which gives none when a step fails, so
 * the call then changes nothing further. The shop takes a path of its own: its layer is Fixed, it
 * fades in through its canvas group, and it learns its tab from a notification instead of a
 * controller call.
 */
#include "framework/screens/UtilPopup.h"

#include <fmt/format.h>

#include "engine/anim/Animator.h"
#include "engine/app/AppContext.h"
#include "engine/log/Log.h"
#include "engine/tween/TweenManager.h"
#include "engine/tween/TweenShortcuts.h"
#include "data/GlobalData.h"
#include "engine/ui/CanvasGroup.h"
#include "framework/screens/AppFacade.h"
#include "framework/screens/AudioMgr.h"
#include "framework/screens/PointPanelCtrl.h"
#include "framework/screens/RenamePanelCtrl.h"
#include "framework/screens/ScreenNames.h"
#include "framework/managers/RoutineMgr.h"
#include "framework/screens/SelectPanelCtrl.h"
#include "framework/screens/VUIMgr.h"

namespace game::Util {

namespace {

constexpr float kShopFadeSeconds = 0.4f;

// The panel's controller: the open, active panel when there is one, else the panel shown under
// the PopUp layer. None when the panel cannot be made (VUIMgr has logged why).
template <class Ctrl>
engine::Ref<Ctrl> FindOrOpen(std::string_view name, std::string_view opener) {
    VUIMgr* ui = VUIMgr::Instance();
    if (!ui) return {};
    // Get gives none for a hidden panel too, so a cached but inactive one goes on to Show, which
    // reactivates the same object instead of making a second.
    auto panel = ui->Get(name);
    if (!panel) panel = ui->Show(name, UIType::PopUp);
    if (!panel) return {};
    auto ctrl = panel->GetComponent<Ctrl>();
    if (!ctrl) engine::LogError(fmt::format("[Util.{}] \"{}\" has no {}", opener, name, Ctrl::kTypeName));
    return ctrl;
}

// The tab travels as a plain int, so ShopType::entity arrives as 2. Without a facade the
// notification is dropped.
void SendShopShow(ShopType type) {
    if (AppFacade* facade = AppFacade::GetInstance())
        facade->facade().SendNotification(kShopShowNotification, engine::Value(static_cast<int>(type)));
}

}  // namespace

// Texts --------------------------------------------------------------------------------------------

std::string UnescapeLineBreaks(std::string_view text) {
    std::string out;
    // The result is never longer than the input, so one reservation is enough.
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        // The length test keeps a backslash at the very end from reading past the text; it is
        // copied as it is. Of two backslashes before an n, the first is copied and the second
        // makes the line break.
        if (text[i] == '\\' && i + 1 < text.size() && text[i + 1] == 'n') {
            out += '\n';
            // Steps over the n; the loop's own increment passes only the backslash.
            ++i;
        } else {
            out += text[i];
        }
    }
    return out;
}

std::string Words(std::string_view key) { return GlobalData::AnalysisWords(key).value_or(std::string()); }

void PlayButtonSound() {
    if (AudioMgr* audio = AudioMgr::Instance()) audio->PlaySound("a01");
}

// Popups -------------------------------------------------------------------------------------------

void ShowPointPanel(std::string text, bool showBG, bool showBtn, bool autoClose, float delay, bool normal,
                    bool richText) {
    if (auto ctrl = FindOrOpen<PointPanelCtrl>(kPointPanelName, "ShowPointPanel"))
        ctrl->SetPointText(std::move(text), showBG, showBtn, autoClose, delay, normal, richText);
}

void ClosePointView() {
    // Exists is asked first, because Instance would build the whole UI root just to find no toast
    // to close.
    VUIMgr* ui = VUIMgr::Exists() ? VUIMgr::Instance() : nullptr;
    if (!ui) return;
    if (auto ctrl = ui->GetPanel<PointPanelCtrl>(kPointPanelName)) ctrl->DoClose();
}

void ShowTipsPanel(std::string text, bool showBG, bool showBtn, bool autoClose, float delay, bool normal) {
    if (auto ctrl = FindOrOpen<TipsPanelCtrl>(kTipsPanelName, "ShowTipsPanel"))
        ctrl->Show(UnescapeLineBreaks(text), showBG, showBtn, autoClose, delay, normal);
}

void ShowSelectPanel(std::string message, Callback<bool> callback, std::shared_ptr<engine::Sprite> picture) {
    if (auto ctrl = FindOrOpen<SelectPanelCtrl>(kSelectPanelName, "ShowSelectPanel"))
        ctrl->Show(std::move(message), std::move(callback), std::move(picture));
}

void ShowRenamePanel() {
    if (auto ctrl = FindOrOpen<RenamePanelCtrl>(kRenamePanelName, "ShowRenamePanel")) ctrl->Show();
}

void GoShop(ShopType type) {
    VUIMgr* ui = VUIMgr::Instance();
    auto panel = ui ? ui->Show(kShopPanelName, UIType::Fixed) : engine::Ref<engine::GameObject>();
    if (!panel) return;
    auto group = panel->GetComponent<engine::ui::CanvasGroup>();
    // With nothing to fade, the notification goes out at once instead of after 0.4 s.
    if (!group) {
        engine::LogError(fmt::format("[Util.GoShop] \"{}\" has no canvas group", kShopPanelName));
        SendShopShow(type);
        return;
    }
    // The shop takes no touches while it fades; the completion callback gives them back before the
    // tab is sent.
    group->blocksRaycasts = false;
    // The tween's callbacks use this plain pointer, so the group has to be alive whenever they
    // run.
    engine::ui::CanvasGroup* g = group.get();
    engine::To(
        group, [g] { return g->alpha; }, [g](float a) { g->alpha = a; }, 1.f, kShopFadeSeconds)
        .SetTarget(group)
        .OnComplete([g, type] {
            g->blocksRaycasts = true;
            SendShopShow(type);
        });
}

// Delayed calls ------------------------------------------------------------------------------------

void DelayInvoke(engine::TweenOwner owner, float seconds, std::function<void()> action) {
    engine::Sequence call = engine::CreateSequence(std::move(owner));
    // Steps run in the order they are appended: the interval has to come first, or the action
    // would not wait for it.
    call.AppendInterval(seconds);
    call.AppendCallback(std::move(action));
}

void DelayInvoke(engine::TweenOwner owner, float seconds, std::function<void()> action, std::string id) {
    // The kill has to come before the new sequence takes the id, or it would drop the new call as
    // well. Two calls under one id with a delay of 1 s, made 0.4 s apart, run only the second
    // action, 1.4 s after the first call.
    if (auto* tweens = engine::TweenManager::Current()) tweens->Kill(id, false);
    engine::Sequence call = engine::CreateSequence(std::move(owner));
    call.SetId(std::move(id));
    call.AppendInterval(seconds);
    call.AppendCallback(std::move(action));
}

engine::Task YieldAniFinish(engine::Ref<engine::Animator> animator, std::string stateName, Callback<> action,
                            int layer, float normalizedTime) {
    // Waiting before the first check means that even a state already past the mark is acted on at
    // the end of a frame.
    co_await engine::WaitEndOfFrame();
    // Either may have died during the wait. Leaving here starts no further copy, which ends the
    // chain.
    if (!animator || !action.ownerAlive()) co_return;
    const engine::AnimatorStateInfo state = animator->GetCurrentAnimatorStateInfo(layer);
    // The name is tested as well, since another state may also have passed the mark. The
    // comparison is strict: with 0.3, a state at exactly 0.3 waits for another frame.
    if (state.IsName(stateName) && state.normalizedTime > normalizedTime) {
        action.Invoke();
        co_return;
    }
    // A fresh copy waits for the next frame's end, so the check repeats once per frame.
    RoutineMgr::StartRoutine(YieldAniFinish(animator, std::move(stateName), std::move(action), layer, normalizedTime));
}

}  // namespace game::Util
