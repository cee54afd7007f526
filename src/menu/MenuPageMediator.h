#pragma once
// The mediator of the menu page: the cover and its hand-off to the login panel, the red dots and
// tips of the side bar, the five title pages with their paging and entries, and the way back to
// them. Its state that outlives a call lives in MenuProxy; the mediator holds only that proxy.
// One class, its work split in files by topic:
//   MenuPageMediator.cpp  registration, notifications, the cover, red dots, tips, the reset
//   MenuPageTitles.cpp    the click dispatcher, swipes, paging, the title bar, the side bar, entries
//   MenuPageChapters.cpp  the chapter list, its cells, the chapter map and its level strip
//   MenuPageLevels.cpp    a level's launch and return, the unlocks, leaving a map, the map's glow
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/anim/Animator.h"
#include "engine/core/GameObject.h"
#include "engine/json/Json.h"
#include "engine/loop/Task.h"
#include "engine/mvc/Mediator.h"
#include "engine/tween/Tween.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/EventData.h"
#include "engine/ui/ListView.h"
#include "framework/screens/VUIMgr.h"
#include "menu/MenuProxy.h"
#include "menu/UIMenuPage.h"

namespace game {

class LevelCellView;

class MenuPageMediator : public engine::mvc::Mediator, public engine::ui::IListViewDataSource {
public:
    static constexpr std::string_view kTypeName = "MenuPageMediator";
    using Mediator::Mediator;

    std::vector<std::string> ListNotificationInterests() const override;
    void HandleNotification(const engine::mvc::Notification& n) override;
    void OnRegister() override;
    void OnRemove() override;

    const std::shared_ptr<MenuProxy>& proxy() const { return proxy_; }
    const engine::Ref<UIMenuPage>& page() const { return page_; }

    // Registration, the cover and the login hand-off -------------------------------------------------
    void InitView();
    void LoginAccount();
    void TapNextPage();
    void ShowHelperPage(bool enable);
    void OpenAgeTipPanel(bool open);
    void OpenQuestAnwser(bool getTip);
    bool CheckQATip();
    void CheckToCustom();
    // Red dots and the community news poll.
    bool CheckItemState(bool noAnim);
    void CheckPopupState(bool noAnim);
    void CheckHomePoint();
    // The player-information request of the user button ("player/info"; null: no reply).
    void GetUserInfoC2S();
    void GetUserInfoS2C(const engine::Json& reply);
    // Texts, title images and the main group.
    void UpdateSubTitle(float value, bool update);
    void ChangeTitleText();
    void CheckTitleFont();
    void SetMainCg(bool enable);
    // Waits, at the end of every frame, until the animator's state on the layer is `stateName`
    // past `normalizedTime`, then runs the action once; a destroyed animator ends the wait
    // without it, and so does stopping the handle.
    engine::TaskHandle YieldAniFinish(engine::Ref<engine::Animator> animator, std::string stateName,
                                      std::function<void()> action, int layer, float normalizedTime);
    // The way back to the title pages and the back key's resumption.
    void BackToTitle(bool fromExhibition);
    void TryResumeEscapeKey();
    // Unloads a scene, then releases what nothing references any more.
    engine::TaskHandle UnoadSceneAndClearGC(std::string sceneName);
    // The per-frame step of the page.
    void Update();

    // The title pages, the side bar and the entries ----------------------------------------------
    void OnButtonClick(engine::ui::PointerEventData& e);
    void OnPointerDown(engine::ui::PointerEventData& e);
    void OnPointerUp(engine::ui::PointerEventData& e);
    void ExecutePointUp(float moveX, engine::Ref<engine::GameObject> pointObject);
    void OnPageNext();
    void OnPageBack();
    void JumpToPage(int page);
    void TitleButton_OnClick(engine::ui::PointerEventData& e);
    void ScrollMoveAction(bool back);
    void ChangeTitleBar(bool back);
    void DoTextBlur(int page, float value, float time);
    void SetMainEnable(bool singleLayer);
    void PlayIntoVoice();
    void OnPopupClick();
    void FoldOutPopup();
    void OnEnterClick();
    void ChangeStyleScroller(int dlcType);
    engine::TaskHandle BridgeScenePanel(std::string panelName, std::string aniState);
    engine::TaskHandle LoadScene();
    void OnButtonBack();

    // cover: entries of the cover's half that the title pages' half calls --------------------------
    // The title tap: a click on btn_cover (the dispatcher calls it while the cover exists).
    void OnCoverClick();
    // The glows of the content-set button and panel, which stay switched off whatever is asked.
    void CheckNewFX(bool enable);
    void EnableNewFX();
    void DownNewFX();
    void SetChapterFX(bool enable);
    // The content-set panel comes with a later part of the menu: until then it logs where it acts.
    void SetupExtendDLC();
    void OpenDLCPanel();

