// Entering a title page: the chapter list (with the first Crafting show of a save), the showroom
// scene, the panels of the bridge scene; and the way back to the title pages.
#include <charconv>
#include <string>
#include <vector>

#include "data/GameConfigs.h"
#include "data/GlobalData.h"
#include "data/UserData.h"
#include "engine/anim/ClipPlayer.h"
#include "engine/app/AppContext.h"
#include "engine/log/Log.h"
#include "engine/loop/Task.h"
#include "engine/scene/SceneManager.h"
#include "engine/tween/TweenManager.h"
#include "engine/tween/TweenShortcuts.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "fmt/format.h"
#include "framework/managers/GlobalMgr.h"
#include "framework/managers/ResMgr.h"
#include "framework/screens/AudioMgr.h"
#include "framework/screens/UtilPopup.h"
#include "framework/screens/VUIMgr.h"
#include "framework/util/MethodExtendValue.h"
#include "menu/ChapterContent.h"
#include "menu/MenuPageMediator.h"
#include "menu/MenuPageWidgets.h"
#include "menu/MenuTitleNames.h"
#include "net/ThirdSDKAnalytics.h"

namespace game {

using engine::GameObject;
using engine::Ref;
using engine::ui::CanvasGroup;
using PageMove = MenuProxy::PageMoveEnum;

namespace {

using menu_page::SetInput;
using menu_page::GroupOf;

// The chapter list's container stands here before and after the first show; the show first
// brings the list's far end to the middle of the page.
constexpr float kListRestX = -2500.f;
// The far-end target is half the width of the page's parent minus this value. With a parent 1920
// wide the half is 960, so the container travels from -2500 to 960 - 1835 = -875.
constexpr float kListShowEndX = 1835.f;
constexpr float kListShowTravel = 8.f;
// The first leg ends at 8, so the list rests for 2.5 before going back. The return also takes
// kListShowTravel, which puts its end at 10.5 + 8 = 18.5, the value of kListShowEnd; change these
// three together.
constexpr float kListShowReturnAt = 10.5f;
constexpr float kListShowEnd = 18.5f;

void SetAlpha(const Ref<CanvasGroup>& group, float alpha) {
    if (group) group->alpha = alpha;
}
void SetActive(const engine::Component* widget, bool active) {
    if (widget) widget->gameObject().SetActive(active);
}
void ShowChild(const Ref<GameObject>& root, const std::string& path, bool show) {
    // A missing root or child is skipped silently, so a style that lacks one of the paths costs
    // nothing but also leaves no trace in the log.
    if (!root) return;
    if (engine::Transform* at = root->transform().Find(path)) at->gameObject().SetActive(show);
}

// The questionnaire tip is offered at the Crafting entry when the quiz text's second number is 1.
bool QuizOffersTip() {
    const engine::Json& quiz = GlobalData::Get().loginData.quiz;
    if (!quiz.is_string()) return false;
    const std::string& text = quiz.get_ref<const std::string&>();
    const std::size_t first = text.find(',');
    if (first == std::string::npos) return false;
    // For the text "3,1,5" the commas are at 1 and 3, so the field is substr(2, 3 - 1 - 1), which
    // is "1". Without a second comma the field runs to the end of the text, so "3,1" gives the
    // same answer.
    const std::size_t second = text.find(',', first + 1);
    const std::string_view field = std::string_view(text).substr(first + 1, second == std::string::npos
                                                                                  ? std::string::npos
                                                                                  : second - first - 1);
    int value = 0;
    // The number must fill the whole field: from_chars skips no spaces, so " 1" fails outright,
    // and "1x" is rejected because end stops before the x. An empty field is an error too.
    const auto [end, error] = std::from_chars(field.data(), field.data() + field.size(), value);
    return error == std::errc() && end == field.data() + field.size() && value == 1;
}

engine::Ref<GameObject> FindInScene(std::string_view sceneName, std::string_view objectName) {
    auto* scenes = engine::SceneManager::Current();
    if (!scenes) return {};
    // Roots are tried in order, each by its own name first and then through Find below it; the
    // first hit wins. No scene manager or no match gives an empty Ref, which callers must test.
    for (const Ref<GameObject>& root : scenes->GetRootObjects(sceneName)) {
        if (!root) continue;
        if (root->name() == objectName) return root;
        if (engine::Transform* at = root->transform().Find(objectName)) return Ref<GameObject>(&at->gameObject());
    }
    return {};
}

}  // namespace

int MenuPageMediator::ServerSwitch(std::string_view key) {
    return MethodExtend::TryGetInt(GlobalData::Get().loginData.global, key);
}

std::string MenuPageMediator::ServerText(std::string_view key) {
    // A switch written as a number reads as its digits.
    const engine::Json& global = GlobalData::Get().loginData.global;
    // A key that is absent, or whose value is neither a string nor an integer, reads as empty
    // text, so a caller cannot tell it from a switch that is set to an empty string.
    if (!global.is_object()) return {};
    auto it = global.find(key);
    if (it == global.end()) return {};
    if (it->is_string()) return it->get<std::string>();
    if (it->is_number_integer()) return std::to_string(it->get<std::int64_t>());
    return {};
}

void MenuPageMediator::LoadContentBundle(std::function<void()> then) {
    ResMgr* res = ResMgr::Instance();
    GlobalMgr* global = GlobalMgr::Instance();
    if (!res || !global) return;
    // The continuation runs from the load's callback and receives nothing about the bundle. It
    // usually captures a raw mediator pointer, which is why the request is tied to lifetime_.
    res->LoadBundleAsync(ResMgr::DLCRuntimeName(global->dlcType), engine::OwnerToken(*lifetime_),
                         [then = std::move(then)](const ResMgr::BundlePtr&) { then(); });
}

// The entry ---------------------------------------------------------------------------------------

void MenuPageMediator::OnEnterClick() {
    if (!page_ || !proxy_) return;
    UIMenuPage& v = *page_;
    MenuProxy& p = *proxy_;
    if (p.popupFlag) OnPopupClick();
    p.pageMoveState = PageMove::Over;
    // Title input goes off before any loading starts, so a second click cannot start another
    // entry. Paths that end up on the title pages again have to switch it back on, as the refusal
    // below, the failed loads and BackToTitleEnd do.
    SetInput(v.titlePage, false);
    // Puts the page's incoming animation at its end; before the first move there is none.
    if (v.mainAnimator && !p.currentPlay.empty()) v.mainAnimator->CrossFade(p.currentPlay, 0.1f, 4, 1.f);
    engine::Log("[MenuPageMediator] Click into \"" + p.CurrentPageName() + "\"");
    ThirdSDKAnalytics::PageEnd("MenuPage");
    ThirdSDKAnalytics::PageBegin(p.CurrentPageName());
    GlobalMgr* global = GlobalMgr::Instance();
    // The back key stays paused while the entry runs. The chapter list resumes it once its entry
    // or first show is over; the refusal, the failed loads and BackToTitleEnd resume it through
    // the same TryResumeEscapeKey.
    if (global) global->PauseEscapeKey();

    switch (p.pageIdx) {
        case 0:
            SetMainEnable(true);
            ChangeStyleScroller(UserData::Get().saveData.dlcType);
            if (global) global->BindEscapeKey(std::string(kMenuBackAction), *lifetime_, [this] { OnButtonBack(); });
            LoadContentBundle([this] { CraftingEntry(); });
            break;
        case 1:
            // The chapter list's groups are made transparent for the showroom; BackToTitleEnd sets
            // both alphas back to 1.
            SetAlpha(v.levelPage, 0.f);
            SetTitleFx(false);
            SetAlpha(v.scrollTop, 0.f);
            LoadContentBundle([this] { LoadScene(); });
            break;
        case 2: {
            bool refused = false;
            std::string refusal;
            // The gate reads the first craft set, not the current one, and an empty list counts as
            // chapter index 0. With switch "7" at 3, an index of 2 is refused with the G_320 text
            // and an index of 3 gets in. Switch "19" at 0 refuses first, whatever the progress,
            // with the server's own text.
            const auto& sets = UserData::Get().saveData.craftData;
            if (ServerSwitch("19") == 0) {
                refused = true;
                refusal = ServerText("20");
            } else if ((sets.empty() ? 0 : sets.front().mainTitleIdx) < ServerSwitch("7")) {
                refused = true;
                refusal = Util::Words("G_320");
            }
            if (refused) {
                Util::ShowPointPanel(refusal, true, true, true, 3.f, true);
                SetInput(v.titlePage, true);
                // The page stays on the title pages: the back key and the quit dialog work again.
                TryResumeEscapeKey();
                return;
            }
            LoadContentBundle([this] { ChallengeEntry(); });
            break;
        }
        case 3: BridgeScenePanel(std::string(kAchievementPanelName), std::string(kEnterAchievementState)); break;
        case 4: BridgeScenePanel(std::string(kSettingPanelName), std::string(kEnterSettingState)); break;
        default: break;
    }
}

void MenuPageMediator::ChangeStyleScroller(int dlcType) {
    if (!page_) return;
    Ref<GameObject> level = page_->levelPage ? Ref<GameObject>(&page_->levelPage->gameObject()) : Ref<GameObject>();
    Ref<GameObject> top = page_->scrollTop ? Ref<GameObject>(&page_->scrollTop->gameObject()) : Ref<GameObject>();
    for (int i = 0; i < 2; ++i) {
        // Both styles are visited so that the other one is hidden as well. For dlcType 1,
        // Bg/Scroller0 goes off and Bg/Scroller1 comes on; a value outside 0 and 1 hides both.
        const bool shown = i == dlcType;
        ShowChild(level, fmt::format("Bg/Scroller{}", i), shown);
        ShowChild(level, fmt::format("Scroller/ScrollerBg{}", i), shown);
        ShowChild(top, fmt::format("Style{}", i), shown);
        // The shown background becomes the first sibling, so where siblings are drawn in order it
        // lies behind the rest of the scroller.
        if (shown && level)
            if (engine::Transform* bg = level->transform().Find(fmt::format("Scroller/ScrollerBg{}", i))) bg->SetAsFirstSibling();
    }
}

// Crafting ----------------------------------------------------------------------------------------

void MenuPageMediator::CraftingEntry() {
    if (!page_ || !proxy_) return;
    UIMenuPage& v = *page_;
    MenuProxy& p = *proxy_;
    GlobalMgr* global = GlobalMgr::Instance();
    const int dlcType = global ? global->dlcType : 0;
    CraftData& set = UserData::Get().curCraftData();
    GameConfigs::InitCraftConfig();
    // The position is read before the list is cleared and reloaded, and put back just before the
    // animation, so a return to the list finds it where the player left it.
    float listPosition = v.scroller ? v.scroller->scrollPosition() : 0.f;
    SetInput(PageViewGroup(), false);
    if (v.scroller) {
        v.scroller->SetEnabled(true);
        v.scroller->ClearAll();
        v.scroller->ReloadData();
    }

    // There are three ways in. If boderFlag is already set, the plain entry keeps the old
    // position. If it is not set but the set was entered before or an expansion is active, the
    // list is first placed at its start. Otherwise the show state plays, and boderFlag stays false
    // to tell CraftingEntryShown to run the show.
    std::string state(kEnterCraftState);
    float awaited = 1.f;
    if (!p.boderFlag && (set.entryFlag != 0 || dlcType != 0)) {
        p.boderFlag = true;
        if (v.scroller) {
            v.scroller->ReloadData();
            // The base list starts at its rest position with its height kept; an expansion list
            // jumps to the current chapter, or to the first cell in rushGame.
            if (UserData::Get().saveData.dlcType <= 0) {
                if (auto* container = v.scroller->container())
                    container->SetAnchoredPosition({kListRestX, container->anchoredPosition().y});
            } else {
                v.scroller->JumpToDataIndex(global && global->rushGame ? 0 : set.mainTitleIdx);
            }
            // The position is read again after the placement; with the older value, the restore
            // further down would undo the jump.
            listPosition = v.scroller->scrollPosition();
        }
    } else if (!p.boderFlag) {
        state = std::string(kEnterCraftShowState);
        awaited = 0.3f;
    }

    SetInput(v.mainMenuCg, true);
    SetInput(v.levelPage, true);
    PlayPageSound(kPageEnterSound);
    // A set that was entered before gets one delayed sound, a first entry gets two, at 1.5 and
    // 3.6. entryFlag is still 0 here on a first entry, because CraftingEntryShown sets it later.
    if (set.entryFlag != 0) {
        PlayPageSoundAfter(kCraftEntrySound, 1.f);
    } else {
        PlayPageSoundAfter(kCraftFirstEntrySound, 1.5f);
        PlayPageSoundAfter(kCraftFirstEntrySound, 3.6f);
    }
    if (v.scroller) v.scroller->SetScrollPosition(listPosition);
    if (v.mainAnimator) v.mainAnimator->Play(state, 0, 0.f);
    SetActive(v.btn_into.get(), false);
    // The rest of the entry waits for the animator state. The show passes 0.3 instead of 1 as the
    // awaited point, so the list can start moving before that state has played out.
    YieldAniFinish(v.mainAnimator, state, [this] { CraftingEntryShown(); }, 0, awaited);
}

void MenuPageMediator::CraftingEntryShown() {
    if (!page_ || !proxy_) return;
    UIMenuPage& v = *page_;
    MenuProxy& p = *proxy_;
    SetInput(v.titlePage, false);
    SetInput(GroupOf(v.scroller.get()), false);
    Ref<CanvasGroup> backGroup = GroupOf(v.btn_back.get());
    Ref<CanvasGroup> dlcGroup = GroupOf(v.btn_dlc.get());
    // Both groups start from transparent because the fades to 1 begin either here or, after the
    // first show, in EndCraftingShow.
    SetAlpha(backGroup, 0.f);
    SetAlpha(dlcGroup, 0.f);
    DownNewFX();
    if (p.boderFlag) {
        // A back button fade still running under this id is killed first, so that two tweens do
        // not write the same alpha.
        if (auto* tweens = engine::TweenManager::Current(); tweens && tweens->IsTweening(kBackFadeTween))
            tweens->Kill(kBackFadeTween, true);
        FadeGroup(backGroup, 1.f, 0.3f).SetId(std::string(kBackFadeTween));
        FadeGroup(dlcGroup, 1.f, 0.3f);
        EnableNewFX();
    }

    GlobalMgr* global = GlobalMgr::Instance();
    CraftData& set = UserData::Get().curCraftData();
    // boderFlag is still false here only when CraftingEntry chose the show state.
    if (!p.boderFlag && (!global || global->dlcType == 0)) {
        // The flags are set and saved before the show starts, so leaving the game halfway does not
        // bring the show back at the next entry.
        set.entryFlag = 1;
        p.boderFlag = true;
        UserData::SaveGameData();
        SetInput(GroupOf(v.scroller.get()), false);
        // If the parent has no rect, half stays 0 and the list travels to -1835.
        float half = 0.f;
        if (engine::Transform* parent = page_->transform().parent())
            if (auto* rect = engine::ui::AsRectTransform(parent)) half = rect->rect().width * 0.5f;
        if (v.scroller)
            if (engine::Transform* cell = v.scroller->transform().Find(kBoderFrontPath))
                if (auto clip = cell->gameObject().GetComponent<engine::ClipPlayer>()) clip->Play(kBoderFrontClip);
        // Getter and setter look the container up again at each call instead of holding its
        // pointer, because the page can go away during the long show. The setter changes x alone
        // and keeps the current y.
        auto listX = [this](float to) {
            return engine::To(engine::TweenOwner(*lifetime_), [this] {
                auto* c = page_ && page_->scroller ? page_->scroller->container() : nullptr;
                return c ? c->anchoredPosition().x : 0.f;
            }, [this](float x) {
                if (auto* c = page_ && page_->scroller ? page_->scroller->container() : nullptr)
                    c->SetAnchoredPosition({x, c->anchoredPosition().y});
            }, to, kListShowTravel).SetEase(engine::Ease::InOutSine);
        };
        // The two legs and the closing callback sit on one timeline: out from 0 to 8, a pause,
        // back from 10.5 to 18.5, then EndCraftingShow.
        engine::CreateSequence(engine::TweenOwner(*lifetime_))
            .Insert(0.f, listX(half - kListShowEndX))
            .Insert(kListShowReturnAt, listX(kListRestX))
            .InsertCallback(kListShowEnd, [this] { EndCraftingShow(); })
            .SetId(std::string(kBoderAnimationTween));
        // The steps below are for an entry without the show. After the show, EndCraftingShow turns
        // on input, buttons and back key, so running them now would let the player act while the
        // list is moving.
        return;
    }

    TryResumeEscapeKey();
    SetActive(v.btn_back.get(), true);
    SetActive(v.btn_dlc.get(), chapters::ExpansionOffered());
    SetInput(GroupOf(v.scroller.get()), true);
    SetInput(backGroup, true);
    SetInput(dlcGroup, true);
    SetInput(PageViewGroup(), true);
    p.menuState = MenuProxy::MenuStateEnum::SubTitle;

    const int dlcType = global ? global->dlcType : 0;
    SaveData& save = UserData::Get().saveData;
    // The tip needs the base game, an unset qaTipFlag, CheckQATip and the server's quiz text to
    // agree. The flag is saved as soon as the fade starts, so the tip is not offered again for
    // this save.
    if (dlcType == 0 && save.qaTipFlag == 0 && CheckQATip() && QuizOffersTip()) {
        SetInput(v.qaCg, true);
        FadeGroup(v.qaCg, 1.f, 1.f);
        save.qaTipFlag = 1;
        UserData::SaveGameData();
    }
    // An expansion set whose subTitleIdx is 1 goes straight on to the level map of the chapter's
    // second config.
    if (dlcType != 0 && set.subTitleIdx == 1) {
        const auto& chapters = GameConfigs::Get().mainConfig;
        const auto chapter = static_cast<std::size_t>(set.mainTitleIdx);
        // The index comes from the save, so it is checked against the chapter table: a negative
        // value is stopped before the cast result is used, and size() > 1 protects configId[1]. If
        // a check fails, the chapter list stays open.
        if (set.mainTitleIdx >= 0 && chapter < chapters.size() && chapters[chapter].configId.size() > 1) {
            OnLevelMapClick(chapters[chapter].configId[1], -1);
        }
    }
}

void MenuPageMediator::EndCraftingShow() {
    // This runs at the end of the show's timeline and does what CraftingEntryShown left out by
    // returning early.
    if (!page_ || !proxy_) return;
    UIMenuPage& v = *page_;
    SetInput(PageViewGroup(), true);
    SetActive(v.btn_back.get(), true);
    SetActive(v.btn_dlc.get(), chapters::ExpansionOffered());
    SetInput(GroupOf(v.scroller.get()), true);
    if (auto* tweens = engine::TweenManager::Current(); tweens && tweens->IsTweening(kBackFadeTween))
        tweens->Kill(kBackFadeTween, true);
    Ref<CanvasGroup> backGroup = GroupOf(v.btn_back.get());
    Ref<CanvasGroup> dlcGroup = GroupOf(v.btn_dlc.get());
    // The back button takes input, and the back key works again, only when the fade has finished,
    // so the player cannot go back while the button is still appearing. The group is captured by
    // value because the callback runs after this method returns.
    FadeGroup(backGroup, 1.f, 0.3f).SetId(std::string(kBackFadeTween)).OnComplete([this, backGroup] {
        SetInput(backGroup, true);
        TryResumeEscapeKey();
    });
    FadeGroup(dlcGroup, 1.f, 0.3f).OnComplete([this, dlcGroup] {
        SetInput(dlcGroup, true);
        CheckNewFX(true);
    });
    // The state changes at once, without waiting for the two fades.
    proxy_->menuState = MenuProxy::MenuStateEnum::SubTitle;
}

// Challenge ---------------------------------------------------------------------------------------

void MenuPageMediator::ChallengeEntry() {
    if (!proxy_) return;
    GameConfigs::InitCraftConfig();
    SaveData& save = UserData::Get().saveData;
    // Entering once is enough to mark the custom tip as seen, and the save is written only on that
    // first change.
    if (save.customTipFlag == 0) {
        save.customTipFlag = 1;
        UserData::SaveGameData();
    }
    if (auto* ui = VUIMgr::Instance()) ui->Show(kPopsPanelName, UIType::PopUp);
    const auto& chapters = GameConfigs::Get().mainConfig;
    // The tips come from the last chapter of the table. back() on an empty vector is undefined, so
    // an empty table gives an empty tip list.
    proxy_->tipsArray = chapters.empty() ? std::vector<std::string>{} : chapters.back().tipId;
    ShowKnifeEffect(false);
    BridgeScenePanel(std::string(kChallengePanelName), std::string(kEnterChallengeState));
}

// The bridge scene and the showroom ---------------------------------------------------------------

engine::Task BridgeScenePanelTask(MenuPageMediator* self, std::string panelName, std::string aniState) {
    // Input on the whole page is off while the scene loads; the failure branch turns it back on.
    SetInput(self->PageViewGroup(), false);
    auto* scenes = engine::SceneManager::Current();
    std::shared_ptr<engine::SceneOperation> load;
    // A bridge scene that is still loaded is reused. load then stays null and the task goes on
    // without suspending.
    if (scenes && !scenes->IsLoaded(kBridgeSceneName))
        load = scenes->LoadSceneAsync(kBridgeSceneName, engine::LoadSceneMode::Additive);
    if (load) co_await engine::Await(load);

    // The load result is not tested here: if the scene did not come up, the canvas is not found,
    // no panel is made, and the branch below handles both cases.
    Ref<GameObject> canvas = FindInScene(kBridgeSceneName, kBridgeCanvasName);
    auto* context = engine::AppContext::Current();
    Ref<GameObject> panel;
    if (canvas && context) panel = context->bundles().Instantiate(ResMgr::kShareRuntime, panelName, &canvas->transform());
    if (!panel) {
        engine::LogError("[MenuPageMediator.BridgeScenePanel] \"" + panelName + "\" could not be made under \"" +
                         std::string(kBridgeCanvasName) + "\"");
        // Stay on the title pages rather than behind a page that never comes.
        SetInput(self->PageViewGroup(), true);
        if (self->page_) SetInput(self->page_->titlePage, true);
        self->TryResumeEscapeKey();
        co_return;
    }
    if (auto group = panel->GetComponent<CanvasGroup>()) {
        group->alpha = 1.f;
        group->blocksRaycasts = true;
    }
    if (auto* ui = VUIMgr::Instance()) ui->SetPageData(panelName, panel);

    // The task may have been suspended during the load, so page_ is tested again before it is
    // used.
    if (!self->page_) co_return;
    Ref<engine::Animator> animator = self->page_->mainAnimator;
    if (animator) animator->Play(aniState, 0, 0.f);
    self->PlayPageSound(kPageEnterSound);
    Ref<GameObject> mainMenu =
        self->page_->mainMenuCg ? Ref<GameObject>(&self->page_->mainMenuCg->gameObject()) : Ref<GameObject>();
    // The main menu is switched off only after the entry state has played, since it may still be
    // seen during the animation. The callback holds its own Ref and does not reach through self or
    // the page.
    self->YieldAniFinish(animator, aniState, [mainMenu] {
        if (mainMenu) mainMenu->SetActive(false);
    }, 0, 1.f);
    self->SetMainEnable(true);
}

engine::TaskHandle MenuPageMediator::BridgeScenePanel(std::string panelName, std::string aniState) {
    auto* tasks = engine::TaskScheduler::Current();
    if (!tasks) return {};
    // The strings are passed by value and moved into the coroutine, because it can outlive this
    // call; references to the caller's temporaries would dangle after the first suspension.
    return tasks->StartTask(engine::LoopOwner(*lifetime_), BridgeScenePanelTask(this, std::move(panelName), std::move(aniState)));
}

engine::Task LoadShowroomTask(MenuPageMediator* self) {
    SetInput(self->PageViewGroup(), false);
    auto* scenes = engine::SceneManager::Current();
    std::shared_ptr<engine::SceneOperation> load;
    // Unlike the bridge scene, the showroom is requested on each entry with no check for a loaded
    // copy. BackToTitleEnd(true) is the step that unloads it.
    if (scenes) load = scenes->LoadSceneAsync(kExhibitionSceneName, engine::LoadSceneMode::Additive);
    if (load) co_await engine::Await(load);
    // A null load means there was no scene manager, and it is treated like a failed one: the title
    // page gets its input and the back key again.
    if (!load || load->failed()) {
        engine::LogError("[MenuPageMediator.LoadScene] the showroom scene did not load");
        SetInput(self->PageViewGroup(), true);
        if (self->page_) SetInput(self->page_->titlePage, true);
        self->TryResumeEscapeKey();
        co_return;
    }
    if (!self->page_) co_return;
    Ref<engine::Animator> animator = self->page_->mainAnimator;
    if (animator) animator->Play(kEnterExhibitionState, 0, 0.f);
    self->PlayPageSound(kPageEnterSound);
    Ref<engine::ui::Image> cover = self->page_->topScreen;
    // The callback runs after this coroutine's frame may be gone, so it copies the cover's Ref and
    // the owner pointer rather than using locals or self.
    engine::Object* owner = self->lifetime_.get();
    self->YieldAniFinish(animator, std::string(kEnterExhibitionState), [cover, owner] {
        if (!cover) return;
        // The cover fades to transparent over one second and is then deactivated, so that it no
        // longer lies over the showroom. Each step tests the Ref, as the image can disappear in
        // between.
        engine::To(engine::TweenOwner(*owner), [cover] { return cover ? cover->color.a : 0.f; },
                   [cover](float a) {
                       if (cover) cover->color.a = a;
                   },
                   0.f, 1.f)
            .SetTarget(Ref<engine::Object>(cover.get()))
            .OnComplete([cover] {
                if (cover) cover->gameObject().SetActive(false);
            });
    }, 0, 1.f);
}

engine::TaskHandle MenuPageMediator::LoadScene() {
    auto* tasks = engine::TaskScheduler::Current();
    if (!tasks) return {};
    return tasks->StartTask(engine::LoopOwner(*lifetime_), LoadShowroomTask(this));
}

// Back to the title pages -------------------------------------------------------------------------

void MenuPageMediator::OnButtonBack() {
    // The back button's handler is also bound to the back key by the chapter list entry. Both
    // inputs are shut off here before the way back starts, so a second press cannot start it
    // twice.
    if (!page_) return;
    DisableParline();
    SetActive(page_->btn_back.get(), true);
    PlayPageSound(kSideButtonSound);
    SetInput(GroupOf(page_->btn_back.get()), false);
    if (GlobalMgr* global = GlobalMgr::Instance()) global->PauseEscapeKey();
    BackToTitle(false);
    PlayPageSound(kCraftEntrySound);
}

void MenuPageMediator::BackToTitleEnd(bool fromExhibition) {
    if (!page_ || !proxy_) return;
    UIMenuPage& v = *page_;
    TryResumeEscapeKey();
    // This reverses what the entries changed: the alphas cleared for the showroom, the scroller
    // enabled by CraftingEntry, the enter button it hid, and the title input that OnEnterClick
    // took away.
    SetAlpha(v.levelPage, 1.f);
    SetAlpha(v.scrollTop, 1.f);
    if (v.scroller) v.scroller->SetEnabled(false);
    SetInput(PageViewGroup(), true);
    SetActive(v.btn_into.get(), true);
    CheckToCustom();
    SetInput(v.titlePage, true);
    // Only the scene that was entered is unloaded. The showroom also gets the menu music started
    // again; pages from index 2 up used the bridge scene; the chapter list at index 0 has no scene
    // of its own to drop.
    if (fromExhibition) {
        if (AudioMgr* audio = AudioMgr::Instance()) audio->PlayMusic(kMenuMusic, true);
        UnoadSceneAndClearGC(std::string(kExhibitionSceneName));
    } else if (proxy_->pageIdx >= 2) {
        UnoadSceneAndClearGC(std::string(kBridgeSceneName));
    }
}

}  // namespace game
