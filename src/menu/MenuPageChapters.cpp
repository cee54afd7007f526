// The chapter side of the menu page: the chapter list and its cells, the chapter map and its
// level strip.
#include <fmt/format.h>

#include <memory>
#include <string>
#include <utility>

#include "data/GameSettingData.h"
#include "data/UserData.h"
#include "engine/anim/ClipPlayer.h"
#include "engine/log/Log.h"
#include "engine/loop/Task.h"
#include "engine/tween/TweenManager.h"
#include "engine/tween/TweenShortcuts.h"
#include "engine/ui/Button.h"
#include "engine/ui/GridLayoutGroup.h"
#include "engine/ui/LayoutRebuilder.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "framework/effects/ImagePropety.h"
#include "framework/managers/GlobalMgr.h"
#include "framework/managers/ResMgr.h"
#include "framework/screens/AudioMgr.h"
#include "framework/screens/UtilPopup.h"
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
using menu_page::GroupOf;
using menu_page::PlaySound;
using menu_page::SetInput;
using menu_page::SetText;
using menu_page::Tweens;

// The main set's chapter list: a front border, chapter cells of three, an end border.
constexpr int kChaptersPerCell = 3;
constexpr float kFrontBorderWidth = 2500.f;
constexpr float kChapterCellWidth = 400.f;
constexpr float kEndBorderRunWidth = 2700.f;
constexpr float kEndBorderWidth = 1130.f;
constexpr int kFrontBorderImages = 7;
constexpr int kEndBorderImages = 9;
// The level strip counts 380 a cell.
constexpr int kStripCell = 380;

// May be null, so callers in this file test the result before using it.
GlobalMgr* Global() { return GlobalMgr::Instance(); }
// The chapter cells rounded up to whole threes, plus the two borders. Six chapters give 6 / 3 + 2
// = 4 cells; seven give 7 / 3 + 3 = 5, the third chapter cell holding a single chapter. Sizes and
// cell contents both take the last index from here, so they agree on which cell is the end border.
int MainChapterCells(int chapters) {
    return chapters / kChaptersPerCell + (chapters % kChaptersPerCell != 0 ? 3 : 2);
}

// Moves a rectangle along x only.
void SetX(engine::ui::RectTransform* rect, float x) {
    if (rect) rect->SetAnchoredPosition({x, rect->anchoredPosition().y});
}

// Sets one border picture to its state at once, without a tween. A picture that is not found is
// skipped, and one without the dissolve component is still shown or hidden.
void SetDissolve(const GameObject& root, const std::string& path, std::string_view templateName, float intensity,
                 bool show) {
    engine::Transform* at = FindNamed(root, path, templateName);
    if (!at) return;
    if (auto dissolve = at->gameObject().GetComponent<ImagePropetyDissolve>()) dissolve->_Intensity = intensity;
    at->gameObject().SetActive(show);
}

// Narrows a list cell to the wanted type. A null cell or one of another type gives an empty
// reference, which makes TakeCell build a new cell.
template <class Cell>
Ref<Cell> CellOf(const Ref<engine::ui::ListViewCell>& cell) {
    auto* typed = dynamic_cast<Cell*>(cell.get());
    return typed ? Ref<Cell>(typed) : Ref<Cell>();
}

// A recycled cell of that template, or a new one under the list's container.
template <class Cell>
Ref<Cell> TakeCell(engine::ui::ListView& list, std::string_view templateName) {
    if (Ref<Cell> cell = CellOf<Cell>(list.DequeueCell(templateName))) return cell;
    Ref<GameObject> made = chapters::InstantiateContent(templateName, list.container());
    if (!made) return {};
    Ref<Cell> cell = made->GetComponent<Cell>();
    // A template without the cell component is of no use to the list, so the instance is destroyed
    // rather than left under the container.
    if (!cell) {
        ReportMissingChild(templateName, "", Cell::kTypeName);
        engine::Destroy(made);
        return {};
    }
    // This must be the same name that DequeueCell is asked for, or the cell could not be found
    // again for reuse. The border methods also read it back as the template name for their child
    // lookups.
    cell->reuseIdentifier = std::string(templateName);
    return cell;
}

}  // namespace

// The list's data ---------------------------------------------------------------------------------

void MenuPageMediator::InitChapterList() {
    if (page_ && page_->scroller) page_->scroller->SetDataSource(this, engine::OwnerToken(*lifetime_));
}

