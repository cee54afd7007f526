#pragma once
// The menu's long-lived proxy: registered at every start of the menu scene and kept until a
// back-to-top reset. It holds the menu state that outlives the menu page (title page, progress
// flags of the last finish, loading tips, achievement display queues) and keeps the official
// chapters' progress: the best stars of each level, the chapter and entry reached, the reports of
// both to the game server and the application of their replies. The progress itself lives in the
// save record (UserData::curCraftData); the proxy changes it in place and keeps no copy.
#include <array>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/anim/Animator.h"
#include "engine/anim/ClipPlayer.h"
#include "engine/core/GameObject.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "engine/json/Json.h"
#include "engine/loop/Task.h"
#include "engine/mvc/Proxy.h"
#include "framework/screens/ChapterProgress.h"
#include "framework/screens/LanguageSwitch.h"
#include "framework/screens/LoadMgr.h"
#include "framework/screens/ScreenNames.h"

namespace game {

// It also keeps the language-switch components of the menu's screens, and deals the loading tips.
class MenuProxy : public engine::mvc::Proxy,
                  public LanguageSwitchLists,
                  public ITipContentSource,
                  public IChapterProgress {
public:
    static constexpr std::string_view kTypeName = kMenuProxyName;
    static constexpr std::string_view kInvalidPageName = "InvalidPage";

    enum class MenuStateEnum { Title = 0, SubTitle = 1, TitleMap = 2 };
    // A swipe across the title pages: none under way, moving, or a release recorded during the
    // move (replayed when it ends).
    enum class PageMoveEnum { Over = 0, Moving = 1, Record = 2 };

    explicit MenuProxy(std::string proxyName = std::string(kTypeName));

    // Official levels of the main set and of the expansion.
    std::array<int, 2> chapterCount{63, 10};
    std::vector<std::string> pageNames{"Crafting", "Exhibition", "Challenge", "Achievement", "Settings"};
    int pageIdx = 0;
    int lastPageIdx = -1;
    // The chapter whose chapter-complete entry is being opened from its map; -1 when none.
    int newMapId = -1;
    // Id of the last level cell of the chapter map on show.
    int lastMapId = 0;
    // Star total of the chapter when it was opened from the chapter list, compared on the way back.
    int lastMapStar = 0;
    // Coins granted by the last level report; the result page shows them and puts this back to 0.
    int getCost = 0;
    // The age tip was opened from the player's first naming: confirming it closes the naming.
    bool isFirst = false;
    // The title-page animation state played last.
    std::string currentPlay;
    // The chapter-list item the player opened, the item of the chapter reached, the end border.
    engine::Ref<engine::ClipPlayer> lastMapAni;
    engine::Ref<engine::ClipPlayer> nextMapAni;
    engine::Ref<engine::ClipPlayer> endMapAni;
    // The progress flags: what the last finish changed, carried from the carving page to the
    // menu, which animates it on the way back.
    bool finishBack = false;    // the last pass completed a chapter
    bool boderFlag = false;     // the chapter list's front border has played its opening effect
    bool subLockFlag = false;   // the last pass opened the next entry of the chapter
    bool mainLockFlag = false;  // the last pass completed a chapter and opened the next one
    // A result raised a level's stars since registration. It stays set, so every later finish
    // reports and its result page opens from the reply.
    bool starUpFlag = false;
    bool endFlag = false;       // the last chapter of the set has just been completed
    bool tapFlag = false;       // the player has tapped the cover
    bool popupFlag = false;     // the side popup bar is open
    bool subTitleFlag = false;  // which of its two sub-titles the chapter list shows
    // Stars of the level whose pass opened the next one, for the unlock animation.
    int subLockStar = 0;
    // Data index of the chapter-list cell of the chapter being opened.
    int curCellView = 0;
    // The chapter being opened from the chapter list.
    int finishMapIdx = 0;
    // Hour of the day of the last mail-list reply; a return in another hour asks again.
    int mailHour = 0;
    MenuStateEnum menuState = MenuStateEnum::Title;
    // Loading-tip keys not yet shown.
    std::vector<std::string> tipsArray;
    // A swipe across the title pages.
    engine::Vector2 pointPress{0.f, 0.f};
    float lastPointX = 0.f;
    engine::Ref<engine::GameObject> LastPointButton;
    PageMoveEnum pageMoveState = PageMoveEnum::Over;
    // The running opening-animation task.
    engine::TaskHandle openIEnum;
    // Achievement ids completed since the last achievement dialog, and ready-made lines queued
    // for it.
    std::vector<std::string> showAchSeq;
    std::vector<std::string> showUnlockSeq;

    // Puts the menu state back to the title pages with every display flag down, and provides the
    // language-switch lists, the loading tips and the chapter progress to the layers below.
    void OnRegister() override;
    void OnRemove() override;

    // The title pages: the name of the one shown ("InvalidPage" past the list), and paging that
    // wraps around (add, sub) or clamps (set); each keeps the page shown before in lastPageIdx.
    std::string CurrentPageName() const;
    void PageIndexAdd();
    void PageIndexSub();
    void PageIndexSet(int idx);

    // A chapter number for display: Chinese numerals under the Chinese languages (1 to 99),
    // decimal digits otherwise and outside that range.
    static std::string NumberToChinese(int num);

    // The chapter progress -------------------------------------------------------------------------
    // Records the stars of a result for the entry `level`; stars never go down. True when they
    // rose to 1 or more (the blueprint map then opens).
    bool SaveTitleRate(int level, int rate) override;
    // Advances the reached chapter and entry after a pass of the entry the play cursor
    // (UserData.mapId, subMapId) names; a replay behind the frontier changes nothing. Writes
    // nothing: the caller saves.
    void NextTitleIdx() override;
    // With `update`, reports the progress (the level report for a carving level, else the chapter
    // report); then, always, writes the save file, before any reply arrives.
    void SaveAllData(bool update) override;
    bool ProgressChanged() const override { return starUpFlag || mainLockFlag || subLockFlag; }
    bool TakeFinishBack() override;
    // "player/passcraft" with the current level's best stars (status stars + 1, 0 for none).
    void PassCraftData();
    // "player/update" with the section string.
    void UpdateChapterData();
    // A level report's reply (null: none yet): the coins, the server's chapters and entries and
    // the level's stars, then the result page opens. A refusal or a reply that cannot be applied
    // changes nothing and opens the page with the local result and no coins; without a reply
    // nothing opens until the request layer's resend brings one.
    void PassCraftCallBack(const engine::Json& reply);
    // A chapter report's reply (null: none): the server's chapters and entries.
    void UpdateChapterCallBack(const engine::Json& reply);
    // Per content set the chapter's digits followed by the entry's, as one decimal number, joined
    // by "-": "53-0" for chapter 5 entry 3 and a new expansion.
    static std::string GetSectionFormat();
    // Stars earned in the carving levels of the chapter (0 for a chapter that does not exist).
    static int GetStarCount(int chapter);
    // The number of official levels, with or without the expansion's.
    int GetLevelCount(bool includeDlc) const;

    // One tip id "group_number_picture" of the current chapter, dealt at random without repeats;
    // "" when the chapter has no tips.
    std::string GetTipContent() override;
    // After a language change: every language-switch component refreshes, then the menu page
    // rewrites its texts (kSetLayoutSpacingNotification).
    void RefreshUIChange();

    // The achievement checks and their dialog (MenuProxyAchievements.cpp) -----------------------
    // Evaluates the listed achievements that the table has, that are not complete and belong to
    // the content set in use: the types counted from the save record here, every other type sent
    // as kExecuteAchievementNotification with a copy of the id's AchItem for the screens that
    // count it. `reset` only clears the distinct-levels type. With `show` the dialog opens at the
    // end; a non-empty upload queue is uploaded.
    void CheckAchievement(std::vector<std::string> ids);
    void CheckAchievement(bool reset, bool show, std::vector<std::string> ids);
    // Queues the id for upload unless it is queued; with `show`, a complete record not yet queued
    // for the dialog is queued there. Writes the save file.
    void AppendToServer(const std::string& id, bool show);
    // "level/putachieve" with the queued records; nothing when the queue is empty.
    void UploadAchievement();
    // The upload's reply (null: none): the server's records of the ids, then the queue emptied.
    // None or a refusal keeps the queue.
    void UploadAchievementCallBack(const engine::Json& reply);
    // A ready-made line for the next achievement dialog, shown before the achievements' lines.
    void AppendToDialog(std::string msg);
    // The queued lines, then one per completed achievement, without repeats, in the shared dialog;
    // nothing opens without a line. The queues are emptied when it opens.
    void ShowAchDialog();
    // ShowAchDialog after `seconds`, unless the proxy has been removed by then: the result page
    // closes before its dialog follows.
    void ShowAchDialogLater(float seconds);
    // How many of the listed level ids hold at least `star` stars in the content set in use.
    static int CheckStarNumber(const engine::Json& levels, int star);

    // The mail list ("player/mails"): a reply whose "success" is true becomes
    // GameConfigs.mailJsonData, the hour is noted in mailHour and kCheckPopupStateNotification is
    // sent; no reply or a refusal changes nothing.
    void RequestMailList();
    void GetMailCallBack(const engine::Json& reply);

private:
    void OpenResultPage();
    // The owner of the replies this proxy waits for; it goes with the proxy's removal, so a reply
    // after a back-to-top reset changes nothing.
    std::unique_ptr<engine::Object> lifetime_ = std::make_unique<engine::Object>();
};

}  // namespace game
