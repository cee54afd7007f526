// The side popup bar of the title pages: it folds out to show the build's side buttons and in
// again on its toggle, on every page move and on every entry.
#include "engine/tween/TweenManager.h"
#include "engine/tween/TweenShortcuts.h"
#include "engine/ui/Image.h"
#include "engine/ui/Mask.h"
#include "engine/ui/RectTransform.h"
#include "framework/config/BundleVersion.h"
#include "menu/MenuPageMediator.h"
#include "menu/MenuTitleNames.h"

namespace game {

using engine::Ref;

namespace {

// The bar's height and the toggle's place both run for this long with the same easing, so the
// toggle keeps pace with the bar's foot.
constexpr float kPopupSeconds = 0.6f;
constexpr float kPopupWidth = 100.f;
// Height of one side button, and what the bar adds around them.
constexpr float kPopupButtonHeight = 130.f;
constexpr float kPopupPadding = 30.f;
// The toggle sits this far below the bar's foot, and here when the bar is in.
constexpr float kToggleBelowBar = 55.f;
constexpr float kToggleFoldedIn = -70.f;

engine::ui::RectTransform* RectOfButton(const UIMenuPage::ButtonRef& button) {
    return button ? engine::ui::AsRectTransform(&button->transform()) : nullptr;
}

void SetClipping(const Ref<engine::ui::RectTransform>& bar, bool on) {
    if (!bar) return;
    if (auto mask = bar->gameObject().GetComponent<engine::ui::RectMask2D>()) mask->SetEnabled(on);
}

}  // namespace

// With all six buttons the height is 6 × 130 + 30 = 810, with three it is 420, and with none the
// padding of 30 remains.
float MenuPageMediator::PopupBarHeight() {
    const BundleVersion& build = BundleVersion::Instance();
    int shown = 0;
    for (bool show : {build.showUser, build.showMail, build.showQuest, build.showNotice, build.showShop, build.showHome})
        shown += show ? 1 : 0;
    return kPopupButtonHeight * static_cast<float>(shown) + kPopupPadding;
}

// Starts two tweens under one id, so that a single kill by kPopupDownTween stops both. Each reads
// its starting value from the object, so a fold that begins midway goes on from there. `done` may
// be empty.
void MenuPageMediator::MovePopup(float barHeight, float toggleY, std::function<void()> done) {
    if (!page_) return;
    Ref<engine::ui::RectTransform> bar = page_->popupBar;
    UIMenuPage::ButtonRef toggle = page_->btn_popup;
    const engine::TweenOwner owner(*lifetime_);
    engine::To(owner, [bar] { return bar ? bar->sizeDelta() : engine::Vector2{0, 0}; },
               [bar](engine::Vector2 size) {
                   if (bar) bar->SetSizeDelta(size);
               },
               engine::Vector2{kPopupWidth, barHeight}, kPopupSeconds)
        .SetEase(engine::Ease::OutSine)
        .SetId(std::string(kPopupDownTween));
    auto tween = engine::To(owner, [toggle] {
        auto* rect = RectOfButton(toggle);
        return rect ? rect->anchoredPosition().y : 0.f;
    }, [toggle](float y) {
        if (auto* rect = RectOfButton(toggle)) rect->SetAnchoredPosition({rect->anchoredPosition().x, y});
    }, toggleY, kPopupSeconds);
    tween.SetEase(engine::Ease::OutSine).SetId(std::string(kPopupDownTween));
    if (done) tween.OnComplete(std::move(done));
}

// Leaves popupFlag to the caller. With six buttons the bar grows to 810 and the toggle goes to
// -(810 + 55) = -865.
void MenuPageMediator::FoldOutPopup() {
    if (!page_) return;
    const float height = PopupBarHeight();
    UIMenuPage::ButtonRef toggle = page_->btn_popup;
    if (toggle)
        if (auto image = toggle->gameObject().GetComponent<engine::ui::Image>()) image->sprite = toggle->disabledSprite;
    Ref<engine::ui::RectTransform> bar = page_->popupBar;
    MovePopup(height, -(height + kToggleBelowBar), [bar] { SetClipping(bar, false); });
    if (!toggle) return;
    engine::Transform* dot = toggle->transform().Find("Dot");
    auto dotImage = dot ? dot->gameObject().GetComponent<engine::ui::Image>() : Ref<engine::ui::Image>();
    if (!dotImage) return;
    // The toggle's dot fades out while the bar opens. This tween is bound to the image and does
    // not carry the fold's id, so a kill of the fold does not reach it.
    engine::To(engine::TweenOwner(*lifetime_), [dotImage] { return dotImage ? dotImage->color.a : 0.f; },
               [dotImage](float a) {
                   if (dotImage) dotImage->color.a = a;
               },
               0.f, 0.3f)
        .SetTarget(Ref<engine::Object>(dotImage.get()));
}

void MenuPageMediator::OnPopupClick() {
    if (!page_ || !proxy_) return;
    // The dispatcher refuses clicks while this tween runs, but page moves and taps on the title
    // surface call in directly, so a fold may still be under way here.
    if (auto* tweens = engine::TweenManager::Current(); tweens && tweens->IsTweening(kPopupDownTween))
        tweens->Kill(kPopupDownTween);
    PlayPageSound(kPopupToggleSound);
    if (!proxy_->popupFlag) {
        proxy_->popupFlag = true;
        FoldOutPopup();
        return;
    }
    proxy_->popupFlag = false;
    UIMenuPage::ButtonRef toggle = page_->btn_popup;
    if (toggle)
        if (auto image = toggle->gameObject().GetComponent<engine::ui::Image>()) image->sprite = toggle->highlightedSprite;
    MovePopup(0.f, kToggleFoldedIn, {});
    // Clipping goes back on at once, before the bar has shrunk, so the buttons are cut off as the
    // height falls to 0. Folding out lifts it only at the end.
    SetClipping(page_->popupBar, true);
    CheckItemState(false);
    CheckPopupState(false);
}

}  // namespace game