int MenuPageMediator::GetNumberOfCells(engine::ui::ListView&) {
    // Without its cell template a set shows an empty list rather than holes.
    switch (chapters::CurrentSet()) {
        // Set 0 packs its chapters in threes between two borders, while set 1 gives each chapter a
        // cell of its own. An unknown set has no cells.
        case 0: return chapters::RequireContentTemplate(chapters::ListCellTemplate()) ? MainChapterCells(chapters::ChapterCount()) : 0;
        case 1: return chapters::RequireContentTemplate(kCellViewAsset) ? chapters::ChapterCount() : 0;
        default: return 0;
    }
}

// The widths have to follow the same index rules as GetCellView: 0 is the front border, the last
// index the end border, and the rest are chapter cells. With seven chapters these are 2500, three
// times 400, then the end border. Its width depends on rushGame, the same flag by which
// RefreshEndBoder picks the border to show.
float MenuPageMediator::GetCellViewSize(engine::ui::ListView&, int dataIndex) {
    const int set = chapters::CurrentSet();
    if (set == 1) return Global() ? Global()->canvasWidth : 0.f;
    if (set != 0) return 0.f;
    if (dataIndex == 0) return kFrontBorderWidth;
    if (dataIndex == MainChapterCells(chapters::ChapterCount()) - 1)
        return Global() && Global()->rushGame ? kEndBorderRunWidth : kEndBorderWidth;
    return kChapterCellWidth;
}

Ref<engine::ui::ListViewCell> MenuPageMediator::GetCellView(engine::ui::ListView& list, int dataIndex) {
    const int set = chapters::CurrentSet();
    // Cells get a weak reference to the mediator, so a cell kept by the list does not keep the
    // mediator alive.
    std::weak_ptr<MenuPageMediator> self = page_ ? page_->mediator : std::weak_ptr<MenuPageMediator>();
    if (set == 1) {
        Ref<DLCellView> cell = TakeCell<DLCellView>(list, kCellViewAsset);
        // The list gives the cell the canvas width and its own height.
        if (cell) cell->SetData(dataIndex, self);
        return cell;
    }
    if (set != 0) return {};
    const std::string_view templateName = chapters::ListCellTemplate();
    Ref<LevelCellView> cell = TakeCell<LevelCellView>(list, templateName);
    if (!cell) return {};
    GameObject& go = cell->gameObject();
    // Borders and chapter cells share one template, so a recycled cell may still show a border
    // from its last use. All three are hidden first, and the branches below show the one that
    // belongs here.
    for (std::string_view border : {kBoderFrontName, kBoderBackName, kBoderBackEndName})
        chapters::ShowChild(go, border, templateName, false);
    const int chapterCount = chapters::ChapterCount();
    const int cells = MainChapterCells(chapterCount);
    if (dataIndex == 0) {
        RefreshCellBoder(*cell);
    } else if (dataIndex == cells - 1) {
        RefreshEndBoder(*cell);
    } else {
        // Index 0 is the front border, so chapter cells count from 1. With seven chapters, index 3
        // starts at chapter 3 * 2 = 6 and holds min(3, 7 - 6) = 1 of them; the cell is then named
        // "2".
        const int first = kChaptersPerCell * (dataIndex - 1);
        const int count = std::min(kChaptersPerCell, chapterCount - first);
        go.SetName(std::to_string(dataIndex - 1));
        std::vector<std::string> titles;
        for (int i = 0; i < count; ++i)
            if (const ChapterConfig* chapter = chapters::Chapter(first + i))
                titles.push_back(Util::Words(chapter->mainTitle));
        cell->SetData(std::move(titles), first, self);
    }
    return cell;
}

void MenuPageMediator::RefreshCellBoder(LevelCellView& cell) {
    GameObject& go = cell.gameObject();
    const std::string& templateName = cell.reuseIdentifier;
    // The flag drives two opposite looks. Once opened, the toggle shows and the pictures are
    // hidden at intensity 1; before that, the toggle is hidden and the pictures show at intensity
    // -1. Without a proxy the border counts as not opened.
    const bool opened = proxy_ && proxy_->boderFlag;
    chapters::ShowChild(go, kBoderFrontName, templateName, true);
    chapters::ShowChild(go, std::string(kBoderFrontName) + "/Toggle", templateName, opened);
    cell.SetCellEnable(false);
    go.SetName(std::string(kBoderFrontCellName));
    // Once the opening effect has played, its dissolving pictures stay dissolved.
    for (int k = 0; k < kFrontBorderImages; ++k)
        SetDissolve(go, fmt::format("{}/Image{}", kBoderFrontName, k), templateName, opened ? 1.f : -1.f, !opened);
}

