#pragma once
// The shared dialog panel (kDialogPanelName) in its three layouts: the quit question, the
// leave-the-level question and a notice popup that shows a queue of lines one after another and
// closes itself. Its page view holds the widgets, its mediator handles the buttons.
//
// While the panel is open in any layout the back key is ignored (VUIMgr tells GlobalMgr).
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/anim/ClipPlayer.h"
#include "engine/core/Component.h"
#include "engine/core/Properties.h"
#include "engine/mvc/Mediator.h"
#include "engine/mvc/Proxy.h"
#include "engine/ui/Button.h"
#include "engine/ui/EventData.h"
#include "engine/ui/Text.h"
#include "framework/screens/ScreenKit.h"
#include "framework/screens/ScreenNames.h"

namespace game {

enum class DialogType { Quit = 0, Level = 1, Popup = 2 };

class UIDialogPage : public engine::Component {
public:
    static constexpr std::string_view kTypeName = "UIDialogPage";

    engine::Ref<engine::ui::Text> text_title, text_title2, text_content, text_collect;
    engine::Ref<engine::ui::Button> btn_ok, btn_close, btn_ok2, btn_close2;
    engine::Ref<engine::ClipPlayer> effectAni;

    static void Describe(engine::Properties<UIDialogPage>& p) {
        JOINERY_FIELDS(p, UIDialogPage, text_title, text_title2, text_content, text_collect, btn_ok, btn_close, btn_ok2,
                       btn_close2, effectAni);
    }

    // Shows the layout of the type. A notice popup shows each line for 1 s fade-in, 3 s, 1 s
    // fade-out and 0.2 s apart, then closes the panel; a line containing "#" is a collected piece,
    // shown without its leading "#"s in the collect layout.
    void SetDialog(DialogType type, std::vector<std::string> lines = {});

    // Shows the panel under the PopUp layer in the given layout; none when it cannot be made.
    static engine::Ref<UIDialogPage> Open(DialogType type, std::vector<std::string> lines = {});

    // The quit button's request: the logout report to the game server when the player is logged
    // in, then the publisher SDK's quit, whose answer is ignored.
    static void RequestQuit();
    // The back key at the bottom of the stack: the quit dialog when the SDK's "exitGame" is "1"
    // (or when the SDK is not there), else the SDK's own quit.
    static void OnNativeEscape();
    // Makes OnNativeEscape the action of the back-key stack's bottom entry, for as long as the
    // page manager lives.
    static void BindNativeEscape();

private:
    void ShowLine(const std::string& line);
};

// The proxy of the dialog panel: it holds nothing, and lives as long as the panel's mediator.
class DialogProxy : public engine::mvc::Proxy {
public:
    static constexpr std::string_view kTypeName = kDialogProxyName;
    DialogProxy() : Proxy(std::string(kTypeName)) {}
};

class DialogPageMediator : public engine::mvc::Mediator {
public:
    static constexpr std::string_view kTypeName = "DialogPageMediator";
    using Mediator::Mediator;

    void OnRegister() override;
    void OnRemove() override;

private:
    // The quit question's yes: the quit request goes out, once.
    void OnOk(engine::ui::Button& pressed);
    // Either layout's no: the question goes away.
    void OnClose(engine::ui::Button& pressed);
    // The leave-the-level question's yes.
    void OnLeave(engine::ui::Button& pressed);
    // A press counts only on a button that takes presses; a counted press plays the button sound.
    static bool Accept(const engine::ui::Button& pressed);
    // Fades the panel out over 0.3 s, then closes it.
    void FadeAndClose();

    engine::Ref<UIDialogPage> page_;
    std::shared_ptr<engine::mvc::Proxy> dialogProxy_;
    std::shared_ptr<engine::mvc::Proxy> menuProxy_;
    ClickTable<UIDialogPage, DialogPageMediator> clicks_{
        {&UIDialogPage::btn_ok, &DialogPageMediator::OnOk},
        {&UIDialogPage::btn_close, &DialogPageMediator::OnClose},
        {&UIDialogPage::btn_close2, &DialogPageMediator::OnClose},
        {&UIDialogPage::btn_ok2, &DialogPageMediator::OnLeave},
    };
};

}  // namespace game
