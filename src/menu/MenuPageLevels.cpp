// A level's way out of the menu and back: the launch, the return task, the unlocks it plays, the
// way from a chapter map back to the chapter list and the map's completion glow.
#include <algorithm>
#include <charconv>
#include <optional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "carving/CarvingNames.h"
#include "data/GameConfigs.h"
#include "data/GameSettingData.h"
#include "data/GlobalData.h"
#include "data/UserData.h"
#include "engine/anim/ClipPlayer.h"
#include "engine/log/Log.h"
#include "engine/loop/Time.h"
#include "engine/mvc/Facade.h"
#include "engine/render/Material.h"
#include "engine/scene/SceneManager.h"
#include "engine/tween/TweenManager.h"
#include "engine/tween/TweenShortcuts.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Text.h"
#include "framework/effects/ImagePropety.h"
#include "framework/managers/GlobalMgr.h"
#include "framework/screens/AudioMgr.h"
#include "framework/screens/LoadMgr.h"
#include "framework/screens/UtilPopup.h"
#include "framework/screens/VUIMgr.h"
#include "framework/util/MethodExtendWidget.h"
#include "menu/ChapterContent.h"
#include "menu/CommentMediator.h"
#include "menu/DLCellView.h"
#include "menu/LevelCellView.h"
#include "menu/MenuChapterNames.h"
#include "menu/MenuNames.h"
#include "menu/MenuPageMediator.h"
#include "menu/MenuPageWidgets.h"
#include "menu/MenuTitleNames.h"
#include "menu/SubCellView.h"
#include "menu/TemplateChildren.h"
#include "net/ThirdSDKAnalytics.h"

