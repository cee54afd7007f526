// The cell views of the chapter list and the level strip.
#include <fmt/format.h>

#include <utility>

#include "data/GameSettingData.h"
#include "data/UserData.h"
#include "engine/anim/ClipPlayer.h"
#include "engine/assets/BundleManager.h"
#include "engine/log/Log.h"
#include "engine/platform/Random.h"
#include "engine/tween/TweenManager.h"
#include "engine/tween/TweenShortcuts.h"
#include "engine/ui/RectTransform.h"
#include "framework/effects/ImagePropety.h"
#include "framework/effects/ImageUVOffset.h"
#include "framework/managers/GlobalMgr.h"
#include "framework/screens/AudioMgr.h"
#include "framework/screens/ScreenNames.h"
#include "framework/screens/UtilPopup.h"
#include "framework/screens/VUIMgr.h"
#include "framework/util/MethodExtendWidget.h"
#include "menu/ChapterContent.h"
#include "menu/DLCellView.h"
#include "menu/LevelCellView.h"
#include "menu/MenuChapterNames.h"
#include "menu/TemplateChildren.h"
#include "menu/MenuNames.h"
#include "menu/MenuPageMediator.h"
#include "menu/MenuPageWidgets.h"
#include "menu/MenuTitleNames.h"
#include "menu/SubCellView.h"

