// The chapter side of the menu page: the chapter list's cells and widths in both content sets,
// the chapter cells from the progress, a press on a chapter, the chapter map's seals and its
// chapter-complete entry, the level strip, its positions and titles, and the page's texts.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "data/GameConfigs.h"
#include "data/GameSettingData.h"
#include "data/GlobalData.h"
#include "data/UserData.h"
#include "engine/tween/TweenManager.h"
#include "engine/tween/TweenShortcuts.h"
#include "framework/effects/ImagePropety.h"
#include "framework/managers/GlobalMgr.h"
#include "data/DataNames.h"
#include "menu/ChapterListFixture.h"
#include "menu/DLCellView.h"
#include "menu/TemplateChildren.h"
#include "menu/MenuNames.h"
#include "support/LogCapture.h"

namespace menu_test {
namespace {

using game::DLCellView;
using game::LevelCellView;
using game::SubCellView;

// Hears the notifications the chapter side sends, with an int body when there is one.
class Heard : public engine::mvc::Mediator {
public:
    // Writes into the caller's list and not one of its own, because the facade holds the mediator
    // while the test body reads what was heard.
    explicit Heard(std::vector<std::string>& into) : Mediator("TestChapterNotes", {}), into_(into) {}
    std::vector<std::string> ListNotificationInterests() const override {
        // Just these two notifications are recorded, so an empty list says nothing about any
        // others that were sent.
        return {std::string(game::kScrollerEnableNotification), std::string(game::kChapterPassAniCompleteNotification)};
    }
    void HandleNotification(const engine::mvc::Notification& n) override {
        // A whole-number body is appended after a space, as in "ScrollerEnable 2". With any other
        // body, or none, the bare name is kept.
        into_.push_back(n.body.kind() == engine::Value::Kind::Int ? n.name + " " + std::to_string(n.body.AsInt()) : n.name);
    }

private:
    std::vector<std::string>& into_;
};

// `count` chapters of two levels each (ids 100·k + 1, 100·k + 2).
std::vector<std::vector<int>> Chapters(int count) {
    std::vector<std::vector<int>> out;
    // `Chapters(2)` gives {{101, 102}, {201, 202}}; a count of 0 gives no chapters.
    for (int k = 1; k <= count; ++k) out.push_back({100 * k + 1, 100 * k + 2});
    return out;
}

// Cases that do not call `SetChapters` work on the fixture's own table of four chapters. In it
// chapter 0 has levels 101 to 103, and chapter 2 has 301 to 303 followed by its chapter-complete
// entry 399.
class ChaptersTest : public ChapterListFixture {
protected:
    ChaptersTest() { context->facade().RegisterMediator(std::make_shared<Heard>(heard)); }

    void SetText(const std::string& key, const std::string& english) {
        // Replaces the whole row of the key, so texts in other languages under it are gone for the
        // rest of the case.
        GameConfigs::Get().analysisConfig[key] = {{"english", english}};
    }
    // A chapter item of a shown chapter cell.
    Ref<GameObject> Item(int cell, int item) {
        // `cell` is the list's data index. A cell out of view has no view object, so the list
        // jumps to it and a frame passes before it is asked for again. Cells are recycled, so an
        // item fetched before such a jump may show another chapter afterwards.
        if (!ListCell(cell)) {
            page->scroller->JumpToDataIndex(cell);
            Step();
        }
        auto view = ListCell(cell);
        // An empty reference stands both for a cell that is not shown and for an item beyond those
        // the cell has, and `Press` asserts on it.
        if (!view || static_cast<std::size_t>(item) >= view->scrollItem.size()) return {};
        return Ref<GameObject>(&view->scrollItem[static_cast<std::size_t>(item)]->gameObject());
    }
    std::string IdText(int cell, int item) {
        // Called for its side effect, bringing the cell into view; the result is not needed. The
        // item index must be one the cell has, since the lookup below does not check it.
        Item(cell, item);
        auto view = ListCell(cell);
        return view ? view->idText[static_cast<std::size_t>(item)]->text : "<no cell>";
    }
    static std::string SpriteOf(const GameObject& root, const std::string& path) {
        engine::Transform* at = root.transform().Find(path);
        auto image = at ? at->gameObject().GetComponent<engine::ui::Image>() : Ref<engine::ui::Image>();
        return image && image->sprite ? image->sprite->name() : "<none>";
    }
    // Goes through the item's button component, so the case also covers the wiring from the button
    // to the cell.
    void Press(const Ref<GameObject>& item) {
        ASSERT_TRUE(item);
        Click(*item->GetComponent<engine::ui::Button>());
    }