void MenuPageMediator::RefreshEndBoder(LevelCellView& cell) {
    GameObject& go = cell.gameObject();
    const std::string& templateName = cell.reuseIdentifier;
    cell.SetCellEnable(false);
    // Outside rushGame the plain end border is enough and has no state to restore. The longer one
    // below has a toggle and nine dissolving pictures.
    if (!(Global() && Global()->rushGame)) {
        chapters::ShowChild(go, kBoderBackName, templateName, true);
        go.SetName(std::string(kBoderBackCellName));
        return;
    }
    // This flag works the other way round from the front border's: while endFlag is set the
    // pictures still show and the toggle is hidden.
    const bool runPending = proxy_ && proxy_->endFlag;
    chapters::ShowChild(go, kBoderBackEndName, templateName, true);
    chapters::ShowChild(go, std::string(kBoderBackEndName) + "/Toggle", templateName, !runPending);
    go.SetName(std::string(kBoderBackEndName));
    for (int k = 0; k < kEndBorderImages; ++k)
        SetDissolve(go, fmt::format("{}/Image{}", kBoderBackEndName, k), templateName, runPending ? -1.f : 1.f,
                    runPending);
    // Hands the clip player of the cell now on screen to the proxy. When none is found, the proxy
    // keeps the reference it had.
    if (proxy_)
        if (Ref<engine::ClipPlayer> clips = FindNamed<engine::ClipPlayer>(go, kBoderBackEndName, templateName))
            proxy_->endMapAni = clips;
}

void MenuPageMediator::ReloadScroller() {
    if (!page_ || !page_->scroller) return;
    engine::ui::ListView& list = *page_->scroller;
    // The offset is read before the reload and put back after it, so the list stays where the
    // player left it whatever position the reload itself chooses.
    const float offset = list.scrollOffset();
    list.ReloadData(true);
    list.SetScrollOffset(offset);
}

// The chapter map ---------------------------------------------------------------------------------

