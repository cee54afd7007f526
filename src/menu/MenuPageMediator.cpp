/*
 * Runs the menu page from its cover to the title pages, and handles the tips, red dots and player
 * information shown on it. OnRegister finds the proxy and the page widgets and then starts the
 * login; the notification handler works on both of those. The cover path goes from LoginAccount
 * through EndOfOpening or OnCoverClick to GetServerTime, and TapNextPage later brings in the title
 * pages through a chain of animator waits. proxy_->tapFlag is the state that path shares: it
 * decides whether a successful login goes straight on or just unlocks the cover. Tweens, listeners
 * and reply callbacks are registered with lifetime_, which OnRemove resets.
 */
#include "menu/MenuPageMediator.h"
#include "menu/MenuPageWidgets.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <optional>
#include <string>
#include <utility>

#include "data/DataMgr.h"
#include "data/DataNames.h"
#include "data/GameConfigs.h"
#include "data/GameSettingData.h"
#include "data/GlobalData.h"
#include "data/UserData.h"
#include "engine/app/Provided.h"
#include "engine/anim/ClipPlayer.h"
#include "engine/assets/BundleManager.h"
#include "engine/input/Input.h"
#include "engine/json/JsonText.h"
#include "engine/loop/Time.h"
#include "engine/platform/Clock.h"
#include "engine/log/Log.h"
#include "engine/mvc/Facade.h"
#include "engine/platform/Random.h"
#include "engine/scene/SceneManager.h"
#include "engine/tween/TweenManager.h"
#include "engine/tween/TweenShortcuts.h"
#include "engine/ui/GridLayoutGroup.h"
#include "engine/ui/ListView.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Text.h"
#include "framework/config/BundleVersion.h"
#include "framework/managers/GlobalMgr.h"
#include "framework/managers/ResMgr.h"
#include "framework/screens/AudioMgr.h"
#include "framework/screens/LoginSession.h"
#include "framework/screens/ScreenNames.h"
#include "framework/screens/UtilPopup.h"
#include "framework/screens/VUIMgr.h"
#include "framework/startup/StartUpTypes.h"
#include "framework/util/MethodExtendWidget.h"
#include "menu/MenuNames.h"
#include "net/CorvaneEvent.h"
#include "net/CorvaneSdk.h"
#include "net/NetMgr.h"
#include "net/NetNames.h"
#include "net/ThirdSDKAnalytics.h"