    std::vector<std::string> heard;
};

// The list's shape -----------------------------------------------------------------------------------

TEST_F(ChaptersTest, MainSetCellsAreTheBordersAroundChaptersThreeToACell) {
    struct Case {
        int chapters;
        bool rushGame;
        int cells;
        float endWidth;
    };
    for (const Case& c : {Case{21, false, 9, 1130.f}, Case{22, false, 10, 1130.f}, Case{22, true, 10, 2700.f},
                          Case{4, false, 4, 1130.f}, Case{3, false, 3, 1130.f}, Case{1, false, 3, 1130.f}}) {
        SCOPED_TRACE(std::to_string(c.chapters) + " chapters" + (c.rushGame ? ", all complete" : ""));
        SetChapters(Chapters(c.chapters));
        // Assigned in every round, so the one case with all chapters complete does not widen the
        // end border of those after it.
        GlobalMgr::Instance()->rushGame = c.rushGame;
        auto& list = *page->scroller;
        ASSERT_EQ(mediator->GetNumberOfCells(list), c.cells);
        EXPECT_EQ(mediator->GetCellViewSize(list, 0), 2500.f);
        // The first and last cells are the borders with widths of their own; the loop covers the
        // chapter cells between them. With 3 cells that is cell 1 alone.
        for (int i = 1; i < c.cells - 1; ++i) EXPECT_EQ(mediator->GetCellViewSize(list, i), 400.f) << "cell " << i;
        EXPECT_EQ(mediator->GetCellViewSize(list, c.cells - 1), c.endWidth);
    }
}

TEST_F(ChaptersTest, TheLastChapterCellHoldsWhatChaptersAreLeft) {
    SetChapters(Chapters(22));
    ShowList();
    // Cell 0 is the front border, so cells 1 to 8 hold the 22 chapters and cell 8 is the last of
    // them.
    page->scroller->JumpToDataIndex(8);
    Step();
    auto last = ListCell(8);
    ASSERT_TRUE(last);
    // The name is the chapter cell's own number without the border, 8 - 1 = 7. Its first chapter
    // is 7 * 3 = 21 counted from 0, which leaves one chapter for three places.
    EXPECT_EQ(last->gameObject().name(), "7");
    EXPECT_EQ(last->levelIdx, 21);
    EXPECT_EQ(last->scrollTitle.size(), 1u);
    EXPECT_TRUE(last->scrollItem[0]->gameObject().activeSelf());
    EXPECT_FALSE(last->scrollItem[1]->gameObject().activeSelf());
    EXPECT_FALSE(last->scrollItem[2]->gameObject().activeSelf());
    auto end = ListCell(9);
    ASSERT_TRUE(end);
    EXPECT_EQ(end->gameObject().name(), "BoderBack");
    EXPECT_TRUE(Shown(end->gameObject(), "boderBack"));
    EXPECT_FALSE(Shown(end->gameObject(), "boderBackEnd"));
}

TEST_F(ChaptersTest, ExpansionCellsAreOneChapterAsWideAsTheCanvas) {
    SetChapters(Chapters(10));
    // The set is kept in the save data and in the manager, and both are changed together so that
    // code reading either one agrees.
    UserData::Get().saveData.dlcType = 1;
    GlobalMgr::Instance()->dlcType = 1;
    // Two widths show that the size is worked out from the canvas when asked for, and not
    // remembered from the first call.
    for (float width : {1080.f, 1334.f}) {
        GlobalMgr::Instance()->canvasWidth = width;
        auto& list = *page->scroller;
        ASSERT_EQ(mediator->GetNumberOfCells(list), 10);
        for (int i = 0; i < 10; ++i) EXPECT_EQ(mediator->GetCellViewSize(list, i), width);
    }
    UserData::Get().saveData.dlcType = 2;
    GlobalMgr::Instance()->dlcType = 2;
    EXPECT_EQ(mediator->GetNumberOfCells(*page->scroller), 0) << "no such content set";
    EXPECT_EQ(mediator->GetCellViewSize(*page->scroller, 0), 0.f);
}

TEST_F(ChaptersTest, ScrollingEndToEndRecyclesTheCellsItHas) {
    SetChapters(Chapters(22));
    ShowList();
    auto& list = *page->scroller;
    const auto cellsUnder = [this] {
        // Inactive children are counted too, because a view waiting in the pool is still one that
        // was made.
        return page->scroller->container()->gameObject().GetComponentsInChildren<LevelCellView>(true).size();
    };
    // Frames of 150 pixels from the front border to the end border and back.
    const auto pass = [&](const std::function<void(float)>& check) {
        // The range runs one step past the maximum, since that need not be a multiple of 150, so
        // the last step lands at or beyond the end. Steps of 150 are smaller than the narrowest
        // cell, 400, so none is skipped over.
        for (float offset = 0; offset <= list.maxScrollOffset() + 150.f; offset += 150.f) {
            list.SetScrollOffset(offset);
            Step();
            check(offset);
        }
        list.SetScrollOffset(0);
        Step();
    };
    std::set<int> seen;
    std::size_t mostInView = 0;
    // The first pass notes which cells came into view and the largest number of views in use at
    // once. The second pass is held against these figures.
    pass([&](float) {
        for (const auto& cell : list.activeCells()) seen.insert(cell->dataIndex);
        mostInView = std::max(mostInView, list.activeCells().size());
    });
    EXPECT_EQ(seen.size(), 10u) << "every cell came into view";
    const std::size_t made = cellsUnder();
    EXPECT_EQ(made, mostInView) << "no more views than were ever in view at once";
    // Fewer views than the ten cells; with ten the recycling would not have been exercised.
    EXPECT_LT(made, 10u);
    pass([&](float offset) {
        EXPECT_EQ(cellsUnder(), made) << "no cell is made on the second way through, at " << offset;
        // A view is either active or in the pool, so the two must add up to the number made at
        // every offset. A lower sum would mean a view was lost, a higher one that it was counted
        // twice.
        EXPECT_EQ(static_cast<std::size_t>(list.pooledCellCount()) + list.activeCells().size(), made) << offset;
    });
}

// Chapter cells ------------------------------------------------------------------------------------

TEST_F(ChaptersTest, ChapterItemsFollowTheProgress) {
    // Chapter 0 complete with three stars on each level, chapter 1 reached, 2 and 3 closed.
    for (int level : {101, 102, 103}) Stars(level) = 3;
    Reached(1, 0);
    ShowList();
    struct Row {
        int cell, item;
        bool mask, finishFlag, opened;
    };
    // Cell 0 is the front border, so item i of cell c is chapter 3 * (c - 1) + i counted from 0:
    // cell 1 item 1 is chapter 1, and cell 2 item 0 is chapter 3.
    for (const Row& r : {Row{1, 0, false, true, true}, Row{1, 1, false, false, true}, Row{1, 2, true, false, false},
                         Row{2, 0, true, false, false}}) {
        SCOPED_TRACE("cell " + std::to_string(r.cell) + " item " + std::to_string(r.item));
        Ref<GameObject> item = Item(r.cell, r.item);
        ASSERT_TRUE(item);
        EXPECT_TRUE(item->activeSelf());
        EXPECT_EQ(Shown(*item, "Mask"), r.mask);
        EXPECT_EQ(Shown(*item, "Text_lock"), r.mask);
        EXPECT_EQ(Shown(*item, "FinishFlag"), r.finishFlag);
        EXPECT_FALSE(Shown(*item, "Lock"));
        EXPECT_FALSE(Shown(*item, "smoke"));
        // Mind the sense of `isLock`: the entry is true for a chapter that is open and false for a
        // closed one.
        EXPECT_EQ(ListCell(r.cell)->isLock[static_cast<std::size_t>(r.item)], r.opened);
    }
    EXPECT_FALSE(Item(2, 1)->activeSelf()) << "four chapters: the second cell holds one";
    // Pictures are numbered from 1, so chapter 1 counted from 0 uses "2", and the locked form adds
    // an "l".
    EXPECT_EQ(SpriteOf(*Item(1, 1), "Image"), "2") << "the chapter's picture";
    EXPECT_EQ(SpriteOf(*Item(1, 1), "Mask/Image"), "2l") << "and its locked form";
    EXPECT_EQ(menu->nextMapAni.get(), Item(1, 1)->GetComponent<engine::ClipPlayer>().get())
        << "the item of the chapter reached";
}

TEST_F(ChaptersTest, TheLastChapterShowsItsOwnNumberText) {
    SetText("A_99", "Final");
    ShowList();
    EXPECT_EQ(IdText(1, 0), "1");
    EXPECT_EQ(IdText(1, 2), "3");
    // The last chapter takes the text of "A_99" in place of its number; the first cell shows that
    // the others keep theirs.
    EXPECT_EQ(IdText(2, 0), "Final") << "chapter 4 of 4";
}

TEST_F(ChaptersTest, FrontBorderShowsItsOpeningOnlyOnce) {
    for (bool opened : {false, true}) {
        SCOPED_TRACE(opened ? "opened before" : "first show");
        // Set before the list is shown, because the border takes its look from the flag while its
        // cell is filled.
        menu->boderFlag = opened;
        ShowList();
        auto front = ListCell(0);
        ASSERT_TRUE(front);
        EXPECT_EQ(front->gameObject().name(), "BoderFront");
        EXPECT_TRUE(Shown(front->gameObject(), "boderFront"));
        EXPECT_EQ(Shown(front->gameObject(), "boderFront/Toggle"), opened);
        for (int k = 0; k < 7; ++k) {
            auto* image = front->transform().Find("boderFront/Image" + std::to_string(k));
            ASSERT_NE(image, nullptr);
            EXPECT_EQ(image->gameObject().activeSelf(), !opened);
            // The dissolve starts at -1 when the opening is still to come and rests at 1 once it
            // has been seen. The images are switched off as well in that second state.
            EXPECT_EQ(image->gameObject().GetComponent<game::ImagePropetyDissolve>()->_Intensity, opened ? 1.f : -1.f);
        }
        // The border is made from the same kind of cell as the chapters, so its three chapter
        // items exist and have to be hidden.
        for (int i = 0; i < 3; ++i) EXPECT_FALSE(front->scrollItem[static_cast<std::size_t>(i)]->gameObject().activeSelf());
    }
}

TEST_F(ChaptersTest, APressOpensAReachedChapterAndIgnoresAClosedOne) {
    Reached(1, 0);
    ShowList();
    Press(Item(1, 2));  // chapter 2: not reached
    // Longer than the 0.6 seconds after which an accepted press is heard below, so the silence is
    // a refusal and not a delay.
    RunFor(1.0);
    EXPECT_TRUE(heard.empty()) << "a closed chapter takes no press";
    EXPECT_FALSE(Tweens().IsTweening(game::kScrollButtonTween));

    Press(Item(1, 1));
    // The press is not acted on at once: this tween runs first, and the back key stays off
    // meanwhile so the page cannot be left halfway.
    EXPECT_TRUE(Tweens().IsTweening(game::kScrollButtonTween));
    EXPECT_FALSE(EscapeKeyOn());
    EXPECT_EQ(menu->curCellView, 1);
    Press(Item(1, 0));  // while the first press waits
    RunFor(0.6);
    // One entry, although two items were pressed: a press during the wait is dropped and not
    // queued. The notification counts the chapter from 1, while `mapId` and `finishMapIdx` hold 1
    // for the same chapter, counted from 0.
    EXPECT_EQ(heard, (std::vector<std::string>{"ScrollerEnable 2"}));
    EXPECT_EQ(menu->finishMapIdx, 1);
    RunFor(3.0);
    ASSERT_TRUE(Board()) << "the map of chapter 2 opened";
    EXPECT_EQ(UserData::Get().mapId, 1);
    EXPECT_EQ(menu->menuState, MenuProxy::MenuStateEnum::TitleMap);
}

// The chapter map ----------------------------------------------------------------------------------

TEST_F(ChaptersTest, SealsAndTheChapterCompleteEntryFollowTheChapterState) {
    // A seal's explanation is looked up as "D_" followed by the level's id.
    SetText("D_301", "Seal of 301");
    struct Case {
        const char* name;
        int mainTitleIdx, subTitleIdx;
        std::vector<bool> seals;
        bool sealsShown, button, backShown;
    };
    // Chapter 2: levels 301 302 303 and its chapter-complete entry 399.
    const std::vector<Case> cases = {
        {"reached, one level passed", 2, 1, {true, false, false, false}, true, false, true},
        {"beyond the chapter reached", 1, 2, {false, false, false, false}, true, false, true},
        {"complete", 3, 0, {true, true, true, true}, true, true, true},
        {"only the chapter-complete entry left", 2, 3, {true, true, true, false}, false, false, false},
    };
    // Seal j belongs to entry j of the chapter, the last one to entry 399. A chapter behind the
    // one reached has all four whatever `subTitleIdx` says, and one ahead of it has none even with
    // a `subTitleIdx` of 2.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Reached(c.mainTitleIdx, c.subTitleIdx);
        // An earlier round may have hidden the button and left its board open. Both are put back
        // so a round sees just what its own map does.
        page->btn_back->gameObject().SetActive(true);
        mediator->DestroyEnterBoard();
        OpenMap(2);
        Ref<GameObject> board = Board();
        ASSERT_TRUE(board);
        EXPECT_EQ(Shown(*board, "Map/Seals"), c.sealsShown);
        for (int j = 0; j < 4; ++j) EXPECT_EQ(Shown(*board, "Map/Seals/" + std::to_string(j)), c.seals[static_cast<std::size_t>(j)]) << j;
        if (c.seals[0]) {
            EXPECT_EQ(board->transform().Find("Map/Seals/0/explain")->gameObject().GetComponent<engine::ui::Text>()->text,
                      "Seal of 301");
        }
        // The button appears for a complete chapter alone. When nothing but the chapter-complete
        // entry is left, the map launches it by itself and the button, the seals and the way back
        // are all hidden.
        EXPECT_EQ(Shown(*board, "btn_combine"), c.button);
        EXPECT_EQ(page->btn_back->gameObject().activeSelf(), c.backShown);
        EXPECT_EQ(static_cast<bool>(board->transform().Find("Map/MainView")->gameObject().GetComponent<engine::ui::Button>()),
                  c.button || !c.backShown)
            << "the map's picture launches the chapter-complete entry once it is offered";
        // The last case starts a timed launch of the chapter-complete entry. It is stopped here so
        // it cannot fire once the checks are over.
        Tweens().Kill(game::kCombineTipTween);
    }
}

TEST_F(ChaptersTest, TheFirstChapterHasNoChapterCompleteEntry) {
    // Chapter 0 is well behind the one reached, so the missing button is due to the chapter and
    // not to unfinished levels.
    Reached(2, 0);
    OpenMap(0);
    ASSERT_TRUE(Board());
    EXPECT_FALSE(Shown(*Board(), "btn_combine"));
    // None of the entries is set aside here, while chapter 2 gets three cells for four entries.
    EXPECT_EQ(StripCells().size(), 3u) << "a cell for each of its entries";
}

TEST_F(ChaptersTest, AChapterWithOnlyItsCompleteEntryLeftCompletesByItselfAboutTwoSecondsOn) {
    Reached(2, 3);
    // `ScrollMapDown` counts chapters from 1, so 3 is the chapter `OpenMap(2)` opens. With
    // progress (2, 3) its first three entries are passed and 399 is next.
    mediator->ScrollMapDown(3, true);
    Step();
    ASSERT_TRUE(Board());
    EXPECT_TRUE(Tweens().IsTweening(game::kCombineTipTween));
    // Clicks are blocked from the first moment, so no tap can get in before the launch.
    EXPECT_FALSE(page->enterLevelCg->blocksRaycasts);
    // The two waits close in on the moment: nothing may be heard by 1.8 seconds, and the
    // notification must have come by 2.2.
    RunFor(1.8);
    EXPECT_TRUE(heard.empty());
    EXPECT_GT(page->glowShadow->color.a, 0.f) << "the shade fades in";
    RunFor(0.4);
    EXPECT_EQ(heard, (std::vector<std::string>{"CHAPTER_PASS_ANI_COMPLETE"}));
    EXPECT_EQ(GlobalMgr::Instance()->nowLevel, 399);
    EXPECT_TRUE(Shown(*Board(), "Map/Glow"));
    EXPECT_FALSE(EscapeKeyOn()) << "the glowing map keeps the back key";
}

TEST_F(ChaptersTest, TheMapTitleCarriesTheChapterNumber) {
    SetText("CH_T3", "Mitred joints");
    SetText("CH_M3", "Corners that meet.");
    GameConfigs::Get().mainConfig[2].mainTitle = "CH_T3";
    GameConfigs::Get().mainConfig[2].mainMessage = "CH_M3";
    Reached(2, 0);
    OpenMap(2);
    ASSERT_TRUE(Board());
    // Looks the board up afresh at each call and does not check the path, so it suits just the
    // texts the board is sure to have.
    auto text = [this](const char* path) { return Board()->transform().Find(path)->gameObject().GetComponent<engine::ui::Text>(); };
    // The number before the title is the chapter counted from 1: index 2 gives "3.".
    EXPECT_EQ(text("Text_mainTitle")->text, "3.Mitred joints");
    EXPECT_EQ(text("Text_mainTip")->text, "Corners that meet.");
    EXPECT_EQ(text("Text_mainTip")->lineSpacing, 0.9f);
    EXPECT_EQ(text("Text_mainTitle")->lineSpacing, 0.8f);
    // Siblings are drawn in order, so the first child lies beneath the rest. Were the picture
    // placed later, it would cover the title.
    EXPECT_EQ(Board()->transform().GetChild(0)->gameObject().name(), "Map") << "the picture lies under the texts";
    EXPECT_FALSE(Shown(*Board(), "Map/Glow"));
}

TEST_F(ChaptersTest, NoMapOpensWhileATitlePageMoves) {
    // An idle sequence is enough: the map's check goes by the id of a running tween, not by a page
    // that really moves. Five seconds keep it running through the checks below.
    engine::CreateSequence(engine::TweenOwner(*owner)).SetId(std::string(game::kPageMoveTween)).AppendInterval(5.f);
    OpenMap(1);
    EXPECT_FALSE(Board());
    EXPECT_EQ(menu->menuState, MenuProxy::MenuStateEnum::Title);
}

TEST_F(ChaptersTest, DestroyEnterBoardRemovesOnlyTheBoards) {
    Reached(2, 0);
    OpenMap(1);
    ASSERT_TRUE(Board());
    // A neighbour under the same parent shows that the boards are picked out and the parent's
    // children not simply cleared.
    auto other = GameObject::Create("Other", &page->enterBoard->transform());
    context->facade().SendNotification(game::kDestroyEnterBoardNotification);
    EXPECT_FALSE(Board());
    EXPECT_TRUE(other);
}

// The level strip ----------------------------------------------------------------------------------

TEST_F(ChaptersTest, StripPositionBringsAnEntryIntoView) {
    struct Case {
        int chapter;
        std::vector<int> positions;
    };
    // Chapter 2 has four entries (the last its chapter-complete entry), chapter 0 three levels.
    for (const Case& c : {Case{2, {0, -190, -380, -380}}, Case{0, {0, -190, -380}}, Case{3, {0, 0}}}) {
        SCOPED_TRACE("chapter " + std::to_string(c.chapter));
        UserData::Get().mapId = c.chapter;
        for (std::size_t i = 0; i < c.positions.size(); ++i)
            EXPECT_EQ(mediator->CalcSubScroller(static_cast<int>(i)), c.positions[i]) << "entry " << i;
    }
}

TEST_F(ChaptersTest, StripCellsFollowTheProgress) {
    Stars(301) = 2;
    Stars(302) = 3;
    struct Case {
        const char* name;
        int mainTitleIdx, subTitleIdx;
        std::vector<bool> open, finished;
        float position;
    };
    for (const Case& c : {Case{"reached at its second level", 2, 1, {true, true, false}, {true, false, false}, -190.f},
                          Case{"complete", 3, 0, {true, true, true}, {true, true, true}, 0.f}}) {
        SCOPED_TRACE(c.name);
        Reached(c.mainTitleIdx, c.subTitleIdx);
        UserData::Get().mapId = 2;
        // Set by hand because the strip is reloaded directly here; opening the map would have
        // worked it out. The cell with this id is the one drawn without a line.
        menu->lastMapId = 303;
        // The strip is placed at the level reached, -190 for the second one. A complete chapter
        // has no such level and starts at 0.
        EXPECT_EQ(mediator->ReloadSubScroller(), c.position);
        const auto cells = StripCells();
        ASSERT_EQ(cells.size(), 3u) << "no cell for the chapter-complete entry";
        for (std::size_t i = 0; i < cells.size(); ++i) {
            SCOPED_TRACE("cell " + std::to_string(i));
            const GameObject& go = cells[i]->gameObject();
            EXPECT_EQ(go.name(), std::to_string(301 + i));
            // As with the chapters, `isLock` is true when the level is open.
            EXPECT_EQ(cells[i]->isLock, c.open[i]);
            EXPECT_EQ(Shown(go, "View"), c.open[i]);
            EXPECT_EQ(Shown(go, "Lock"), !c.open[i]);
            // Finished follows the progress and not the stars: in the first case level 302 has
            // three stars and still shows no flag.
            EXPECT_EQ(Shown(go, "FinishFlag"), c.finished[i]);
            EXPECT_EQ(Shown(go, "ViewLine"), i != 2) << "no line after the last level cell";
            const int stars = i == 0 ? 2 : i == 1 ? 3 : 0;
            // Star k is lit when the level has more than k stars, so two stars light 0 and 1.
            for (int k = 0; k < 3; ++k) EXPECT_EQ(Shown(go, "Star/" + std::to_string(k) + "/ToggleFlag"), stars > k) << k;
            EXPECT_EQ(go.GetComponent<engine::ui::CanvasGroup>()->alpha, 0.f) << "shown by the slide-in";
            const std::string id = std::to_string(301 + i);
            // The picture's name tells the state: "s301a" for a level with stars, "s303" for one
            // without, and "s301s" for the locked form.
            EXPECT_EQ(SpriteOf(go, "View"), stars > 0 ? "s" + id + "a" : "s" + id) << "starred or not";
            EXPECT_EQ(SpriteOf(go, "Lock/View2"), "s" + id + "s");
        }
    }
}

TEST_F(ChaptersTest, TheLastLevelCellIsTheLastEntryWithALevelRecord) {
    // Entries 299 and 399 have no record in the set's runtime bundle; 202 has.
    SetChapters({{101, 102, 103}, {201, 202, 299}, {301, 302, 303, 399}, {201, 202}});
    struct Case {
        int chapter, lastMapId;
    };
    // In chapter 2 the last entry, 399, has no record, so the search falls back to 303. In chapter
    // 3 the last entry, 202, has one and is taken itself.
    for (const Case& c : {Case{2, 303}, Case{3, 202}, Case{0, 103}}) {
        SCOPED_TRACE("chapter " + std::to_string(c.chapter));
        Reached(3, 1);
        mediator->DestroyEnterBoard();
        OpenMap(c.chapter);
        EXPECT_EQ(menu->lastMapId, c.lastMapId);
        const auto cells = StripCells();
        ASSERT_FALSE(cells.empty());
        if (c.chapter != 3) {
            EXPECT_FALSE(Shown(cells.back()->gameObject(), "ViewLine")) << "no line after the last level cell";
        }
        Tweens().Kill(game::kCombineTipTween);
    }
}

TEST_F(ChaptersTest, APassPreparesTheUnlockOnTheStrip) {
    Reached(2, 2);
    Playing(2, 1);
    Stars(302) = 2;
    // With this flag up, the reload prepares an unlock to be played later: stars and finish mark
    // are held back and the opened level is drawn locked, so the animation has something to
    // reveal.
    menu->subLockFlag = true;
    menu->lastMapId = 303;
    mediator->ReloadSubScroller();
    const auto cells = StripCells();
    ASSERT_EQ(cells.size(), 3u);
    EXPECT_FALSE(Shown(cells[0]->gameObject(), "Star/0/ToggleFlag")) << "the passed level's stars come with the unlock";
    EXPECT_FALSE(Shown(cells[0]->gameObject(), "FinishFlag"));
    // The two stars recorded for level 302 are set aside here for the unlock to show.
    EXPECT_EQ(menu->subLockStar, 2);
    EXPECT_FALSE(Shown(cells[1]->gameObject(), "View"));
    EXPECT_TRUE(Shown(cells[1]->gameObject(), "Lock")) << "the opened level is unlocked on screen";
    // The page takes no clicks until the unlock has been played, since the strip does not yet show
    // the true progress.
    EXPECT_FALSE(pageGroup->blocksRaycasts);
}

TEST_F(ChaptersTest, TheStripSlidesInAfterTheMapOpens) {
    Reached(2, 1);
    mediator->ScrollMapDown(3, false);
    // Three moments are checked: at 0.5 seconds the cells are still invisible, at 1.1 they are
    // visible and the strip stands at the level reached, and after 3.6 they have come to rest.
    RunFor(0.5);
    const auto cells = StripCells();
    ASSERT_EQ(cells.size(), 3u);
    EXPECT_EQ(cells[0]->gameObject().GetComponent<engine::ui::CanvasGroup>()->alpha, 0.f) << "a second after the board";
    RunFor(0.6);
    EXPECT_EQ(cells[2]->gameObject().GetComponent<engine::ui::CanvasGroup>()->alpha, 1.f);
    EXPECT_EQ(page->subScroller->content->anchoredPosition().x, -190.f);
    RunFor(2.5);
    for (std::size_t i = 0; i < cells.size(); ++i)
        EXPECT_NEAR(engine::ui::AsRectTransform(&cells[i]->transform())->anchoredPosition().x,
                    160.f + 380.f * static_cast<float>(i) + 180.f, 0.5f)
            << "cell " << i << " back on its grid place";
    EXPECT_TRUE(EscapeKeyOn()) << "the map settled";
    EXPECT_FALSE(page->levelPage->gameObject().activeSelf());
}

TEST_F(ChaptersTest, APressOnALockedLevelOnlyPlaysItsSound) {
    Reached(2, 0);
    OpenMap(2);
    auto cells = StripCells();
    ASSERT_EQ(cells.size(), 3u);
    // Called directly and not by a tap, so what the click does is tested apart from whether a
    // locked cell can be hit.
    cells[1]->OnLevelMapClick();
    EXPECT_FALSE(Tweens().IsTweening(game::kLevelPressTween));
    EXPECT_TRUE(page->mainMenuCg->blocksRaycasts);
    cells[0]->OnLevelMapClick();
    EXPECT_TRUE(Tweens().IsTweening(game::kLevelPressTween));
    // An accepted press blocks further clicks and the back key at once, so a second level cannot
    // be started during the press animation.
    EXPECT_FALSE(page->mainMenuCg->blocksRaycasts);
    EXPECT_FALSE(EscapeKeyOn());
}

// "The dovetailed housing of " is 26 characters with its space, so "a" would be the 27th and the
// break goes before it. The space stays at the end of the first line. A first word of 27
// characters is not split; the break then comes at the very start.
TEST(LevelTitleWrap, BreaksOnceBeforeTheWordThatPassesTwentySixCharacters) {
    // Twenty characters but 60 bytes in UTF-8. With a space and four more the title has 25
    // characters and fits, though a count of bytes would break it; with six more it has 27 and
    // breaks.
    const std::string han20 = "榫卯榫卯榫卯榫卯榫卯榫卯榫卯榫卯榫卯榫卯";
    struct Case {
        const char* name;
        std::string title, wrapped;
    };
    for (const Case& c : std::vector<Case>{
             {"fits", "Straight tenon joint", "Straight tenon joint"},
             {"exactly 26", "abcdefghijklm nopqrstuvwxy", "abcdefghijklm nopqrstuvwxy"},
             {"breaks once", "The dovetailed housing of a drawer front", "The dovetailed housing of \na drawer front"},
             {"rest unbroken", "aaaaaaaaaaaa bbbbbbbbbbbb cccccccccccc dddddddddddd",
              "aaaaaaaaaaaa bbbbbbbbbbbb \ncccccccccccc dddddddddddd"},
             {"over-long first word", "Abcdefghijklmnopqrstuvwxyz0 joint", "\nAbcdefghijklmnopqrstuvwxyz0 joint"},
             {"characters, not bytes", han20 + " 燕尾榫卯", han20 + " 燕尾榫卯"},
             {"characters past 26", han20 + " 燕尾榫卯榫卯", han20 + " \n燕尾榫卯榫卯"},
             {"empty", "", ""},
         }) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(SubCellView::WrapTitle(c.title), c.wrapped);
    }
}

