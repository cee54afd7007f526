/*
 * Runs the shared dialog from opening to closing. Open shows the panel through VUIMgr and
 * SetDialog picks one of its three layouts; a popup then plays its lines as one tween sequence
 * that closes the panel at its end, while the two questions wait for a button. The mediator turns
 * presses into a quit request or a notification followed by a fade-out. The back key's bottom
 * entry comes in through OnNativeEscape, which either opens the quit question or goes straight to
 * the SDK.
 */
#include "framework/startup/UIDialogPage.h"

#include <fmt/format.h>

#include "engine/app/AppContext.h"
#include "engine/log/Log.h"
#include "engine/mvc/Facade.h"
#include "engine/tween/TweenShortcuts.h"
#include "engine/ui/CanvasGroup.h"
#include "data/UserData.h"
#include "framework/managers/GlobalMgr.h"
#include "framework/screens/UtilPopup.h"
#include "framework/screens/VUIMgr.h"
#include "framework/util/MethodExtendWidget.h"
#include "net/CorvaneSdk.h"
#include "net/CorvaneSdkCallBack.h"
#include "net/NetMgr.h"

namespace game {

namespace {

constexpr float kLineFadeSeconds = 1.f;
constexpr float kLineHoldSeconds = 3.f;
constexpr float kLineGapSeconds = 0.2f;
constexpr float kCloseFadeSeconds = 0.3f;

// The SDK's quit; its answer is ignored. The answer's owner is the SDK's receiver, which lives
// for the whole run.
void SdkQuit() {
    CorvaneSdk* sdk = CorvaneSdk::Instance();
    auto receiver = CorvaneSdkCallBack::Init();
    if (!sdk || !receiver) {
        engine::LogWarning("[UIDialogPage] the publisher SDK is not there; nothing quits");
        return;
    }
    sdk->Quit(SdkCallback(engine::OwnerToken(receiver), [](const std::string&) {}));
}

// Tweens the alpha from its current value to the given one. The two lambdas hold a bare pointer,
// so they must not run once the group is gone.
engine::Tween FadeGroup(const engine::Ref<engine::ui::CanvasGroup>& group, float alpha, float seconds) {
    engine::ui::CanvasGroup* g = group.get();
    return engine::To(
               group, [g] { return g->alpha; }, [g](float a) { g->alpha = a; }, alpha, seconds)
        .SetTarget(group);
}

void SetActiveAt(engine::Transform& root, std::string_view path, bool active) {
    if (engine::Transform* child = root.Find(path)) child->gameObject().SetActive(active);
}

void SetLabel(const engine::Ref<engine::ui::Text>& text, std::string_view key) {
    if (text) text->SetText(Util::Words(key));
}

void SetButtonLabel(const engine::Ref<engine::ui::Button>& button, std::string_view key) {
    if (!button) return;
    if (engine::Transform* label = button->transform().Find("Text"))
        SetLabel(label->gameObject().GetComponent<engine::ui::Text>(), key);
}

void CloseDialogPanel() {
    if (auto* ui = VUIMgr::Instance()) ui->Close(kDialogPanelName);
}

}  // namespace

// UIDialogPage -------------------------------------------------------------------------------------

void UIDialogPage::SetDialog(DialogType type, std::vector<std::string> lines) {
    engine::Transform& root = transform();
    SetActiveAt(root, "ExitDialog", type == DialogType::Quit);
    SetActiveAt(root, "LevelDialog", type == DialogType::Level);
    SetActiveAt(root, "PopDialog", type == DialogType::Popup);
    // The two questions are still layouts with fixed labels; lines passed along with them are not
    // used.
    if (type != DialogType::Popup) return;

    engine::Transform* pop = root.Find("PopDialog");
    auto group = pop ? pop->gameObject().GetComponent<engine::ui::CanvasGroup>() : engine::Ref<engine::ui::CanvasGroup>();
    if (!group) {
        engine::LogError("[UIDialogPage.SetDialog] \"PopDialog\" has no canvas group");
        return;
    }
    // Starts unseen, so that the first fade-in really runs from 0 to 1.
    group->alpha = 0;
    // Each line takes 1 + 3 + 1 + 0.2 = 5.2 seconds, so two lines close the panel after about 10.4
    // seconds. With no lines the sequence holds only the closing callback.
    engine::Sequence sequence = engine::CreateSequence(*this);
    for (std::string& line : lines) {
        // The callback owns its text, since the vector is gone by the time later lines come up. It
        // runs while the alpha is 0, so the swap of text and layout is not seen.
        sequence.AppendCallback([this, line = std::move(line)] { ShowLine(line); });
        sequence.Append(FadeGroup(group, 1, kLineFadeSeconds));
        sequence.AppendInterval(kLineHoldSeconds);
        sequence.Append(FadeGroup(group, 0, kLineFadeSeconds));
        sequence.AppendInterval(kLineGapSeconds);
    }
    sequence.AppendCallback(CloseDialogPanel);
}

void UIDialogPage::ShowLine(const std::string& line) {
    if (effectAni) {
        const std::vector<std::string> clips = effectAni->clipNames();
        if (!clips.empty()) effectAni->Play(clips.front());
    }
    // A "#" anywhere chooses the collect layout, but only leading ones are cut: "##Key" shows
    // "Key", "a#b" stays "a#b", and "##" shows an empty text.
    const bool collected = line.find('#') != std::string::npos;
    if (collected) {
        const std::size_t start = line.find_first_not_of('#');
        if (text_collect) text_collect->SetText(start == std::string::npos ? std::string() : line.substr(start));
    } else if (text_content) {
        text_content->SetText(line);
    }
    SetActiveAt(transform(), "PopDialog/Bg/Collect", collected);
    SetActiveAt(transform(), "PopDialog/Bg/Text_content", !collected);
}

engine::Ref<UIDialogPage> UIDialogPage::Open(DialogType type, std::vector<std::string> lines) {
    VUIMgr* ui = VUIMgr::Instance();
    auto panel = ui ? ui->Show(kDialogPanelName, UIType::PopUp) : engine::Ref<engine::GameObject>();
    // No page manager and a panel that could not be shown both end here, so callers must be ready
    // for an empty result.
    if (!panel) return {};
    auto page = panel->GetComponent<UIDialogPage>();
    if (!page) {
        engine::LogError(fmt::format("[UIDialogPage.Open] \"{}\" has no {}", kDialogPanelName, kTypeName));
        return {};
    }
    page->SetDialog(type, std::move(lines));
    return page;
}

void UIDialogPage::RequestQuit() {
    // The logout report goes out before the SDK is asked to quit; a player who is not logged in,
    // or a missing NetMgr, skips only the report.
    if (UserData::Get().curLoginStatus == LoginState::success)
        if (NetMgr* net = NetMgr::Instance()) net->QuitGame();
    SdkQuit();
}

void UIDialogPage::BindNativeEscape() {
    VUIMgr* ui = VUIMgr::Instance();
    GlobalMgr* global = GlobalMgr::Instance();
    // The page manager is handed over as the hook's owner, so both managers must exist when this
    // is called; otherwise nothing is bound.
    if (ui && global) global->SetNativeEscapeHook(*ui, [] { OnNativeEscape(); });
}

void UIDialogPage::OnNativeEscape() {
    CorvaneSdk* sdk = CorvaneSdk::Instance();
    // A property that is missing reads as "" and so counts as not "1": the SDK's own quit is used
    // then, and the dialog stays closed.
    if (sdk && sdk->GetProperties(PropEnum::exitGame).value_or("") != "1") {
        SdkQuit();
        return;
    }
    Open(DialogType::Quit);
}

// DialogPageMediator --------------------------------------------------------------------------------

void DialogPageMediator::OnRegister() {
    engine::mvc::Facade* f = facade();
    if (!f) return;
    // Registered before the page is looked up, so the proxy is there even when the view turns out
    // to lack its page.
    dialogProxy_ = std::make_shared<DialogProxy>();
    f->RegisterProxy(dialogProxy_);
    menuProxy_ = f->RetrieveProxy(kMenuProxyName);

    page_ = viewComponent ? viewComponent->GetComponent<UIDialogPage>() : engine::Ref<UIDialogPage>();
    if (!page_) {
        engine::LogError(fmt::format("[DialogPageMediator.OnRegister] the view has no {}", UIDialogPage::kTypeName));
        return;
    }
    // The handlers use page_ without a check of their own, so they are bound only once it is known
    // to be set.
    clicks_.Bind(*page_, *this);
    SetLabel(page_->text_title, "G_35");
    SetLabel(page_->text_title2, "G_333");
    SetButtonLabel(page_->btn_ok, "G_68");
    SetButtonLabel(page_->btn_ok2, "G_68");
    SetButtonLabel(page_->btn_close, "G_69");
    SetButtonLabel(page_->btn_close2, "G_69");
}

void DialogPageMediator::OnRemove() {
    // Removes the proxy by the same name it was constructed with. The menu proxy was only
    // retrieved, not registered here, so just the reference to it is dropped.
    if (engine::mvc::Facade* f = facade()) f->RemoveProxy(DialogProxy::kTypeName);
    dialogProxy_.reset();
    menuProxy_.reset();
}

bool DialogPageMediator::Accept(const engine::ui::Button& pressed) {
    // A press on a disabled button ends here without a sound, which is what makes the disabling in
    // OnOk effective.
    if (!pressed.IsInteractable()) return false;
    Util::PlayButtonSound();
    return true;
}

void DialogPageMediator::OnOk(engine::ui::Button& pressed) {
    if (!Accept(pressed)) return;
    // Disabled for good: the quit request goes out once.
    if (page_->btn_close) page_->btn_close->SetInteractable(false);
    pressed.SetInteractable(false);
    UIDialogPage::RequestQuit();
}

// A listener of the notifications below may close the panel, which removes this mediator; the
// click table keeps it alive until the handler returns.
void DialogPageMediator::OnClose(engine::ui::Button& pressed) {
    if (!Accept(pressed)) return;
    SendNotification(kResumeBackNotification);
    FadeAndClose();
}

void DialogPageMediator::OnLeave(engine::ui::Button& pressed) {
    if (!Accept(pressed)) return;
    SendNotification(kBackToMenuNotification);
    FadeAndClose();
}

void DialogPageMediator::FadeAndClose() {
    // The notification sent just before may have closed the panel already, which can leave no page
    // to fade.
    if (!page_) return;
    // This is the group on the page's own object, which fades the whole panel, not the one on
    // "PopDialog" that SetDialog fades for single lines.
    auto group = page_->gameObject().GetComponent<engine::ui::CanvasGroup>();
    if (!group) {
        CloseDialogPanel();
        return;
    }
    // The panel stops taking presses before the fade begins; otherwise a second click within the
    // 0.3 seconds would send its notification again and start another fade.
    group->blocksRaycasts = false;
    FadeGroup(group, 0, kCloseFadeSeconds).OnComplete(CloseDialogPanel);
}

}  // namespace game