engine::Task ScrollMapDownTask(MenuPageMediator* self, int mapid, bool levelBack) {
    // Map ids count from 1, while chapter indexes, progress and UserData::mapId count from 0.
    // ScrollMapDown has checked page_ and proxy_ before it starts this task, so both are used here
    // without a test up to the wait.
    const int m = mapid - 1;
    UIMenuPage& v = *self->page_;
    MenuProxy& p = *self->proxy_;
    // This check comes before any input is shut off or key paused, so an id without a chapter, or
    // a chapter without entries, leaves the page as it was. It also makes back() below valid.
    const ChapterConfig* chapter = chapters::Chapter(m);
    if (!chapter || chapter->configId.empty()) {
        engine::LogError(fmt::format("[MenuPageMediator.ScrollMapDown] there is no chapter {}", mapid));
        co_return;
    }
    const int last = chapter->configId.back();
    // The back key stays paused while the map comes down. SettleMap tries to resume it, unless an
    // unlock has started or the back button is hidden.
    if (auto* global = Global()) global->PauseEscapeKey();
    self->DisableParline();
    // ReloadSubScroller and CalcSubScroller read the chapter from here instead of taking it as an
    // argument, so it must be set before the strip is built.
    UserData::Get().mapId = m;

    // Of the three groups shut here, SettleMap switches only the back button's on again.
    SetInput(GroupOf(v.scroller.get()), false);
    SetInput(GroupOf(v.btn_back.get()), false);
    SetInput(GroupOf(v.btn_dlc.get()), false);
    if (v.btn_dlc) {
        Ref<engine::ui::CanvasGroup> dlc = GroupOf(v.btn_dlc.get());
        engine::To(engine::TweenOwner(*self->lifetime_), [dlc] { return dlc ? dlc->alpha : 0.f; },
                   [dlc](float a) {
                       if (dlc) dlc->alpha = a;
                   },
                   0.f, 0.3f);
    }
    self->DownNewFX();
    if (v.subScroller) v.subScroller->gameObject().SetActive(true);
    p.menuState = MenuProxy::MenuStateEnum::TitleMap;

    // The panel stays empty when there is no enter board or its template cannot be made. The steps
    // that need it are then skipped, but the strip is still built and the animation still runs, so
    // the page settles and takes input again.
    Ref<GameObject> panel;
    if (v.enterBoard) panel = chapters::InstantiateContent(chapters::ByLanguage(kMapBoardAsset, kMapBoardLatinAsset),
                                                           &v.enterBoard->transform());
    if (panel) {
        // DestroyEnterBoard finds the panels to remove by this name.
        panel->SetName(std::string(kEnterBoardName));
        // Chapter 3's picture is made from "Map3" but renamed "Map", because the seals, the glow
        // and the main view are looked up under "Map/...". The rename therefore has to come before
        // FillMapPanel and SetupChapterComplete.
        if (Ref<GameObject> map = chapters::InstantiateContent(fmt::format("{}{}", kMapAssetPrefix, mapid),
                                                               &panel->transform())) {
            map->SetName(std::string(kMapName));
            map->transform().SetAsFirstSibling();
        }
        self->FillMapPanel(m, *panel);
    }
    v.curPage = panel;
    if (v.glowShadow) v.glowShadow->color = engine::Color(1, 1, 1, 0);
    if (panel)
        if (engine::Transform* glow = panel->transform().Find(kMapGlowPath)) glow->gameObject().SetActive(false);
    if (panel) {
        self->SetupChapterComplete(m, *panel);
        panel->transform().SetSiblingIndex(1);
    }
    // A chapter whose last entry has no level record ends its strip one entry earlier. The set's
    // runtime bundle lists its level records by their ids.
    const std::string record = fmt::format("{}/{}", ResMgr::DLCRuntimeName(chapters::CurrentSet()), last);
    ResMgr* res = ResMgr::Instance();
    const bool playable = m == 0 || (res && res->Contains(record));
    const std::size_t n = chapter->configId.size();
    // With entries 11, 12, 13 and no record for 13, the last map is 12. A chapter of one entry
    // keeps that entry, since n - 2 would wrap round on an unsigned count. The strip's cells
    // receive this value, so it is set before ReloadSubScroller.
    p.lastMapId = playable || n < 2 ? last : chapter->configId[n - 2];
    co_await engine::WaitEndOfFrame();

    // The page or the proxy may have gone during the wait. From here on the members are read
    // afresh, and the references v and p from the top are no longer used.
    if (!self->page_ || !self->proxy_) co_return;
    const float x = self->ReloadSubScroller();
    // The grid has to be on before SlideInStrip rebuilds the layout, because the cells' resting
    // places are read from what it lays out.
    if (self->page_->subScroller && self->page_->subScroller->content)
        if (auto grid = self->page_->subScroller->content->gameObject().GetComponent<engine::ui::GridLayoutGroup>())
            grid->SetEnabled(true);
    // Shared by the strip and SettleMap, whose callbacks run after this task has ended. It lets
    // the unlock start only once, and tells SettleMap to leave the back key paused when the unlock
    // is already under way.
    auto unlockStarted = std::make_shared<bool>(false);
    // Coming back from a level, the strip stands in place at once. On a fresh opening it waits one
    // second and then slides in.
    if (levelBack) {
        self->SlideInStrip(x, true, unlockStarted);
    } else {
        engine::CreateSequence(engine::TweenOwner(*self->lifetime_)).AppendInterval(1.f).AppendCallback([self, x, unlockStarted] {
            self->SlideInStrip(x, false, unlockStarted);
        });
    }
    // SettleMap gives input back when the map's animation ends. Without an animator there is no
    // end to wait for, so it runs directly; otherwise the page would stay shut.
    if (Ref<engine::Animator> animator = self->page_->mainAnimator) {
        animator->Play(kDownMapState, kMapLayer, 0.f);
        self->YieldAniFinish(animator, std::string(kDownMapState), [self, unlockStarted] { self->SettleMap(unlockStarted); },
                             kMapLayer, 1.f);
    } else {
        self->SettleMap(unlockStarted);
    }
    if (!levelBack) PlaySound(kMapOpenSound);
}

engine::TaskHandle MenuPageMediator::ScrollMapDown(int mapid, bool levelBack) {
    // The handle is empty when nothing was started: no page or proxy, a title page still moving,
    // or no task scheduler.
    if (!page_ || !proxy_) return {};
    // A map never opens over a title page on the move.
    if (auto* tweens = Tweens(); tweens && tweens->IsTweening(kPageMoveTween)) return {};
    auto* tasks = engine::TaskScheduler::Current();
    if (!tasks) return {};
    return tasks->StartTask(engine::LoopOwner(*lifetime_), ScrollMapDownTask(this, mapid, levelBack));
}

