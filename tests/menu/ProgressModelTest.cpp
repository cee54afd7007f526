// The chapter progress as a finish hands it to the menu's proxy: the best stars of a level, the
// advance of the reached chapter and entry, the flags the menu animates on the way back, and the
// values read from the progress (section string, star totals, level totals).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/app/Provided.h"
#include "menu/MenuFixture.h"
#include "support/LogCapture.h"

namespace menu_test {
namespace {

// Each test writes a starting state into the shared records (UserData, GlobalData, GlobalMgr),
// calls the menu proxy, and reads the same records and the proxy's flags back. Saving a result and
// passing an entry are the two calls that change progress; the remaining tests read strings and
// totals from it or look the proxy up through its interface. The flags outlive a call, so the
// tables of cases register the proxy again before each row to put them down.
class ProgressModelTest : public MenuFixture {};

struct RateCase {
    const char* what;
    int before;  // stars recorded for level 102
    // The result offered to SaveTitleRate; it may lie above three, and 7 over a recorded 1 must be
    // stored as 3.
    int rate;
    bool rose;   // SaveTitleRate's answer
    int after;
    bool starUp;
    // Expected value after the row has set it to 0, so a 1 can only come from this call.
    int mapUnlock;
};

TEST_F(ProgressModelTest, StarsOnlyRiseAndARiseWithStarsOpensTheBlueprintMap) {
    const RateCase cases[] = {
        {"an equal result changes nothing", 2, 2, false, 2, false, 0},
        {"a lower result changes nothing", 3, 1, false, 3, false, 0},
        {"a higher result is recorded", 1, 3, true, 3, true, 1},
        {"a first win", 0, 1, true, 1, true, 1},
        {"a loss of a level never won", 0, 0, false, 0, false, 0},
        {"a loss of a level won before", 2, 0, false, 2, false, 0},
        {"more than three stars are three", 1, 7, true, 3, true, 1},
    };
    for (const RateCase& c : cases) {
        SCOPED_TRACE(c.what);
        // Without this, the flag raised by "a first win" would still be up in the next row, which
        // expects it down.
        menu->OnRegister();
        Stars(102) = c.before;
        MapUnlock(102) = 0;
        EXPECT_EQ(menu->SaveTitleRate(102, c.rate), c.rose);
        EXPECT_EQ(Stars(102), c.after);
        EXPECT_EQ(menu->starUpFlag, c.starUp);
        EXPECT_EQ(MapUnlock(102), c.mapUnlock);
        EXPECT_EQ(Stars(101) + Stars(103), 0) << "only the level's own stage";
        // Comparing the whole list also pins its length at 100, so this line fails too if a new
        // record's lists change size.
        EXPECT_EQ(UserData::Get().saveData.craftData[1].subTitleStar, std::vector<int>(100, 0)) << "only the current set";
    }
}

TEST_F(ProgressModelTest, TheStarsGoToTheCurrentContentSetAndAnEntryWithoutAStageRecordsNothing) {
    // From here the results are written to craftData[1]. Stars() goes on reading the main set,
    // which is why the 2 is fetched by hand below and Stars(201) stays 0.
    UserData::Get().saveData.dlcType = 1;
    EXPECT_TRUE(menu->SaveTitleRate(201, 2));
    EXPECT_EQ(UserData::Get().saveData.craftData[1].subTitleStar.at(static_cast<std::size_t>(Stage(201))), 2);
    EXPECT_EQ(Stars(201), 0);

    // The save above was a rise; its flag has to be down again before the refused one can show
    // that it raises none.
    menu->OnRegister();
    testing_support::ExpectLog refused(engine::LogLevel::Error, "entry 777 has no stage");
    EXPECT_FALSE(menu->SaveTitleRate(777, 3));
    EXPECT_FALSE(menu->starUpFlag);
}

// The stages of a long table may sit past the lists of a new record.
TEST_F(ProgressModelTest, AStagePastTheListsLengthensThemAll) {
    GlobalData::Get().stageIdToId[103] = 150;
    EXPECT_TRUE(menu->SaveTitleRate(103, 2));
    // Index 150 needs 151 elements. The assertion ends the test here on a shorter list, before the
    // lines below index into it.
    ASSERT_EQ(Main().subTitleStar.size(), 151u);
    EXPECT_EQ(Main().subTitleStar[150], 2);
    EXPECT_EQ(Main().subMapUnlock[150], 1);
    // This list must keep the same length as the other two, although no value in it is checked.
    EXPECT_EQ(Main().subTitleFiled.size(), 151u);
}

// One pass of an entry: where the frontier and the cursor stand before it, and where both stand
// afterwards. Chapters and entries count from 0, so chapter 4 is one past the last of the four.
struct AdvanceCase {
    const char* what;
    int reachedChapter, reachedEntry;  // the frontier before
    int chapter, entry;                // the entry passed (the play cursor)
    int mapId, subMapId;               // the cursor after
    int mainTitleIdx, subTitleIdx;     // the frontier after
    // A step inside a chapter raises subLock alone; completing a chapter raises mainLock and
    // finishBack together, and completing the last one adds end.
    bool subLock, mainLock, finishBack, end;
};

// Passing the last entry completes the chapter even when the frontier stood earlier in it: from
// 2,1 a pass of 2,3 leads to 3,0. A replay of 2,0 leaves the cursor at 2,0 and the frontier at
// 2,1.
TEST_F(ProgressModelTest, APassAdvancesTheFrontierAndAReplayBehindItChangesNothing) {
    const AdvanceCase cases[] = {
        {"the frontier entry opens the next", 2, 1, 2, 1, 2, 2, 2, 2, true, false, false, false},
        {"the last entry completes the chapter", 2, 1, 2, 3, 3, 0, 3, 0, false, true, true, false},
        {"a replay behind the frontier", 2, 1, 2, 0, 2, 0, 2, 1, false, false, false, false},
        {"a replay of a completed chapter", 2, 1, 1, 2, 1, 2, 2, 1, false, false, false, false},
        {"the first entry of a new save", 0, 0, 0, 0, 0, 1, 0, 1, true, false, false, false},
        {"the last entry of the last chapter", 3, 1, 3, 1, 4, 0, 4, 0, false, true, true, true},
        {"the first entry of the last chapter", 3, 0, 3, 0, 3, 1, 3, 1, true, false, false, false},
    };
    for (const AdvanceCase& c : cases) {
        SCOPED_TRACE(c.what);
        menu->OnRegister();
        // This flag belongs to GlobalMgr, not to the proxy. The row that ends the game sets it,
        // and the row after that expects it down.
        GlobalMgr::Instance()->rushGame = false;
        Reached(c.reachedChapter, c.reachedEntry);
        Playing(c.chapter, c.entry);
        menu->NextTitleIdx();
        EXPECT_EQ(UserData::Get().mapId, c.mapId);
        EXPECT_EQ(UserData::Get().subMapId, c.subMapId);
        EXPECT_EQ(Main().mainTitleIdx, c.mainTitleIdx);
        EXPECT_EQ(Main().subTitleIdx, c.subTitleIdx);
        EXPECT_EQ(menu->subLockFlag, c.subLock);
        EXPECT_EQ(menu->mainLockFlag, c.mainLock);
        EXPECT_EQ(menu->finishBack, c.finishBack);
        EXPECT_EQ(menu->endFlag, c.end);
        EXPECT_EQ(GlobalMgr::Instance()->rushGame, c.end);
        // No stars are saved in this test, so the answer rests on the two lock flags alone.
        EXPECT_EQ(menu->ProgressChanged(), c.subLock || c.mainLock);
    }
}

// Passing every entry of the set in order walks the frontier through every chapter to the end,
// and no replay afterwards moves it.
TEST_F(ProgressModelTest, PlayingTheWholeSetInOrderEndsIt) {
    const auto& chapters = GameConfigs::Get().mainConfig;
    int passes = 0;
    for (std::size_t c = 0; c < chapters.size(); ++c)
        for (std::size_t e = 0; e < chapters[c].configId.size(); ++e) {
            // The cursor is set by hand for each pass, so the walk doesn't depend on where the
            // previous call left it.
            Playing(static_cast<int>(c), static_cast<int>(e));
            menu->NextTitleIdx();
            ++passes;
            const bool last = e + 1 == chapters[c].configId.size();
            // The last entry of chapter c leads to c + 1, entry 0; an earlier entry e leads to c,
            // entry e + 1.
            EXPECT_EQ(Main().mainTitleIdx, static_cast<int>(last ? c + 1 : c)) << "after pass " << passes;
            EXPECT_EQ(Main().subTitleIdx, last ? 0 : static_cast<int>(e + 1)) << "after pass " << passes;
        }
    EXPECT_TRUE(menu->endFlag);
    EXPECT_TRUE(GlobalMgr::Instance()->rushGame);
    // The frontier now stands at 4,0, past the table, and a replay in the last chapter must not
    // pull it back.
    Playing(3, 0);
    menu->NextTitleIdx();
    EXPECT_EQ(Main().mainTitleIdx, 4);
    EXPECT_EQ(Main().subTitleIdx, 0);
}

// A cursor outside the table (a damaged or hand-edited record) names no chapter to count.
TEST_F(ProgressModelTest, ACursorPastTheTableAdvancesNothing) {
    Reached(4, 0);
    // Chapter 4 has no entry to play, so the cursor is written directly. It is also the place
    // where passing the last entry of the last chapter leaves it.
    UserData::Get().mapId = 4;
    UserData::Get().subMapId = 0;
    testing_support::ExpectLog refused(engine::LogLevel::Error, "chapter 4 does not exist");
    menu->NextTitleIdx();
    EXPECT_EQ(UserData::Get().mapId, 4);
    EXPECT_EQ(UserData::Get().subMapId, 0);
    EXPECT_EQ(Main().mainTitleIdx, 4);
    EXPECT_FALSE(menu->mainLockFlag);
}

// Each half equals chapter * 10 + entry without leading zeros: 12 and 0 give "120", 0 and 4 give
// "4". The last digit is the entry and whatever precedes it is the chapter, so an entry has to
// stay within 0 to 9.
TEST_F(ProgressModelTest, TheSectionStringJoinsEachSetsChapterAndEntryDigits) {
    struct Case {
        int mainChapter, mainEntry, dlcChapter, dlcEntry;
        const char* section;
    };
    const Case cases[] = {
        {0, 0, 0, 0, "0-0"}, {5, 3, 0, 0, "53-0"}, {12, 0, 0, 4, "120-4"}, {0, 4, 9, 9, "4-99"}, {21, 7, 10, 0, "217-100"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.section);
        auto& sets = UserData::Get().saveData.craftData;
        sets[0].mainTitleIdx = c.mainChapter;
        sets[0].subTitleIdx = c.mainEntry;
        sets[1].mainTitleIdx = c.dlcChapter;
        sets[1].subTitleIdx = c.dlcEntry;
        EXPECT_EQ(MenuProxy::GetSectionFormat(), c.section);
    }
}

// The server's reader of the string gives back what was written.
TEST_F(ProgressModelTest, TheSectionStringReadsBackToTheSameProgress) {
    auto& sets = UserData::Get().saveData.craftData;
    // Main chapter, main entry, expansion chapter, expansion entry.
    const int places[][4] = {{0, 0, 0, 0}, {12, 0, 0, 4}, {5, 3, 2, 1}, {99, 9, 0, 0}};
    for (const auto& p : places) {
        sets[0].mainTitleIdx = p[0];
        sets[0].subTitleIdx = p[1];
        sets[1].mainTitleIdx = p[2];
        sets[1].subTitleIdx = p[3];
        const std::string section = MenuProxy::GetSectionFormat();
        // Clearing the record first means that the non-zero places checked below can only have
        // come out of the string.
        UserData::ResetSaveData();
        ASSERT_TRUE(UserData::SectionToTitle(section)) << section;
        auto& read = UserData::Get().saveData.craftData;
        EXPECT_EQ(read[0].mainTitleIdx, p[0]) << section;
        EXPECT_EQ(read[0].subTitleIdx, p[1]) << section;
        EXPECT_EQ(read[1].mainTitleIdx, p[2]) << section;
        EXPECT_EQ(read[1].subTitleIdx, p[3]) << section;
    }
}

TEST_F(ProgressModelTest, AChaptersStarTotalCountsItsCarvingLevelsOnly) {
    Stars(201) = 3;
    Stars(202) = 1;
    Stars(299) = 2;  // a chapter-complete entry's stage holds no stars of its own
    Stars(301) = 3;
    // The argument is a chapter index, not a level: 3 + 1 from levels 201 and 202, where counting
    // 299 as well would give 6.
    EXPECT_EQ(MenuProxy::GetStarCount(1), 4);
    EXPECT_EQ(MenuProxy::GetStarCount(2), 3);
    EXPECT_EQ(MenuProxy::GetStarCount(0), 0);
    EXPECT_EQ(MenuProxy::GetStarCount(4), 0) << "past the table";
    EXPECT_EQ(MenuProxy::GetStarCount(-1), 0);
    // The same chapter now counts from the other set, which holds no stars, although the main
    // set's four are still recorded.
    UserData::Get().saveData.dlcType = 1;
    EXPECT_EQ(MenuProxy::GetStarCount(1), 0) << "the current set's stars";
}

TEST_F(ProgressModelTest, TheLevelTotalIsTheMainSetsWithOrWithoutTheExpansion) {
    EXPECT_EQ(menu->GetLevelCount(false), 63);
    EXPECT_EQ(menu->GetLevelCount(true), 73);
}

// The carving page finds the progress while the proxy is registered, and only then.
TEST_F(ProgressModelTest, TheProgressIsProvidedWhileTheProxyIsRegistered) {
    // Asserted because the pointer is used right below, and a null one would crash the run instead
    // of failing the test.
    ASSERT_EQ(engine::Provided<game::IChapterProgress>(), menu.get());
    game::IChapterProgress* progress = engine::Provided<game::IChapterProgress>();
    EXPECT_FALSE(progress->ProgressChanged());
    // Set directly to show that a star rise alone counts as a change, with both lock flags down.
    menu->starUpFlag = true;
    EXPECT_TRUE(progress->ProgressChanged());
    menu->OnRegister();
    EXPECT_FALSE(progress->ProgressChanged()) << "registration puts every flag down";
    // After removal the lookup yields null, so code asking for the progress has to expect that.
    // The pointer taken earlier is not used again.
    context->facade().RemoveProxy(std::string(MenuProxy::kTypeName));
    EXPECT_EQ(engine::Provided<game::IChapterProgress>(), nullptr);
}

}  // namespace
}  // namespace menu_test
