/*
 * Runs the result page from the end of a level to the way out. OnRegister copies the outcome from
 * the tool proxy, or else the custom one, into a WinProxy. SetPageView then lays the page out and
 * starts a timeline: SetPageState picks one of three outcomes, HandleOverState plays the stars,
 * and on a win RewardStep unlocks a piece and shows the coins. Presses arrive in OnButtonClick,
 * whose closing choices end in SetVisable, which fades the page before the chosen notification
 * goes out. Tweens, delays and tip listeners hang on lifetime_, and steps that run later check
 * page_ again.
 */
#include "menu/WinPageMediator.h"

#include <fmt/format.h>

#include <algorithm>
#include <cctype>

#include "carving/CarvingNames.h"
#include "data/GameSettingData.h"
#include "data/UserData.h"
#include "engine/mvc/Facade.h"
#include "engine/platform/Application.h"
#include "engine/tween/TweenManager.h"
#include "engine/tween/TweenShortcuts.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "framework/managers/GlobalMgr.h"
#include "framework/screens/AudioMgr.h"
#include "framework/screens/ScreenNames.h"
#include "framework/screens/UtilPopup.h"
#include "framework/screens/VUIMgr.h"
#include "menu/MenuNames.h"
#include "menu/PopupsProxy.h"

namespace game {

namespace {

using engine::Ref;
using engine::ui::CanvasGroup;

// All times are in seconds. Counted from SetPageView, SetPageState comes at 0.01 and
// HandleOverState at 1.21; a win with two stars then reaches RewardStep after 2 x 0.3 + 1, at
// about 2.81.
constexpr float kPageFadeInSeconds = 1.f;
constexpr float kVisibleFadeSeconds = 0.3f;
constexpr float kStateDelay = 0.01f;
constexpr float kOverStateDelay = 1.2f;
constexpr float kOutcomeFadeSeconds = 0.5f;
constexpr float kStarInterval = 0.3f;
constexpr float kRewardDelay = 1.f;
constexpr float kButtonFadeSeconds = 0.5f;
constexpr float kRewardFadeSeconds = 0.3f;
constexpr float kShareSetupDelay = 0.1f;
constexpr float kAchDialogDelay = 0.3f;
constexpr float kTipFadeSeconds = 0.6f;
constexpr float kTipDelay = 0.1f;

// These are child names under the page as well as outcomes: the paths to the groups, the titles
// and the active objects are all built from them.
constexpr std::string_view kOutcomeNames[] = {"Success", "Failed", "Continue"};
constexpr std::string_view kTopScoreName = "TopScore";

// The checks of a won official level, in the order they are evaluated.
const std::vector<std::string> kWinAchievements = {"X401", "X402", "X403", "X101", "X102", "X103", "X104",
                                                   "X105", "X106", "X110", "X411", "X412", "X413"};
const std::vector<std::string> kFailAchievements = {"X501", "X502"};

engine::TweenManager* Tweens() { return engine::TweenManager::Current(); }

// Both closures hold their own Ref and test it at each call, so a group that is gone reads as 0
// and is not written. The returned handle lets a caller add a delay, an id or a completion step.
engine::Tween FadeGroup(engine::Object& owner, const Ref<CanvasGroup>& group, float alpha, float seconds) {
    return engine::To(
               engine::TweenOwner(owner),
               [group] { return group ? group->alpha : 0.f; },
               [group](float a) {
                   if (group) group->alpha = a;
               },
               alpha, seconds)
        .SetTarget(group);
}

// Hiding a group takes both values, alpha for what is seen and blocksRaycasts for presses. Groups
// set to 0 and false here are brought back by a later fade, and presses return only when that fade
// completes.
void SetGroup(const Ref<CanvasGroup>& group, float alpha, bool takesClicks) {
    if (!group) return;
    group->alpha = alpha;
    group->blocksRaycasts = takesClicks;
}

void SetActive(const Ref<engine::ui::Button>& button, bool active) {
    if (button) button->gameObject().SetActive(active);
}

// An empty path means the component's own object. Any missing link, be it the component, the child
// or its Text, gives an empty Ref, so SetLabel and SetLabelSize do nothing on a template that
// lacks the label.
Ref<engine::ui::Text> TextAt(const engine::Component* from, std::string_view path) {
    if (!from) return {};
    engine::Transform* t = path.empty() ? &from->transform() : from->transform().Find(path);
    return t ? t->gameObject().GetComponent<engine::ui::Text>() : Ref<engine::ui::Text>();
}

void SetLabel(const engine::Component* from, std::string_view path, std::string text) {
    if (auto label = TextAt(from, path)) label->SetText(std::move(text));
}

void SetLabelSize(const engine::Component* from, std::string_view path, int size) {
    if (auto label = TextAt(from, path)) label->fontSize = size;
}

engine::ui::RectTransform* RectOf(const engine::Component* c) {
    return c ? engine::ui::AsRectTransform(&c->transform()) : nullptr;
}

void PlaySound(std::string_view id) {
    if (auto* audio = AudioMgr::Instance()) audio->PlaySound(id);
}

// With music switched off in the settings the volume is left alone, so neither the mute for the
// outcome nor the return to 1 touches it.
void MusicVolume(float volume) {
    if (!GameSettingData::MusicFlag()) return;
    if (auto* audio = AudioMgr::Instance()) audio->ChangeMusicVolume(volume);
}

// The cast to unsigned char is needed because std::toupper is undefined for negative values, which
// the bytes of non-ASCII text give wherever char is signed.
std::string Upper(std::string text) {
    // Only ASCII letters change: the step title of the other languages has no case.
    std::transform(text.begin(), text.end(), text.begin(),
                   [](char c) { return static_cast<char>(std::toupper(static_cast<unsigned char>(c))); });
    return text;
}

}  // namespace

std::vector<std::string> WinPageMediator::ListNotificationInterests() const {
    return {std::string(kShareClosedNotification)};
}

void WinPageMediator::HandleNotification(const engine::mvc::Notification& n) {
    if (n.name != kShareClosedNotification || !page_) return;
    // Undoes what the share press in OnButtonClick did: the flower effect comes back and the root
    // takes presses again. Without this the page would stay deaf after the share page has closed.
    if (page_->StepShowCg)
        if (engine::Transform* t = page_->StepShowCg->transform().Find("Flower/FX")) t->gameObject().SetActive(true);
    if (auto root = page_->gameObject().GetComponent<CanvasGroup>()) root->blocksRaycasts = true;
}

void WinPageMediator::OnRegister() {
    engine::mvc::Facade* facade = this->facade();
    if (!facade) return;
    proxy_ = std::make_shared<WinProxy>();
    facade->RegisterProxy(proxy_);
    proxyMenu_ = std::dynamic_pointer_cast<MenuProxy>(facade->RetrieveProxy(kMenuProxyName));
    proxyCustom_ = std::dynamic_pointer_cast<CustomProxy>(facade->RetrieveProxy(kCustomProxyName));
    proxyTool_ = std::dynamic_pointer_cast<ToolProxy>(facade->RetrieveProxy(kToolProxyName));

    page_ = viewComponent ? viewComponent->GetComponent<UIWinPage>() : Ref<UIWinPage>();
    if (!page_) {
        engine::LogError("[WinPageMediator.OnRegister] the panel has no UIWinPage");
        return;
    }
    clicks_.Bind(*page_, *this, true);
    InitView();

    WinProxy& p = *proxy_;
    GlobalMgr* global = GlobalMgr::Instance();
    // The tool proxy takes precedence when both are registered. A score of -1 means there is no
    // star rating: SetPageView hides the star row, and SetPageState may show the step count
    // instead. With neither proxy the page shows a bare win.
    if (proxyTool_) {
        p.isWin = proxyTool_->finishWin;
        p.score = proxyTool_->rateStar;
        p.jump = proxyTool_->autoJumpMap;
        p.dismiss = proxyTool_->dismissCube;
        p.perfect = proxyTool_->perfectRate;
        p.createMode = false;
        p.step = 0;
    } else if (proxyCustom_) {
        if (global) global->customStep = proxyCustom_->handleCount;
        p.isWin = proxyCustom_->finishWin;
        p.score = -1;
        p.jump = false;
        p.perfect = false;
        p.dismiss = proxyCustom_->dismissCube;
        // Create mode is the opposite of playing a community level, and it is also what results
        // when there is no GlobalMgr to ask.
        p.createMode = !(global && global->customPlayer);
        p.step = proxyCustom_->handleCount;
    } else {
        p.isWin = true;
        p.score = -1;
        p.step = 0;
        p.jump = p.dismiss = p.perfect = p.createMode = false;
    }
    // Must come last, since the layout and the texture index are derived from the isWin, dismiss
    // and score values copied above.
    SetPageView();
}

void WinPageMediator::OnRemove() {
    clicks_.Unbind();
    // Tweens, the delayed share step and the tip listeners capture this mediator, so the object
    // they are tied to is dropped with the page. A fresh one takes its place because other methods
    // dereference lifetime_ without a test.
    lifetime_ = std::make_unique<engine::Object>();
    if (engine::mvc::Facade* facade = this->facade()) facade->RemoveProxy(std::string(kWinProxyName));
}

bool WinPageMediator::Community() const {
    const GlobalMgr* global = GlobalMgr::Instance();
    return proxyCustom_ && global && global->customPlayer;
}

engine::Ref<engine::GameObject> WinPageMediator::Find(std::string_view path) const {
    if (!page_) return {};
    engine::Transform* t = page_->transform().Find(path);
    return t ? Ref<engine::GameObject>(&t->gameObject()) : Ref<engine::GameObject>();
}

engine::Ref<CanvasGroup> WinPageMediator::GroupAt(std::string_view path) const {
    auto go = Find(path);
    return go ? go->GetComponent<CanvasGroup>() : Ref<CanvasGroup>();
}

void WinPageMediator::SetOutcomeClicks(bool take) {
    for (std::string_view name : kOutcomeNames)
        if (auto group = GroupAt(name)) group->blocksRaycasts = take;
}

// Returns a sender instead of sending, so that it can run after the page has faded. It captures
// the facade pointer and its own copy of the name, and nothing of this mediator.
std::function<void()> WinPageMediator::Send(std::string_view notification) {
    engine::mvc::Facade* facade = this->facade();
    return [facade, name = std::string(notification)] {
        if (facade) facade->SendNotification(name);
    };
}

void WinPageMediator::InitView() {
    // The root turns transparent at once, so the page is not seen at full strength before the fade
    // takes hold.
    if (auto root = page_->gameObject().GetComponent<CanvasGroup>()) {
        root->alpha = 0.f;
        FadeGroup(*lifetime_, root, 1.f, kPageFadeInSeconds);
    }
    for (const auto& area : page_->aeraTip) {
        if (!area) continue;
        auto& listener = PointerEventListener::Get(*area);
        // The area itself tells its star: the event names the pressed object only once the
        // press has been handed out.
        listener.SetOnDown(*lifetime_, [this, area](engine::ui::PointerEventData&) { OnTipDown(area); });
        listener.SetOnUp(*lifetime_, [this](engine::ui::PointerEventData&) { OnTipUp(); });
    }
}

void WinPageMediator::SetPageView() {
    WinProxy& p = *proxy_;
    p.shadowBlur = 100.f;
    p.backAlpha = 1.f;
    // The same three-way split as in SetPageState: 1 for Success, 2 for Failed (a loss with
    // dismiss set) and 3 for Continue. A win ignores dismiss.
    p.texIndex = p.isWin ? 1 : (p.dismiss ? 2 : 3);

    if (page_->btn_sharePanel) {
        const bool iPhone = engine::Application::platform() == engine::RuntimePlatform::IPhonePlayer;
        // The button has two looks, and exactly one is on: the child "Image" on an iPhone, the
        // button's own Image component elsewhere.
        if (engine::Transform* image = page_->btn_sharePanel->transform().Find("Image"))
            image->gameObject().SetActive(iPhone);
        if (auto own = page_->btn_sharePanel->gameObject().GetComponent<engine::ui::Image>()) own->SetEnabled(!iPhone);
    }

    if (proxyMenu_) {
        InitLabelView();
        // When the reward is known already, its item is made active but transparent here, which
        // leaves RewardStep only the text, the size and the fade.
        if (proxyMenu_->getCost > 0) {
            for (const auto& group : {page_->mapItemCg, page_->remainCg}) {
                if (!group) continue;
                group->alpha = 0.f;
                group->gameObject().SetActive(true);
            }
        }
    }

    if (p.isWin) {
        // Toggle i is lit while i is below the score: a score of 2 lights 0 and 1 and leaves 2
        // dark. A score of 0 keeps the row with three dark stars, while -1 hides the whole row.
        for (int i = 0; i < 3; ++i)
            if (auto star = Find(fmt::format("{}/{}/Toggle", kTopScoreName, i))) star->SetActive(i < p.score);
        if (auto top = Find(kTopScoreName)) top->SetActive(p.score >= 0);
    } else if (auto top = Find(kTopScoreName)) {
        top->SetActive(false);
    }

    SetVisable(true);
    // The outcome's fade of 0.5 s, started by SetPageState, fits inside the 1.2 s wait, so the
    // outcome is fully visible before HandleOverState plays the first star.
    engine::Sequence timeline = engine::CreateSequence(*lifetime_);
    timeline.AppendInterval(kStateDelay);
    timeline.AppendCallback([this] { SetPageState(); });
    timeline.AppendInterval(kOverStateDelay);
    timeline.AppendCallback([this] { HandleOverState(); });
}

void WinPageMediator::InitLabelView() {
    const UIWinPage* page = page_.get();
    SetLabel(page->failTipCg.get(), "Text", Util::Words("G_142"));
    SetLabel(page->btn_finishWin.get(), "Text", Util::Words("G_29"));
    SetLabel(page->btn_finishFaild.get(), "Text", Util::Words("G_30"));
    SetLabel(page->btn_customModify.get(), "Text", Util::Words("G_30"));
    SetLabel(page->btn_customClose.get(), "Text", Util::Words("G_133"));
    SetLabel(page->btn_continueFaild.get(), "Text", Util::Words("G_31"));
    SetLabel(page->btn_backFixS.get(), "Text", Util::Words("G_78"));
    SetLabel(page->btn_backFixF.get(), "Text", Util::Words("G_78"));
    SetLabel(page->btn_rotateFix.get(), "Text", Util::Words("G_79"));
    SetLabel(page->btn_setRiddle.get(), "Text", Util::Words("G_74"));
    const std::string stars[] = {Util::Words("G_32"), Util::Words("G_33"), Util::Words("G_34")};
    for (int i = 0; i < 3; ++i) {
        SetLabel(page, fmt::format("{}/{}/Text", kTopScoreName, i), stars[i]);
        SetLabel(page, fmt::format("{}/{}/Toggle/Text", kTopScoreName, i), stars[i]);
    }

    // Title art: Chinese art in Title to Title3, the Latin title in Title4.
    const bool chinese = GameSettingData::IsChineseLanguage();
    // This case goes with the "Success2" animation that SetPageState plays for a Chinese win
    // without the tool proxy: all five static Success titles are off. Continue still shows Title
    // to Title3 and hides Title4.
    if (chinese && !proxyTool_) {
        for (int i = 0; i <= 4; ++i) {
            const std::string title = i == 0 ? "Title" : fmt::format("Title{}", i);
            if (auto t = Find(fmt::format("Success/TopObj/{}", title))) t->SetActive(false);
            if (auto t = Find(fmt::format("Continue/TopObj/{}", title))) t->SetActive(i < 4);
        }
    } else {
        for (std::string_view outcome : kOutcomeNames)
            for (int i = 0; i <= 4; ++i) {
                const std::string title = i == 0 ? "Title" : fmt::format("Title{}", i);
                // An index below 4 shows in Chinese, index 4 in the other languages: in English,
                // Title to Title3 go off and Title4 comes on.
                if (auto t = Find(fmt::format("{}/TopObj/{}", outcome, title))) t->SetActive(i < 4 ? chinese : !chinese);
            }
    }

    // The first size is for the buttons, the second for the star captions. English shrinks the
    // buttons to 50 and Japanese the captions to 30; every other language uses 55 and 40.
    switch (GameSettingData::LanguageValue()) {
        case engine::SystemLanguage::English: SetFontSize(50, 40); break;
        case engine::SystemLanguage::Japanese: SetFontSize(55, 30); break;
        default: SetFontSize(55, 40); break;
    }
}

void WinPageMediator::SetFontSize(int buttonSize, int scoreSize) {
    const UIWinPage* page = page_.get();
    for (const auto& button : {page->btn_finishWin, page->btn_finishFaild, page->btn_continueFaild, page->btn_backFixF,
                               page->btn_backFixS, page->btn_rotateFix})
        SetLabelSize(button.get(), "Text", buttonSize);
    // This label is sized apart from the others: with longTextFlag set it is held at 40, whatever
    // size the language asked for.
    SetLabelSize(page->btn_setRiddle.get(), "Text", UserData::Get().longTextFlag ? 40 : buttonSize);
    for (int i = 0; i < 3; ++i) {
        SetLabelSize(page, fmt::format("{}/{}/Text", kTopScoreName, i), scoreSize);
        SetLabelSize(page, fmt::format("{}/{}/Toggle/Text", kTopScoreName, i), scoreSize);
    }
}

void WinPageMediator::SetPageState() {
    if (!page_) return;
    WinProxy& p = *proxy_;
    UIWinPage& page = *page_;
    // The outcome groups start transparent but do take clicks. Early presses are held back one
    // level lower, by the button row that buttonCg names.
    for (std::string_view name : kOutcomeNames) SetGroup(GroupAt(name), 0.f, true);
    if (auto top = GroupAt(kTopScoreName)) top->alpha = 0.f;

    // With a win both flags are false, so exactly one of the three outcome objects is active in
    // every case.
    const bool failed = !p.isWin && p.dismiss;
    const bool continued = !p.isWin && !p.dismiss;
    if (auto g = Find("Success")) g->SetActive(p.isWin);
    if (auto g = Find("Failed")) g->SetActive(failed);
    if (auto g = Find("Continue")) g->SetActive(continued);

    const GlobalMgr* global = GlobalMgr::Instance();
    const bool community = Community();
    SetActive(page.btn_backFixS, p.createMode);
    SetActive(page.btn_setRiddle, p.createMode);
    SetActive(page.btn_sharePanel, !p.createMode);
    SetActive(page.btn_continueFaild, true);
    if (community) {
        SetActive(page.btn_customModify, true);
        SetActive(page.btn_customClose, true);
        SetActive(page.btn_restartFaild, false);
        SetActive(page.btn_finishFaild, false);
    } else {
        SetActive(page.btn_restartFaild, !p.createMode);
        SetActive(page.btn_finishFaild, !p.createMode);
    }
    SetActive(page.btn_finishWin, !p.createMode);
    // Active, but unseen and deaf for now. RewardStep fades the button in, and since that step
    // runs only on a win, the button stays unseen after a loss.
    if (!p.createMode && page.btn_sharePanel)
        SetGroup(page.btn_sharePanel->gameObject().GetComponent<CanvasGroup>(), 0.f, false);

    // OnButtonClick sets customSupport when the like is pressed, so a page opened while the flag
    // is still set does not offer the button again.
    const bool liked = global && global->customSupport;
    SetActive(page.btn_support, community && !liked);
    if (!liked && page.btn_support) SetGroup(page.btn_support->gameObject().GetComponent<CanvasGroup>(), 0.f, false);

    if (proxyMenu_) {
        if (page.StepShowCg) {
            // Only a player-made level has a step count: without a carving page's state the page
            // shows a bare win, with no count of 0.
            page.StepShowCg->gameObject().SetActive(proxyCustom_ && p.score == -1 && p.isWin && !p.createMode);
            SetLabel(page.StepShowCg.get(), "Title", Upper(Util::Words("G_81")));
            SetLabel(page.StepShowCg.get(), "Text", std::to_string(p.step));
        }
        // Silences the music under the outcome's sound. SetVisable(true) put the volume at 1 just
        // before, so this has to run after it; the closing call of SetVisable raises it again.
        MusicVolume(0.f);
    }

    Ref<CanvasGroup> outcome;
    if (p.isWin) {
        const std::string language = GameSettingData::Language();
        const bool chineseArt = !proxyTool_ && (language == "Chinese" || language == "ChineseTraditional");
        if (page.winAnimator) page.winAnimator->Play(chineseArt ? "Success2" : "Success", 0);
        PlaySound(kWinSuccessSound);
        outcome = GroupAt("Success");
        p.buttonCg = page.successCg;
    } else if (failed) {
        // A score of -1 marks a level without a star rating, and losing such a level checks no
        // achievements.
        if (p.score != -1 && proxyMenu_) proxyMenu_->CheckAchievement(false, false, kFailAchievements);
        SendNotification(kTipErrorNotification);
        if (page.winAnimator) page.winAnimator->Play("Failed", 0);
        PlaySound(kWinFailedSound);
        outcome = GroupAt("Failed");
        p.buttonCg = page.failedCg;
    } else {
        if (page.winAnimator) page.winAnimator->Play("Continue", 0);
        outcome = GroupAt("Continue");
        p.buttonCg = page.continueCg;
        PlaySound(kWinContinueSound);
    }
    if (!page_) return;  // a receiver of the notification took the page away
    if (outcome) FadeGroup(*lifetime_, outcome, 1.f, kOutcomeFadeSeconds);
    // The row that matches the outcome waits unseen and deaf until HandleOverState fades it in,
    // after the stars and the reward.
    SetGroup(p.buttonCg, 0.f, false);
    if (auto top = GroupAt(kTopScoreName)) FadeGroup(*lifetime_, top, 1.f, kOutcomeFadeSeconds);
}

void WinPageMediator::HandleOverState() {
    if (!page_) return;
    WinProxy& p = *proxy_;
    engine::Sequence timeline = engine::CreateSequence(*lifetime_);
    if (p.isWin) {
        // Stars play one by one on the animator's layers from 1 up. A score of 2 plays layers 1
        // and 2, 0.3 s apart, and RewardStep follows at 0.6 + 1 = 1.6 s; a score of -1 plays none
        // and waits just 1 s. Each callback captures its own k because layer has moved on, and is
        // out of scope, by the time it runs.
        int layer = 0;
        for (int i = 0; i < 3; ++i) {
            if (i >= p.score) continue;
            const int k = ++layer;
            timeline.AppendCallback([this, k] {
                PlaySound(kWinStarSound);
                if (page_ && page_->winAnimator) page_->winAnimator->Play("Show", k);
            });
            timeline.AppendInterval(kStarInterval);
        }
        timeline.AppendInterval(kRewardDelay);
        timeline.AppendCallback([this] { RewardStep(); });
    }
    // Comes straight away after a loss and after RewardStep on a win, so the player cannot leave
    // by these buttons before the unlock and the save are done.
    timeline.AppendCallback([this] {
        if (!page_) return;
        if (page_->failTipCg)
            if (auto* rect = RectOf(page_->failTipCg.get())) {
                // The label's width plus 60 sets the tip's width at a fixed height of 60: a label
                // 240 wide gives 300 by 60. Without a label the tip is 60 by 60.
                auto label = TextAt(page_->failTipCg.get(), "Text");
                rect->SetSizeDelta({(label ? label->preferredWidth() : 0.f) + 60.f, 60.f});
            }
        const Ref<CanvasGroup> buttons = proxy_->buttonCg;
        if (!buttons) return;
        // Presses are let in only when the fade has ended, so a half-visible button cannot be hit.
        FadeGroup(*lifetime_, buttons, 1.f, kButtonFadeSeconds).OnComplete([buttons] {
            if (buttons) buttons->blocksRaycasts = true;
        });
    });
}

void WinPageMediator::RewardStep() {
    if (!page_) return;
    UIWinPage& page = *page_;
    WinProxy& p = *proxy_;
    const GlobalMgr* global = GlobalMgr::Instance();
    if (proxyTool_ && proxyMenu_) {
        proxyMenu_->CheckAchievement(p.score < 3, false, kWinAchievements);
        UserData& user = UserData::Get();
        const int chapter = user.mapId;
        CraftData& set = user.curCraftData();
        // A chapter finished with all stars unlocks the piece numbered one above it: mapId 3 gives
        // piece 4.
        const int piece = chapter + 1;
        // The main set's first chapter has no piece of its own to unlock; every chapter of the
        // expansion, its first included, has one.
        const bool hasPiece = chapter != 0 || user.saveData.dlcType != 0;
        // totalUnlockCID is the record that makes the unlock happen once: replaying the chapter
        // finds the piece there and skips the dialog and the save.
        if (hasPiece && UserData::AllStarFinish(chapter) &&
            std::find(set.totalUnlockCID.begin(), set.totalUnlockCID.end(), piece) == set.totalUnlockCID.end()) {
            set.totalUnlockCID.push_back(piece);
            if (std::find(set.unlockCID.begin(), set.unlockCID.end(), piece) == set.unlockCID.end())
                set.unlockCID.push_back(piece);
            // The oldest waiting piece stays first: with 2 already in unlockCID, adding 4 gives 2,
            // 4 and curCollectId is 2. front is valid here because the list holds at least this
            // piece.
            set.curCollectId = set.unlockCID.front();
            proxyMenu_->AppendToDialog("#" + Util::Words("G_104"));
            UserData::SaveGameData();
        }
    }
    if (global && global->customPlayer && proxyMenu_) {
        auto popups = facade() ? std::dynamic_pointer_cast<PopupsProxy>(facade()->RetrieveProxy(kPopupsProxyName))
                               : std::shared_ptr<PopupsProxy>();
        // For a community level the amount is replaced, not added to, so anything left in getCost
        // is dropped. Without a popup proxy it becomes 0 and the block below shows nothing.
        proxyMenu_->getCost = popups ? popups->FirstPassReward() : 0;
    }
    if (proxyMenu_ && proxyMenu_->getCost > 0 && page.mapItemCg) {
        const bool official = Official();
        // A community level's coins are only known here, after the page was laid out: its item
        // is shown now, or the coins would fade in on an item nobody sees.
        if (!page.mapItemCg->gameObject().activeSelf()) {
            page.mapItemCg->alpha = 0.f;
            page.mapItemCg->gameObject().SetActive(true);
        }
        if (engine::Transform* suffix = page.mapItemCg->transform().Find("Suf")) {
            suffix->gameObject().SetActive(!official);
            SetLabel(page.mapItemCg.get(), "Suf", Util::Words("G_330"));
        }
        if (auto* rect = RectOf(page.mapItemCg.get())) rect->SetSizeDelta({official ? 200.f : 400.f, 100.f});
        SetLabel(page.mapItemCg.get(), "Num", fmt::format("+ {}", proxyMenu_->getCost));
        FadeGroup(*lifetime_, page.mapItemCg, 1.f, kRewardFadeSeconds);
        // Used up once shown. SetPageView and the test above both act on an amount over 0, so a
        // value left here would count again for the next result page.
        proxyMenu_->getCost = 0;
    }
    if (page.remainCg) {
        page.remainCg->alpha = 0.f;
        page.remainCg->gameObject().SetActive(false);
    }
    // Passes over what SetPageState left inactive: the share button in create mode, and the
    // support button outside a community level or once liked.
    for (const auto& button : {page.btn_sharePanel, page.btn_support}) {
        if (!button || !button->gameObject().activeSelf()) continue;
        const Ref<CanvasGroup> group = button->gameObject().GetComponent<CanvasGroup>();
        if (!group) continue;
        FadeGroup(*lifetime_, group, 1.f, kRewardFadeSeconds).OnComplete([group] {
            if (group) group->blocksRaycasts = true;
        });
    }
}

void WinPageMediator::OnTipDown(const engine::Ref<engine::GameObject>& area) {
    if (!page_ || !page_->tipCg || !area) return;
    engine::TweenManager* tweens = Tweens();
    if (!tweens) return;
    // Both tip fades share one id. Stopping the running one first keeps a fade-out from pulling
    // the alpha down against the new fade-in.
    tweens->Kill(kTopTipTweenId);
    const std::string& name = area->name();
    // The object's name is its star index, so only "0", "1" and "2" are taken; "1" gives n = 1 and
    // the text "G_115".
    if (name.size() != 1 || name[0] < '0' || name[0] > '2') return;
    const int n = name[0] - '0';
    auto* tipRect = RectOf(page_->tipCg.get());
    if (const auto* areaRect = engine::ui::AsRectTransform(&area->transform()); tipRect && areaRect)
        tipRect->SetAnchoredPosition(areaRect->anchoredPosition());
    const Ref<engine::ui::Text> label = TextAt(page_->tipCg.get(), "Text");
    if (label) {
        // The keys "G_114" … "G_116", written out so that the content check sees them.
        label->SetText(n == 0 ? Util::Words("G_114") : n == 1 ? Util::Words("G_115") : Util::Words("G_116"));
        // The height is read after the new text is set. A text less than 45 high is centred, a
        // taller one starts at the upper left.
        label->alignment = label->preferredHeight() < 45.f ? engine::TextAnchor::MiddleCenter : engine::TextAnchor::UpperLeft;
    }
    const Ref<CanvasGroup> tip = page_->tipCg;
    FadeGroup(*lifetime_, tip, 1.f, kTipFadeSeconds)
        .SetDelay(kTipDelay)
        .SetId(std::string(kTopTipTweenId))
        .OnStart([tip, label] {
            // The bubble is sized when the fade starts, after its delay, from the height the label
            // has by then: 80 gives 500 by 180.
            if (auto* rect = RectOf(tip.get())) rect->SetSizeDelta({500.f, (label ? label->preferredHeight() : 0.f) + 100.f});
        });
}

void WinPageMediator::OnTipUp() {
    if (!page_ || !page_->tipCg) return;
    // A press released within the 0.1 s delay is stopped here before its fade-in begins, so a
    // quick tap does not flash the bubble.
    if (engine::TweenManager* tweens = Tweens()) tweens->Kill(kTopTipTweenId);
    FadeGroup(*lifetime_, page_->tipCg, 0.f, kTipFadeSeconds).SetId(std::string(kTopTipTweenId));
}

void WinPageMediator::OnButtonClick(engine::ui::Button& pressed) {
    // closing_ lets one closing press through. A second press during the fade would otherwise
    // start another fade and send a second notification. Presses are also dropped while the help
    // sequence's tween runs.
    if (!page_ || closing_) return;
    if (engine::TweenManager* tweens = Tweens(); tweens && tweens->IsTweening(kHelpSequenceTween)) return;
    UIWinPage& page = *page_;
    const auto is = [&pressed](const UIWinPage::ButtonRef& button) { return button.get() == &pressed; };

    // Liking and sharing leave the page open, so both branches return before closing_ is set.
    if (is(page.btn_support)) {
        PlaySound(kWinLikeSound);
        if (GlobalMgr* global = GlobalMgr::Instance()) global->customSupport = true;
        if (engine::Transform* like = pressed.transform().Find("Like"))
            if (auto animator = like->gameObject().GetComponent<engine::Animator>()) animator->Play("Play", 0);
        return;
    }
    if (is(page.btn_sharePanel)) {
        // The page gives up its presses to the share page until that page says it closed; a
        // build without a share page must not leave the player on a page that takes no press.
        if (!FindScreen(kSharePanelName)) {
            engine::LogWarning("[WinPageMediator.OnButtonClick] there is no share page to open");
            return;
        }
        if (auto root = page.gameObject().GetComponent<CanvasGroup>()) root->blocksRaycasts = false;
        if (page.StepShowCg)
            if (engine::Transform* fx = page.StepShowCg->transform().Find("Flower/FX")) fx->gameObject().SetActive(false);
        if (page.mapItemCg) page.mapItemCg->gameObject().SetActive(false);
        // Remembers whether the group was on, because it is switched off for the share page and
        // must come back as it was, not always visible.
        const bool remain = page.remainCg && page.remainCg->gameObject().activeSelf();
        if (page.remainCg) page.remainCg->gameObject().SetActive(false);
        if (VUIMgr* ui = VUIMgr::Instance()) ui->Show(kSharePanelName, UIType::PopUp);
        auto send = Send(kShareToolSetupNotification);
        // The share page is shown first and gets its setup notification 0.1 s later. The groups
        // hidden above stay off until that notification has been sent.
        Util::DelayInvoke(*lifetime_, kShareSetupDelay, [this, send, remain] {
            send();
            if (!page_) return;
            if (page_->mapItemCg) page_->mapItemCg->gameObject().SetActive(true);
            if (page_->remainCg) page_->remainCg->gameObject().SetActive(remain);
        });
        return;
    }

    // The choice is only recorded here, as a sender. SetVisable runs it once the fade is over, so
    // the receivers do not act while the page is still on show.
    std::function<void()> action;
    if (is(page.btn_continueFaild) || is(page.btn_backFixF) || is(page.btn_backFixS) || is(page.btn_finishFaild) ||
        is(page.btn_customModify)) {
        action = Send(kBackToFixNotification);
    } else if (is(page.btn_finishWin)) {
        action = Send(kBackToMenuNotification);
    } else if (is(page.btn_customClose)) {
        action = Send(kBackToMenuNotification);
    } else if (is(page.btn_restartFaild)) {
        action = Send(kRestToFixNotification);
    } else if (is(page.btn_rotateFix)) {
        action = Send(kBackToRotateNotification);
    } else if (is(page.btn_setRiddle)) {
        action = Send(kSetRiddleNotification);
    } else {
        return;
    }
    closing_ = true;
    SetOutcomeClicks(false);
    // Reverses the values 100 and 1 that SetPageView gave these two fields on opening.
    proxy_->shadowBlur = 1.f;
    proxy_->backAlpha = 0.f;
    PlaySound(kWinCloseSound);
    // Both buttons lead to the menu but leave different pages, so each releases its own escape-key
    // action. The level-pass notification goes out at once, ahead of the back-to-menu one, which
    // waits for the fade.
    if (is(page.btn_finishWin)) {
        if (GlobalMgr* global = GlobalMgr::Instance()) global->UnBindEscapeKey(kToolBackAction);
        SendNotification(kLevelPassNotification);
    } else if (is(page.btn_customClose)) {
        if (GlobalMgr* global = GlobalMgr::Instance()) global->UnBindEscapeKey(kCustomBackAction);
    }
    SetVisable(false, std::move(action));
}

void WinPageMediator::SetVisable(bool visible, std::function<void()> action) {
    if (!page_) return;
    // Runs on opening as well as on closing; on opening, SetPageState mutes the music again 0.01 s
    // later.
    if (proxyMenu_) MusicVolume(1.f);
    const Ref<CanvasGroup> root = page_->gameObject().GetComponent<CanvasGroup>();
    if (!root) return;
    if (visible) {
        FadeGroup(*lifetime_, root, 1.f, kVisibleFadeSeconds);
        return;
    }
    engine::mvc::Facade* facade = this->facade();
    // Closing the panel may make the facade let go of this mediator while the callback is still
    // running. keepAlive holds it until the callback is released, and menu is a copy so that the
    // callback does not read members.
    std::shared_ptr<engine::mvc::Mediator> keepAlive = facade ? facade->RetrieveMediator(MediatorName()) : nullptr;
    std::shared_ptr<MenuProxy> menu = proxyMenu_;
    // The order after the 0.3 s fade is fixed: the panel is told to close, then the chosen
    // notification is sent, and last the achievement dialog is asked for with a further 0.3 s
    // delay.
    FadeGroup(*lifetime_, root, 0.f, kVisibleFadeSeconds)
        .OnComplete([keepAlive, menu, action = std::move(action)] {
            if (VUIMgr* ui = VUIMgr::Instance()) ui->Close(kWinPanelName);
            if (action) action();
            if (menu) menu->ShowAchDialogLater(kAchDialogDelay);
        });
}

}  // namespace game
