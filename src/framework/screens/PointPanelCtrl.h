#pragma once
// The two message popups every screen uses: the toast (kPointPanelName) and the tips panel
// (kTipsPanelName). Both fade in, size their message box to the text, and may close themselves
// after a delay. The busy state of each is its tween id: a new message kills the previous one's
// close timer first, so it is never closed by that timer.
//
// Both panels are only ever hidden, never destroyed, so each is made once and reused.
#include <string>
#include <string_view>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Properties.h"
#include "engine/ui/Button.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "framework/screens/ScreenKit.h"
#include "framework/screens/ScreenNames.h"

namespace game {

class MessagePanelCtrl : public engine::Component {
public:
    static constexpr float kFadeInSeconds = 0.3f;
    static constexpr float kMaxBoxWidth = 800.f;
    static constexpr float kBoxPaddingX = 200.f;
    static constexpr float kBoxPaddingY = 130.f;

    engine::Ref<engine::ui::CanvasGroup> canvasGroup;
    engine::Ref<engine::GameObject> colorBG;
    engine::Ref<engine::ui::Button> btnClose;
    engine::Ref<engine::ui::RectTransform> tranPointBG;
    engine::Ref<engine::ui::Text> textPoint;

    // Kills the close timer, hides the panel, alpha 0, close button hidden.
    void DoClose();

protected:
    MessagePanelCtrl(std::string_view panelName, std::string_view tweenId) : panelName_(panelName), tweenId_(tweenId) {}

    template <class T>
    static void DescribeMessagePanel(engine::Properties<T>& p) {
        JOINERY_FIELDS(p, MessagePanelCtrl, canvasGroup, colorBG, btnClose, tranPointBG, textPoint);
    }

    // The close button gets press feedback and closes the panel (its click table), and nothing else.
    void Start() override;
    // Without richText the text's markup is shown as it is written (a message that is not ours).
    void ShowMessage(std::string text, bool showBG, bool showBtn, bool autoClose, float delay, bool normal,
                     bool richText = true);

private:
    std::string_view panelName_;
    std::string_view tweenId_;
    ClickTable<MessagePanelCtrl, MessagePanelCtrl> clicks_{{&MessagePanelCtrl::btnClose, &MessagePanelCtrl::DoClose}};
};

class PointPanelCtrl : public MessagePanelCtrl {
public:
    static constexpr std::string_view kTypeName = "PointPanelCtrl";
    static constexpr std::string_view kTweenId = "DelayCloseView";

    PointPanelCtrl() : MessagePanelCtrl(kPointPanelName, kTweenId) {}
    static void Describe(engine::Properties<PointPanelCtrl>& p) { DescribeMessagePanel(p); }

    // With autoClose the panel starts fading out after 0.7 × delay and is hidden after delay.
    // A backslash + "n" in the text becomes a line break. Without richText the markup is shown
    // as text.
    void SetPointText(std::string text, bool showBG, bool showBtn, bool autoClose, float delay, bool normal,
                      bool richText = true);
};

class TipsPanelCtrl : public MessagePanelCtrl {
public:
    static constexpr std::string_view kTypeName = "TipsPanelCtrl";
    static constexpr std::string_view kTweenId = "DelayCloseTips";

    TipsPanelCtrl() : MessagePanelCtrl(kTipsPanelName, kTweenId) {}
    static void Describe(engine::Properties<TipsPanelCtrl>& p) { DescribeMessagePanel(p); }

    // As SetPointText; the text's line breaks are the caller's (Util::ShowTipsPanel turns the
    // escaped ones).
    void Show(std::string text, bool showBG, bool showBtn, bool autoClose, float delay, bool normal);
};

}  // namespace game