    // chapters: the chapter list, its cells, the chapter map and its level strip -------------------
    // (MenuPageChapters.cpp; the mediator is the chapter list's data source)
    int GetNumberOfCells(engine::ui::ListView& list) override;
    float GetCellSize(engine::ui::ListView& list, int dataIndex) override { return GetCellViewSize(list, dataIndex); }
    float GetCellViewSize(engine::ui::ListView& list, int dataIndex);
    engine::Ref<engine::ui::ListViewCell> GetCellView(engine::ui::ListView& list, int dataIndex) override;
    void RefreshCellBoder(LevelCellView& cell);
    void RefreshEndBoder(LevelCellView& cell);
    void ReloadScroller();
    // Opens the map of chapter mapid (from 1); levelBack when it opens again after a level.
    engine::TaskHandle ScrollMapDown(int mapid, bool levelBack);
    float ReloadSubScroller();
    void ClearSubCellView();
    int CalcSubScroller(int entry);
    bool HasFinishLevel(int chapter) const;
    bool HasUnLockItem(int chapter) const;
    bool IsCurrentItem(int chapter) const;
    void DestroyEnterBoard();
    void SetLayoutSpacing();
    // Makes this mediator the chapter list's data source (at registration).
    void InitChapterList();
    // The map panel's steps of ScrollMapDown: its texts, its seals and its chapter-complete entry
    // for chapter m (mapid m + 1); the slide-in of the level strip and the settling after it.
    void FillMapPanel(int m, engine::GameObject& panel);
    void SetupChapterComplete(int m, engine::GameObject& panel);
    void SlideInStrip(float stripX, bool levelBack, std::shared_ptr<bool> unlockStarted);
    void SettleMap(std::shared_ptr<bool> unlockStarted);
    friend engine::Task ScrollMapDownTask(MenuPageMediator* self, int mapid, bool levelBack);
    // chapters: end --------------------------------------------------------------------------------

    // returns: a level's launch and return, the unlocks, leaving a map, the map's glow -------------
    // (MenuPageLevels.cpp)
    void OnLevelMapClick(int levelId, int chapter);
    void OnLevelMapClick(engine::ui::PointerEventData& e);
    engine::TaskHandle BackToMenu(bool videoMode);
    void DlcMapDown();
    void PlayUnlockAnimation();
    void OnButtonDownMap();
    void FadeGlowColor(bool enable);
    void DisableParline();

private:
    // The return task's steps (the page view runs them; they end when the mediator goes).
    engine::Task BackToMenuSteps(bool videoMode);
    // 1 s after a return from a chapter's completion display that opened the next chapter.
    void NextChapterStep();
    // What leaving a map plays once the map has gone, and the hand-back at its end.
    void DownMapSequence(bool perfect);
    void DownMapHandBack(bool perfect);
    void ShowRatingPrompt();
    // The chapter map board on show (curPage), or none.
    engine::Ref<engine::GameObject> CurrentBoard() const;
    // The canvas the glow gave the map's main view; it goes when the glow goes.
    engine::Ref<engine::Component> glowCanvas_;
    // returns: end ---------------------------------------------------------------------------------

private:
    // titles: the title pages' private steps ---------------------------------------------------
    // The last step of the way back to the title pages, run when BackToTitle's exit animation
    // has ended: input back on, the workshop tip, and the unload of the scene the page had loaded.
    void BackToTitleEnd(bool fromExhibition);
    // A click the dispatcher refuses: the page's base takes no input, a guarded tween runs, the
    // shop is open, or the pressed button is not interactable.
    bool ClickRefused(const engine::GameObject& pressed) const;
    // The page view's own group shows and takes input (the arrows, points and swipes act only then).
    bool PageViewTakesInput() const;
    engine::Ref<engine::ui::CanvasGroup> PageViewGroup() const;
    // The child of `titlePage` and the title image of a page index (none outside 0 … 4).
    engine::Ref<engine::GameObject> TitlePageChild(int page) const;
    engine::Ref<engine::GameObject> TitleImage(int page) const;
    void ShowKnifeEffect(bool show);
    void SetTitleFx(bool show);
    // Fades a group's alpha; the tween belongs to this page and runs (and calls back) also
    // without a group, so a step that waits for the fade goes on.
    void PlayPageSound(std::string_view id);
    void PlayPageSoundAfter(std::string_view id, float seconds);
    // The entries once the content set's bundle is loaded, and the end of the first Crafting show.
    void CraftingEntry();
    void CraftingEntryShown();
    void EndCraftingShow();
    void ChallengeEntry();
    void LoadContentBundle(std::function<void()> then);
    // Opens a panel of the page manager with alpha 0 and input on, and fades it in over 1 s.
    void OpenFadingPanel(std::string_view panelName, UIType type);
    // The light sweep across a page arrow.
    void PlayArrowShine(const UIMenuPage::ButtonRef& arrow);
    // Opens the address written on the age tip's link, through the system's address opener.
    void OpenLinkAddress();
    friend engine::Task BridgeScenePanelTask(MenuPageMediator* self, std::string panelName,
                                             std::string aniState);
    friend engine::Task LoadShowroomTask(MenuPageMediator* self);
    // The side bar's height folded out: 130 for each side button the build shows, plus 30.
    static float PopupBarHeight();
    // Tweens the bar's height and the toggle's vertical place together (tween "PopupDown").
    void MovePopup(float barHeight, float toggleY, std::function<void()> done);
    // The server switch of the login reply's "global" part as an integer (0 when missing or not
    // a number) and as text ("" when missing).
    static int ServerSwitch(std::string_view key);
    static std::string ServerText(std::string_view key);
    // The wait for the end of the last page move; a newer move stops it.
    engine::TaskHandle moveWait_;
    // titles: end ---------------------------------------------------------------------------------

    std::shared_ptr<MenuProxy> proxy_;
    engine::Ref<UIMenuPage> page_;
    // The owner of this page's tweens, delayed calls, tasks and replies; it goes with the removal.
    std::unique_ptr<engine::Object> lifetime_ = std::make_unique<engine::Object>();

    // cover: private helpers -------------------------------------------------------------------------
    void EndOfOpening();
    void ResetToTop();
    void OpenLoginPanel();
    void GetServerTime();
    void OnHomePointAnswer(const std::string& answer);
    engine::Tween FadeGroup(const engine::Ref<engine::ui::CanvasGroup>& group, float to, float seconds);
    engine::Tween FadeImage(const engine::Ref<engine::ui::Image>& image, float to, float seconds);
    engine::Ref<engine::GameObject> PageObject() const;
    // cover: end ----------------------------------------------------------------------------------
};

}  // namespace game