namespace game {

namespace {

using engine::Ref;
using engine::Transform;
using engine::ui::CanvasGroup;
using menu_page::GroupOf;
using menu_page::PlaySound;
using menu_page::SetInput;
using menu_page::Tweening;
using menu_page::Tweens;

// With complete set, the tweens under this id are killed as finished, as done for the back button
// so that an older fade is at its end before a new one starts. With no tween manager this does
// nothing.
void KillTween(std::string_view id, bool complete = false) {
    if (auto* tweens = Tweens()) tweens->Kill(id, complete);
}

// A null start is accepted here, so callers can pass the result of a failed lookup straight in and
// the step is simply skipped.
void SetNamedActive(const Transform* from, std::string_view path, std::string_view templateName, bool active) {
    if (from) chapters::ShowChild(from->gameObject(), path, templateName, active);
}

void StopSound(std::string_view id) {
    if (auto* audio = AudioMgr::Instance()) audio->StopSound(id);
}

int DlcType() { return chapters::CurrentSet(); }

int ChapterCount() { return chapters::ChapterCount(); }

// The entry id at `position` of the chapter, or nothing.
std::optional<int> EntryAt(int chapter, int position) {
    const ChapterConfig* row = chapters::Chapter(chapter);
    if (!row || position < 0 || position >= static_cast<int>(row->configId.size())) return std::nullopt;
    return row->configId[static_cast<std::size_t>(position)];
}

// With no level list loaded the answer is false for every id, and OnLevelMapClick then takes the
// chapter-complete route. BackToMenuSteps asks the same question of nowLevel, so the scene it
// unloads matches the one the launch chose.
bool IsPlayableLevel(int id) {
    const auto& levels = GlobalData::Get().configArray;
    return levels && std::find(levels->begin(), levels->end(), id) != levels->end();
}

// Named children of template instances: a missing one is reported once per template and path
// (TemplateChildren.h), and the step that needs it is skipped.
constexpr std::string_view kMenuSceneTemplate = "MenuScene";

// The strip's cells come from one of two assets depending on the language. The name returned here
// has to be the asset in use, since child lookups and their reports are keyed by it.
std::string_view StripCellTemplate() { return chapters::ByLanguage(kLevelCellAsset, kLevelCellLatinAsset); }

// Map assets are numbered from 1 while mapId counts from 0, so mapId 2 gives the prefix followed
// by "3".
std::string MapTemplate() { return std::string(kMapAssetPrefix) + std::to_string(UserData::Get().mapId + 1); }

// The game:: qualifier is needed: inside this namespace the plain name finds this overload first,
// which takes a Transform pointer and hides the one for game objects.
Transform* FindNamed(const Transform* from, std::string_view path, std::string_view templateName) {
    return from ? game::FindNamed(from->gameObject(), path, templateName) : nullptr;
}

template <class T>
Ref<T> FindNamedComponent(const Transform* from, std::string_view path, std::string_view templateName) {
    return from ? game::FindNamed<T>(from->gameObject(), path, templateName) : Ref<T>();
}

Ref<engine::GameObject> FindNamedObject(const Transform* from, std::string_view path, std::string_view templateName) {
    Transform* at = FindNamed(from, path, templateName);
    return at ? Ref<engine::GameObject>(&at->gameObject()) : Ref<engine::GameObject>();
}


// An empty name stands for having no scene manager, so callers can compare or search the result
// without a null test.
std::string ActiveSceneName() {
    auto* scenes = engine::SceneManager::Current();
    return scenes ? scenes->GetActiveScene().name : std::string();
}

// The level scene is active while a level plays, by either of its names.
bool LevelSceneActive() {
    const std::string name = ActiveSceneName();
    return name == kWoodSceneShortName || name == kWoodSceneName;
}

void PlayClip(const Ref<engine::ClipPlayer>& clips, std::string_view clip) {
    if (clips) clips->Play(clip);
}

// Used where the clip has no fixed name, as on the end border. An object without clips is left
// alone.
void PlayFirstClip(const Ref<engine::ClipPlayer>& clips) {
    if (!clips) return;
    const std::vector<std::string> names = clips->clipNames();
    if (!names.empty()) clips->Play(names.front());
}

const Transform* ObjectOf(const Ref<engine::ClipPlayer>& clips) { return clips ? &clips->transform() : nullptr; }

Ref<CanvasGroup> GroupOfObject(const Ref<engine::GameObject>& go) {
    return go ? go->GetComponent<CanvasGroup>() : Ref<CanvasGroup>();
}

// The chapter list's content ("Container") and the level strip's.
Transform* ListContent(const UIMenuPage& page) {
    return page.scroller ? page.scroller->container() : nullptr;
}

// Both the scroll view and its content may be absent, and either gives null, which callers test
// before looking for cells.
Transform* StripContent(const UIMenuPage& page) {
    return page.subScroller && page.subScroller->content ? &page.subScroller->content->transform() : nullptr;
}

// The switch field `index` of a comma-separated list of "0"/"1" is "1".
bool SwitchOn(const std::string& switches, int index) {
    std::size_t start = 0;
    for (int i = 0; i < index; ++i) {
        start = switches.find(',', start);
        if (start == std::string::npos) return false;
        ++start;
    }
    const std::size_t end = switches.find(',', start);
    return switches.substr(start, end == std::string::npos ? std::string::npos : end - start) == "1";
}

// The integer of the login reply's "quiz" value's field `index`, if it reads as one.
std::optional<int> QuizField(int index) {
    const engine::Json& quiz = GlobalData::Get().loginData.quiz;
    if (!quiz.is_string()) return std::nullopt;
    const std::string text = quiz.get<std::string>();
    std::size_t start = 0;
    for (int i = 0; i < index; ++i) {
        start = text.find(',', start);
        if (start == std::string::npos) return std::nullopt;
        ++start;
    }
    const std::size_t end = text.find(',', start);
    const std::string field = text.substr(start, end == std::string::npos ? std::string::npos : end - start);
    int value = 0;
    auto [ptr, ec] = std::from_chars(field.data(), field.data() + field.size(), value);
    // The number must fill the whole field: "1x", " 1", an empty field and a value too large for
    // int are all refused, never read as a partial number.
    if (field.empty() || ec != std::errc() || ptr != field.data() + field.size()) return std::nullopt;
    return value;
}

}  // namespace

// The launch -------------------------------------------------------------------------------------

void MenuPageMediator::OnLevelMapClick(int levelId, int chapter) {
    if (!page_ || !proxy_) return;
    // A second press while the level scene is already active must not start another load.
    if (LevelSceneActive()) return;
    UIMenuPage& v = *page_;
    MenuProxy& p = *proxy_;
    GlobalMgr* global = GlobalMgr::Instance();
    const int set = DlcType();
    KillTween(kCombineTipTween);
    if (set == 0) FadeGlowColor(false);
    CheckNewFX(false);

    // BackToMenuSteps reads nowLevel later to decide which scene to unload, so it has to be set
    // before either route is taken.
    if (global) global->nowLevel = levelId;
    UserData& user = UserData::Get();
    if (chapter == -1) chapter = user.mapId;
    const ChapterConfig* row = chapters::Chapter(chapter);
    // Stays -1 when the chapter does not list the level. Otherwise it is the zero-based position
    // in configId: for entries 11, 12, 13 and level 12 it becomes 1.
    user.subMapId = -1;
    if (row) {
        auto at = std::find(row->configId.begin(), row->configId.end(), levelId);
        if (at != row->configId.end()) user.subMapId = static_cast<int>(at - row->configId.begin());
        p.tipsArray = row->tipId;
    } else {
        p.tipsArray.clear();
    }
    SetInput(v.mainMenuCg, false);
    engine::Log("[MenuPageMediator] Click into level " + std::to_string(levelId));

    LoadMgr* load = LoadMgr::Instance();
    // The loading callbacks run later, so they hold references of their own and test the view
    // instead of relying on page_ still being set.
    const Ref<UIMenuPage> view = page_;
    const Ref<CanvasGroup> pageGroup = PageViewGroup();
    // What the loading panel covers once it is opaque: the menu goes out of sight.
    auto hideMenu = [view, pageGroup] {
        if (!view) return;
        if (view->mainMenuCg) view->mainMenuCg->alpha = 0.f;
        if (pageGroup) pageGroup->alpha = 0.f;
        if (view->enterBoard) view->enterBoard->SetActive(false);
    };

    // The two sets play in different scenes. The load is tied to this mediator's lifetime token,
    // and the analytics name joins set and level, so level 25 of set 1 is reported as "Dlc1_25".
    if (IsPlayableLevel(levelId)) {
        if (!load) return;
        const std::string scene(set == 1 ? kOvankSceneName : kWoodSceneName);
        load->FadeToScene(scene, engine::OwnerToken(*lifetime_), [hideMenu, set, levelId] {
            hideMenu();
            ThirdSDKAnalytics::StartLevel("Dlc" + std::to_string(set) + "_" + std::to_string(levelId));
            ThirdSDKAnalytics::PageBegin("WoodScene");
        });
        return;
    }

    // A chapter-complete entry: the caption of the display is made ready on the way out.
    KillTween(kBackFadeTween, true);
    FadeGroup(GroupOf(v.btn_back.get()), 0.f, 0.3f).SetId(std::string(kBackFadeTween));
    SetInput(GroupOf(v.btn_back.get()), false);
    FadeGroup(GroupOf(v.btn_dlc.get()), 0.f, 0.3f);
    SetInput(GroupOf(v.btn_dlc.get()), false);
    CheckNewFX(false);
    if (v.mainAnimator) {
        const Transform* animatorObject = &v.mainAnimator->transform();
        auto caption = FindNamedComponent<engine::ui::Text>(animatorObject, kCaptionTextPath, kMenuSceneTemplate);
        if (caption) {
            // The text is set before its width is read, because preferredWidth depends on the
            // words. The image behind it gets 30 units more: a caption 200 wide gives an image of
            // 230 by 50.
            caption->SetText(Util::Words(kCaptionWords));
            if (Transform* image = FindNamed(animatorObject, kCaptionImagePath, kMenuSceneTemplate))
                if (auto* rect = MethodExtend::RectOf(*image))
                    rect->SetSizeDelta(engine::Vector2(caption->preferredWidth() + 30.f, 50.f));
        }
    }
    if (v.btn_done)
        if (auto text = FindNamedComponent<engine::ui::Text>(&v.btn_done->transform(), "Text", kMenuSceneTemplate))
            text->SetText(Util::Words(kDoneWords));
    FadeImage(v.glowShadow, 0.f, 1.f);
    // The collection id counts from 1, so chapter index 4 becomes 5.
    if (global) global->curCollectId = chapter + 1;
    if (!load) return;
    // Read before the load and captured by value, so the list later jumps to the chapter that was
    // reached at the moment of the click.
    const int reached = user.curCraftData().mainTitleIdx;
    load->FadeToScene(std::string(kChapterPassSceneName), engine::OwnerToken(*lifetime_),
                      [hideMenu, view, set, reached] {
                          hideMenu();
                          if (view) SetInput(view->enterLevelCg, true);
                          if (set == 1 && view && view->scroller) view->scroller->JumpToDataIndex(reached);
                      });
}

// Cells carry their level id as object name, and PlayUnlockAnimation finds them by the same name.
// The whole name must be a number: "12" starts level 12, while "12a" is logged and ignored.
// Presses are dropped while the page's base group is not interactable.
void MenuPageMediator::OnLevelMapClick(engine::ui::PointerEventData& e) {
    if (!page_ || !page_->baseCg || !page_->baseCg->interactable) return;
    if (!e.pointerPress) return;
    const std::string& name = e.pointerPress->name();
    int id = 0;
    auto [ptr, ec] = std::from_chars(name.data(), name.data() + name.size(), id);
    if (name.empty() || ec != std::errc() || ptr != name.data() + name.size()) {
        engine::LogWarning("[MenuPageMediator.OnLevelMapClick] the pressed cell \"" + name + "\" names no level");
        return;
    }
    OnLevelMapClick(id, -1);
}

// The return ------------------------------------------------------------------------------------

engine::TaskHandle MenuPageMediator::BackToMenu(bool videoMode) {
    engine::Ref<engine::GameObject> owner = PageObject();
    if (owner) return engine::StartTask(engine::LoopOwner(owner), BackToMenuSteps(videoMode));
    return engine::StartTask(engine::LoopOwner(*lifetime_), BackToMenuSteps(videoMode));
}

// Runs in stages with waits between them: bring the menu back in its right form, fade it in with
// clicks off, then unload the scene that was left. During any wait the mediator or its page may go
// away, which is why the checks are repeated after each one.
engine::Task MenuPageMediator::BackToMenuSteps(bool videoMode) {
    // This reference lives in the task itself, so after a wait it can be tested before any member
    // is touched. Testing only page_ would already read from an object that may be gone.
    const Ref<engine::Object> alive(lifetime_.get());
    if (GlobalMgr* global = GlobalMgr::Instance()) global->PauseEscapeKey();
    co_await engine::WaitEndOfFrame();
    if (!alive || !page_ || !proxy_) co_return;

    UIMenuPage& v = *page_;
    MenuProxy& p = *proxy_;
    GlobalMgr* global = GlobalMgr::Instance();
    const int set = DlcType();
    if (v.enterBoard) v.enterBoard->SetActive(true);
    if (AudioMgr* audio = AudioMgr::Instance()) audio->PlayMusic(kMenuMusic, true);
    KillTween(kRandomPlayVoiceId);
    engine::mvc::Facade* facade = this->facade();
    // Read once and kept, because two later choices depend on it: which panel is shown now and
    // which scene is unloaded at the end.
    const bool fromCustom = facade && facade->HasProxy(kCustomProxyName);

    if (fromCustom) {
        if (global) global->UnBindEscapeKey(kCustomBackAction);
        SendNotification(kReloadLocalLevelNotification);
        const bool community = global && global->customPlayer;
        VUIMgr* ui = VUIMgr::Instance();
        Ref<engine::GameObject> panel = ui ? ui->Get(community ? kChallengePanelName : kCreatePanelName)
                                           : Ref<engine::GameObject>();
        if (Ref<CanvasGroup> group = GroupOfObject(panel)) {
            FadeGroup(group, 1.f, 1.f);
            SetInput(group, true);
        }
    } else {
        SetInput(v.mainMenuCg, true);
        if (v.mainMenuCg) v.mainMenuCg->alpha = 1.f;
        const CraftData& craft = UserData::Get().curCraftData();
        // Three ways back. A finished chapter hides the strip and reloads the chapter list; set 1
        // jumps its list to the current chapter and plays any waiting unlock; otherwise the strip
        // is reloaded, placed at the offset that reload returns, and the map scrolls down.
        if (p.finishBack) {
            if (v.subScroller) v.subScroller->gameObject().SetActive(false);
            ReloadScroller();
            // The first chapter has no chapter-complete display: its end goes straight to the list.
            if (set == 0 && craft.mainTitleIdx == 1 && craft.subTitleIdx == 0) {
                // OnButtonDownMap pauses the escape key, so resuming it has to come after.
                // Clearing finishBack last also steers the videoMode branch below away from a
                // second NextChapterStep.
                OnButtonDownMap();
                TryResumeEscapeKey();
                if (global) global->UnBindEscapeKey(kDownMapBackAction);
                p.finishBack = false;
            }
        } else if (set == 1) {
            // Clicks go off before DlcMapDown, which turns them on again at once when no unlock is
            // waiting. When one is waiting, it leaves them off while its sequence runs.
            SetInput(v.mainMenuCg, false);
            if (v.scroller) v.scroller->JumpToDataIndex(UserData::Get().mapId);
            ReloadScroller();
            DlcMapDown();
        } else {
            const float x = ReloadSubScroller();
            if (v.subScroller && v.subScroller->content) v.subScroller->content->SetAnchoredPosition({x, 0.f});
            DestroyEnterBoard();
            ScrollMapDown(UserData::Get().mapId + 1, true);
        }
        if (videoMode) {
            SetInput(v.mainMenuCg, false);
            // A finished chapter still has its next step to play, so clicks stay off for the
            // second until NextChapterStep starts. Without one the page is handed back here:
            // escape key, clicks and back button, plus the set button for set 1.
            if (p.finishBack) {
                Util::DelayInvoke(engine::TweenOwner(*lifetime_), 1.f, [this] { NextChapterStep(); });
            } else {
                TryResumeEscapeKey();
                SetInput(v.mainMenuCg, true);
                KillTween(kBackFadeTween, true);
                FadeGroup(GroupOf(v.btn_back.get()), 1.f, 0.3f).SetId(std::string(kBackFadeTween));
                SetInput(GroupOf(v.btn_back.get()), true);
                if (set == 1) {
                    EnableNewFX();
                    FadeGroup(GroupOf(v.btn_dlc.get()), 1.f, 0.3f);
                    SetInput(GroupOf(v.btn_dlc.get()), true);
                }
                SetInput(GroupOfObject(v.enterBoard), false);
            }
        }
    }
    // The branches above may have left clicks on or off. That choice is kept over the fade and
    // restored afterwards, so a page waiting for NextChapterStep is not opened for clicks by the
    // end of the fade.
    const bool mainClicks = v.mainMenuCg && v.mainMenuCg->blocksRaycasts;
    SetInput(v.mainMenuCg, false);
    FadeGroup(PageViewGroup(), 1.f, 0.3f);
    co_await engine::WaitSeconds(0.3f);
    if (!alive || !page_ || !proxy_) co_return;

    if (set == 1) EnableNewFX();
    SetInput(page_->mainMenuCg, mainClicks);
    SendNotification(kDestroyToolMediatorNotification);
    // Everything needed after the wait is fetched again from its source; the references taken
    // before it are not used past this point.
    global = GlobalMgr::Instance();
    // Mirrors the launch: a custom level has its own scene, a playable nowLevel was loaded into
    // the scene of its set, and anything else went to the chapter pass scene.
    std::string levelScene;
    if (fromCustom)
        levelScene = std::string(kCustomSceneName);
    else if (global && IsPlayableLevel(global->nowLevel))
        levelScene = std::string(set == 1 ? kOvankSceneName : kWoodSceneName);
    else
        levelScene = std::string(kChapterPassSceneName);
    auto* scenes = engine::SceneManager::Current();
    if (scenes && scenes->IsLoaded(levelScene)) {
        std::shared_ptr<engine::SceneOperation> unload = scenes->UnloadSceneAsync(levelScene);
        // The shared pointer is captured so that the operation lives as long as it is polled. A
        // null operation counts as done, otherwise the wait would never end.
        std::function<bool()> unloaded = [unload] { return !unload || unload->isDone(); };
        co_await engine::WaitUntil(std::move(unloaded));
        if (!alive) co_return;
    } else {
        engine::Log("[MenuPageMediator] \"" + levelScene + "\" is not loaded; nothing to unload");
    }

    // The active scene is asked for only now, because the unload above may have changed it. A
    // scene whose name contains the designer mark is unloaded too, if it is still loaded.
    scenes = engine::SceneManager::Current();
    const std::string active = ActiveSceneName();
    if (scenes && active.find(kDesignerSceneMark) != std::string::npos && scenes->IsLoaded(active)) {
        std::shared_ptr<engine::SceneOperation> unload = scenes->UnloadSceneAsync(active);
        std::function<bool()> unloaded = [unload] { return !unload || unload->isDone(); };
        co_await engine::WaitUntil(std::move(unloaded));
        if (!alive) co_return;
    }
    // Assets are shared: what the scenes alone held went with their objects at the end of the frame.
    engine::Log("[MenuPageMediator] Exit level.");
    ThirdSDKAnalytics::PageEnd("WoodScene");
}

// Called one second after a videoMode return with a finished chapter. Outside set 1 it leaves the
// map through OnButtonDownMap. In set 1 it either goes back to the title at the end of the set or
// slides the list on by one screen to the new chapter.
void MenuPageMediator::NextChapterStep() {
    if (!page_ || !proxy_) return;
    UIMenuPage& v = *page_;
    MenuProxy& p = *proxy_;
    GlobalMgr* global = GlobalMgr::Instance();
    if (DlcType() != 1) {
        // The order matters: OnButtonDownMap pauses the escape key, so the resume must follow it.
        // The back action of the map is then unbound, since the map is being left.
        OnButtonDownMap();
        TryResumeEscapeKey();
        if (global) global->UnBindEscapeKey(kDownMapBackAction);
        p.finishBack = false;
        return;
    }
    p.finishBack = false;
    // The expansion shows the chapter reached right here; a set-0 map left later must not take
    // the flag for an unlock of its own still to play.
    p.mainLockFlag = false;
    if (p.endFlag) {
        BackToTitle(false);
        ReloadScroller();
        p.endFlag = false;
        SetInput(GroupOfObject(v.enterBoard), false);
        PlayPageSound(kCraftEntrySound);
        return;
    }
    PlayPageSound(kCraftEntrySound);
    engine::ui::RectTransform* content = v.scroller ? v.scroller->container() : nullptr;
    // One canvas width is the distance to the next chapter. With a width of 1920 and the list at
    // -1920, the slide ends at -3840 after 2 seconds. A missing global manager gives 0: the list
    // stays put, but the completion step still runs and hands the page back.
    const float width = global ? global->canvasWidth : 0.f;
    const Ref<engine::ui::RectTransform> target(content);
    engine::Tween move = engine::To(
        engine::TweenOwner(*lifetime_), [target] { return target ? target->anchoredPosition().x : 0.f; },
        [target](float x) {
            // The list is held by reference and tested on each step, since it can be destroyed
            // during the slide. The vertical position is read fresh, so the tween changes x alone.
            if (target) target->SetAnchoredPosition({x, target->anchoredPosition().y});
        },
        (content ? content->anchoredPosition().x : 0.f) - width, 2.f);
    move.SetEase(engine::Ease::OutSine).SetId(std::string(kBoderAnimationTween));
    move.OnComplete([this] {
        if (!page_) return;
        UIMenuPage& shown = *page_;
        if (Transform* list = ListContent(shown)) {
            // Items of this list are named after their chapter index, so the current mapId finds
            // the one that has just slid into view.
            auto item = FindNamedComponent<engine::ClipPlayer>(list, std::to_string(UserData::Get().mapId), kCellViewAsset);
            PlayClip(item, kDlcReachedClip);
        }
        PlayPageSoundAfter(kUnlockSound, 0.5f);
        // The page is handed back 3.34 seconds after the slide, which is 5.34 seconds after the
        // slide began. Until then clicks, escape key and the two side buttons stay as the return
        // left them, so the reached clip cannot be interrupted.
        Util::DelayInvoke(engine::TweenOwner(*lifetime_), 3.34f, [this] {
            if (!page_) return;
            UIMenuPage& back = *page_;
            TryResumeEscapeKey();
            SetInput(back.mainMenuCg, true);
            if (GlobalMgr* g = GlobalMgr::Instance())
                g->BindEscapeKey(std::string(kMenuBackAction), *lifetime_, [this] { OnButtonBack(); });
            KillTween(kBackFadeTween, true);
            FadeGroup(GroupOf(back.btn_back.get()), 1.f, 0.3f).SetId(std::string(kBackFadeTween));
            SetInput(GroupOf(back.btn_back.get()), true);
            FadeGroup(GroupOf(back.btn_dlc.get()), 1.f, 0.3f);
            EnableNewFX();
            SetInput(GroupOf(back.btn_dlc.get()), true);
            SetInput(GroupOfObject(back.enterBoard), false);
            ReloadScroller();
        });
    });
}

// The unlocks -----------------------------------------------------------------------------------

void MenuPageMediator::PlayUnlockAnimation() {
    if (!page_ || !proxy_) return;
    if (GlobalMgr* global = GlobalMgr::Instance()) global->PauseEscapeKey();
    UIMenuPage& v = *page_;
    const UserData& user = UserData::Get();
    Transform* strip = StripContent(v);
    const std::optional<int> passedId = EntryAt(user.mapId, user.subMapId - 1);
    const std::optional<int> unlockId = EntryAt(user.mapId, user.subMapId);
    Transform* passed = strip && passedId ? FindNamed(strip, std::to_string(*passedId), StripCellTemplate()) : nullptr;
    // A chapter-complete entry has no cell on the strip: its absence is no fault.
    Transform* unlocked = strip && unlockId ? strip->Find(std::to_string(*unlockId)) : nullptr;
    // The steps run up to several seconds later, so they keep references to the cells instead of
    // raw pointers. A cell that is destroyed meanwhile just makes its steps do nothing.
    const Ref<engine::GameObject> passedObject(passed ? &passed->gameObject() : nullptr);
    const Ref<engine::GameObject> unlockObject(unlocked ? &unlocked->gameObject() : nullptr);
    // A cell has star children 0 to 2, so a count outside 0 to 3 would ask for a child that is not
    // there.
    const int stars = std::clamp(proxy_->subLockStar, 0, 3);

    // An empty path means the cell's own player, any other path a child's. The lookup is made when
    // a step runs, not when the sequence is built.
    auto clipsOf = [](const Ref<engine::GameObject>& go, std::string_view path) {
        if (!go) return Ref<engine::ClipPlayer>();
        if (path.empty()) return go->GetComponent<engine::ClipPlayer>();
        return FindNamedComponent<engine::ClipPlayer>(&go->transform(), path, StripCellTemplate());
    };
    engine::Sequence sequence = engine::CreateSequence(engine::TweenOwner(*lifetime_));
    sequence.AppendCallback([passedObject, clipsOf] { PlayClip(clipsOf(passedObject, ""), kLevelPassedClip); });
    // With two stars and a cell to unlock the sequence takes 1 + 2 × 0.3 + 1 + 1.5 = 4.1 seconds.
    // With no such cell the last 1.5 seconds fall away.
    sequence.AppendInterval(1.f);
    for (int k = 0; k < stars; ++k) {
        sequence.AppendCallback([passedObject, clipsOf, k] {
            PlayClip(clipsOf(passedObject, "Star/" + std::to_string(k)), kStarClip);
        });
        sequence.AppendInterval(0.3f);
    }
    sequence.AppendInterval(1.f);
    if (unlockObject) {
        sequence.AppendCallback([unlockObject, clipsOf] {
            PlaySound(kUnlockSound);
            PlayClip(clipsOf(unlockObject, ""), kLevelUnlockClip);
        });
        sequence.AppendInterval(1.5f);
    }
    // Writes the final look directly, whatever the clips did. With two stars the flags of 0 and 1
    // are on and that of 2 is off. This step is appended even when no cell was found, because it
    // also gives back input and the escape key.
    sequence.AppendCallback([this, passedObject, stars] {
        if (passedObject) {
            const Transform* cell = &passedObject->transform();
            const std::string_view cellTemplate = StripCellTemplate();
            SetNamedActive(cell, kStarName, cellTemplate, true);
            SetNamedActive(cell, kFinishFlagName, cellTemplate, true);
            SetNamedActive(cell, kFinishName, cellTemplate, false);
            for (int k = 0; k < 3; ++k) {
                const std::string star = "Star/" + std::to_string(k);
                SetNamedActive(cell, star + "/" + std::string(kToggleName), cellTemplate, false);
                SetNamedActive(cell, star + "/" + std::string(kToggleFlagName), cellTemplate, k < stars);
            }
        }
        SetInput(PageViewGroup(), true);
        TryResumeEscapeKey();
    });
}

// The counterpart of PlayUnlockAnimation for set 1: it replays the stars of the finished chapter
// and then launches the entry after its level. With no unlock waiting it only gives back the
// escape key and clicks.
void MenuPageMediator::DlcMapDown() {
    if (!page_ || !proxy_) return;
    UIMenuPage& v = *page_;
    MenuProxy& p = *proxy_;
    if (!p.subLockFlag) {
        TryResumeEscapeKey();
        SetInput(v.mainMenuCg, true);
        return;
    }
    const int chapter = UserData::Get().mapId;
    Transform* list = ListContent(v);
    Transform* itemAt = list ? FindNamed(list, std::to_string(chapter), kCellViewAsset) : nullptr;
    const Ref<DLCellView> cell = itemAt ? itemAt->gameObject().GetComponent<DLCellView>() : Ref<DLCellView>();
    const std::optional<int> level = EntryAt(chapter, 0);
    // The shown cell's own id comes first, then the chapter's first entry, and 0 when neither can
    // be found.
    const int levelId = cell ? cell->configIdx : level.value_or(0);
    const int stars = std::clamp(chapters::EntryStars(levelId), 0, 3);
    // Cleared before the sequence starts, so another call in the meantime cannot play the same
    // unlock again.
    p.subLockFlag = false;

    const Ref<engine::GameObject> item(itemAt ? &itemAt->gameObject() : nullptr);
    engine::Sequence sequence = engine::CreateSequence(engine::TweenOwner(*lifetime_));
    // The stars are emptied first so that they can come in one by one, 0.3 seconds apart. With
    // three stars the launch follows after 1 + 1 + 0.9 + 1 = 3.9 seconds.
    sequence.AppendCallback([cell] {
        if (cell) cell->StarClear();
    });
    sequence.AppendInterval(1.f);
    sequence.AppendCallback([item] {
        if (item) PlayClip(item->GetComponent<engine::ClipPlayer>(), kDlcFinishClip);
    });
    sequence.AppendInterval(1.f);
    for (int k = 0; k < stars; ++k) {
        sequence.AppendCallback([item, k] {
            if (!item) return;
            PlayClip(FindNamedComponent<engine::ClipPlayer>(&item->transform(), "Content/Level/Star/" + std::to_string(k), kCellViewAsset),
                     kStarClip);
        });
        sequence.AppendInterval(0.3f);
    }
    sequence.AppendInterval(1.f);
    sequence.AppendCallback([this, chapter, levelId] {
        if (!proxy_) return;
        // Set before the launch, because OnLevelMapClick starts the way out of the menu. The -1
        // makes it use the current map, and the id one above the finished level may be a playable
        // one or a chapter-complete entry; that method decides.
        proxy_->newMapId = chapter;
        OnLevelMapClick(levelId + 1, -1);
    });
}

// Leaving a chapter map ----------------------------------------------------------------------------

void MenuPageMediator::OnButtonDownMap() {
    if (!page_ || !proxy_) return;
    UIMenuPage& v = *page_;
    MenuProxy& p = *proxy_;
    GlobalMgr* global = GlobalMgr::Instance();
    const UserData& user = UserData::Get();
    DisableParline();
    if (v.btn_back) v.btn_back->gameObject().SetActive(true);
    PlayPageSound(kSideButtonSound);
    SetInput(GroupOf(v.btn_back.get()), false);
    if (global) global->PauseEscapeKey();
    ReloadScroller();
    if (v.levelPage) v.levelPage->gameObject().SetActive(true);
    SetInput(GroupOfObject(v.enterBoard), false);

    // When a new chapter was just opened, mapId already points at it, so the one being left is the
    // one before: with the flag set and mapId 3, the stars of chapter 2 are checked.
    const int left = p.mainLockFlag ? user.mapId - 1 : user.mapId;
    bool perfect = false;
    // Both tests are needed. Full stars alone would play the perfect clip on every later visit;
    // the higher count limits it to a visit that earned new stars.
    if (MenuProxy::GetStarCount(left) > p.lastMapStar && UserData::AllStarFinish(left)) {
        // The list holds three chapters to a cell, each named by its place. Index 7 gives cell 7 /
        // 3 = 2 and item 7 % 3 = 1, so the path ends in "2/1".
        const std::string path = std::string(kListContentName) + "/" + std::to_string(p.finishMapIdx / 3) + "/" +
                                 std::to_string(p.finishMapIdx % 3);
        if (Transform* item = v.scroller ? FindNamed(&v.scroller->transform(), path, chapters::ListCellTemplate()) : nullptr) {
            p.lastMapAni = item->gameObject().GetComponent<engine::ClipPlayer>();
            // The finish flag is hidden for now; DownMapHandBack shows it again after the perfect
            // clip has played.
            SetNamedActive(item, kFinishFlagName, chapters::ListCellTemplate(), false);
            perfect = true;
        }
    }
    if (p.mainLockFlag) {
        if (user.mapId < ChapterCount()) {
            if (const Transform* next = ObjectOf(p.nextMapAni)) {
                // The item starts masked and without its lock text, the state from which the
                // unlock clip runs. DownMapHandBack takes the mask away.
                SetNamedActive(next, kItemMaskName, chapters::ListCellTemplate(), true);
                SetNamedActive(next, kTextLockName, chapters::ListCellTemplate(), false);
            }
        } else if (p.endFlag) {
            // Past the last chapter there is no item to unlock. The flag is dropped before
            // DownMapSequence runs, which would otherwise add an unlock step and its 1.6 seconds.
            p.mainLockFlag = false;
            if (global) global->rushGame = true;
            ReloadScroller();
        }
    }

    FadeGlowColor(false);
    FadeImage(v.glowShadow, 0.f, 1.f);
    PlayPageSoundAfter(kCraftEntrySound, 0.4f);
    KillTween(kCombineTipTween);
    // Without an animator the sequence starts at once, so that the page is still handed back. With
    // one, it waits for the end of the back state on the map layer.
    if (!v.mainAnimator) return DownMapSequence(perfect);
    v.mainAnimator->Play(kDownMapBackState, kMapLayer, 0.f);
    YieldAniFinish(v.mainAnimator, std::string(kDownMapBackState), [this, perfect] { DownMapSequence(perfect); },
                   kMapLayer, 1.f);
}

// Lines up the perfect clip, the unlock clip and an ending on one time axis. The ending is either
// the handing back of the page or, when endFlag is set, the run along the border, which leads to
// the title pages and does not use DownMapHandBack.
void MenuPageMediator::DownMapSequence(bool perfect) {
    if (!page_ || !proxy_) return;
    MenuProxy& p = *proxy_;
    engine::Sequence sequence = engine::CreateSequence(engine::TweenOwner(*lifetime_));
    // The time at which the next part starts. Each clip moves it on by 1.6 seconds, so the ending
    // comes at 0, 1.6 or 3.2 seconds depending on how many of the two play.
    float at = 0.f;
    if (perfect) {
        const Ref<engine::ClipPlayer> last = p.lastMapAni;
        sequence.InsertCallback(at, [last] { PlayClip(last, kItemPerfectClip); });
        sequence.InsertCallback(at + 0.5f, [] { PlaySound(kPerfectSound); });
        at += 1.6f;
    }
    if (p.mainLockFlag) {
        // Copied into the callback, so the step keeps the item it was built for even if the
        // proxy's field changes before it runs.
        const Ref<engine::ClipPlayer> next = p.nextMapAni;
        sequence.InsertCallback(at, [next] {
            PlayClip(next, kItemUnlockClip);
            PlaySound(kUnlockSound);
            if (const Transform* item = ObjectOf(next)) SetNamedActive(item, "Lock/LockImgFlag", chapters::ListCellTemplate(), false);
        });
        at += 1.6f;
    }
    if (!p.endFlag) {
        sequence.InsertCallback(at, [this, perfect] { DownMapHandBack(perfect); });
        return;
    }
    // The run along the set's end border: the list glides to its far end, and the title pages
    // come back 12.5 s after the glide began.
    sequence.SetId(std::string(kBoderAnimationTween));
    const Ref<engine::ClipPlayer> end = p.endMapAni;
    sequence.InsertCallback(at, [end] { PlayFirstClip(end); });
    engine::ui::RectTransform* content = page_->scroller ? page_->scroller->container() : nullptr;
    const Ref<engine::ui::RectTransform> target(content);
    // The end position is half the parent's width minus a fixed length: a parent 1920 wide gives
    // 960 - 6600 = -5640. Without a parent rect the half stays 0.
    float half = 0.f;
    if (Transform* parent = page_->gameObject().transform().parent())
        if (auto* rect = MethodExtend::RectOf(*parent)) half = rect->rect().width * 0.5f;
    engine::Tween glide = engine::To(
        engine::TweenOwner(*lifetime_), [target] { return target ? target->anchoredPosition().x : 0.f; },
        [target](float x) {
            if (target) target->SetAnchoredPosition({x, target->anchoredPosition().y});
        },
        half - 6600.f, 8.f);
    glide.SetEase(engine::Ease::InOutSine);
    // Inserted at the same time as the border's clip, so both run side by side. The glide takes 8
    // seconds, which leaves 4.5 before the title returns.
    sequence.Insert(at, glide);
    sequence.InsertCallback(at + 12.5f, [this] {
        if (!page_ || !proxy_) return;
        // Cleared before the border is refreshed and the title comes back, so both steps run with
        // the flag already off.
        proxy_->endFlag = false;
        if (page_->scroller) {
            const std::string path = std::string(kListContentName) + "/" + std::string(kBoderBackEndName);
            if (Transform* border = FindNamed(&page_->scroller->transform(), path, chapters::ListCellTemplate()))
                if (auto cell = border->gameObject().GetComponent<LevelCellView>()) RefreshEndBoder(*cell);
        }
        BackToTitle(false);
        PlayPageSound(kCraftEntrySound);
    });
}

// The last step of the usual way back to the list. It settles the look of the items, then gives
// back clicks, escape key and buttons, and sets the menu state to SubTitle so that Update moves
// the subtitle again.
void MenuPageMediator::DownMapHandBack(bool perfect) {
    if (!page_ || !proxy_) return;
    UIMenuPage& v = *page_;
    MenuProxy& p = *proxy_;
    if (perfect && p.lastMapAni) {
        // The clip is stopped before the children are set, since a clip still running could write
        // over them.
        p.lastMapAni->Stop();
        const Transform* item = ObjectOf(p.lastMapAni);
        SetNamedActive(item, kFinishName, chapters::ListCellTemplate(), false);
        SetNamedActive(item, kFinishFlagName, chapters::ListCellTemplate(), true);
    }
    if (p.mainLockFlag) {
        // Clears the lines and smoke on the whole list before the new item is opened. The flag
        // goes off here, so the unlock and the rating prompt happen once per opened chapter.
        DisableParline();
        p.mainLockFlag = false;
        if (const Transform* next = ObjectOf(p.nextMapAni)) {
            SetNamedActive(next, kItemMaskName, chapters::ListCellTemplate(), false);
            SetNamedActive(next, kParLinePath, chapters::ListCellTemplate(), false);
        }
        ShowRatingPrompt();
    }
    EnableNewFX();
    SetInput(v.mainMenuCg, true);
    TryResumeEscapeKey();
    // The escape key now means leaving the list. The binding is made with the lifetime object, as
    // the callback uses this mediator.
    if (GlobalMgr* global = GlobalMgr::Instance())
        global->BindEscapeKey(std::string(kMenuBackAction), *lifetime_, [this] { OnButtonBack(); });
    KillTween(kBackFadeTween, true);
    FadeGroup(GroupOf(v.btn_back.get()), 1.f, 0.3f).SetId(std::string(kBackFadeTween));
    FadeGroup(GroupOf(v.btn_dlc.get()), 1.f, 0.3f);
    SetInput(GroupOf(v.btn_dlc.get()), true);
    SetInput(GroupOf(v.btn_back.get()), true);
    SetInput(GroupOf(v.scroller.get()), true);
    p.menuState = MenuProxy::MenuStateEnum::SubTitle;
    DestroyEnterBoard();

    SaveData& save = UserData::Get().saveData;
    // The saved flag is tested first, so nothing else is asked once the tip has been shown. An
    // unreadable quiz field is an empty optional, which does not equal 1 and keeps the tip hidden.
    // The flag is saved right away so that the tip does not return after a restart.
    if (save.qaTipFlag == 0 && CheckQATip() && QuizField(1) == 1) {
        SetInput(v.qaCg, true);
        FadeGroup(v.qaCg, 1.f, 1.f);
        save.qaTipFlag = 1;
        UserData::SaveGameData();
    }
}

void MenuPageMediator::ShowRatingPrompt() {
    // The Android column of the store's rating switches: one switch per chapter that asks.
    const int reached = UserData::Get().curCraftData().mainTitleIdx;
    // Chapters reached 2, 6 and 14 map to switches 0, 1 and 2. With "0,1,0" the panel opens on
    // reaching 6 but not on reaching 2 or 14. Any other count leaves -1 and returns, which also
    // keeps a negative index away from SwitchOn.
    int field = -1;
    if (reached == 2) field = 0;
    else if (reached == 6) field = 1;
    else if (reached == 14) field = 2;
    if (field < 0) return;
    if (SwitchOn(ServerText("17"), field)) CommentMediator::ShowCommentPanel();
}

// The map's completion glow ---------------------------------------------------------------------

Ref<engine::GameObject> MenuPageMediator::CurrentBoard() const {
    return page_ ? page_->curPage : Ref<engine::GameObject>();
}

// Turning on fades the outline's tint from 0 to 1 over a second. Turning off uses the same tween
// with a length of 0, so it snaps to 0 and the completion step cleans up.
void MenuPageMediator::FadeGlowColor(bool enable) {
    // Stopped before the board is looked for, so the loop ends even when no map is shown.
    if (!enable) StopSound(kGlowLoopSound);
    const Ref<engine::GameObject> board = CurrentBoard();
    if (!board) return;
    const Transform* boardAt = &board->transform();
    const std::string mapTemplate = MapTemplate();
    const Ref<engine::GameObject> mainView = FindNamedObject(boardAt, kMapMainViewPath, mapTemplate);
    if (enable) {
        if (mainView) {
            // Only a canvas added here is remembered in glowCanvas_. Turning the glow off destroys
            // that one, while a canvas the view already had is kept.
            Ref<engine::ui::Canvas> canvas = mainView->GetComponent<engine::ui::Canvas>();
            if (!canvas) {
                canvas = mainView->AddComponent<engine::ui::Canvas>();
                glowCanvas_ = Ref<engine::Component>(canvas.get());
            }
            // A canvas of its own draws, and takes presses, above the glow's shade.
            canvas->overrideSorting = true;
            canvas->sortingOrder = 3;
        }
        PlaySound(kGlowLoopSound, true);
    }
    const Ref<engine::GameObject> glow = FindNamedObject(boardAt, kMapGlowPath, mapTemplate);
    const Ref<engine::GameObject> outline = FindNamedObject(boardAt, kMapGlowOutlinePath, mapTemplate);
    const Ref<ImagePropetyMask> mask = outline ? outline->GetComponent<ImagePropetyMask>() : Ref<ImagePropetyMask>();
    const Ref<engine::ui::Image> image = outline ? outline->GetComponent<engine::ui::Image>() : Ref<engine::ui::Image>();
    // The tint is the board's own: the template's material, shared through its bundle, keeps its.
    if (enable && image && image->material) image->material = image->material->Clone();
    std::shared_ptr<engine::Material> material = image ? image->material : nullptr;
    // A material without the tint property is treated as none. The tween still runs with nothing
    // to colour, because its completion step hides the glow and removes the canvas.
    if (material && !material->HasProperty(kTintProperty)) material = nullptr;
    if (outline && !material) ReportMissingChild(mapTemplate, kMapGlowOutlinePath, kTintProperty);
    // The mask's own colour stays off while the material fades. When the glow is fully on, the
    // mask takes over the final tint and is enabled again.
    if (mask) mask->enableColor = false;
    const float to = enable ? 1.f : 0.f;
    if (material) {
        engine::Color tint = material->GetColor(kTintProperty);
        // The start value is set outright, so the fade covers its full range whatever alpha an
        // earlier fade left behind.
        tint.a = enable ? 0.f : 1.f;
        material->SetColor(kTintProperty, tint);
    }
    engine::Tween fade = engine::To(
        engine::TweenOwner(*lifetime_),
        [material] { return material ? material->GetColor(kTintProperty).a : 0.f; },
        [material](float a) {
            if (!material) return;
            engine::Color tint = material->GetColor(kTintProperty);
            tint.a = a;
            material->SetColor(kTintProperty, tint);
        },
        to, to);
    fade.OnComplete([this, enable, glow, mask, material] {
        if (!enable) {
            if (glow) glow->SetActive(false);
            if (glowCanvas_) engine::Destroy(glowCanvas_);
            glowCanvas_ = {};
            return;
        }
        if (mask && material) {
            mask->_Tintcolor = material->GetColor(kTintProperty);
            mask->enableColor = true;
        }
    });
}

// Small steps --------------------------------------------------------------------------------------

void MenuPageMediator::DisableParline() {
    if (!page_) return;
    const std::string_view cellTemplate = chapters::ListCellTemplate();
    const std::string_view stripTemplate = StripCellTemplate();
    if (Transform* list = ListContent(*page_))
        for (int i = 0; i < list->childCount(); ++i) {
            const Transform* cell = list->GetChild(i);
            // The content can hold children that are no level cells; they are skipped, so that the
            // item names are not looked for in them.
            if (!cell->gameObject().GetComponent<LevelCellView>()) continue;
            for (const char* name : {"0", "1", "2"}) {
                const Transform* item = FindNamed(cell, name, cellTemplate);
                if (!item) continue;
                if (auto clips = item->gameObject().GetComponent<engine::ClipPlayer>()) clips->Stop();
                SetNamedActive(item, kParLinePath, cellTemplate, false);
                SetNamedActive(item, kItemSmokeName, cellTemplate, false);
            }
        }
    if (Transform* strip = StripContent(*page_))
        for (int i = 0; i < strip->childCount(); ++i) {
            const Transform* cell = strip->GetChild(i);
            if (!cell->gameObject().GetComponent<SubCellView>()) continue;
            if (auto clips = cell->gameObject().GetComponent<engine::ClipPlayer>()) clips->Stop();
            SetNamedActive(cell, kParLinePath, stripTemplate, false);
            for (const char* star : {"Star/0/Toggle", "Star/1/Toggle", "Star/2/Toggle"})
                SetNamedActive(cell, star, stripTemplate, false);
        }
}

// Moves or fades the subtitle each frame. Without a save, outside set 0 or in Chinese it is only
// faded out, and the method returns before the menu state is looked at.
void MenuPageMediator::Update() {
    if (!page_ || !proxy_) return;
    UIMenuPage& v = *page_;
    const bool noSave = UserData::Get().saveData.craftData.empty();
    if (noSave || DlcType() != 0 || GameSettingData::LanguageValue() == engine::SystemLanguage::Chinese) {
        if (v.text_subTitle) {
            // Each frame covers a share of the remaining alpha that follows the frame time: 0.02
            // seconds gives 0.1, so alpha 1 becomes 0.9. The clamp matters for long frames: 0.3
            // seconds would give 1.5 and push the alpha below 0.
            const float t = std::clamp(5.f * engine::Time::deltaTime(), 0.f, 1.f);
            v.text_subTitle->alpha += (0.f - v.text_subTitle->alpha) * t;
        }
        return;
    }
    switch (proxy_->menuState) {
        case MenuProxy::MenuStateEnum::Title:
            // On the title the subtitle moves only while the border run is playing. In the
            // SubTitle state it is updated every frame, with 300 in place of 50, and in TitleMap
            // it is left where it is.
            if (Tweening(kBoderAnimationTween)) UpdateSubTitle(50.f, false);
            break;
        case MenuProxy::MenuStateEnum::SubTitle: UpdateSubTitle(300.f, false); break;
        case MenuProxy::MenuStateEnum::TitleMap: break;
    }
}

}  // namespace game
