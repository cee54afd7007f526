/*
 * Asks a yes/no question and hands the answer to a callback. Show stores the callback, fills in
 * the texts and picture and fades the panel in, enabling the buttons at the end. A press goes to
 * Answer, which lets one answer through, fades out by Quit, removes the panel and only then
 * invokes the callback.
 */
#include "framework/screens/SelectPanelCtrl.h"

#include "engine/tween/TweenManager.h"
#include "engine/tween/TweenShortcuts.h"
#include "framework/screens/ScreenNames.h"
#include "framework/screens/UtilPopup.h"
#include "framework/screens/VUIMgr.h"

namespace game {

namespace {

engine::Tween FadeGroup(const engine::Ref<engine::ui::CanvasGroup>& group, float alpha, float seconds) {
    engine::ui::CanvasGroup* g = group.get();
    return engine::To(
               group, [g] { return g->alpha; }, [g](float a) { g->alpha = a; }, alpha, seconds)
        .SetTarget(group);
}

void SetInteractable(const engine::Ref<engine::ui::Button>& button, bool on) {
    if (button) button->SetInteractable(on);
}

// The label is the button's child named "Text"; if the child or its Text component is absent, the
// button keeps what it shows.
void SetButtonLabel(const engine::Ref<engine::ui::Button>& button, std::string_view key) {
    if (!button) return;
    engine::Transform* label = button->transform().Find("Text");
    if (!label) return;
    if (auto text = label->gameObject().GetComponent<engine::ui::Text>()) text->SetText(Util::Words(key));
}

}  // namespace

void SelectPanelCtrl::Show(std::string message, Callback<bool> callback, std::shared_ptr<engine::Sprite> picture) {
    // One binding per button, made once; the press reads the callback of the latest question.
    if (!bound_) {
        bound_ = true;
        if (btnClose) btnClose->onClick.AddListener(*this, [this] { Answer(false); });
        if (btnGo) btnGo->onClick.AddListener(*this, [this] { Answer(true); });
    }
    callback_ = std::move(callback);
    // An earlier question may have been answered and still be fading out; without this reset
    // Answer would ignore presses for the new one.
    answering_ = false;

    SetInteractable(btnClose, false);
    SetInteractable(btnGo, false);
    if (mainGroup) {
        // A fade of an earlier question (its fade-out included) must not finish this one.
        if (auto* tweens = engine::TweenManager::Current())
            tweens->KillByTarget(engine::Ref<engine::Object>(mainGroup.get()));
        mainGroup->alpha = 0;
        mainGroup->blocksRaycasts = true;
        FadeGroup(mainGroup, 1, kShowSeconds).OnComplete([this] {
            SetInteractable(btnClose, true);
            SetInteractable(btnGo, true);
        });
    }

    if (image) {
        image->gameObject().SetActive(picture != nullptr);
        if (picture) {
            image->SetSprite(std::move(picture));
            // The size is taken from the sprite, so the new sprite has to be set first.
            image->SetNativeSize();
        }
    }
    if (text) text->SetText(std::move(message));
    SetButtonLabel(btnClose, "G_26");
    SetButtonLabel(btnGo, "N_84");
}

void SelectPanelCtrl::Quit(std::function<void()> completion) {
    if (!mainGroup) {
        // With nothing to fade the completion runs inside this call, so the panel may already be
        // destroyed when Quit returns to Answer; Answer therefore does nothing after it.
        if (completion) completion();
        return;
    }
    FadeGroup(mainGroup, 0, kQuitSeconds).OnComplete(std::move(completion));
}

void SelectPanelCtrl::Answer(bool yes) {
    // The fade-out lasts 0.3 s, and a second press in that time must not start another Quit or
    // change the answer.
    if (answering_) return;
    answering_ = true;
    Util::PlayButtonSound();
    if (mainGroup) mainGroup->blocksRaycasts = false;
    Quit([this, yes] {
        // Moved to a local because closing the panel below takes callback_ away with it, while the
        // callback still has to be invoked afterwards.
        Callback<bool> callback = std::move(callback_);
        if (auto* ui = VUIMgr::Instance()) ui->Close(kSelectPanelName);
        // A panel that VUIMgr does not hold goes as well.
        if (IsAlive()) engine::DestroyImmediate(&gameObject());
        callback.Invoke(yes);
    });
}

}  // namespace game