namespace game {

namespace {

using engine::GameObject;
using engine::Ref;
using menu_page::PlaySound;
using menu_page::SetText;
using menu_page::Tweening;

void PauseBackKey() {
    if (auto* global = GlobalMgr::Instance()) global->PauseEscapeKey();
}

// The button a cell (or one of its items) is pressed by: on the object itself or below it.
Ref<engine::ui::Button> PressButton(const GameObject& go) {
    // A button on the object itself wins; the objects below are searched when it has none. The
    // result can still be null, so both Awake methods test it before adding a listener.
    if (auto own = go.GetComponent<engine::ui::Button>()) return own;
    return go.GetComponentInChildren<engine::ui::Button>(true);
}

void SetSprite(const Ref<engine::ui::Image>& image, std::shared_ptr<engine::Sprite> sprite, bool nativeSize = false) {
    // A null sprite leaves the image as it was, so callers can pass the result of a lookup
    // straight in. On a reused cell this means the previous picture stays when the new one is not
    // found.
    if (!image || !sprite) return;
    image->SetSprite(std::move(sprite));
    if (nativeSize) image->SetNativeSize();
}

void StopClips(const GameObject& go) {
    // The SetData methods call this before writing new state, since a reused object could still be
    // playing the press clip of the chapter or level it showed before.
    if (auto clips = go.GetComponent<engine::ClipPlayer>()) clips->Stop();
}

std::shared_ptr<MenuProxy> ProxyOf(const std::weak_ptr<MenuPageMediator>& mediator) {
    // The cells hold the page weakly, so it may be gone by the time of a press. An expired page
    // gives a null proxy, and the click handlers return on it.
    auto page = mediator.lock();
    return page ? page->proxy() : nullptr;
}

}  // namespace

// A cell of the main set's chapter list ------------------------------------------------------------

void LevelCellView::Describe(engine::Properties<LevelCellView>& p) {
    DescribeCell(p);
    JOINERY_FIELDS(p, LevelCellView, levelIdx, scrollItem, idText, scrollText, scrollImg, mainImg, mainLockImg)
        .Data("style", &LevelCellView::style);
}

// Pairs scrollItem[i] with the i-th handler, so the order of the items decides which number
// OnClick receives. Items past the third get no listener, and empty slots or items without a
// button are skipped.
void LevelCellView::Awake() {
    // The items' buttons are this cell's; a press reaches the item's own handler.
    const std::array<void (LevelCellView::*)(), 3> handlers = {&LevelCellView::ScrollButton_OnClick0,
                                                               &LevelCellView::ScrollButton_OnClick1,
                                                               &LevelCellView::ScrollButton_OnClick2};
    for (std::size_t i = 0; i < scrollItem.size() && i < handlers.size(); ++i) {
        if (!scrollItem[i]) continue;
        Ref<engine::ui::Button> button = PressButton(scrollItem[i]->gameObject());
        if (!button) continue;
        // Copied per pass so that each listener captures its own handler; the handlers array is
        // local and gone once Awake returns.
        const auto handler = handlers[i];
        MethodExtend::AddListener(button, *this, [this, handler] { (this->*handler)(); });
    }
}

void LevelCellView::SetCellEnable(bool enable) {
    for (const auto& item : scrollItem)
        if (item) item->gameObject().SetActive(enable);
}

// Fills the items from consecutive chapters starting at first, both counted from 0: with first =
// 3, item 2 shows chapter index 5, numbered 6. An empty title list leaves all items hidden.
void LevelCellView::SetData(std::vector<std::string> titles, int first, std::weak_ptr<MenuPageMediator> owner) {
    scrollTitle = std::move(titles);
    levelIdx = first;
    mediator = std::move(owner);
    // Everything is hidden first and each filled item is switched on again at the end of its pass.
    // A reused cell that gets two titles therefore doesn't keep showing its old third chapter.
    SetCellEnable(false);
    auto page = mediator.lock();
    if (scrollTitle.empty() || !page) return;
    const std::string& templateName = reuseIdentifier;
    const int chapterCount = chapters::ChapterCount();
    // The smaller of the two counts bounds the loop, so surplus titles are ignored and surplus
    // items stay hidden. The other lists are checked against i one by one because their lengths
    // may differ.
    const std::size_t shown = std::min(scrollTitle.size(), scrollItem.size());
    for (std::size_t i = 0; i < shown; ++i) {
        const auto& item = scrollItem[i];
        if (!item) continue;
        GameObject& go = item->gameObject();
        const int h = first + static_cast<int>(i);
        StopClips(go);
        const bool reached = page->HasUnLockItem(h);
        // The range test comes first, so the star data is not asked about an index past the last
        // chapter.
        const bool complete = h < chapterCount && UserData::AllStarFinish(h);
        if (i < scrollText.size()) SetText(scrollText[i], scrollTitle[i]);
        // The last chapter gets a wording of its own instead of a number: with 10 chapters, h = 9
        // takes kLastChapterNumberText while h = 8 shows the number 9.
        if (i < idText.size())
            SetText(idText[i], h + 1 == chapterCount ? Util::Words(kLastChapterNumberText) : MenuProxy::NumberToChinese(h + 1));
        // The draw is repeated on each SetData, so a chapter's decoration can change when its cell
        // is filled again. The list must not be empty, as the drawn number indexes straight into
        // it.
        if (i < scrollImg.size() && scrollImg[i] && !style.empty()) {
            const std::string& drawn =
                style[static_cast<std::size_t>(engine::Random::Default().Range(0, static_cast<int>(style.size())))];
            // The reference is looked up before loading; one that the bundles don't have leaves
            // the image with its current decoration.
            if (auto* bundles = engine::BundleManager::Current())
                if (bundles->HasAsset(drawn, engine::Sprite::kAssetKind))
                    SetSprite(scrollImg[i], bundles->LoadAsset<engine::Sprite>(drawn));
        }
        // Picture names count from 1: h = 3 looks up "4" for the normal picture and "4l" for the
        // locked one. When "4" is missing the whole block is skipped, the locked picture included.
        const std::string number = std::to_string(h + 1);
        if (auto picture = chapters::ContentSprite(kTitleIconAtlas, number)) {
            if (i < mainImg.size()) SetSprite(mainImg[i], picture);
            auto locked = chapters::ContentSprite(kTitleIconAtlas, number + "l");
            if (i < mainLockImg.size() && mainLockImg[i]) {
                SetSprite(mainLockImg[i], locked);
                mainLockImg[i]->color = engine::Color::White();
            }
            SetSprite(FindNamed<engine::ui::Image>(go, kItemMaskImagePath, templateName), locked);
        }
        chapters::ShowChild(go, kItemImageName, templateName, true);
        chapters::ShowChild(go, kBgName, templateName, true);
        chapters::ShowChild(go, kLockName, templateName, false);
        // The mask both draws the chapter as not reached and blocks it, since OnClick tests
        // whether this object is active. Changing when it shows also changes which chapters can be
        // pressed.
        chapters::ShowChild(go, kItemMaskName, templateName, !reached);
        chapters::ShowChild(go, kTextLockName, templateName, !reached);
        chapters::ShowChild(go, kFinishFlagName, templateName, complete);
        for (std::string_view hidden : {kFinishName, kParLinePath, kItemSmokeName})
            chapters::ShowChild(go, hidden, templateName, false);
        // The tints are put back to white because the cell is reused and may carry a colour from
        // its earlier use.
        for (std::string_view mask : {kItemMaskName, kItemMaskImagePath})
            if (auto image = FindNamed<engine::ui::Image>(go, mask, templateName)) image->color = engine::Color::White();
        item->blocksRaycasts = true;
        item->interactable = true;
        go.SetActive(true);
        isLock[i] = reached;
        // The proxy keeps the clip player of the page's current chapter. It is recorded here
        // because the item that shows this chapter is known once its cell is filled.
        if (page->IsCurrentItem(h))
            if (auto proxy = page->proxy()) proxy->nextMapAni = go.GetComponent<engine::ClipPlayer>();
    }
}

// Records the chapter's state in the proxy, starts the press clip and sound, and tells the menu
// half a second later. All refusals come before the first write, so a refused press changes
// nothing and leaves the back key working.
void LevelCellView::OnClick(int item) {
    auto page = mediator.lock();
    auto proxy = ProxyOf(mediator);
    if (!page || !proxy || item < 0 || static_cast<std::size_t>(item) >= scrollItem.size() || !scrollItem[static_cast<std::size_t>(item)])
        return;
    GameObject& go = scrollItem[static_cast<std::size_t>(item)]->gameObject();
    // The delayed sequence below carries this same id, so while one press is waiting, further
    // presses on any item of any such cell are dropped.
    if (Tweening(kScrollButtonTween)) return;
    // A chapter not reached yet wears its mask and takes no press.
    if (engine::Transform* mask = go.transform().Find(kItemMaskName); mask && mask->gameObject().activeSelf()) return;
    if (VUIMgr* ui = VUIMgr::Instance(); ui && ui->IsActive(kShopPanelName)) return;
    const int h = levelIdx + item;
    proxy->curCellView = dataIndex;
    // The star count is taken at the press, before the menu moves on, which keeps the earlier
    // value available under lastMapStar.
    proxy->lastMapStar = MenuProxy::GetStarCount(h);
    proxy->lastMapAni = go.GetComponent<engine::ClipPlayer>();
    if (proxy->lastMapAni) proxy->lastMapAni->Play(kChapterPressClip);
    PauseBackKey();
    PlaySound(kOpenPressSound);
    // The callback captures a weak pointer and the chapter index by value, and doesn't touch the
    // cell, which may show other chapters when the half second is over.
    std::weak_ptr<MenuPageMediator> weak = mediator;
    engine::CreateSequence(engine::TweenOwner(*this))
        .SetId(std::string(kScrollButtonTween))
        .AppendInterval(0.5f)
        .AppendCallback([weak, h] {
            auto menu = weak.lock();
            if (!menu) return;
            if (auto p = menu->proxy()) p->finishMapIdx = h;
            // The notification carries the chapter counted from 1, while finishMapIdx just above
            // counts from 0: levelIdx 3 and item 2 store 5 and send 6.
            menu->SendNotification(kScrollerEnableNotification, engine::Value(h + 1));
        });
}

// A cell of the expansion's chapter list -----------------------------------------------------------

void DLCellView::Describe(engine::Properties<DLCellView>& p) {
    DescribeCell(p);
    JOINERY_FIELDS(p, DLCellView, unlock, configIdx, btn_combine, btn_mainView).Data("circlePos", &DLCellView::circlePos);
}

// Index is both the cell's place in the list and the chapter's index. The mediator, dataIndex and
// object name are set before the validity test, so they change even when the chapter or page is
// missing and the rest of the cell is left as it was.
void DLCellView::SetData(int index, std::weak_ptr<MenuPageMediator> owner) {
    mediator = std::move(owner);
    dataIndex = index;
    GameObject& go = gameObject();
    const std::string& templateName = reuseIdentifier;
    go.SetName(std::to_string(index));
    const ChapterConfig* chapter = chapters::Chapter(index);
    auto page = mediator.lock();
    if (!chapter || chapter->configId.empty() || !page) return;
    const int n = index + 1;
    // The expansion's cell shows one level, so the first config id stands for the whole chapter.
    // The test above guarantees that the list isn't empty.
    configIdx = chapter->configId.front();

    const engine::SystemLanguage language = GameSettingData::LanguageValue();
    const bool chinese = language == engine::SystemLanguage::Chinese || language == engine::SystemLanguage::ChineseTraditional;
    // The number counts from 1 and is joined to the title by a mark that depends on the language:
    // "、" for the two Chinese settings and "." for the others. The same text goes to the open and
    // the locked side.
    const std::string title = MenuProxy::NumberToChinese(n) + (chinese ? "、" : ".") + Util::Words(chapter->mainTitle);
    SetText(FindNamed<engine::ui::Text>(go, "Content/Text_title", templateName), title);
    SetText(FindNamed<engine::ui::Text>(go, "Lock/Text_title", templateName), title);
    if (auto message = FindNamed<engine::ui::Text>(go, "Content/Text_dis", templateName)) {
        message->SetText(Util::Words(chapter->mainMessage));
        message->fontSize = chapters::ChineseTexts() ? 35 : 30;
    }
    // A chapter without a point in circlePos leaves the circle where it is.
    if (static_cast<std::size_t>(index) < circlePos.size())
        if (engine::Transform* circle = FindNamed(go, "Content/Big/RedCircle", templateName))
            if (auto* rect = engine::ui::AsRectTransform(circle)) {
                const auto& point = circlePos[static_cast<std::size_t>(index)];
                rect->SetAnchoredPosition({point[0], point[1]});
            }
    SetText(FindNamed<engine::ui::Text>(go, "Content/Level/Text_name", templateName),
            Util::UnescapeLineBreaks(chapters::StageTitle(configIdx)));
    if (engine::Transform* circle = FindNamed(go, "Lock/Circle", templateName))
        circle->SetLocalScale(engine::Vector3(1, 1, 1));
    // For index 1 the open side takes picture "2" and the locked side "2l", both at the sprite's
    // own size. If "2" is missing, neither side is changed.
    if (auto picture = chapters::ContentSprite(kTitleIconAtlas, fmt::format("{}", n))) {
        SetSprite(FindNamed<engine::ui::Image>(go, "Content/Big", templateName), picture, true);
        SetSprite(FindNamed<engine::ui::Image>(go, "Lock/Image", templateName),
                  chapters::ContentSprite(kTitleIconAtlas, fmt::format("{}l", n)), true);
    }
    // Has to run before the finish flag and star flags are set below, because it hides them all;
    // called later, it would wipe the chapter's result from the cell.
    StarClear();
    const int stars = chapters::EntryStars(configIdx);
    // The cell is open once the player's main progress has reached its index, but it is drawn
    // locked while the border animation tween runs, even for a reached chapter.
    const bool open = UserData::Get().curCraftData().mainTitleIdx >= index && !Tweening(kBoderAnimationTween);
    if (auto item = chapters::ContentSprite(kSubIconAtlas, stars <= 0 ? fmt::format("s{}", configIdx)
                                                                      : fmt::format("s{}a", configIdx)))
        SetSprite(FindNamed<engine::ui::Image>(go, "Content/Level/ItemBg/Item", templateName), item);
    SetUnlockState(open);
    const bool complete = page->HasFinishLevel(index);
    chapters::ShowChild(go, "Content/Level/FinishFlag", templateName, complete);
    if (btn_combine) {
        btn_combine->gameObject().SetActive(complete);
        // SetData runs again whenever the cell is reused, so the old listeners are removed first.
        // Otherwise they would pile up and one press would call the handler several times.
        MethodExtend::RemoveAllListeners(btn_combine);
        MethodExtend::AddListener(btn_combine, *this, [this] { OnClickCombine(); });
    }
    if (btn_mainView) {
        MethodExtend::RemoveAllListeners(btn_mainView);
        MethodExtend::AddListener(btn_mainView, *this, [this] { OnClick(); });
    }
    // Flags light from the left: 2 stars light k = 0 and 1 and leave k = 2 off.
    for (int k = 0; k < 3; ++k)
        chapters::ShowChild(go, fmt::format("Content/Level/Star/{}/ToggleFlag", k), templateName, stars > k);
    // The background slides with the cells, one step a chapter.
    if (engine::Transform* bkg = FindNamed(go, "Content/BkgTex", templateName))
        if (auto uv = bkg->gameObject().GetComponent<ImageUVOffset>()) {
            auto* global = GlobalMgr::Instance();
            const float width = global ? global->canvasWidth : 0.f;
            // The step grows with the canvas width, so the background keeps pace with cells as
            // wide as the canvas. At a width of 1024 it is 0.237 a chapter, which puts index 2 at
            // 0.711. With no GlobalMgr the width is 0 and the offset stays at 0.237 for each cell.
            uv->SetUvOffset({width * 0.237f / 1024.f * static_cast<float>(index) + 0.237f, 0.f});
        }
}

// Puts the result display back to its empty state: the finish and toggle objects are active with
// their effect values rewritten, and all flags are hidden. SetData then turns on the flags the
// player has earned.
void DLCellView::StarClear() {
    GameObject& go = gameObject();
    const std::string& templateName = reuseIdentifier;
    if (engine::Transform* finish = FindNamed(go, "Content/Level/Finish", templateName)) {
        if (auto mask = finish->gameObject().GetComponent<ImagePropetyMask>()) mask->_MaskOffset = {0.84f, 0.f};
        finish->gameObject().SetActive(true);
    }
    for (int k = 0; k < 3; ++k) {
        if (engine::Transform* toggle = FindNamed(go, fmt::format("Content/Level/Star/{}/Toggle", k), templateName)) {
            if (auto dissolve = toggle->gameObject().GetComponent<ImagePropetyDissolve>()) dissolve->_Intensity = -1.f;
            toggle->gameObject().SetActive(true);
        }
        chapters::ShowChild(go, fmt::format("Content/Level/Star/{}/ToggleFlag", k), templateName, false);
    }
    chapters::ShowChild(go, "Content/Level/FinishFlag", templateName, false);
}

// The Lock and Content groups are kept opposite in both alpha and raycasts, so the hidden one
// can't catch presses meant for the visible one. Both objects stay active, and the stored flag is
// what OnClick tests.
void DLCellView::SetUnlockState(bool open) {
    unlock = open;
    GameObject& go = gameObject();
    const std::string& templateName = reuseIdentifier;
    if (auto lock = FindNamed<engine::ui::CanvasGroup>(go, "Lock", templateName)) {
        lock->alpha = open ? 0.f : 1.f;
        lock->blocksRaycasts = !open;
    }
    for (std::string_view path : {"Lock/Circle", "Lock/Image"})
        if (auto image = FindNamed<engine::ui::Image>(go, path, templateName)) image->color = engine::Color::White();
    if (auto content = FindNamed<engine::ui::CanvasGroup>(go, "Content", templateName)) {
        content->alpha = open ? 1.f : 0.f;
        content->blocksRaycasts = open;
    }
}

// A locked cell, or a press while another level press is waiting, is ignored without sound or
// clip.
void DLCellView::OnClick() {
    auto proxy = ProxyOf(mediator);
    if (!proxy || Tweening(kLevelPressTween) || !unlock) return;
    // The index, and the level below, are copied now because the callback runs half a second
    // later, when the cell may have been given another chapter.
    const int index = dataIndex;
    proxy->lastMapStar = MenuProxy::GetStarCount(index);
    proxy->lastMapAni = gameObject().GetComponent<engine::ClipPlayer>();
    if (proxy->lastMapAni) proxy->lastMapAni->Play(kLevelPressClip);
    PlaySound(kOpenPressSound);
    std::weak_ptr<MenuPageMediator> weak = mediator;
    const int level = configIdx;
    engine::CreateSequence(engine::TweenOwner(*this))
        .SetId(std::string(kLevelPressTween))
        .AppendInterval(0.5f)
        .AppendCallback([weak, index, level] {
            auto menu = weak.lock();
            if (!menu) return;
            // The chapter must be chosen before the click is passed on. It is set here and not at
            // the press, so nothing changes if the menu has gone in the meantime.
            UserData::Get().mapId = index;
            menu->OnLevelMapClick(level, -1);
        });
}

// Acts at once, without the press clip or the half-second wait. The chapter-complete entry is
// addressed as the level id plus one, so a chapter whose level is 40 opens 41. SetData shows its
// button only on a finished chapter.
void DLCellView::OnClickCombine() {
    auto menu = mediator.lock();
    if (!menu) return;
    PlaySound(kCombinePressSound);
    UserData::Get().mapId = dataIndex;
    menu->OnLevelMapClick(configIdx + 1, -1);
}

// A level cell of a chapter map's strip ------------------------------------------------------------

void SubCellView::Describe(engine::Properties<SubCellView>& p) {
    DescribeCell(p);
    JOINERY_FIELDS(p, SubCellView, isLock);
}

void SubCellView::Awake() {
    if (Ref<engine::ui::Button> button = PressButton(gameObject()))
        MethodExtend::AddListener(button, *this, [this] { OnLevelMapClick(); });
}

// Entry is a position in the config list of the chapter held in UserData's mapId, so that must be
// set before the strip is filled. With the ids {7, 8, 9}, entry 1 gives level 8, and the texts,
// pictures, stars and object name all follow from the 8.
void SubCellView::SetData(int entry, std::weak_ptr<MenuPageMediator> owner, int lastMap) {
    mediator = std::move(owner);
    GameObject& go = gameObject();
    StopClips(go);
    const std::string& templateName = reuseIdentifier;
    UserData& user = UserData::Get();
    const ChapterConfig* chapter = chapters::Chapter(user.mapId);
    auto page = mediator.lock();
    if (!chapter || entry < 0 || static_cast<std::size_t>(entry) >= chapter->configId.size() || !page) return;
    const int e = chapter->configId[static_cast<std::size_t>(entry)];
    SetText(FindNamed<engine::ui::Text>(go, kLevelTitleName, templateName), WrapTitle(chapters::StageTitle(e)));
    SetText(FindNamed<engine::ui::Text>(go, kTextLockName, templateName), Util::Words(kLockedLevelText));
    // The line is hidden on the level equal to lastMap, which is compared with the level id and
    // not with the entry.
    chapters::ShowChild(go, kViewLineName, templateName, e != lastMap);
    const int stars = chapters::EntryStars(e);
    // The plain picture decides whether pictures are set at all. For level 8 that is "s8"; with
    // stars the view takes "s8a" instead, and the locked view takes "s8s".
    if (chapters::ContentSprite(kSubIconAtlas, fmt::format("s{}", e))) {
        SetSprite(FindNamed<engine::ui::Image>(go, kViewName, templateName),
                  chapters::ContentSprite(kSubIconAtlas, stars <= 0 ? fmt::format("s{}", e) : fmt::format("s{}a", e)));
        SetSprite(FindNamed<engine::ui::Image>(go, kLockViewPath, templateName),
                  chapters::ContentSprite(kSubIconAtlas, fmt::format("s{}s", e)));
    }
    go.SetName(std::to_string(e));
    const int reachedEntry = user.curCraftData().subTitleIdx;
    const bool complete = page->HasFinishLevel(user.mapId);
    // With reachedEntry 2 in an unfinished chapter, entries 0 and 1 are open and flagged as
    // finished, entry 2 is open without the flag, and entry 3 is locked. In a finished chapter all
    // entries are open and flagged.
    const bool open = complete || entry <= reachedEntry;
    // True means the level is open, and OnLevelMapClick refuses the press when it is false.
    isLock = open;
    chapters::ShowChild(go, kParLinePath, templateName, false);
    // The toggles are hidden here and earned stars are shown through the separate toggle flags
    // below.
    for (int k = 0; k < 3; ++k) chapters::ShowChild(go, fmt::format("{}/{}/{}", kStarName, k, kToggleName), templateName, false);
    for (std::string_view shown : {kViewName, kBgName, kStarName}) chapters::ShowChild(go, shown, templateName, open);
    for (std::string_view shown : {kLockName, kTextLockName}) chapters::ShowChild(go, shown, templateName, !open);
    chapters::ShowChild(go, kFinishFlagName, templateName, complete || entry < reachedEntry);
    for (int k = 0; k < 3; ++k)
        chapters::ShowChild(go, fmt::format("{}/{}/{}", kStarName, k, kToggleFlagName), templateName, stars > k);
    // The strip's slide-in shows it.
    if (auto group = FindNamed<engine::ui::CanvasGroup>(go, "", templateName)) group->alpha = 0.f;
}

void SubCellView::OnLevelMapClick() {
    if (Tweening(kLevelPressTween)) return;
    // Played before the lock test, so a locked level also answers the press with its clip and then
    // with the locked sound.
    if (auto clips = gameObject().GetComponent<engine::ClipPlayer>()) clips->Play(kLevelPressClip);
    if (!isLock) {
        PlaySound(kLockedPressSound);
        return;
    }
    auto menu = mediator.lock();
    if (!menu) return;
    PauseBackKey();
    // Switches off raycasts on the main menu group, so its controls take no press during the
    // half-second wait. It comes after the lock test, since a refused press must leave the menu
    // usable.
    if (const auto& page = menu->page(); page && page->mainMenuCg) page->mainMenuCg->blocksRaycasts = false;
    PlaySound(kOpenPressSound);
    std::weak_ptr<MenuPageMediator> weak = mediator;
    // Held as a reference and tested again in the callback, as the cell's object may be gone when
    // the wait ends.
    const Ref<GameObject> pressed(&gameObject());
    engine::CreateSequence(engine::TweenOwner(*this))
        .SetId(std::string(kLevelPressTween))
        .AppendInterval(0.5f)
        .AppendCallback([weak, pressed] {
            auto m = weak.lock();
            if (!m || !pressed) return;
            // The menu is handed the pressed object and not a level number, so a pointer event is
            // built by hand with just that field filled.
            engine::ui::PointerEventData press;
            press.pointerPress = pressed;
            m->OnLevelMapClick(press);
        });
}

// Breaks a title in two at a blank once the first line would pass 26 characters; a title that fits
// is returned unchanged. The second line takes all the rest and is not broken again.
std::string SubCellView::WrapTitle(std::string_view title) {
    // Code points, so that a character of the Chinese languages counts as one.
    auto length = [](std::string_view text) {
        std::size_t n = 0;
        // UTF-8 continuation bytes have the top bits 10 and are skipped, so a three-byte character
        // adds 1 and not 3.
        for (unsigned char c : text)
            if ((c & 0xC0) != 0x80) ++n;
        return n;
    };
    constexpr std::size_t kLineLength = 26;
    std::string line;
    std::size_t placed = 0;  // bytes of the title on the first line
    std::size_t start = 0;
    // Equality is allowed because a title ending in a blank moves start to exactly its size;
    // substr accepts that position and gives an empty last word.
    while (start <= title.size()) {
        const std::size_t blank = title.find(' ', start);
        const std::string_view word =
            title.substr(start, blank == std::string_view::npos ? std::string_view::npos : blank - start);
        // The line already includes the blank after its last word. With words of 10, 10 and 5
        // letters the sums are 10, 21 and 27, so the break falls before the third; with 4 letters
        // the sum is 26 and the title stays whole.
        if (length(line) + length(word) > kLineLength) return line + "\n" + std::string(title.substr(placed));
        line += word;
        line += ' ';
        if (blank == std::string_view::npos) break;
        start = blank + 1;
        // Moves only after a word has been accepted, so on overflow it marks the start of the word
        // that didn't fit, and the second line begins there.
        placed = start;
    }
    return std::string(title);
}

}  // namespace game
