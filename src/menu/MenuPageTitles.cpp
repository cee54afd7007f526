// The title pages: the click dispatcher of the whole page, swipes and taps on the title surface,
// paging, the page move with its title bar and blurred title images.
#include <charconv>
#include <string>

#include "data/GlobalData.h"
#include "data/UserData.h"
#include "engine/json/JsonText.h"
#include "engine/log/Log.h"
#include "engine/tween/TweenManager.h"
#include "engine/tween/TweenShortcuts.h"
#include "engine/ui/Image.h"
#include "engine/platform/UrlOpener.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ShineSweep.h"
#include "engine/ui/Text.h"
#include "framework/managers/GlobalMgr.h"
#include "framework/screens/AudioMgr.h"
#include "framework/screens/LoadMgr.h"
#include "framework/screens/ScreenNames.h"
#include "framework/screens/UtilPopup.h"
#include "framework/screens/VUIMgr.h"
#include "menu/MenuPageMediator.h"
#include "menu/MenuPageWidgets.h"
#include "menu/MenuTitleNames.h"
#include "net/CorvaneSdk.h"
#include "net/NetMgr.h"
#include "net/ThirdPartySDK.h"

namespace game {

using engine::GameObject;
using engine::Ref;
using engine::ui::Button;
using engine::ui::CanvasGroup;
using PageMove = MenuProxy::PageMoveEnum;

namespace {

using menu_page::SetInput;
using menu_page::GroupOf;

// A horizontal travel up to this far either way is a tap, not a swipe.
constexpr float kSwipeTravel = 20.f;
// A share of the incoming animation, not seconds: YieldAniFinish compares it with the state's
// normalized time, so a page counts as arrived at 65 % of its clip.
constexpr float kPageMoveWaitTime = 0.65f;

bool IsButton(const UIMenuPage::ButtonRef& button, const GameObject& pressed) {
    return button && &button->gameObject() == &pressed;
}

// A missing group does not block input; PageViewTakesInput treats it the same way.
bool GroupInteractable(const Ref<CanvasGroup>& group) { return !group || group->interactable; }



Ref<GameObject> ChildOf(const Ref<GameObject>& root, std::string_view path) {
    if (!root) return {};
    engine::Transform* at = root->transform().Find(path);
    return at ? Ref<GameObject>(&at->gameObject()) : Ref<GameObject>();
}

void SetActive(const Ref<GameObject>& go, bool active) {
    if (go) go->SetActive(active);
}

}  // namespace

// The dispatcher ----------------------------------------------------------------------------------

bool MenuPageMediator::ClickRefused(const GameObject& pressed) const {
    // Without a page, or with the base group switched off, nothing is clickable. The btn_ar branch
    // relies on this: it switches baseCg off and so shuts the whole dispatcher while the scene
    // fades.
    if (!page_ || !GroupInteractable(page_->baseCg)) return true;
    if (auto* tweens = engine::TweenManager::Current())
        for (std::string_view id : {kHelpSequenceTween, kPopupDownTween, kDlcCgTween})
            if (tweens->IsTweening(id)) return true;
    if (auto* ui = VUIMgr::Instance(); ui && ui->Get(kShopPanelName)) return true;
    auto button = pressed.GetComponent<Button>();
    // An object without a Button component passes; one whose Button is not interactable is
    // refused, which is what keeps btn_user shut after its click.
    return button && !button->IsInteractable();
}

// Compares the pressed object with the page's buttons in turn; the first match acts and ends the
// search. The refusals common to all buttons come first, so a branch adds just its own conditions.
void MenuPageMediator::OnButtonClick(engine::ui::PointerEventData& e) {
    if (!page_ || !e.pointerPress || ClickRefused(*e.pointerPress)) return;
    UIMenuPage& v = *page_;
    const GameObject& pressed = *e.pointerPress;
    for (const auto& point : v.titleButton)
        if (IsButton(point, pressed)) return TitleButton_OnClick(e);

    if (IsButton(v.btn_shop, pressed)) {
        PlayPageSound(kSideButtonSound);
        SetInput(v.mainMenuCg, false);
        auto* ui = VUIMgr::Instance();
        Ref<GameObject> shop = ui ? ui->Show(kShopPanelName, UIType::Fixed) : Ref<GameObject>();
        Ref<CanvasGroup> group = shop ? shop->GetComponent<CanvasGroup>() : Ref<CanvasGroup>();
        // The group takes input, and the show notification with ShopType::style as its value goes
        // out, only when the fade has ended.
        FadeGroup(group, 1.f, 0.4f).OnComplete([this, group] {
            SetInput(group, true);
            SendNotification(kShopShowNotification, engine::Value(static_cast<int>(ShopType::style)));
        });
    } else if (IsButton(v.btn_home, pressed)) {
        PlayPageSound(kSideButtonSound);
        SetInput(v.mainMenuCg, false);
        if (CorvaneSdk* sdk = CorvaneSdk::Instance()) {
            const UserData::Corvane& account = UserData::Corvane::Get();
            // The plugin takes its parameters as one JSON text. Its answer is just logged, and the
            // callback is tied to lifetime_, which goes when the mediator is removed.
            engine::Json parameter = {{"action", "1"},
                                      {"nickname", UserData::Get().userName},
                                      {"userId", account.sid},
                                      {"token", account.token}};
            sdk->Start(std::string(kCommunityPluginName), engine::WriteJson(parameter),
                       SdkCallback(*lifetime_, [](std::string answer) {
                           engine::Log("[MenuPageMediator.OnButtonClick] community answered: " + answer);
                       }));
        }
        // The dot is hidden by its alpha while its object stays active, so a later change of
        // colour can bring it back.
        if (auto dot = ChildOf(Ref<GameObject>(&v.btn_home->gameObject()), "Dot"))
            if (auto image = dot->GetComponent<engine::ui::Image>()) image->color = {1, 1, 1, 0};
        SetInput(v.mainMenuCg, true);
    } else if (IsButton(v.btn_helper, pressed)) {
        PlayPageSound(kSideButtonSound);
        if (CorvaneSdk* sdk = CorvaneSdk::Instance()) sdk->Helper();
    } else if (IsButton(v.btn_logout, pressed)) {
        PlayPageSound(kSideButtonSound);
        if (!ThirdPartySDK::IsAuthenticated()) return;
        if (GlobalData::Get().official) {
            if (CorvaneSdk* sdk = CorvaneSdk::Instance()) sdk->AccountCenter();
        } else if (NetMgr* net = NetMgr::Instance()) {
            net->Logout();
        }
    } else if (IsButton(v.btn_agreement, pressed)) {
        PlayPageSound(kSideButtonSound);
        OpenFadingPanel(kAgreementPanelName, UIType::Normal);
    } else if (IsButton(v.btn_dlc, pressed)) {
        PlayPageSound(kSideButtonSound);
        OpenDLCPanel();
    } else if (IsButton(v.btn_popup, pressed)) {
        OnPopupClick();
    } else if (IsButton(v.btn_quest, pressed)) {
        PlayPageSound(kSideButtonSound);
        OpenQuestAnwser(true);
    } else if (IsButton(v.btn_qaclose, pressed) || IsButton(v.btn_qaopen, pressed)) {
        PlayPageSound(kSideButtonSound);
        SetInput(v.qaCg, false);
        FadeGroup(v.qaCg, 0.f, 1.f);
        if (IsButton(v.btn_qaopen, pressed)) OpenQuestAnwser(false);
    } else if (IsButton(v.btn_mail, pressed) || IsButton(v.btn_notice, pressed)) {
        PlayPageSound(kSideButtonSound);
        SetInput(v.mainMenuCg, false);
        OpenFadingPanel(IsButton(v.btn_mail, pressed) ? kMailPanelName : kNoticePanelName, UIType::PopUp);
    } else if (IsButton(v.btn_user, pressed)) {
        PlayPageSound(kSideButtonSound);
        SetInput(v.mainMenuCg, false);
        // ClickRefused turns away a button that is not interactable, so a second tap cannot send
        // another request until something sets this flag again.
        v.btn_user->interactable = false;
        GetUserInfoC2S();
    } else if (IsButton(v.btn_cover, pressed)) {
        OnCoverClick();
    } else if (IsButton(v.btn_right, pressed) || IsButton(v.btn_left, pressed)) {
        // Arrows act only when the last move has settled; a click during a move is dropped, while
        // a swipe released then is recorded.
        if (!PageViewTakesInput() || !proxy_ || proxy_->pageMoveState != PageMove::Over) return;
        const bool next = IsButton(v.btn_right, pressed);
        PlayArrowShine(next ? v.btn_right : v.btn_left);
        if (next)
            OnPageNext();
        else
            OnPageBack();
    } else if (IsButton(v.btn_done, pressed)) {
        // The fade lasts 1 s, so the callback holds its own page reference and checks it before
        // touching the groups.
        Ref<UIMenuPage> page = page_;
        FadeGroup(v.unlockCg, 0.f, 1.f).OnComplete([this, page] {
            if (!page) return;
            SetInput(page->unlockCg, false);
            if (page->mainAnimator)
                if (auto video = ChildOf(Ref<GameObject>(&page->mainAnimator->gameObject()), "VideoPlayer"))
                    SetInput(video->GetComponent<CanvasGroup>(), false);
            if (page->enterBoard) SetInput(page->enterBoard->GetComponent<CanvasGroup>(), true);
            SendNotification(kBackToMenuNotification, engine::Value(true));
        });
    } else if (IsButton(v.btn_back, pressed)) {
        Ref<CanvasGroup> group = GroupOf(v.btn_back.get());
        if (group && !group->blocksRaycasts) return;
        auto* global = GlobalMgr::Instance();
        // menuState tells which way back is meant: from SubTitle through OnButtonBack, otherwise
        // out of the chapter map. Each way also unbinds its own escape-key action, so that the key
        // does not trigger the same step again.
        if (proxy_ && proxy_->menuState == MenuProxy::MenuStateEnum::SubTitle) {
            OnButtonBack();
            if (global) global->UnBindEscapeKey(kMenuBackAction);
        } else {
            OnButtonDownMap();
            if (global) global->UnBindEscapeKey(kDownMapBackAction);
        }
    } else if (IsButton(v.btn_ageTip, pressed)) {
        OpenAgeTipPanel(true);
    } else if (IsButton(v.btn_link, pressed)) {
        OpenLinkAddress();
    } else if (IsButton(v.btn_ageConfirm, pressed)) {
        OpenAgeTipPanel(false);
        if (proxy_ && proxy_->isFirst) SendNotification(kCloseNamingNotification);
    } else if (IsButton(v.btn_ar, pressed)) {
        if (v.baseCg) {
            v.baseCg->interactable = false;
            v.baseCg->blocksRaycasts = false;
        }
        if (LoadMgr* load = LoadMgr::Instance()) load->FadeToScene(std::string(kArSceneName));
    }
}

void MenuPageMediator::OpenFadingPanel(std::string_view panelName, UIType type) {
    auto* ui = VUIMgr::Instance();
    Ref<GameObject> panel = ui ? ui->Show(panelName, type) : Ref<GameObject>();
    Ref<CanvasGroup> group = panel ? panel->GetComponent<CanvasGroup>() : Ref<CanvasGroup>();
    if (!group) return;
    group->alpha = 0.f;
    // Rays are blocked from the start, while the panel is still invisible, so taps during the fade
    // of 1 s do not fall through to the page below. A panel without a group is shown as it is,
    // with no fade.
    group->blocksRaycasts = true;
    FadeGroup(group, 1.f, 1.f);
}

// Swipes and taps on the title surface ------------------------------------------------------------

Ref<CanvasGroup> MenuPageMediator::PageViewGroup() const { return GroupOf(page_.get()); }

bool MenuPageMediator::PageViewTakesInput() const {
    Ref<CanvasGroup> group = PageViewGroup();
    return !group || (group->alpha != 0.f && group->blocksRaycasts);
}

void MenuPageMediator::OnPointerDown(engine::ui::PointerEventData& e) {
    if (!page_ || !proxy_ || !GroupInteractable(page_->baseCg)) return;
    // OnPointerUp measures the swipe from here. The press is stored even while a page moves, so a
    // release recorded during the move has its true distance.
    proxy_->pointPress = e.position;
}

// What a release does depends on pageMoveState. Over: it acts at once. Moving: its distance and
// target are stored and the state becomes Record, to be replayed when the move ends. Record: it is
// dropped, so at most one release, the first, is kept per move.
void MenuPageMediator::OnPointerUp(engine::ui::PointerEventData& e) {
    if (!page_ || !proxy_ || !GroupInteractable(page_->baseCg) || !PageViewTakesInput()) return;
    if (proxy_->pageMoveState == PageMove::Record) return;
    const float moveX = e.position.x - proxy_->pointPress.x;
    Ref<GameObject> releasedOn = e.pointerCurrentRaycast.gameObject;
    if (proxy_->pageMoveState == PageMove::Moving) {
        proxy_->lastPointX = moveX;
        proxy_->LastPointButton = releasedOn;
        proxy_->pageMoveState = PageMove::Record;
        return;
    }
    ExecutePointUp(moveX, releasedOn);
}

// Leftward travel turns forward: a press at x = 500 released at 460 gives -40 and asks for the
// next page, while 540 gives 40 and asks for the previous one. From -20 to 20, both included, it
// is a tap, which enters the page if it hit btn_enter or something inside it.
void MenuPageMediator::ExecutePointUp(float moveX, Ref<GameObject> pointObject) {
    if (!page_ || !proxy_) return;
    if (moveX < -kSwipeTravel) return OnPageNext();
    if (moveX > kSwipeTravel) return OnPageBack();
    // The enter button's own images and caption count as the button.
    for (const engine::Transform* at = pointObject ? &pointObject->transform() : nullptr; at; at = at->parent())
        if (page_->btn_enter && at == &page_->btn_enter->transform()) return OnEnterClick();
    // Reached by a tap that missed the enter button: nothing moves, so the state is settled, and
    // an open side bar folds in.
    proxy_->pageMoveState = PageMove::Over;
    if (proxy_->popupFlag) OnPopupClick();
}

// Paging ------------------------------------------------------------------------------------------

void MenuPageMediator::OnPageNext() {
    if (!proxy_) return;
    const int before = proxy_->pageIdx;
    // The call may leave the index where it is; comparing it with the old value keeps the page
    // from playing a move onto itself.
    proxy_->PageIndexAdd();
    if (proxy_->pageIdx != before) ScrollMoveAction(false);
}

void MenuPageMediator::OnPageBack() {
    if (!proxy_) return;
    const int before = proxy_->pageIdx;
    proxy_->PageIndexSub();
    if (proxy_->pageIdx != before) ScrollMoveAction(true);
}

void MenuPageMediator::JumpToPage(int page) {
    if (!proxy_ || page == proxy_->pageIdx) return;
    const int before = proxy_->pageIdx;
    // The direction comes from the two indexes after the change, lastPageIdx being the page left:
    // from 1 to 3, 3 < 1 is false and the move runs forward; from 3 to 0 it runs back. The pages
    // between are not played.
    proxy_->PageIndexSet(page);
    // A page past either end is clamped onto the page already shown: no move.
    if (proxy_->pageIdx != before) ScrollMoveAction(proxy_->pageIdx < proxy_->lastPageIdx);
}

void MenuPageMediator::TitleButton_OnClick(engine::ui::PointerEventData& e) {
    if (!page_ || !proxy_ || !e.pointerPress) return;
    if (!GroupInteractable(page_->baseCg) || !PageViewTakesInput() || proxy_->pageMoveState != PageMove::Over) return;
    // The page number is read from the object's name by stripping each p at either end: "p3" gives
    // 3, which becomes index 2.
    std::string_view name = e.pointerPress->name();
    while (!name.empty() && name.front() == 'p') name.remove_prefix(1);
    while (!name.empty() && name.back() == 'p') name.remove_suffix(1);
    int number = 0;
    const auto [end, error] = std::from_chars(name.data(), name.data() + name.size(), number);
    // What remains must be one whole integer: "p" leaves an empty text and "p3x" stops at the x,
    // and both end with the warning and no move.
    if (error != std::errc() || end != name.data() + name.size()) {
        engine::LogWarning("[MenuPageMediator.TitleButton_OnClick] \"" + e.pointerPress->name() +
                           "\" names no title page");
        return;
    }
    JumpToPage(number - 1);
}

// The page move -----------------------------------------------------------------------------------

Ref<GameObject> MenuPageMediator::TitlePageChild(int page) const {
    // An index outside the name table gives no object instead of a read past its end; SetActive
    // accepts the empty result.
    if (!page_ || !page_->titlePage || page < 0 || page >= static_cast<int>(kTitlePageChild.size())) return {};
    return ChildOf(Ref<GameObject>(&page_->titlePage->gameObject()), kTitlePageChild[static_cast<std::size_t>(page)]);
}

Ref<GameObject> MenuPageMediator::TitleImage(int page) const {
    if (!page_ || page < 0 || page >= static_cast<int>(kTitleImageName.size())) return {};
    return ChildOf(page_->TitlePoint, kTitleImageName[static_cast<std::size_t>(page)]);
}

void MenuPageMediator::ShowKnifeEffect(bool show) {
    if (page_ && page_->titlePage) SetActive(ChildOf(Ref<GameObject>(&page_->titlePage->gameObject()), kKnifeEffectPath), show);
}

void MenuPageMediator::SetTitleFx(bool show) {
    if (!page_) return;
    SetActive(page_->fx_spread, show);
    SetActive(page_->fx_font, show);
}

// Starts one page move; pageIdx and lastPageIdx must already hold the new and the old page. The
// old title fades out for 0.5 s and then ChangeTitleBar brings in the new one, while the pages'
// own animations run from the start. The wait at the end returns the state to Over.
void MenuPageMediator::ScrollMoveAction(bool back) {
    if (!page_ || !proxy_) return;
    UIMenuPage& v = *page_;
    MenuProxy& p = *proxy_;
    // OnPopupClick toggles, so it is called only with the bar open; otherwise the move would
    // unfold it.
    if (p.popupFlag) OnPopupClick();
    ShowKnifeEffect(false);
    SetTitleFx(false);
    FadeGroup(v.greenDotCg, 0.f, 0.5f);
    DoTextBlur(p.lastPageIdx, 1.f, 0.5f);

    // A move that starts while the last one's title bar is still coming in takes the title over.
    Ref<CanvasGroup> titleGroup = v.TitlePoint ? v.TitlePoint->GetComponent<CanvasGroup>() : Ref<CanvasGroup>();
    if (auto* tweens = engine::TweenManager::Current(); tweens && v.TitlePoint) {
        tweens->KillByTarget(Ref<engine::Object>(&v.TitlePoint->transform()));
        if (titleGroup) tweens->KillByTarget(Ref<engine::Object>(titleGroup.get()));
    }
    if (v.TitlePoint) engine::DOScale(v.TitlePoint->transform(), 1.1f, 0.5f);
    FadeGroup(titleGroup, 0.f, 0.5f).OnComplete([this, back] { ChangeTitleBar(back); });

    // Both the arriving and the leaving page stay active, since each has an animation to show.
    SetMainEnable(false);
    const std::string suffix = back ? "_left" : "_right";
    // Going from page 1 to 2 plays "2_right" on layer 4 and "1_right_out" on layer 5; going back
    // from 2 to 1 plays "1_left" and "2_left_out". The suffix follows the direction for both, and
    // separate layers let them run together.
    const std::string incoming = std::to_string(p.pageIdx) + suffix;
    const std::string outgoing = std::to_string(p.lastPageIdx) + suffix + "_out";
    if (v.mainAnimator) {
        v.mainAnimator->Play(outgoing, 5, 0.f);
        v.mainAnimator->Play(incoming, 4, 0.f);
    }
    p.currentPlay = incoming;
    engine::Log("[MenuPageMediator] Scroll to \"" + p.CurrentPageName() + "\"");

    // Page 4 has no sound here: PlayIntoVoice plays its sound when the move ends.
    switch (p.pageIdx) {
        case 0: PlayPageSoundAfter(kCraftingArrivalSound, 0.5f); break;
        case 1: PlayPageSoundAfter(kExhibitionArrivalSound, 0.8f); break;
        case 2: PlayPageSoundAfter(kChallengeArrivalSound, 0.8f); break;
        case 3: PlayPageSoundAfter(kAchievementArrivalSound, 0.8f); break;
        default: break;
    }

    // Only the newest move ends the paging state.
    moveWait_.Stop();
    moveWait_ = YieldAniFinish(v.mainAnimator, incoming, [this] {
        if (!page_ || !proxy_) return;
        PlayIntoVoice();
        // The effect was hidden when the move began and returns only on an arrival at page 2.
        if (proxy_->pageIdx == 2) ShowKnifeEffect(true);
        SetInput(page_->titlePage, true);
        if (proxy_->pageMoveState == PageMove::Record) {
            // The release recorded during the move acts now; settling first keeps a replay that
            // does not move from leaving the page stuck in Record.
            proxy_->pageMoveState = PageMove::Over;
            // The replay may start a new move, which sets Moving again, so nothing may reset the
            // state after this call.
            ExecutePointUp(proxy_->lastPointX, proxy_->LastPointButton);
        } else {
            proxy_->pageMoveState = PageMove::Over;
        }
    }, 4, kPageMoveWaitTime);
    SetInput(v.titlePage, true);
    // From here on a release is recorded instead of acting. The wait tests at the end of a frame,
    // so its callback cannot set Over before this line has run.
    p.pageMoveState = PageMove::Moving;
}

// Runs when the old title has faded out, so the title can change unseen. The page is read from the
// proxy at this moment and not passed in; `back` only picks the fill origins.
void MenuPageMediator::ChangeTitleBar(bool back) {
    if (!page_ || !proxy_) return;
    UIMenuPage& v = *page_;
    const int pageIdx = proxy_->pageIdx;
    ChangeTitleText();
    // The points are named from p1 while pages count from 0: with pageIdx 1 the point p2 is
    // selected. A missing point is skipped.
    for (int i = 1; i <= 5; ++i) {
        Ref<GameObject> point = ChildOf(v.pointShow, "p" + std::to_string(i));
        if (!point) continue;
        const bool selected = i == pageIdx + 1;
        Ref<GameObject> fillObject = ChildOf(point, "Image");
        auto fill = fillObject ? fillObject->GetComponent<engine::ui::Image>() : Ref<engine::ui::Image>();
        // A quick second move takes the points over from the first.
        if (auto* tweens = engine::TweenManager::Current()) {
            tweens->KillByTarget(Ref<engine::Object>(&point->transform()));
            if (fill) tweens->KillByTarget(Ref<engine::Object>(fill.get()));
        }
        // The selected point grows to 40 × 40 and the others go to 20 × 20, starting from whatever
        // size an interrupted move left.
        if (engine::ui::AsRectTransform(&point->transform())) {
            const engine::Vector2 size = selected ? engine::Vector2{40, 40} : engine::Vector2{20, 20};
            engine::To(engine::TweenOwner(*lifetime_), [point] {
                auto* r = point ? engine::ui::AsRectTransform(&point->transform()) : nullptr;
                return r ? r->sizeDelta() : engine::Vector2{0, 0};
            }, [point](engine::Vector2 s) {
                if (auto* r = point ? engine::ui::AsRectTransform(&point->transform()) : nullptr) r->SetSizeDelta(s);
            }, size, 0.3f).SetTarget(Ref<engine::Object>(&point->transform()));
        }
        if (auto image = point->GetComponent<engine::ui::Image>()) image->sprite = selected ? v.pointSelect : v.pointNormal;
        if (fill) {
            engine::To(engine::TweenOwner(*lifetime_), [fill] { return fill ? fill->fillAmount : 0.f; },
                       [fill](float a) {
                           if (fill) fill->fillAmount = a;
                       },
                       selected ? 1.f : 0.f, 0.3f)
                .SetTarget(Ref<engine::Object>(fill.get()));
            // Filling and emptying use opposite origins, and going back swaps them: forward, the
            // selected point takes 3 and the others 1; back, it takes 1 and they take 3.
            fill->fillOrigin = back ? (selected ? 1 : 3) : (selected ? 3 : 1);
        }
    }
    DoTextBlur(pageIdx, 0.f, 0.8f);
    if (v.TitlePoint) {
        engine::DOScale(v.TitlePoint->transform(), 1.f, 0.8f);
        FadeGroup(v.TitlePoint->GetComponent<CanvasGroup>(), 1.f, 0.8f);
    }
    // The green dot and the title effects return only on page 1, and only while unlockCID has
    // entries; ScrollMoveAction hid them when the move began.
    if (pageIdx == 1 && !UserData::Get().curCraftData().unlockCID.empty()) {
        FadeGroup(v.greenDotCg, 1.f, 0.8f).SetDelay(0.2f);
        SetTitleFx(true);
    }
}

// The blur starts from the end opposite to `value`, whatever it was before: a call with 0 jumps to
// 1 and clears, one with 1 starts at 0 and blurs. The earlier tween on the image is killed first,
// so that two do not write the same factor.
void MenuPageMediator::DoTextBlur(int page, float value, float time) {
    Ref<GameObject> title = TitleImage(page);
    auto image = title ? title->GetComponent<engine::ui::Image>() : Ref<engine::ui::Image>();
    if (!image) return;
    if (auto* tweens = engine::TweenManager::Current()) tweens->KillByTarget(Ref<engine::Object>(image.get()));
    image->blurFactor = value == 0.f ? 1.f : 0.f;
    engine::To(engine::TweenOwner(*lifetime_), [image] { return image ? image->blurFactor : 0.f; },
               [image](float f) {
                   if (image) image->blurFactor = f;
               },
               value, time)
        .SetTarget(Ref<engine::Object>(image.get()));
}

void MenuPageMediator::SetMainEnable(bool singleLayer) {
    if (!proxy_) return;
    // With pageIdx 2 and lastPageIdx 1, passing false keeps children 1 and 2 active, and passing
    // true keeps 2 alone.
    for (int i = 0; i < static_cast<int>(kTitlePageChild.size()); ++i)
        SetActive(TitlePageChild(i), i == proxy_->pageIdx || (!singleLayer && i == proxy_->lastPageIdx));
}

void MenuPageMediator::PlayIntoVoice() {
    if (proxy_ && proxy_->pageIdx == 4) PlayPageSound(kSettingsArrivalSound);
}

void MenuPageMediator::PlayArrowShine(const UIMenuPage::ButtonRef& arrow) {
    if (!arrow) return;
    if (auto shine = arrow->gameObject().GetComponent<engine::ui::ShineSweep>()) shine->Play();
}

void MenuPageMediator::OpenLinkAddress() {
    if (!page_ || !page_->btn_link) return;
    engine::Transform* caption = page_->btn_link->transform().Find("Text");
    // The address is the caption of the button's Text child, so changing that text changes where
    // the link leads.
    auto text = caption ? caption->gameObject().GetComponent<engine::ui::Text>() : Ref<engine::ui::Text>();
    // The caption is content: only a web address goes to the opener, never a path or a command.
    if (text) engine::UrlOpener::OpenURL(text->text);
}

// Small helpers -----------------------------------------------------------------------------------


void MenuPageMediator::PlayPageSound(std::string_view id) {
    if (AudioMgr* audio = AudioMgr::Instance()) audio->PlaySound(id);
}

void MenuPageMediator::PlayPageSoundAfter(std::string_view id, float seconds) {
    // The delayed call outlives this function, so it keeps its own copy of the id; a string_view
    // could dangle by then.
    std::string sound(id);
    Util::DelayInvoke(engine::TweenOwner(*lifetime_), seconds, [sound] {
        if (AudioMgr* audio = AudioMgr::Instance()) audio->PlaySound(sound);
    });
}

}  // namespace game