void MenuPageMediator::FillMapPanel(int m, GameObject& panel) {
    const ChapterConfig* chapter = chapters::Chapter(m);
    if (!chapter) return;
    const std::string_view templateName = chapters::ByLanguage(kMapBoardAsset, kMapBoardLatinAsset);
    const bool chinese = chapters::ChineseTexts();
    // The number shown counts from 1, so chapter index 2 is titled with the text for 3, followed
    // by the separator and the chapter's name.
    const std::string title =
        MenuProxy::NumberToChinese(m + 1) + (chinese ? "、" : ".") + Util::Words(chapter->mainTitle);
    Ref<engine::ui::Text> titleText = FindNamed<engine::ui::Text>(panel, kMapTitlePath, templateName);
    Ref<engine::ui::Text> tipText = FindNamed<engine::ui::Text>(panel, kMapTipPath, templateName);
    SetText(titleText, title);
    // Two full-width spaces indent the first line of a Chinese tip; other languages start at the
    // margin.
    SetText(tipText, (chinese ? std::string("\u3000\u3000") : std::string()) + Util::Words(chapter->mainMessage));
    if (tipText)
        tipText->alignment =
            UserData::Get().longTextFlag ? engine::TextAnchor::MiddleCenter : engine::TextAnchor::MiddleLeft;
    // Line spacing of the tip, then of the title; other languages keep the template's.
    std::optional<std::pair<float, float>> spacing;
    switch (GameSettingData::LanguageValue()) {
        case engine::SystemLanguage::Korean: spacing = {1.f, 1.f}; break;
        case engine::SystemLanguage::Japanese: spacing = {1.f, 0.8f}; break;
        case engine::SystemLanguage::English: spacing = {0.9f, 0.8f}; break;
        default:
            if (chinese) spacing = {1.f, 0.8f};
            break;
    }
    if (spacing) {
        if (tipText) tipText->lineSpacing = spacing->first;
        if (titleText) titleText->lineSpacing = spacing->second;
    }
    engine::Log("[MenuPageMediator] Go to chapter \"" + title + "\"");

    // Seals of the passed entries: all in a complete chapter, none beyond the chapter reached.
    engine::Transform* map = panel.transform().Find(kMapName);
    // The seals hang below the map picture. Without a picture the title and tip set above still
    // stand, and only the seals are left out.
    if (!map) return;
    const CraftData& progress = UserData::Get().curCraftData();
    const engine::SystemLanguage language = GameSettingData::LanguageValue();
    const bool sealTexts =
        language != engine::SystemLanguage::Chinese && language != engine::SystemLanguage::ChineseTraditional;
    const int n = static_cast<int>(chapter->configId.size());
    for (int j = 0; j < n; ++j) {
        engine::Transform* seal = map->Find(fmt::format("{}/{}", kSealsName, j));
        if (!seal) continue;
        // With progress at chapter 4, entry 2, chapters 0 to 3 show all their seals, chapter 4
        // shows seals 0 and 1, and later chapters show none.
        bool shown = true;
        if (m == progress.mainTitleIdx)
            shown = j < progress.subTitleIdx;
        else if (m > progress.mainTitleIdx)
            shown = false;
        seal->gameObject().SetActive(shown);
        if (!shown) continue;
        const int id = chapter->configId[static_cast<std::size_t>(j)];
        // The text key pads the entry's id to two digits, so 7 reads "D_07" and 12 reads "D_12".
        // In both Chinese languages the text is emptied instead, which clears whatever the
        // template holds.
        if (engine::Transform* explain = seal->Find(kSealTextName))
            SetText(explain->gameObject().GetComponent<engine::ui::Text>(),
                    sealTexts ? Util::Words(fmt::format("D_{:02}", id)) : std::string());
    }
}