namespace game {

namespace {

using menu_page::PlaySound;
using menu_page::SetInput;
using menu_page::SetText;
using menu_page::Tweens;

using engine::Ref;
using GroupRef = engine::Ref<engine::ui::CanvasGroup>;

void PlayMusic(std::string_view id, bool loop) {
    if (auto* audio = AudioMgr::Instance()) audio->PlayMusic(id, loop);
}


// The component T on the same object as `of`.
template <class T, class C>
Ref<T> Sibling(const Ref<C>& of) {
    // An empty `of` gives an empty result, so a lookup can be nested in another call without a
    // check in between.
    return of ? of->gameObject().template GetComponent<T>() : Ref<T>();
}

// Finds the object at `path` below `of` and takes its component T. A null `of` or a path that
// finds nothing gives an empty Ref, so callers test the result once instead of each step.
template <class T>
Ref<T> ChildComponent(const engine::Component* of, std::string_view path) {
    if (!of) return {};
    engine::Transform* at = of->gameObject().transform().Find(path);
    return at ? at->gameObject().GetComponent<T>() : Ref<T>();
}

// Same lookup as ChildComponent, but for the object itself, for callers that switch a whole child
// on or off.
Ref<engine::GameObject> ChildObject(const engine::Component* of, std::string_view path) {
    if (!of) return {};
    engine::Transform* at = of->gameObject().transform().Find(path);
    return at ? Ref<engine::GameObject>(&at->gameObject()) : Ref<engine::GameObject>();
}

void SetActive(const engine::Component* of, bool active) {
    if (of) of->gameObject().SetActive(active);
}

bool PanelOpen(std::string_view name) {
    VUIMgr* ui = VUIMgr::Instance();
    return ui && ui->IsActive(name);
}

// A panel under the layer, its group at `alpha`; none when its template is missing.
GroupRef ShowPanel(std::string_view name, UIType type, float alpha) {
    VUIMgr* ui = VUIMgr::Instance();
    Ref<engine::GameObject> panel = ui ? ui->Show(name, type) : Ref<engine::GameObject>();
    GroupRef group = panel ? panel->GetComponent<engine::ui::CanvasGroup>() : GroupRef();
    // Callers that fade a panel in pass 0 here and start FadeGroup themselves; OpenLoginPanel
    // passes 1, so its panel is visible at once.
    if (group) group->alpha = alpha;
    return group;
}

// An integer of the login reply: a JSON integer, or a text holding exactly one.
std::optional<int> IntOf(const engine::Json& value) {
    if (value.is_number_integer()) {
        const auto v = value.get<std::int64_t>();
        // The value is read as 64 bits first so that the range can be tested before narrowing:
        // 3000000000 gives nullopt instead of a wrapped negative number.
        if (v >= INT32_MIN && v <= INT32_MAX) return static_cast<int>(v);
        return std::nullopt;
    }
    if (!value.is_string()) return std::nullopt;
    const std::string& s = value.get_ref<const std::string&>();
    int out = 0;
    const char* end = s.data() + s.size();
    auto [ptr, ec] = std::from_chars(s.data(), end, out);
    // from_chars stops at the first character that does not fit, so the end has to be checked too:
    // "12" gives 12, while "12a" leaves ptr short of end. " 12" and "+12" fail outright, since
    // from_chars skips neither spaces nor a plus sign.
    if (ec != std::errc() || ptr != end || s.empty()) return std::nullopt;
    return out;
}

// Gives a pointer into `object`, valid as long as that object lives and is not changed. Null means
// no such key or not an object at all; a key that holds a JSON null still gives a non-null
// pointer.
const engine::Json* Member(const engine::Json& object, std::string_view key) {
    if (!object.is_object()) return nullptr;
    auto it = object.find(key);
    return it == object.end() ? nullptr : &*it;
}


bool Official() { return GlobalData::Get().official; }

// An object's own animation: its first clip.
void PlayFirstClip(const Ref<engine::ClipPlayer>& clips) {
    if (!clips) return;
    const std::vector<std::string> names = clips->clipNames();
    if (!names.empty()) clips->Play(names.front());
}

// Waits at the end of every frame for the animator's state; see YieldAniFinish.
engine::Task WaitForAnimatorState(engine::Ref<engine::Animator> animator, std::string stateName,
                                  std::function<void()> action, int layer, float normalizedTime) {
    for (;;) {
        co_await engine::WaitEndOfFrame();
        // With no animator the wait ends without running the action, so whatever the caller
        // chained onto it does not happen. BackToTitle tests for the animator beforehand for this
        // reason.
        if (!animator) co_return;
        const engine::AnimatorStateInfo state = animator->GetCurrentAnimatorStateInfo(layer);
        // Both tests must hold in the same frame, and the mark must be passed, not just reached.
        // If the animator leaves the state before passing the mark, the loop keeps waiting until
        // the state comes back or the task is stopped.
        if (state.IsName(stateName) && state.normalizedTime > normalizedTime) {
            if (action) action();
            co_return;
        }
    }
}

engine::Task UnloadThenRelease(std::shared_ptr<engine::SceneOperation> unload, std::string sceneName) {
    // The lambda shares ownership of the operation, which keeps it alive while the wait polls it.
    // A null operation, as when there is no scene manager, counts as finished.
    std::function<bool()> done = [unload] { return !unload || unload->isDone(); };
    co_await engine::WaitUntil(std::move(done));
    // Assets are shared: what the scene alone held went with its objects at the end of the frame.
    engine::Log("[MenuPageMediator] Unloaded \"" + sceneName + "\" and released what it held");
}

}  // namespace

// Registration and notifications --------------------------------------------------------------------

std::vector<std::string> MenuPageMediator::ListNotificationInterests() const {
    // A PureMVC mediator is told just of the names it lists, so a new branch in HandleNotification
    // needs its name added here as well.
    return {std::string(kScrollerEnableNotification),   std::string(kEnterLevelMapNotification),
            std::string(kBackToMenuNotification),       std::string(kBackToTitleNotification),
            std::string(kDestroyEnterBoardNotification), std::string(kSetLayoutSpacingNotification),
            std::string(kSetMainCgNotification),        std::string(kLoginSuccessNotification),
            std::string(kLoginCompleteNotification),    std::string(kOpenQuestAnwserNotification),
            std::string(kChapterPassAniCompleteNotification), std::string(kChapterPassClosedNotification),
            std::string(kBackToTopNotification),        std::string(kShowHelperPageNotification),
            std::string(kCheckPopupStateNotification),  std::string(kCheckItemStateNotification),
            std::string(kCheckToCustomNotification),    std::string(kShopExitNotification),
            std::string(kTapToNextNotification),        std::string(kOpenAgeTipNotification)};
}

// Dispatches on the notification's name; the first match wins and unknown names fall through
// silently. Branches that call AsInt or AsBool directly expect the sender to supply a body, while
// the two "back" branches take a null body as false.
void MenuPageMediator::HandleNotification(const engine::mvc::Notification& n) {
    // OnRegister can leave either pointer empty when the lookup fails, and the methods called
    // below dereference them without testing again.
    if (!proxy_ || !page_) return;
    const std::string& name = n.name;
    if (name == kScrollerEnableNotification) {
        // The back action is bound before the scroll begins, so the escape key already leads to
        // OnButtonDownMap while the map is moving.
        if (auto* global = GlobalMgr::Instance())
            global->BindEscapeKey(std::string(kDownMapBackAction), *lifetime_, [this] { OnButtonDownMap(); });
        ScrollMapDown(n.body.AsInt(), false);
    } else if (name == kEnterLevelMapNotification) {
        OnLevelMapClick(n.body.AsInt(), -1);
    } else if (name == kBackToMenuNotification) {
        BackToMenu(!n.body.IsNull() && n.body.AsBool());
    } else if (name == kBackToTitleNotification) {
        BackToTitle(!n.body.IsNull() && n.body.AsBool());
    } else if (name == kDestroyEnterBoardNotification) {
        DestroyEnterBoard();
    } else if (name == kSetLayoutSpacingNotification) {
        SetLayoutSpacing();
    } else if (name == kSetMainCgNotification) {
        SetMainCg(n.body.AsBool());
    } else if (name == kLoginSuccessNotification) {
        // tapFlag set means the player has already asked to enter, so the login leads straight to
        // the server time request. Otherwise the cover is unlocked and waits for a tap, which
        // OnCoverClick handles.
        if (proxy_->tapFlag)
            GetServerTime();
        else
            SetInput(page_->coverCg, true);
    } else if (name == kLoginCompleteNotification) {
        engine::Log("[MenuPageMediator] The community's red-dot poll starts");
        // A login after another keeps one poll: the chain of the one before ends here.
        if (auto* tweens = Tweens()) tweens->Kill(kCheckHomePointTween);
        CheckHomePoint();
    } else if (name == kOpenQuestAnwserNotification) {
        OpenQuestAnwser(false);
    } else if (name == kChapterPassAniCompleteNotification) {
        // The title index moves on before the save, so the stored data holds the new index.
        proxy_->NextTitleIdx();
        proxy_->SaveAllData(proxy_->mainLockFlag);
    } else if (name == kChapterPassClosedNotification) {
        // The enter board gets its input back before the return to the menu is requested. That
        // request goes through the facade and arrives at the kBackToMenuNotification branch above
        // with true.
        if (page_->enterBoard)
            if (auto group = page_->enterBoard->GetComponent<engine::ui::CanvasGroup>()) SetInput(group, true);
        SendNotification(kBackToMenuNotification, engine::Value(true));
    } else if (name == kBackToTopNotification) {
        ResetToTop();
    } else if (name == kShowHelperPageNotification) {
        ShowHelperPage(n.body.AsBool());
    } else if (name == kCheckPopupStateNotification) {
        // While the mail panel is open, the popup's dot is left as it is.
        if (!PanelOpen(kMailPanelName)) CheckPopupState(true);
    } else if (name == kCheckItemStateNotification) {
        CheckItemState(false);
    } else if (name == kCheckToCustomNotification) {
        CheckToCustom();
    } else if (name == kTapToNextNotification) {
        TapNextPage();
    } else if (name == kOpenAgeTipNotification) {
        proxy_->isFirst = true;
        OpenAgeTipPanel(true);
    }
}

// Looks up the two things the mediator works on, then builds the page. InitView comes before
// LoginAccount because the login starts fades, animations and panels on widgets that InitView has
// set up. When a lookup fails nothing is bound or started, and HandleNotification ignores what
// arrives.
void MenuPageMediator::OnRegister() {
    engine::mvc::Facade* facade = this->facade();
    if (!facade) return;
    proxy_ = std::dynamic_pointer_cast<MenuProxy>(facade->RetrieveProxy(kMenuProxyName));
    page_ = viewComponent ? viewComponent->GetComponent<UIMenuPage>() : engine::Ref<UIMenuPage>();
    if (!proxy_ || !page_) {
        engine::LogError("[MenuPageMediator] the menu page needs its view and the menu's proxy");
        return;
    }
    MethodExtend::BindUIClick(*page_, *lifetime_, [this](engine::ui::PointerEventData& e) { OnButtonClick(e); });
    InitView();
    InitChapterList();
    LoginAccount();
    ThirdSDKAnalytics::PageBegin("OpeningShow");
}

// Stops the community poll, takes the menu's proxy out of the facade and then ends the lifetime. A
// later registration therefore needs a newly registered proxy, or OnRegister will find none.
void MenuPageMediator::OnRemove() {
    if (auto* tweens = Tweens(); tweens && tweens->IsTweening(kCheckHomePointTween)) tweens->Kill(kCheckHomePointTween);
    if (engine::mvc::Facade* facade = this->facade(); facade && proxy_) facade->RemoveProxy(proxy_->ProxyName());
    // This goes last: FadeGroup, YieldAniFinish and others dereference lifetime_, so they must not
    // be called after it. The guard in YieldAniFinish holds a Ref to the same object and drops its
    // action once that is gone.
    lifetime_.reset();
}

// The widgets ---------------------------------------------------------------------------------------

void MenuPageMediator::InitView() {
    // One-time setup of the widgets: visibility by build, pointer listeners, texts and sounds. It
    // reads page_ and the facade without checks, so it relies on OnRegister having tested both.
    UIMenuPage& page = *page_;
    SetupExtendDLC();
    // The mediator fetches itself from the facade to get a shared pointer for the page. It must
    // already be stored there under MediatorName, or the page's link stays unset.
    if (auto self = std::dynamic_pointer_cast<MenuPageMediator>(facade()->RetrieveMediator(MediatorName())))
        page.mediator = self;
    engine::Input::SetMultiTouchEnabled(false);
    const bool official = Official();
    SetActive(page.btn_helper.get(), official);
    // In the official build the button's own picture turns transparent and its child "Image" is
    // shown instead; otherwise it is the other way round. The button object itself stays active in
    // both cases.
    if (page.btn_logout) {
        if (auto image = Sibling<engine::ui::Image>(page.btn_logout))
            image->color = official ? engine::Color(0, 0, 0, 0) : engine::Color(1, 1, 1, 1);
        if (auto child = ChildObject(page.btn_logout.get(), "Image")) child->SetActive(official);
    }
    if (page.btn_cover) MethodExtend::UnMonitorButton(*page.btn_cover);
    if (page.btn_agreement) MethodExtend::MonitorButtonFX(*page.btn_agreement, 0.075f);
    if (auto* global = GlobalMgr::Instance()) global->menuCanvas = engine::Ref<engine::GameObject>(&page.gameObject());
    for (const auto& button : {page.btn_into, page.btn_enter}) {
        if (!button) continue;
        PointerEventListener& listener = PointerEventListener::Get(button->gameObject());
        listener.SetOnDown(*lifetime_, [this](engine::ui::PointerEventData& e) { OnPointerDown(e); });
        listener.SetOnUp(*lifetime_, [this](engine::ui::PointerEventData& e) { OnPointerUp(e); });
    }
    if (auto text = ChildObject(page.btn_user.get(), "Text")) text->SetActive(true);
    SetText(ChildComponent<engine::ui::Text>(page.tapCg.get(), "Text"), Util::Words("G_132"));
    SetText(page.text_helper, Util::Words("G_335"));
    SetText(page.text_change, Util::Words(official ? "G_334_1" : "G_334"));
    // The Ref is copied so that the delayed callback needs neither the page nor this mediator, and
    // it checks the group again when it runs.
    const GroupRef tap = page.tapCg;
    Util::DelayInvoke(engine::TweenOwner(*lifetime_), 0.5f, [tap] {
        auto text = ChildComponent<engine::ui::Text>(tap.get(), "Text");
        if (!tap || !text) return;
        // The group is fitted to the text set above: a preferred width of 200 gives a box 250 wide
        // and 47.5 high.
        if (auto* rect = MethodExtend::RectOf(tap->gameObject()))
            rect->SetSizeDelta(engine::Vector2(text->preferredWidth() + 50.f, 47.5f));
    });
    PlaySound("o01", true);
    CheckTitleFont();
    // Without the popup the bar goes through FoldOutPopup once, then loses its background image
    // and its button, which leaves the player nothing to toggle it with.
    if (!BundleVersion::Instance().usePopup) {
        FoldOutPopup();
        if (page.popupBar)
            if (auto image = page.popupBar->gameObject().GetComponent<engine::ui::Image>()) image->SetEnabled(false);
        SetActive(page.btn_popup.get(), false);
    }
}

// The cover -----------------------------------------------------------------------------------------

void MenuPageMediator::LoginAccount() {
    // Picks one of two starts. After an account switch the opening is skipped and the player is
    // signed out or sent to the login panel. On a normal start the opening plays, with the login
    // panel over it if a save file exists, and EndOfOpening takes over when the animation ends.
    UIMenuPage& page = *page_;
    auto* global = GlobalMgr::Instance();
    Ref<engine::Animator> coverAnimator =
        page.coverCg ? Sibling<engine::Animator>(page.coverCg) : Ref<engine::Animator>();
    // ResetToTop sets this flag before it reloads the scene. It is cleared at once, so it affects
    // a single start.
    if (global && global->switchAccount) {
        global->switchAccount = false;
        proxy_->tapFlag = true;
        ShowHelperPage(true);
        SetActive(page.btn_cover.get(), true);
        if (UserData::Get().curLoginStatus == LoginState::success) {
            if (NetMgr* net = NetMgr::Instance()) net->Logout();
        } else {
            OpenLoginPanel();
        }
        // Starts "Opening" at its end, where the other branch starts it at 0. No YieldAniFinish is
        // set up on this path, so EndOfOpening does not run here.
        if (coverAnimator) coverAnimator->Play("Opening", 1, 1.f);
    } else {
        if (coverAnimator) coverAnimator->Play("Opening", 1, 0.f);
        PlayMusic("BGM01", false);
        // Taps are blocked during the opening. EndOfOpening unlocks the cover again, as does a
        // login that succeeds while tapFlag is false.
        SetInput(page.coverCg, false);
        Util::DelayInvoke(engine::TweenOwner(*lifetime_), 2.f, [] { PlaySound("o02"); });
        DataMgr* data = DataMgr::Instance();
        // With a save file the login begins during the opening. tapFlag stays false so that an
        // early success merely unlocks the cover and does not cut the animation short.
        if (data && data->HasSaveFile()) {
            proxy_->tapFlag = false;
            SetActive(page.btn_cover.get(), true);
            // A login panel that is still open is closed first, so that OpenLoginPanel shows it
            // anew.
            if (VUIMgr* ui = VUIMgr::Instance(); ui && ui->IsActive(kLoginPanelName)) ui->Close(kLoginPanelName);
            OpenLoginPanel();
        } else {
            proxy_->tapFlag = true;
        }
        // The handle is kept in the proxy so that TapNextPage can stop this wait if the player
        // enters before it has fired.
        proxy_->openIEnum = YieldAniFinish(coverAnimator, "Opening", [this] { EndOfOpening(); }, 1, 1.f);
    }
    // Half a second on, the page's parent has its size: the canvas width and the level strip's margins.
    const Ref<UIMenuPage> view = page_;
    engine::CreateSequence(engine::TweenOwner(*lifetime_)).AppendInterval(0.5f).AppendCallback([view] {
        if (!view) return;
        engine::Transform* parent = view->gameObject().transform().parent();
        auto* parentRect = parent ? MethodExtend::RectOf(*parent) : nullptr;
        // UpdateSubTitle measures the scroll position against this width.
        if (auto* global = GlobalMgr::Instance(); global && parentRect) global->canvasWidth = parentRect->rect().width;
        if (!view->subScroller) return;
        if (auto* stripRect = MethodExtend::RectOf(view->subScroller->gameObject())) {
            if (auto content = view->subScroller->content)
                if (auto grid = content->gameObject().GetComponent<engine::ui::GridLayoutGroup>()) {
                    // Half the strip's width less 380, cut to a whole number, for both sides: a
                    // strip 1920 wide gets 580 left and right, and one 1001 wide gets 120 from
                    // 120.5.
                    const int side = static_cast<int>(stripRect->rect().width * 0.5f - 380.f);
                    grid->padding.left = side;
                    grid->padding.right = side;
                    grid->padding.top = 0;
                    grid->padding.bottom = 0;
                    grid->SetDirty();
                }
        }
        // The strip is switched on after its margins are set, so it does not appear with the old
        // ones.
        view->subScroller->gameObject().SetActive(true);
    });
}

void MenuPageMediator::OpenLoginPanel() { ShowPanel(kLoginPanelName, UIType::Normal, 1.f); }

// Runs when the opening has played through. A login that is no longer waiting, whatever its
// outcome, arms tapFlag for the next tap. One still waiting opens the login panel if there is a
// save file, and otherwise asks for the helper page.
void MenuPageMediator::EndOfOpening() {
    if (!proxy_ || !page_) return;
    if (UserData::Get().curLoginStatus != LoginState::wait) {
        proxy_->tapFlag = true;
    } else if (DataMgr* data = DataMgr::Instance(); data && data->HasSaveFile()) {
        OpenLoginPanel();
    } else {
        SendNotification(kShowHelperPageNotification, engine::Value(true));
    }
    // The tap prompt stays away while the agreement panel is up, but the cover is unlocked below
    // in either case.
    if (!PanelOpen(kAgreementPanelName)) ShowHelperPage(true);
    SetInput(page_->coverCg, true);
}

// Fades the tap prompt and the age button in or out, together with the three side buttons. The
// cover and age buttons are locked at the start and unlocked when a fade in completes; after a
// fade out they stay locked until the next call with true.
void MenuPageMediator::ShowHelperPage(bool enable) {
    UIMenuPage& page = *page_;
    const UIMenuPage::ButtonRef cover = page.btn_cover;
    const UIMenuPage::ButtonRef age = page.btn_ageTip;
    if (cover) cover->interactable = false;
    if (age) age->interactable = false;
    const float to = enable ? 1.f : 0.f;
    auto sequence = engine::CreateSequence(engine::TweenOwner(*lifetime_));
    sequence.Append(FadeGroup(page.tapCg, to, 0.6f));
    if (age)
        if (auto image = Sibling<engine::ui::Image>(age)) sequence.Join(FadeImage(image, to, 0.6f));
    if (enable)
        sequence.OnComplete([cover, age] {
            if (cover) cover->interactable = true;
            if (age) age->interactable = true;
        });
    // Logout, helper and agreement appear just for a signed-in player. Any other login state fades
    // them out and blocks their input, even when `enable` is true.
    const bool shown = enable && UserData::Get().curLoginStatus == LoginState::success;
    for (const auto& button : {page.btn_logout, page.btn_helper, page.btn_agreement}) {
        if (!button) continue;
        GroupRef group = Sibling<engine::ui::CanvasGroup>(button);
        FadeGroup(group, shown ? 1.f : 0.f, 0.6f);
        SetInput(group, shown);
    }
}

// A tap has three outcomes. Signed in with tapFlag set, it enters; signed in without it, the tap
// brings up the prompt and sets the flag, so the next tap enters; not signed in, it opens the
// login panel.
void MenuPageMediator::OnCoverClick() {
    if (!proxy_ || !page_) return;
    const bool signedIn = UserData::Get().curLoginStatus == LoginState::success;
    if (signedIn && proxy_->tapFlag) {
        ShowHelperPage(false);
        GetServerTime();
    } else if (signedIn) {
        if (!PanelOpen(kAgreementPanelName)) ShowHelperPage(true);
        proxy_->tapFlag = true;
    } else {
        ShowHelperPage(false);
        // Set before the login opens, so that its success notification goes straight to
        // GetServerTime without another tap.
        proxy_->tapFlag = true;
        OpenLoginPanel();
        // The cover stays locked while the login panel is in use.
        SetInput(page_->coverCg, false);
    }
}

// Just sends the request. The move to the title pages happens when kTapToNextNotification arrives
// and calls TapNextPage.
void MenuPageMediator::GetServerTime() {
    if (auto* session = engine::Provided<IServerTimeRead>())
        session->GetServerTimeC2S(true);
    else
        engine::LogWarning("[MenuPageMediator] no session to read the server time of");
}

// Leaves the cover in stages, each started by the end of the one before: load the dlc bundle, play
// "StartTop", play "0_right", then show the notice board and give the menu its input. The layers
// and marks passed to YieldAniFinish must match the Play calls they follow, or the chain stops.
void MenuPageMediator::TapNextPage() {
    ThirdSDKAnalytics::PageEnd("OpeningShow");
    ThirdSDKAnalytics::PageBegin("MenuPage");
    const bool enabled = ServerText("14") == "1";
    auto* global = GlobalMgr::Instance();
    SaveData& save = UserData::Get().saveData;
    // With the switch off, a saved choice other than 0 is reset in both the save and the global
    // state before the bundle's name is built. A saved dlcType of 2 then loads "dlc0/runtime" and
    // not "dlc2/runtime".
    if (!enabled && save.dlcType != 0) {
        save.dlcType = 0;
        if (global) global->dlcType = 0;
        UserData::SaveGameData();
    }
    ResMgr* res = ResMgr::Instance();
    if (!res) return;
    const std::string bundle = "dlc" + std::to_string(global ? global->dlcType : 0) + "/runtime";
    res->LoadBundleAsync(bundle, *lifetime_, [this, enabled](const ResMgr::BundlePtr&) {
        // The bundle arrives some time later, so the page and the proxy are checked again before
        // use.
        if (!page_ || !proxy_) return;
        UIMenuPage& page = *page_;
        GameConfigs::InitCraftConfig();
        SetActive(page.btn_dlc.get(), enabled);
        SetInput(page.coverCg, false);
        // Ends the wait that LoginAccount started. Left running, it could still call EndOfOpening,
        // which would bring back the tap prompt and unlock the cover in the middle of the
        // transition.
        proxy_->openIEnum.Stop();
        FadeGroup(page.titlePage, 1.f, 0.3f);
        if (page.mainAnimator) {
            page.mainAnimator->Play("StartTop", 0, 0.f);
            page.mainAnimator->Play("window_Animation", 6, 0.f);
            if (auto wall = ChildComponent<engine::ui::CanvasGroup>(page.mainAnimator.get(), "wall")) wall->alpha = 1.f;
        }
        Util::DelayInvoke(engine::TweenOwner(*lifetime_), 1.5f, [] { PlaySound("o03"); });
        if (page.coverCg) FadeGroup(ChildComponent<engine::ui::CanvasGroup>(page.coverCg.get(), "shadow_a"), 0.f, 1.f);
        YieldAniFinish(page.mainAnimator, "StartTop", [this] {
            UIMenuPage& view = *page_;
            PlayMusic("BGM02", true);
            // The sound "o01" was started by InitView and has been playing since; it ends as the
            // menu's music begins.
            if (auto* audio = AudioMgr::Instance()) audio->StopSound("o01");
            if (view.FXTopCg) view.FXTopCg->alpha = 1.f;
            if (view.particles) view.particles->SetActive(false);
            // The cover goes inactive here, after "StartTop" has ended, so it can still be seen
            // fading during that animation.
            SetActive(view.coverCg.get(), false);
            if (view.mainAnimator) view.mainAnimator->Play("0_right", 4, 0.f);
            Util::DelayInvoke(engine::TweenOwner(*lifetime_), 0.5f, [] { PlaySound("m01"); });
            YieldAniFinish(view.mainAnimator, "0_right", [this] {
                UIMenuPage& shown = *page_;
                proxy_->RequestMailList();
                SetInput(shown.mainMenuCg, false);
                // The title pages lie under the main group: once the notice board is in (or
                // could not open), both take input again, or the pages would never take a tap.
                const GroupRef titles = shown.titlePage;
                const GroupRef mainMenu = shown.mainMenuCg;
                // The board starts invisible and without input. Its fade's completion unlocks the
                // board, the main group and the title pages together, so nothing underneath takes
                // a tap before the board is fully shown.
                if (GroupRef notice = ShowPanel(kNoticePanelName, UIType::Fixed, 0.f)) {
                    SetInput(notice, false);
                    FadeGroup(notice, 1.f, 1.f).OnComplete([notice, titles, mainMenu] {
                        SetInput(notice, true);
                        SetInput(mainMenu, true);
                        SetInput(titles, true);
                    });
                } else {
                    SetInput(mainMenu, true);
                    SetInput(titles, true);
                }
                PlayIntoVoice();
            }, 4, 0.5f);
        }, 0, 1.f);
    });
}

// Runs `action` once the named state on `layer` has passed normalizedTime: 1 waits for the end,
// 0.5 for the halfway point. The returned handle lets a caller stop the wait, as TapNextPage does
// with openIEnum.
engine::TaskHandle MenuPageMediator::YieldAniFinish(engine::Ref<engine::Animator> animator, std::string stateName,
                                                    std::function<void()> action, int layer, float normalizedTime) {
    // The action is this mediator's: it does not run once the mediator has gone.
    engine::Ref<engine::Object> alive(lifetime_.get());
    std::function<void()> guarded = [alive, action = std::move(action)] {
        if (alive && action) action();
    };
    engine::Ref<engine::GameObject> owner = PageObject();
    // The arguments are moved into the coroutine's own parameters, which are taken by value.
    // References would dangle, since the task goes on long after this call returns.
    engine::Task task = WaitForAnimatorState(std::move(animator), std::move(stateName), std::move(guarded), layer,
                                             normalizedTime);
    // The page's object owns the wait when there is one, and the mediator's lifetime does
    // otherwise.
    if (owner) return engine::StartTask(engine::LoopOwner(owner), std::move(task));
    return engine::StartTask(engine::LoopOwner(*lifetime_), std::move(task));
}

engine::Ref<engine::GameObject> MenuPageMediator::PageObject() const {
    return page_ ? engine::Ref<engine::GameObject>(&page_->gameObject()) : engine::Ref<engine::GameObject>();
}

engine::Tween MenuPageMediator::FadeGroup(const engine::Ref<engine::ui::CanvasGroup>& group, float to, float seconds) {
    // A missing group still gets its tween, so that what follows its completion runs.
    engine::Ref<engine::ui::CanvasGroup> target = group;
    // Both lambdas hold a Ref and test it on each call, so a group destroyed during the fade turns
    // the remaining steps into no-ops.
    engine::Tween tween = engine::To(engine::TweenOwner(*lifetime_), [target] { return target ? target->alpha : 0.f; },
                                     [target](float a) {
                                         if (target) target->alpha = a;
                                     },
                                     to, seconds);
    if (target) tween.SetTarget(engine::Ref<engine::Object>(target.get()));
    return tween;
}

engine::Tween MenuPageMediator::FadeImage(const engine::Ref<engine::ui::Image>& image, float to, float seconds) {
    // Unlike FadeGroup, a missing image gives an empty tween, so nothing should depend on its
    // completion. With an image, just the alpha changes and its tint is kept.
    if (!image) return {};
    return engine::To(engine::TweenOwner(*lifetime_), [image] { return image ? image->color.a : 0.f; },
                      [image](float a) {
                          if (image) image->color.a = a;
                      },
                      to, seconds)
        .SetTarget(image);
}

// Red dots and the community's news -----------------------------------------------------------------

bool MenuPageMediator::CheckItemState(bool noAnim) {
    // Updates the mail and quest dots and returns whether anything new is waiting. CheckPopupState
    // uses that result to light the popup's own dot.
    UIMenuPage& page = *page_;
    // "No animation" is still a tween, one of a millisecond, so both cases take the same path.
    const float d = noAnim ? 0.001f : 0.3f;
    const BundleVersion& build = BundleVersion::Instance();
    bool result = false;
    const engine::Json& mails = GameConfigs::Get().mailJsonData;
    // Until mail data exists, or when the build hides mail, the mail dot is left untouched and
    // adds nothing to the result.
    if (!mails.is_null() && build.showMail) {
        const std::vector<int>& read = UserData::Get().saveData.readMailID;
        int unread = 0;
        if (mails.is_array())
            for (const engine::Json& mail : mails) {
                std::optional<int> id = IntOf(mail.is_object() ? mail.value("id", engine::Json()) : engine::Json());
                // A mail without a usable integer id is not counted. With ids 1, 2 and "3" and a
                // read list of 1 and 3, one mail is unread: the text "3" counts as the number 3.
                if (id && std::find(read.begin(), read.end(), *id) == read.end()) ++unread;
            }
        FadeImage(ChildComponent<engine::ui::Image>(page.btn_mail.get(), "Dot"), unread > 0 ? 1.f : 0.f, d);
        result = unread > 0;
    }
    const bool quest = CheckQATip();
    FadeImage(ChildComponent<engine::ui::Image>(page.btn_quest.get(), "Dot"), quest ? 1.f : 0.f, d);
    // The quest dot follows CheckQATip in any build, but it adds to the result just where the
    // build shows the quest button.
    if (quest) result = result || build.showQuest;
    if (build.showHome) {
        const auto home = ChildComponent<engine::ui::Image>(page.btn_home.get(), "Dot");
        if (home) {
            const engine::Color c = home->color;
            // Squared distance from transparent white. A dot at (1, 1, 1, 0) gives 0 and counts as
            // dark; after OnHomePointAnswer sets (1, 1, 1, 1) it gives 1 and counts as lit. The
            // small threshold absorbs rounding. Note that a transparent dot of another tint would
            // count as lit too.
            const float dr = c.r - 1.f, dg = c.g - 1.f, db = c.b - 1.f, da = c.a;
            result = result || (dr * dr + dg * dg + db * db + da * da) >= 1e-10f;
        }
    }
    return result;
}

void MenuPageMediator::CheckPopupState(bool noAnim) {
    // The dots inside the popup are set at once; `noAnim` governs just the fade of the popup's own
    // dot.
    const bool lit = CheckItemState(true);
    FadeImage(ChildComponent<engine::ui::Image>(page_->btn_popup.get(), "Dot"), lit ? 1.f : 0.f, noAnim ? 0.001f : 0.3f);
}

// Asks the community plugin for news and then schedules itself again, which makes an endless
// chain. If the build has no home button the chain does not start.
void MenuPageMediator::CheckHomePoint() {
    if (!BundleVersion::Instance().showHome) return;
    const UserData& user = UserData::Get();
    engine::Json request = {{"action", "2"},
                            {"nickname", user.userName},
                            {"userId", std::to_string(user.userId)},
                            {"token", UserData::Corvane::Get().token}};
    // The log gets a copy with the token taken out; the full request goes to the plugin alone.
    engine::Json logged = request;
    logged.erase("token");
    engine::Log("[CheckHomePoint] request: " + engine::WriteJson(logged));
    if (CorvaneSdk* sdk = CorvaneSdk::Instance())
        sdk->Start(std::string(kCommunityPluginName), engine::WriteJson(request),
                   SdkCallback(*lifetime_, [this](const std::string& answer) { OnHomePointAnswer(answer); }));
    // The next poll comes after a random 900 to 1200 seconds, that is 15 to 20 minutes. It is
    // scheduled whether or not the SDK was there or answered.
    const float wait = static_cast<float>(engine::Random::Default().Range(900, 1200));
    engine::CreateSequence(engine::TweenOwner(*lifetime_))
        .SetId(std::string(kCheckHomePointTween))
        .AppendInterval(wait)
        .AppendCallback([this] { CheckHomePoint(); });
}

void MenuPageMediator::OnHomePointAnswer(const std::string& answer) {
    engine::Log("[CheckHomePoint] result: " + answer);
    // Just the exact answer "1" lights the dot. Other answers leave it as it was, so a lit dot is
    // not put out here.
    if (answer != "1" || !page_) return;
    if (auto dot = ChildComponent<engine::ui::Image>(page_->btn_home.get(), "Dot")) dot->color = engine::Color(1, 1, 1, 1);
}

// Tips ----------------------------------------------------------------------------------------------

bool MenuPageMediator::CheckQATip() {
    // Decides whether the questionnaire is open to this player, from the login reply's "quiz" text
    // and the player's own values. With "3,7,2" it opens from day 3 on, once mainTitleIdx is at
    // least 2, provided isquiz is 0. Missing or malformed data is logged and counts as not open.
    const LoginData& login = GlobalData::Get().loginData;
    const std::string quiz = login.quiz.is_string() ? login.quiz.get<std::string>() : std::string();
    int q[3] = {0, 0, 0};
    std::size_t start = 0;
    for (int i = 0; i < 3; ++i) {
        const std::size_t comma = quiz.find(',', start);
        const bool last = comma == std::string::npos;
        std::optional<int> v = IntOf(engine::Json(quiz.substr(start, last ? std::string::npos : comma - start)));
        // A text that runs out early fails: in "3,7" the second piece is already the last.
        // Anything after a third comma is ignored, so "3,7,2,9" reads as 3, 7 and 2.
        if (!v || (last && i < 2)) {
            engine::LogWarning("[MenuPageMediator.CheckQATip] the questionnaire's \"quiz\" is not three integers: \"" +
                               quiz + "\"");
            return false;
        }
        q[i] = *v;
        // When the third piece is the last, comma is npos and this wraps to 0, which does no harm
        // because the loop ends there.
        start = comma + 1;
    }
    const std::optional<int> isquiz = IntOf(login.user.is_object() ? login.user.value("isquiz", engine::Json()) : engine::Json());
    const std::optional<int> day = IntOf(login.user.is_object() ? login.user.value("day", engine::Json()) : engine::Json());
    if (!isquiz || !day) {
        engine::LogWarning("[MenuPageMediator.CheckQATip] the player's \"isquiz\" or \"day\" is not an integer");
        return false;
    }
    if (UserData::Get().curCraftData().mainTitleIdx < q[2] || *isquiz != 0) return false;
    return *day >= q[0];
}

// Opens the questionnaire if CheckQATip allows it. If not, `getTip` decides whether the player is
// told why; the notification passes false and so stays silent.
void MenuPageMediator::OpenQuestAnwser(bool getTip) {
    if (CheckQATip()) {
        if (GroupRef quest = ShowPanel(kQuestPanelName, UIType::PopUp, 0.f)) {
            SetInput(quest, true);
            FadeGroup(quest, 1.f, 1.f);
        }
        return;
    }
    if (!getTip) return;
    const engine::Json& user = GlobalData::Get().loginData.user;
    const std::optional<int> isquiz = IntOf(user.is_object() ? user.value("isquiz", engine::Json()) : engine::Json());
    // The first text says the questionnaire has already been filled in, the second that it unlocks
    // after the prologue. A missing isquiz is an empty optional, which does not equal 1, so it
    // gets the second text.
    Util::ShowPointPanel(isquiz == 1 ? "您已填过问卷" : "通关序章后解锁", true, false, true, 3.f, true);
}

void MenuPageMediator::CheckToCustom() {
    UserData& user = UserData::Get();
    SaveData& save = user.saveData;
    // Shown once per save, and not before mainTitleIdx of the first craft entry is past 3. The
    // empty test must come before the index into craftData.
    if (save.customTipFlag || save.craftData.empty() || save.craftData[0].mainTitleIdx <= 3) return;
    UIMenuPage& page = *page_;
    const GroupRef tip = page.customTipCg;
    // One closing routine serves both the escape key and the button: it stops the effect, fades
    // the tip out and jumps to page 2. The button also has to unbind the escape action, or a later
    // escape would run the routine again.
    std::function<void()> close = [this, tip] {
        if (auto spread = ChildComponent<engine::ClipPlayer>(tip.get(), "Bkg/Effect_Spread/Animation_sphere_highlight"))
            spread->Stop();
        SetInput(tip, false);
        FadeGroup(tip, 0.f, 1.f);
        JumpToPage(2);
    };
    if (auto* global = GlobalMgr::Instance()) global->BindEscapeKey(std::string(kCustomTipBackAction), *lifetime_, close);
    SetText(page.text_customTipt, Util::Words("G_321"));
    SetText(page.text_customTipc, Util::Words("G_322"));
    SetInput(tip, true);
    FadeGroup(tip, 1.f, 1.f);
    SetText(ChildComponent<engine::ui::Text>(page.btn_customTip.get(), "Text"), Util::Words("N_84"));
    PlayFirstClip(Sibling<engine::ClipPlayer>(tip));
    PlayFirstClip(ChildComponent<engine::ClipPlayer>(tip.get(), "Bkg/Effect_Spread/Animation_sphere_highlight"));
    // Listeners from an earlier showing are dropped first, so that one click does not close the
    // tip twice.
    MethodExtend::RemoveAllListeners(page.btn_customTip);
    MethodExtend::AddListener(page.btn_customTip, *lifetime_, [close] {
        close();
        if (auto* global = GlobalMgr::Instance()) global->UnBindEscapeKey(kCustomTipBackAction);
    });
    // Saved as the tip opens and not when it closes, so quitting with the tip still up does not
    // bring it back next time.
    save.customTipFlag = 1;
    UserData::SaveGameData();
}

void MenuPageMediator::OpenAgeTipPanel(bool open) {
    UIMenuPage& page = *page_;
    // Input switches at once while the alpha takes half a second, so a closing panel stops taking
    // input before it has faded.
    SetInput(page.ageTipCg, open);
    SetText(ChildComponent<engine::ui::Text>(page.ageTipCg.get(), "Panel/title"), Util::Words("G_323_6"));
    SetText(page.text_ageTip, Util::UnescapeLineBreaks(Util::Words("G_323_7")));
    SetText(ChildComponent<engine::ui::Text>(page.btn_ageConfirm.get(), "Text"), Util::Words("G_36"));
    FadeGroup(page.ageTipCg, open ? 1.f : 0.f, 0.5f);
}

// The player's information --------------------------------------------------------------------------

void MenuPageMediator::GetUserInfoC2S() {
    if (NetMgr* net = NetMgr::Instance())
        net->RequestPlayerInfo(UserData::Get().userId,
                               NetMgr::ReplyCallback(*lifetime_, [this](const engine::Json& reply) { GetUserInfoS2C(reply); }));
}

// Copies the player's details from the reply into UserData and opens the user panel. A null reply
// shows a message instead; a reply without success or without a "data" object changes nothing and
// shows nothing.
void MenuPageMediator::GetUserInfoS2C(const engine::Json& reply) {
    if (reply.is_null()) {
        Util::ShowPointPanel(Util::Words("G_303"), true, true, true, 3.f, true);
    } else if (const engine::Json* data = Member(reply, "data");
               reply.value("success", false) == true && data && data->is_object()) {
        UserData& user = UserData::Get();
        auto integer = [data](std::string_view key, int& into) {
            // A field is overwritten just when the reply holds a usable value for it, so a missing
            // or malformed one keeps what UserData had. The text helper below follows the same
            // rule.
            if (std::optional<int> v = IntOf(data->value(key, engine::Json()))) into = *v;
        };
        auto text = [data](std::string_view key, std::string& into) {
            if (const engine::Json* v = Member(*data, key); v && v->is_string()) into = v->get<std::string>();
        };
        integer("id", user.userId);
        text("adress", user.userAdress);
        text("name", user.userName);
        integer("head", user.head);
        integer("small", user.small);
        integer("pub", user.pub);
        integer("pass", user.pass);
        integer("challenge", user.challenge);
        integer("win", user.win);
        integer("top", user.top);
        integer("title", user.userCurTitle);
        text("titles", user.userTitles);
        integer("stamp", user.userCurStamp);
        text("stamps", user.userStamps);
        std::string achieve;
        text("achieve", achieve);
        // Unlike the other fields, the achievements are cleared first, so a reply without them
        // leaves the list empty.
        user.userCurAchi.clear();
        if (!achieve.empty())
            for (std::size_t start = 0;;) {
                const std::size_t dash = achieve.find('-', start);
                // Splits at the dashes: "3-7-12" gives "3", "7" and "12". Two dashes in a row give
                // an empty entry, and a text without a dash gives a single one.
                user.userCurAchi.push_back(achieve.substr(start, dash == std::string::npos ? dash : dash - start));
                if (dash == std::string::npos) break;
                start = dash + 1;
            }
        text("material", user.userMaterials);
        text("frame", user.userFrames);
        if (GroupRef panel = ShowPanel(kUserPanelName, UIType::Fixed, 0.f)) FadeGroup(panel, 1.f, 0.8f);
    }
    // Reached after every outcome above, failures included, so the user button can be pressed
    // again once a reply has come.
    if (page_ && page_->btn_user) page_->btn_user->interactable = true;
}

// Texts, title images, the main group ---------------------------------------------------------------

void MenuPageMediator::UpdateSubTitle(float value, bool update) {
    // Fades the subtitle by how near the scroller is to one of two anchor points, and swaps its
    // text when the other one becomes nearer. It moves by frame time, so it is meant to be called
    // repeatedly while the page scrolls.
    UIMenuPage& page = *page_;
    if (!page.scroller || !page.text_subTitle) return;
    auto* global = GlobalMgr::Instance();
    const float width = global ? global->canvasWidth : 0.f;
    float x = 0.f;
    if (auto* content = page.scroller->scrollRect ? page.scroller->scrollRect->content.get() : nullptr)
        x = std::abs(content->anchoredPosition().x);
    // With a canvas 1920 wide, the anchors lie at |960 - 1835| = 875 and |960 - 6600| = 5640. A
    // scroll offset of 1000 is then 125 from the first and 4640 from the second, so the first text
    // is chosen.
    const float dA = std::abs(std::abs(width * 0.5f - 1835.f) - x);
    const float dB = std::abs(std::abs(width * 0.5f - 6600.f) - x);
    // Without rushGame the second text is not used, however far the page has scrolled.
    const bool first = dA < dB || !(global && global->rushGame);
    const char* key = first ? "G_05" : "G_89";
    const float d = first ? dA : dB;
    if (update || proxy_->subTitleFlag != first) {
        // The alpha drops to 0 before the text changes, so the new text fades in instead of
        // switching in plain view.
        page.text_subTitle->alpha = 0.f;
        SetText(Sibling<engine::ui::Text>(page.text_subTitle), Util::Words(key));
        proxy_->subTitleFlag = first;
    }
    // Full strength at the anchor, falling to 0 at distance `value`: with value 500 and d 100 the
    // target is 0.8. The test also keeps the division from running with a value of 0, as d is not
    // negative.
    const float target = value > d ? (value - d) / value : 0.f;
    // Each call covers a share of the remaining gap, about 8% at 60 frames a second. The clamp
    // makes a very long frame land on the target instead of overshooting it.
    const float t = std::clamp(5.f * engine::Time::deltaTime(), 0.f, 1.f);
    page.text_subTitle->alpha += (target - page.text_subTitle->alpha) * t;
}

void MenuPageMediator::ChangeTitleText() {
    UIMenuPage& page = *page_;
    // The order matters: the index is compared with pageIdx, and each name is both a child of
    // TitlePoint and part of a sprite's name.
    static constexpr const char* kTitles[] = {"Craft", "Collect", "Challenge", "Achievement", "Setting"};
    const std::string language = GameSettingData::Language();
    auto* bundles = engine::BundleManager::Current();
    for (int i = 0; i < 5; ++i) {
        auto image = ChildComponent<engine::ui::Image>(page.TitlePoint.get() ? &page.TitlePoint->transform() : nullptr,
                                                       kTitles[i]);
        if (auto group = ChildComponent<engine::ui::CanvasGroup>(
                page.TitlePoint ? &page.TitlePoint->transform() : nullptr, kTitles[i]))
            group->alpha = proxy_->pageIdx == i ? 1.f : 0.f;
        if (!image || !bundles) continue;
        const std::string ref = "share/runtime:" + language + "_" + kTitles[i];
        // With the language "en", the first reference would be "share/runtime:en_Craft". If a
        // sprite fails to load, the image keeps its old one; if it loads, the native size is
        // applied after it, since the size depends on the sprite.
        if (auto sprite = bundles->LoadAsset<engine::Sprite>(ref)) {
            image->SetSprite(sprite);
            image->SetNativeSize();
        }
    }
    SetText(page.text_dlc0, Util::Words("G_291"));
    SetText(page.text_dlc1, Util::Words("G_290"));
    if (page.DlcCg)
        if (engine::Transform* chapters = page.DlcCg->gameObject().transform().Find("Chapters"))
            for (int i = 1; i < chapters->childCount(); ++i)
                if (engine::Transform* text = chapters->Find(std::to_string(i) + "/TipNew/Text"))
                    SetText(text->gameObject().GetComponent<engine::ui::Text>(), Util::Words("G_292"));
}

void MenuPageMediator::CheckTitleFont() {
    if (!page_->coverCg) return;
    const engine::ui::CanvasGroup* cover = page_->coverCg.get();
    // Switches off both sets of title pieces and then turns one set back on below, so the six
    // twins whose names end in an extra 2 or _2 stay hidden whatever the scene had active.
    for (const char* path : {"WoodDown/mao", "WoodDown/Text_2", "WoodDown/mao2", "WoodDown/Text_2_2", "WoodUp/sun",
                             "WoodUp/Text_2", "WoodUp/sun2", "WoodUp/Text_2_2", "Title0", "Title0_1", "Title0_2",
                             "Title0_1_2"})
        if (auto child = ChildObject(cover, path)) child->SetActive(false);
    for (const char* path : {"WoodDown/mao", "WoodDown/Text_2", "WoodUp/sun", "WoodUp/Text_2", "Title0", "Title0_1"})
        if (auto child = ChildObject(cover, path)) child->SetActive(true);
}

void MenuPageMediator::SetMainCg(bool enable) {
    // The main group and the title pages are switched together because the pages lie underneath
    // it. Just the main group changes its alpha.
    SetInput(page_->mainMenuCg, enable);
    if (page_->mainMenuCg) page_->mainMenuCg->alpha = enable ? 1.f : 0.f;
    SetInput(page_->titlePage, enable);
}

// The reset to the top ------------------------------------------------------------------------------

void MenuPageMediator::ResetToTop() {
    // Returns to the cover by reloading the menu scene. Tweens and panels go before the user and
    // global data are reset, so none of them works on the emptied data, and the scene load comes
    // last.
    if (auto* audio = AudioMgr::Instance()) audio->StopMusic();
    // LoginAccount reads this when the menu registers again, and then skips the opening.
    if (auto* global = GlobalMgr::Instance()) global->switchAccount = true;
    if (engine::mvc::Facade* facade = this->facade()) {
        facade->RemoveProxy(kMenuProxyName);
        facade->RemoveProxy(kPlayerInfoProxyName);
    }
    if (auto* tweens = Tweens()) tweens->KillAll(false);
    if (VUIMgr* ui = VUIMgr::Instance()) ui->Reset();
    UserData::ResetUserData();
    GlobalData::ResetData();
    if (auto* scenes = engine::SceneManager::Current())
        scenes->LoadScene(kMenuSceneName, engine::LoadSceneMode::Single);
}

// The way back to the title pages -------------------------------------------------------------------

void MenuPageMediator::BackToTitle(bool fromExhibition) {
    // Starts the way back from a page: sounds, fades and the exit animation. BackToTitleEnd
    // finishes the job once that animation has played. Input on the level page, the dlc button and
    // the scroller is cut first, so that nothing can be opened meanwhile.
    UIMenuPage& page = *page_;
    MenuProxy& p = *proxy_;
    engine::Log("[MenuPageMediator] Return to Menu from \"" + p.CurrentPageName() + "\"");
    ThirdSDKAnalytics::PageEnd(p.CurrentPageName());
    ThirdSDKAnalytics::PageBegin("MenuPage");
    // The mail list is fetched again just when the clock's hour differs from mailHour: with 14
    // stored, a return at 14:50 fetches nothing and one at 15:01 does.
    if (engine::Clock::Now().hour != p.mailHour) p.RequestMailList();
    DownNewFX();
    DisableParline();
    if (page.mainMenuCg) page.mainMenuCg->gameObject().SetActive(true);
    // The green dot shows just on page 1, and just when something is unlocked.
    if (page.greenDotCg)
        page.greenDotCg->alpha = !UserData::Get().curCraftData().unlockCID.empty() && p.pageIdx == 1 ? 1.f : 0.f;
    Util::DelayInvoke(engine::TweenOwner(*lifetime_), p.pageIdx == 0 ? 2.3f : 0.3f, [] { PlaySound("m12"); });
    p.menuState = MenuProxy::MenuStateEnum::Title;
    SetInput(page.levelPage, false);
    if (page.btn_dlc) SetInput(Sibling<engine::ui::CanvasGroup>(page.btn_dlc), false);
    if (page.scroller) SetInput(Sibling<engine::ui::CanvasGroup>(page.scroller), false);
    // An earlier fade of the back button is ended first, so that two tweens do not pull at the
    // same alpha.
    if (auto* tweens = Tweens()) tweens->Kill(kBackFadeTween, true);
    if (page.btn_back)
        FadeGroup(Sibling<engine::ui::CanvasGroup>(page.btn_back), 0.f, 0.3f).SetId(std::string(kBackFadeTween));
    if (page.btn_dlc) FadeGroup(Sibling<engine::ui::CanvasGroup>(page.btn_dlc), 0.f, 0.3f);
    FadeGroup(page.text_subTitle, 0.f, 1.f);
    // Without an animator the wait would end without running its action, so the final step is
    // called directly.
    if (!page.mainAnimator) return BackToTitleEnd(fromExhibition);
    page.mainAnimator->Play("Null", 3, 0.f);
    // Each page has its own exit state: page 2 plays "EnterOut2". The wait below must be given the
    // same name, or it would not fire.
    const std::string exit = "EnterOut" + std::to_string(p.pageIdx);
    page.mainAnimator->Play(exit, 0, 0.f);
    YieldAniFinish(page.mainAnimator, exit, [this, fromExhibition] { BackToTitleEnd(fromExhibition); }, 0, 1.f);
}

engine::TaskHandle MenuPageMediator::UnoadSceneAndClearGC(std::string sceneName) {
    // The unload begins right here and the task merely waits for it, so stopping the returned
    // handle stops the wait and the log line, not the unload.
    auto* scenes = engine::SceneManager::Current();
    std::shared_ptr<engine::SceneOperation> unload = scenes ? scenes->UnloadSceneAsync(sceneName) : nullptr;
    engine::Ref<engine::GameObject> owner = PageObject();
    engine::Task task = UnloadThenRelease(std::move(unload), std::move(sceneName));
    if (owner) return engine::StartTask(engine::LoopOwner(owner), std::move(task));
    return engine::StartTask(engine::LoopOwner(*lifetime_), std::move(task));
}

void MenuPageMediator::TryResumeEscapeKey() {
    // The escape key is resumed only once the glow shadow is fully transparent. The comparison is
    // exact, so an alpha that is merely close to 0 still counts as a running transition, and a
    // missing shadow leaves the key as it is.
    if (!page_ || !page_->glowShadow || page_->glowShadow->color.a != 0.f) return;
    if (auto* global = GlobalMgr::Instance()) global->ResumeEscapeKey();
}

// The content-set glows stay off -----------------------------------------------------------------------

void MenuPageMediator::CheckNewFX(bool) {
    // The argument has no effect: EnableNewFX and DownNewFX both end up switching the ring off.
    if (auto glow = ChildObject(page_ ? page_->btn_dlc.get() : nullptr, "Ring_Glow_01")) glow->SetActive(false);
}
void MenuPageMediator::EnableNewFX() { CheckNewFX(true); }
void MenuPageMediator::DownNewFX() { CheckNewFX(false); }

void MenuPageMediator::SetChapterFX(bool) {
    if (!page_ || !page_->DlcCg) return;
    engine::Transform* chapters = page_->DlcCg->gameObject().transform().Find("Chapters");
    if (!chapters) return;
    for (int i = 0; i < chapters->childCount(); ++i) {
        engine::Transform* entry = chapters->GetChild(i);
        // The entry named "0" is passed over; the others get their glow switched off, whatever
        // argument was given.
        if (entry->gameObject().name() == "0") continue;
        if (engine::Transform* glow = entry->Find("Animation_Glow")) glow->gameObject().SetActive(false);
    }
}

// The content-set panel: a later part of the menu ---------------------------------------------------

void MenuPageMediator::SetupExtendDLC() { engine::Log("[MenuPageMediator] The content-set panel is not wired yet"); }
void MenuPageMediator::OpenDLCPanel() { engine::Log("[MenuPageMediator] The content-set panel would open"); }

}  // namespace game