// The expansion ------------------------------------------------------------------------------------

TEST_F(ChaptersTest, AnExpansionChapterBeyondTheOneReachedIsLocked) {
    SetChapters({{3101, 3102}, {3201, 3202}, {3301, 3302}});
    UserData::Get().saveData.dlcType = 1;
    GlobalMgr::Instance()->dlcType = 1;
    // Progress is stored per content set, and index 1 is the expansion's. Chapter 1 counted from 0
    // is the one reached, so 0 is complete, 1 open and 2 locked.
    UserData::Get().saveData.craftData[1].mainTitleIdx = 1;
    ShowList();
    struct Row {
        int index;
        bool open, complete;
    };
    for (const Row& r : {Row{0, true, true}, Row{1, true, false}, Row{2, false, false}}) {
        SCOPED_TRACE("chapter " + std::to_string(r.index));
        // The expansion's list has no borders, so the data index is the chapter index itself.
        page->scroller->JumpToDataIndex(r.index);
        Step();
        auto cell = ListCell<DLCellView>(r.index);
        ASSERT_TRUE(cell);
        EXPECT_EQ(cell->gameObject().name(), std::to_string(r.index));
        // This is the id of the chapter's first level: 3101, 3201 and 3301.
        EXPECT_EQ(cell->configIdx, 3101 + 100 * r.index);
        EXPECT_EQ(cell->unlock, r.open);
        const auto* content = cell->transform().Find("Content");
        const auto* lock = cell->transform().Find("Lock");
        // The two halves are swapped by alpha while both stay in place, so the hidden content must
        // also stop taking clicks; the next check covers that.
        EXPECT_EQ(content->gameObject().GetComponent<engine::ui::CanvasGroup>()->alpha, r.open ? 1.f : 0.f);
        EXPECT_EQ(content->gameObject().GetComponent<engine::ui::CanvasGroup>()->blocksRaycasts, r.open);
        EXPECT_EQ(lock->gameObject().GetComponent<engine::ui::CanvasGroup>()->alpha, r.open ? 0.f : 1.f);
        EXPECT_EQ(cell->btn_combine->gameObject().activeSelf(), r.complete);
        cell->OnClick();
        EXPECT_EQ(Tweens().IsTweening(game::kLevelPressTween), r.open);
        // Without this the tween of an open chapter would still be running when the locked one is
        // clicked, and the locked chapter would seem to have taken the press.
        Tweens().Kill(game::kLevelPressTween);
    }
}