void MenuPageMediator::SetupChapterComplete(int m, GameObject& panel) {
    const ChapterConfig* chapter = chapters::Chapter(m);
    if (!chapter || chapter->configId.empty()) return;
    UIMenuPage& v = *page_;
    const std::string_view templateName = chapters::ByLanguage(kMapBoardAsset, kMapBoardLatinAsset);
    Ref<engine::ui::Button> combine = FindNamed<engine::ui::Button>(panel, kCombineButtonName, templateName);
    const CraftData& progress = UserData::Get().curCraftData();
    const int n = static_cast<int>(chapter->configId.size());
    const int last = chapter->configId.back();
    // The last entry is offered in chapters already passed, and in the current one once progress
    // has reached that entry. With five entries this means subTitleIdx 4 or more; at 3 the button
    // is hidden. Chapter 0 is left out because its last entry has an ordinary cell in the strip.
    const bool offered =
        m != 0 && (m < progress.mainTitleIdx || (m == progress.mainTitleIdx && progress.subTitleIdx >= n - 1));
    if (!offered) {
        if (combine) combine->gameObject().SetActive(false);
        return;
    }
    Ref<engine::ui::Button> mainView;
    // The map picture opens the last entry as the button does, so it is given a Button if its
    // template has none.
    if (engine::Transform* view = panel.transform().Find(kMapMainViewPath)) {
        mainView = view->gameObject().GetComponent<engine::ui::Button>();
        if (!mainView) mainView = view->gameObject().AddComponent<engine::ui::Button>();
    }
    const bool onlyEntryLeft = m == progress.mainTitleIdx && progress.subTitleIdx == n - 1;
    for (const auto& button : {combine, mainView}) {
        if (!button) continue;
        // Old listeners go first, so one click runs the handler only once.
        MethodExtend::RemoveAllListeners(button);
        if (onlyEntryLeft)
            MethodExtend::AddListener(button, *lifetime_, [this, m, last] {
                // While this entry is still open, the chapter is noted in newMapId and passed
                // along with the click. A chapter already completed passes -1 instead and leaves
                // newMapId alone.
                if (proxy_) proxy_->newMapId = m;
                OnLevelMapClick(last, m);
            });
        else
            MethodExtend::AddListener(button, *lifetime_, [this, last] { OnLevelMapClick(last, -1); });
    }
    if (combine) combine->gameObject().SetActive(!onlyEntryLeft);
    if (!onlyEntryLeft) return;

    // Only the chapter-complete entry is left: it completes by itself once the map has glowed.
    SetInput(v.enterLevelCg, false);
    // Hiding the back button also keeps the back key paused: SettleMap resumes it only while this
    // button is active. The player therefore cannot leave before the chapter completes.
    if (v.btn_back) v.btn_back->gameObject().SetActive(false);
    if (engine::Transform* seals = panel.transform().Find(std::string(kMapName) + "/" + std::string(kSealsName)))
        seals->gameObject().SetActive(false);
    const Ref<engine::ui::Image> shade = v.glowShadow;
    const Ref<GameObject> board(&panel);
    // After one second the shade starts to fade in; after two the glow shows and the completion is
    // announced. nowLevel is set before the notification goes out, so its receivers already see
    // this entry as the current level. The board is held by reference and tested, as the panel may
    // be gone by then.
    engine::CreateSequence(engine::TweenOwner(*lifetime_))
        .SetId(std::string(kCombineTipTween))
        .AppendInterval(1.f)
        .AppendCallback([this, shade] {
            if (auto* global = Global()) global->PauseEscapeKey();
            FadeImage(shade, 1.f, 1.f);
        })
        .AppendInterval(1.f)
        .AppendCallback([this, board, last] {
            if (board)
                if (engine::Transform* glow = board->transform().Find(kMapGlowPath)) glow->gameObject().SetActive(true);
            FadeGlowColor(true);
            if (auto* global = Global()) global->nowLevel = last;
            SendNotification(kChapterPassAniCompleteNotification);
        });
}

void MenuPageMediator::SlideInStrip(float stripX, bool levelBack, std::shared_ptr<bool> unlockStarted) {
    if (!page_ || !proxy_) return;
    UIMenuPage& v = *page_;
    // Moves the chapter list to the cell last used. With curCellView 4 the container goes to 2 *
    // -400 - 2500 = -3300, past the front border and two chapter cells.
    if (v.scroller)
        SetX(v.scroller->container(), static_cast<float>(proxy_->curCellView - 2) * -kChapterCellWidth - kFrontBorderWidth);
    engine::ui::RectTransform* content = v.subScroller ? v.subScroller->content.get() : nullptr;
    if (!content) return;
    content->SetAnchoredPosition({stripX, 0.f});
    // The cells take their places from the grid before they are moved off them.
    engine::ui::LayoutRebuilder::ForceRebuildLayoutImmediate(*content);
    // Cells start 30 percent of the parent's width to the right. Without a parent rectangle the
    // travel is 0 and they simply stay at their places.
    float travel = 0.f;
    if (engine::Transform* parent = page_->transform().parent())
        if (auto* rect = engine::ui::AsRectTransform(parent)) travel = rect->rect().width * 0.3f;
    // Children that are already destroyed are passed over, so the delays and the test for the last
    // cell count live cells only.
    std::vector<Ref<GameObject>> cells;
    for (int i = 0; i < content->childCount(); ++i)
        if (engine::Transform* child = content->GetChild(i); child->gameObject().IsAlive())
            cells.emplace_back(&child->gameObject());
    // Plays the unlock at most once per opening, and only when a pass has left subLockFlag set.
    // The flag is cleared first, so opening the map again does not replay it.
    auto unlock = [this, unlockStarted] {
        if (*unlockStarted || !proxy_ || !proxy_->subLockFlag) return;
        *unlockStarted = true;
        proxy_->subLockFlag = false;
        PlayUnlockAnimation();
    };
    for (std::size_t i = 0; i < cells.size(); ++i) {
        GameObject& cell = *cells[i];
        if (auto group = cell.GetComponent<engine::ui::CanvasGroup>()) group->alpha = 1.f;
        if (levelBack) {
            unlock();
            continue;
        }
        auto* rect = engine::ui::AsRectTransform(&cell.transform());
        if (!rect) continue;
        // The resting place must be read before the cell is moved aside, as it is the tween's end
        // value.
        const float home = rect->anchoredPosition().x;
        SetX(rect, home + travel);
        const Ref<GameObject> moved = cells[i];
        // Each cell starts 0.2 seconds after the one before it, and a strip near its beginning
        // waits 0.3 longer. At stripX 0 the third cell starts after 0.4 + 0.3 = 0.7 seconds; at
        // -570 it starts after 0.4.
        const float delay = 0.2f * static_cast<float>(i) + (stripX >= -static_cast<float>(kStripCell) ? 0.3f : 0.f);
        engine::Tween slide = engine::To(engine::TweenOwner(*lifetime_),
                                         [moved] {
                                             auto* r = moved ? engine::ui::AsRectTransform(&moved->transform()) : nullptr;
                                             return r ? r->anchoredPosition().x : 0.f;
                                         },
                                         [moved](float x) {
                                             if (moved) SetX(engine::ui::AsRectTransform(&moved->transform()), x);
                                         },
                                         home, 1.f)
                                  .SetEase(engine::Ease::OutBack)
                                  .SetDelay(delay)
                                  .SetTarget(Ref<engine::Object>(moved.get()));
        // The last cell has the longest delay and all slides take one second, so the others have
        // arrived when the unlock begins.
        if (i + 1 == cells.size()) slide.OnComplete(unlock);
    }
}

