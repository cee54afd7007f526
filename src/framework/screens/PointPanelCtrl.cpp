/*
 * Shows one message at a time in a reusable popup and puts it away again. The entry points of both
 * panels end in ShowMessage, which cancels the previous message's close timer, starts the fade-in,
 * fills the text and fits the box to it. With autoClose it also queues a sequence under the
 * panel's tween id, which ends in DoClose; the close button reaches DoClose through the click
 * table bound in Start.
 */
#include "framework/screens/PointPanelCtrl.h"

#include <algorithm>

#include "engine/tween/TweenManager.h"
#include "engine/tween/TweenShortcuts.h"
#include "framework/screens/UtilPopup.h"
#include "framework/screens/VUIMgr.h"

namespace game {

namespace {

constexpr int kNormalFontSize = 60;
constexpr int kLongFontSize = 42;

// The group is also set as the tween's target, which is how DoClose finds a running fade through
// KillByTarget.
engine::Tween FadeGroup(const engine::Ref<engine::ui::CanvasGroup>& group, float alpha, float seconds) {
    engine::ui::CanvasGroup* g = group.get();
    return engine::To(
               group, [g] { return g->alpha; }, [g](float a) { g->alpha = a; }, alpha, seconds)
        .SetTarget(group);
}

}  // namespace

void MessagePanelCtrl::Start() {
    // The panel is both the page and the handler of its click table.
    if (btnClose) clicks_.Bind(*this, *this);
}

void MessagePanelCtrl::ShowMessage(std::string text, bool showBG, bool showBtn, bool autoClose, float delay,
                                   bool normal, bool richText) {
    engine::TweenManager* tweens = engine::TweenManager::Current();
    if (tweens && tweens->IsTweening(tweenId_)) tweens->Kill(tweenId_);
    if (canvasGroup) FadeGroup(canvasGroup, 1, kFadeInSeconds);

    if (textPoint) {
        textPoint->fontSize = normal ? kNormalFontSize : kLongFontSize;
        textPoint->alignment = normal ? engine::TextAnchor::MiddleCenter : engine::TextAnchor::MiddleLeft;
        // Set for every message: the panel is reused, and our own texts carry markup.
        textPoint->supportRichText = richText;
        // Font size and text must be in place before the box is sized, since preferredWidth and
        // preferredHeight are read from them below.
        textPoint->SetText(std::move(text));
    }
    if (colorBG) colorBG->SetActive(showBG);
    if (btnClose) btnClose->gameObject().SetActive(showBtn);

    if (tranPointBG && textPoint) {
        // The width first: a text laid out inside the box wraps at the box's new width, and its
        // height is measured there.
        const float width = std::min(textPoint->preferredWidth() + kBoxPaddingX, kMaxBoxWidth);
        // A text 300 wide gives a box of 500; one 700 wide would need 900 and is held at 800. The
        // height has no such cap.
        tranPointBG->SetSizeWithCurrentAnchors(engine::ui::RectTransform::Axis::Horizontal, width);
        const float height = textPoint->preferredHeight() + kBoxPaddingY;
        tranPointBG->SetSizeWithCurrentAnchors(engine::ui::RectTransform::Axis::Vertical, height);
    }

    if (!autoClose) return;
    engine::Sequence close = engine::CreateSequence(*this);
    close.SetId(std::string(tweenId_));
    // With a delay of 2 the panel waits 1.4 s, fades for 0.6 s and then closes. Without a
    // canvasGroup there is no fade step, so the close comes after 1.4 s.
    close.AppendInterval(0.7f * delay);
    if (canvasGroup) close.Append(FadeGroup(canvasGroup, 0, 0.3f * delay));
    close.AppendCallback([this] { DoClose(); });
}

void MessagePanelCtrl::DoClose() {
    if (engine::TweenManager* tweens = engine::TweenManager::Current()) {
        if (tweens->IsTweening(tweenId_)) tweens->Kill(tweenId_);
        // A fade-in still running would light the hidden panel up again.
        if (canvasGroup) tweens->KillByTarget(engine::Ref<engine::Object>(canvasGroup.get()));
    }
    if (VUIMgr::Exists()) VUIMgr::Instance()->Hide(panelName_);
    // The fade reads its start value from the group, so the next message fades in from this 0.
    if (canvasGroup) canvasGroup->alpha = 0;
    if (btnClose) btnClose->gameObject().SetActive(false);
}

void PointPanelCtrl::SetPointText(std::string text, bool showBG, bool showBtn, bool autoClose, float delay,
                                  bool normal, bool richText) {
    ShowMessage(Util::UnescapeLineBreaks(text), showBG, showBtn, autoClose, delay, normal, richText);
}

void TipsPanelCtrl::Show(std::string text, bool showBG, bool showBtn, bool autoClose, float delay, bool normal) {
    // No richText is passed, so the default applies and markup in a tip takes effect.
    ShowMessage(std::move(text), showBG, showBtn, autoClose, delay, normal);
}

}  // namespace game