// The page's texts and a template's missing child -------------------------------------------------

TEST_F(ChaptersTest, LayoutSpacingRewritesTheTextsAndDropsTheCells) {
    SetText("G_01", "Workshop");
    SetText("N_60", "Me");
    ShowList();
    ASSERT_GT(page->scroller->activeCells().size(), 0u);
    // The label has to exist before the notification, which rewrites the texts it finds at that
    // moment.
    auto label = GameObject::Create("Text", &page->btn_user->transform())->AddComponent<engine::ui::Text>();
    context->facade().SendNotification(game::kSetLayoutSpacingNotification);
    EXPECT_EQ(page->text_title->text, "· Workshop ·");
    EXPECT_EQ(label->text, "Me");
    // The pool is emptied along with the cells in view, because a view kept there would still be
    // of the former language's template and would be used again.
    EXPECT_TRUE(page->scroller->activeCells().empty());
    EXPECT_EQ(page->scroller->pooledCellCount(), 0) << "the next reload makes the cells of the language";
}

TEST_F(ChaptersTest, ReloadingKeepsThePlaceAndRefillsTheCellsInView) {
    ShowList();
    // The front border is 2500 wide, so at 1700 the first chapter cell begins 800 into the view
    // and is filled without a jump.
    page->scroller->SetScrollOffset(1700.f);
    Step();
    ASSERT_TRUE(Item(1, 1));
    EXPECT_TRUE(Shown(*Item(1, 1), "Mask")) << "chapter 2 not reached yet";
    const float offset = page->scroller->scrollOffset();
    // `Item` jumps when a cell is out of view. This makes sure it did not, as the comparison after
    // the reload would otherwise be with the wrong place.
    ASSERT_EQ(offset, 1700.f);
    Reached(1, 0);
    mediator->ReloadScroller();
    Step();
    EXPECT_EQ(page->scroller->scrollOffset(), offset);
    EXPECT_FALSE(Shown(*Item(1, 1), "Mask")) << "filled again from the progress";
}