void MenuPageMediator::SettleMap(std::shared_ptr<bool> unlockStarted) {
    if (!page_) return;
    UIMenuPage& v = *page_;
    // The back key stays paused if the unlock has begun, or if SetupChapterComplete has hidden the
    // back button for a chapter that completes by itself.
    if (!*unlockStarted && v.btn_back && v.btn_back->gameObject().activeInHierarchy()) TryResumeEscapeKey();
    if (v.levelPage) v.levelPage->gameObject().SetActive(false);
    if (v.enterBoard) SetInput(v.enterBoard->GetComponent<engine::ui::CanvasGroup>(), true);
    SetInput(GroupOf(v.btn_back.get()), true);
}

// The level strip ---------------------------------------------------------------------------------

float MenuPageMediator::ReloadSubScroller() {
    // The old cells go even when the checks below end the method early with 0. Otherwise the
    // result is the x at which the strip should rest, which SlideInStrip applies.
    ClearSubCellView();
    if (!page_ || !proxy_) return 0.f;
    UIMenuPage& v = *page_;
    MenuProxy& p = *proxy_;
    UserData& user = UserData::Get();
    const int m = user.mapId;
    const ChapterConfig* chapter = chapters::Chapter(m);
    engine::ui::RectTransform* content = v.subScroller ? v.subScroller->content.get() : nullptr;
    if (!chapter || !content) return 0.f;
    const int n = static_cast<int>(chapter->configId.size());
    // Beyond chapter 0 the last entry is reached through the combine button or the map picture, so
    // it gets no cell: six entries make five cells.
    const int cells = m == 0 ? n : n - 1;
    const std::string_view templateName = chapters::ByLanguage(kLevelCellAsset, kLevelCellLatinAsset);
    std::weak_ptr<MenuPageMediator> self = v.mediator;
    for (int j = 0; j < cells; ++j) {
        Ref<GameObject> made = chapters::InstantiateContent(templateName, content);
        // The same template serves every cell, so one failure ends the loop instead of being
        // repeated for each entry.
        if (!made) break;
        Ref<SubCellView> cell = made->GetComponent<SubCellView>();
        if (!cell) {
            ReportMissingChild(templateName, "", SubCellView::kTypeName);
            engine::Destroy(made);
            break;
        }
        cell->reuseIdentifier = std::string(templateName);
        cell->SetData(j, self, p.lastMapId);
        if (!p.subLockFlag) continue;
        // A pass has just opened the next entry: the page waits for its unlock on screen.
        SetInput(PageViewGroup(), false);
        // With subMapId 3, cell 2 is the entry just passed. Its star row shows with all three
        // stars still off and no finish flag, and the stars earned are kept in subLockStar.
        if (j + 1 == user.subMapId) {
            chapters::ShowChild(*made, kStarName, templateName, true);
            chapters::ShowChild(*made, kFinishFlagName, templateName, false);
            for (int k = 0; k < 3; ++k)
                chapters::ShowChild(*made, fmt::format("{}/{}/{}", kStarName, k, kToggleFlagName), templateName, false);
            if (auto* global = Global()) p.subLockStar = chapters::EntryStars(global->nowLevel);
        }
        // The newly opened entry is put back into its locked look, so that the unlock which
        // SlideInStrip starts has something to open.
        if (j == user.subMapId) {
            chapters::ShowChild(*made, kViewName, templateName, false);
            chapters::ShowChild(*made, kTextLockName, templateName, false);
            chapters::ShowChild(*made, kBgName, templateName, true);
            chapters::ShowChild(*made, kLockName, templateName, true);
            chapters::ShowChild(*made, kStarName, templateName, true);
        }
    }
    const CraftData& progress = user.curCraftData();
    // A finished chapter opens at its first cell, the current one at the entry reached.
    return static_cast<float>(CalcSubScroller(HasFinishLevel(m) ? 0 : progress.subTitleIdx));
}

void MenuPageMediator::ClearSubCellView() {
    engine::ui::RectTransform* content = page_ && page_->subScroller ? page_->subScroller->content.get() : nullptr;
    if (!content) return;
    // Going from the end keeps the remaining indexes valid even if a child leaves the list at
    // once.
    for (int i = content->childCount() - 1; i >= 0; --i) engine::Destroy(&content->GetChild(i)->gameObject());
}

// The x at which the strip shows an entry. In a later chapter with six entries, entries 0 to 5
// give 0, -190, -570, -950, -1140 and -1140. Entry 0 has to be tested first: where the only cell
// is also the last, the next rule would give 380 and push the strip to the right.
int MenuPageMediator::CalcSubScroller(int entry) {
    const int m = UserData::Get().mapId;
    const ChapterConfig* chapter = chapters::Chapter(m);
    const int n = chapter ? static_cast<int>(chapter->configId.size()) : 0;
    if (entry == 0) return 0;
    const int lastCell = m == 0 ? n - 1 : n - 2;
    if (entry == lastCell) return kStripCell - kStripCell * entry;
    // The chapter-complete entry has no cell: the strip stands as for the last level cell, also
    // when that cell is the chapter's only one.
    if (m != 0 && entry == n - 1) return CalcSubScroller(entry - 1);
    return kStripCell / 2 - kStripCell * entry;
}

// With mainTitleIdx 4, chapters 0 to 3 are finished, 0 to 4 are unlocked, and 4 is the current
// one.
bool MenuPageMediator::HasFinishLevel(int chapter) const { return chapter < UserData::Get().curCraftData().mainTitleIdx; }
bool MenuPageMediator::HasUnLockItem(int chapter) const {
    return chapter < UserData::Get().curCraftData().mainTitleIdx + 1;
}
bool MenuPageMediator::IsCurrentItem(int chapter) const { return chapter == UserData::Get().curCraftData().mainTitleIdx; }

// Removes only children with the name that ScrollMapDownTask gives its panel; anything else under
// the board stays. Every match goes, so panels left from earlier openings are cleared too.
void MenuPageMediator::DestroyEnterBoard() {
    if (!page_ || !page_->enterBoard) return;
    engine::Transform& board = page_->enterBoard->transform();
    for (int i = board.childCount() - 1; i >= 0; --i) {
        GameObject& child = board.GetChild(i)->gameObject();
        if (child.IsAlive() && child.name() == kEnterBoardName) engine::Destroy(&child);
    }
}

void MenuPageMediator::SetLayoutSpacing() {
    if (!page_) return;
    UIMenuPage& v = *page_;
    SetText(v.text_title, "· " + Util::Words("G_01") + " ·");
    const std::pair<const UIMenuPage::ButtonRef*, const char*> labels[] = {
        {&v.btn_user, "N_60"}, {&v.btn_notice, "N_50"}, {&v.btn_quest, "N_12"},
        {&v.btn_mail, "N_40"}, {&v.btn_shop, "N_20"},   {&v.btn_home, "N_100"}};
    // A button that is not set, or has no "Text" child, is skipped without stopping the others.
    for (const auto& [button, key] : labels)
        if (*button)
            if (engine::Transform* text = (*button)->transform().Find("Text"))
                SetText(text->gameObject().GetComponent<engine::ui::Text>(), Util::Words(key));
    UpdateSubTitle(300.f, true);
    // The templates differ by language: the next reload makes the cells afresh.
    if (v.scroller) v.scroller->ClearAll();
    ChangeTitleText();
}

}  // namespace game