TEST_F(ChaptersTest, AfterALanguageChangeTheCellsComeFromThatLanguagesTemplate) {
    ShowList();
    ASSERT_TRUE(ListCell(0));
    EXPECT_EQ(ListCell(0)->reuseIdentifier, "CellViewL");
    game::GameSettingData::SetLanguage("Chinese");
    // Must come before the reload: it throws away the cells of the old template, pooled ones
    // included, so the reload has to make new ones.
    context->facade().SendNotification(game::kSetLayoutSpacingNotification);
    page->scroller->ReloadData(false);
    Step();
    ASSERT_TRUE(ListCell(0));
    // The identifier names the template a cell was made from: "CellView" for Chinese and
    // "CellViewL" for the language the fixture starts in.
    EXPECT_EQ(ListCell(0)->reuseIdentifier, "CellView");
    EXPECT_EQ(IdText(1, 1), "二") << "the chapter numbers of the language";
}

TEST_F(ChaptersTest, AMissingChildIsReportedOncePerTemplateAndPath) {
    auto root = GameObject::Create("Cell");
    // The capture has to exist before the calls it is to count.
    testing_support::ExpectLog warned(engine::LogLevel::Warning, "has no \"Lock/par_line\"");
    for (int i = 0; i < 3; ++i) EXPECT_EQ(game::FindNamed(*root, "Lock/par_line", "CellTest"), nullptr);
    EXPECT_EQ(warned.count(), 1);
    testing_support::ExpectLog other(engine::LogLevel::Warning, "\"OtherCell\" has no");
    // The same object and path under another template name is reported again, since the record is
    // kept for the pair and not for the path alone. This keeps a cell that is filled over and over
    // from flooding the log.
    EXPECT_EQ(game::FindNamed(*root, "Lock/par_line", "OtherCell"), nullptr);
    EXPECT_EQ(other.count(), 1);
    EXPECT_EQ(game::FindNamed(*root, "", "CellTest"), &root->transform());
}

}  // namespace
}  // namespace menu_test
