// The server's progress strings applied to the save record, with the bounds faults, and the
// progress questions of UserData.
#include <gtest/gtest.h>

#include "data/GameConfigs.h"
#include "data/GlobalData.h"
#include "data/UserData.h"
#include "framework/managers/GlobalMgr.h"
#include "DataFixture.h"
#include "support/LogCapture.h"

namespace data_test {
namespace {

using engine::LogLevel;
using game::UserData;
using testing_support::ExpectLog;

// Signs in user 7 and gives that user a fresh save record before each test, since UserData is one
// shared object that outlives a test. In the record, craftData[0] is the main set and craftData[1]
// the expansion.
class ProgressTest : public DataFixture {
protected:
    ProgressTest() {
        UserData::Get().userId = 7;
        UserData::ResetSaveData();
        // The uid has to match userId: AnalysisCraftJson replaces a record that carries another
        // uid, and with it the values a test has put there.
        save().uid = 7;
    }
    // These look the record up on each call, so they still point at the right data after a reset
    // or a replacement.
    game::SaveData& save() { return UserData::Get().saveData; }
    game::CraftData& main() { return save().craftData[0]; }
    game::CraftData& expansion() { return save().craftData[1]; }
};

TEST_F(ProgressTest, SectionPiecesSetChapterAndLevelPerContentSet) {
    struct Case {
        const char* section;
        int mainChapter, mainLevel, expChapter, expLevel;
    };
    // A piece is read as three digits, two for the chapter and one for the level: 105 is chapter
    // 10 level 5, and 020 is chapter 2 level 0. A shorter piece is padded with zeros on the left.
    const Case cases[] = {
        {"105-020", 10, 5, 2, 0},
        {"35", 3, 5, 9, 9},    // read as 035; one piece leaves the expansion as it was
        {"7-1", 0, 7, 0, 1},   // 007 and 001
        {"1052-0", 10, 5, 0, 0},  // characters after the third are ignored
        {"-020", 0, 0, 2, 0},  // an empty piece reads as 000
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.section);
        // The 9s tell an untouched expansion from one set to 0. In the "35" row they must survive;
        // in the other rows the second piece has to overwrite them.
        expansion().mainTitleIdx = 9;
        expansion().subTitleIdx = 9;
        ASSERT_TRUE(UserData::AnalysisCraftJson(c.section, ""));
        EXPECT_EQ(main().mainTitleIdx, c.mainChapter);
        EXPECT_EQ(main().subTitleIdx, c.mainLevel);
        EXPECT_EQ(expansion().mainTitleIdx, c.expChapter);
        EXPECT_EQ(expansion().subTitleIdx, c.expLevel);
    }
}

TEST_F(ProgressTest, StarDigitsOpenMapsAndGiveStars) {
    // A star placed in the expansion beforehand shows whether the empty piece after the dash
    // writes anything there.
    expansion().subTitleStar[2] = 3;
    // The first digit belongs to stage 1, so index 0 of the lists stays 0. A digit opens its map
    // and gives one star fewer than its value: 2, 4, 3, 1 become 1, 3, 2, 0 stars. A 1 therefore
    // means open without stars.
    ASSERT_TRUE(UserData::AnalysisCraftJson("000-000", "2431-"));
    std::vector<int> stars(main().subTitleStar.begin(), main().subTitleStar.begin() + 6);
    std::vector<int> maps(main().subMapUnlock.begin(), main().subMapUnlock.begin() + 6);
    EXPECT_EQ(stars, (std::vector<int>{0, 1, 3, 2, 0, 0}));
    EXPECT_EQ(maps, (std::vector<int>{0, 1, 1, 1, 1, 0}));
    EXPECT_EQ(main().subTitleStar.size(), 200u);
    EXPECT_EQ(main().subMapUnlock.size(), 200u);
    EXPECT_EQ(main().subTitleFiled.size(), 200u);  // grown with them, so every stage indexes all three
    // The empty expansion piece leaves the expansion untouched.
    EXPECT_EQ(expansion().subTitleStar.size(), 100u);
    EXPECT_EQ(expansion().subTitleStar[2], 3);
}

// The blocks run on one record without a reset between them, so list sizes carry over and the
// pieces have to get longer from block to block.
TEST_F(ProgressTest, StarStringBoundsFaults) {
    {
        SCOPED_TRACE("a digit above 4 clamps to three stars");
        ASSERT_TRUE(UserData::AnalysisCraftJson("000", "9"));
        EXPECT_EQ(main().subTitleStar[1], 3);
        EXPECT_EQ(main().subMapUnlock[1], 1);
    }
    {
        SCOPED_TRACE("a piece past 199 stages grows the lists");
        // Stage 250 is stored at index 250, which needs 251 entries. Only the last digit is a 4,
        // so three stars at that index prove the end of the piece was read.
        std::string piece(250, '1');
        piece.back() = '4';
        // Set before the lists grow, to show that growing keeps existing entries.
        main().subTitleFiled[50] = 6;
        ASSERT_TRUE(UserData::AnalysisCraftJson("000", piece));
        EXPECT_EQ(main().subTitleStar.size(), 251u);
        EXPECT_EQ(main().subTitleFiled.size(), 251u);
        EXPECT_EQ(main().subTitleFiled[50], 6);  // failure counts are kept
        EXPECT_EQ(main().subTitleStar[250], 3);
    }
    {
        SCOPED_TRACE("a piece past the largest list is cut, with a warning");
        ExpectLog cut(LogLevel::Warning, "are ignored");
        ASSERT_TRUE(UserData::AnalysisCraftJson("000", std::string(5000, '2')));
        EXPECT_EQ(main().subTitleStar.size(), UserData::kMaxStageCount);
        // The digit 2 gives one star, so a 1 in the last entry shows the list is filled right up
        // to its limit.
        EXPECT_EQ(main().subTitleStar.back(), 1);
    }
    {
        SCOPED_TRACE("pieces past the content sets are ignored, with a warning");
        // Two warnings are expected because both strings have a third piece: one for the section
        // and one for the stars.
        ExpectLog ignored(LogLevel::Warning, "names no content set", 2);
        ASSERT_TRUE(UserData::AnalysisCraftJson("010-020-030", "2-2-2"));
        EXPECT_EQ(save().craftData.size(), 2u);
        EXPECT_EQ(expansion().mainTitleIdx, 2);
    }
}

TEST_F(ProgressTest, NonNumericPiecesRefuseTheWholeProgress) {
    // The bad character sits in the first or the second piece of either string. Signs and blanks
    // count as non-numeric too, so "+3" and " 105" are refused.
    const std::pair<const char*, const char*> cases[] = {
        {"1a5-020", "2"}, {"105-0x0", "2"}, {"105", "24x1"}, {"105", "2-+3"}, {" 105", ""}, {"105", "-2 3"},
    };
    for (const auto& [section, stars] : cases) {
        SCOPED_TRACE(std::string(section) + " / " + stars);
        UserData::ResetSaveData();
        save().uid = 7;
        ExpectLog refused(LogLevel::Error, "is not numeric; progress not applied");
        EXPECT_FALSE(UserData::AnalysisCraftJson(section, stars));
        // Both strings are checked before anything is stored: in "105-0x0" the valid 105 must not
        // set chapter 10, and in "24x1" the leading 2 must not open map 1.
        EXPECT_EQ(main().mainTitleIdx, 0);
        EXPECT_EQ(main().subTitleStar.size(), 100u);
        EXPECT_EQ(main().subMapUnlock[1], 0);
    }
}

TEST_F(ProgressTest, RecordOfAnotherPlayerIsReplaced) {
    save().readMailID = {5};
    UserData::Get().code = "sdk-8";
    UserData::Get().codeType = "google";
    // Only the signed-in user changes here; the record still says 7, and that mismatch triggers
    // the replacement. The new record takes its code and codeType from UserData.
    UserData::Get().userId = 8;
    ASSERT_TRUE(UserData::AnalysisCraftJson("020", "2"));
    EXPECT_EQ(save().uid, 8);
    EXPECT_EQ(save().code, "sdk-8");
    EXPECT_EQ(save().codeType, "google");
    EXPECT_TRUE(save().readMailID.empty());
    EXPECT_EQ(main().mainTitleIdx, 2);

    // Now the record and the user are both 8, so the mail list has to survive the second call,
    // unlike the first.
    save().readMailID = {6};
    ASSERT_TRUE(UserData::AnalysisCraftJson("030", ""));  // the same player keeps the record
    EXPECT_EQ(save().readMailID, std::vector<int>{6});
    EXPECT_EQ(files().ReadGameData<game::SaveData>()->uid, 8);  // and it was written
}

TEST_F(ProgressTest, EntryFlagAndHintIndexFollowProgress) {
    // The hint index exists twice, in the record and in the running UserData. Progress of 000 has
    // to reset both, or the two would disagree.
    main().helpIdx = 4;
    UserData::Get().helpIdx = 4;
    ASSERT_TRUE(UserData::AnalysisCraftJson("000-000", ""));
    EXPECT_EQ(main().entryFlag, 0);
    EXPECT_EQ(expansion().entryFlag, 0);
    EXPECT_EQ(main().helpIdx, 0);
    EXPECT_EQ(UserData::Get().helpIdx, 0);

    // Level 1 of chapter 0 is already enough progress to set the flag.
    ASSERT_TRUE(UserData::AnalysisCraftJson("001-000", ""));
    EXPECT_EQ(main().entryFlag, 1);
    ASSERT_TRUE(UserData::AnalysisCraftJson("000-000", ""));
    EXPECT_EQ(main().entryFlag, 1);  // for good
}

TEST_F(ProgressTest, ContentSetAndRushFlagGoToGlobalMgr) {
    save().dlcType = 1;
    // With three chapters configured, expansion chapter 3 (from 030) turns the rush flag on, and
    // chapter 2 (from 020) turns it off again. The flag is worked out anew on each call.
    game::GameConfigs::Get().mainConfig.resize(3);
    ASSERT_TRUE(UserData::AnalysisCraftJson("000-030", ""));
    EXPECT_EQ(game::GlobalMgr::Instance()->dlcType, 1);
    EXPECT_TRUE(game::GlobalMgr::Instance()->rushGame);
    ASSERT_TRUE(UserData::AnalysisCraftJson("000-020", ""));
    EXPECT_FALSE(game::GlobalMgr::Instance()->rushGame);
}

// The "player/passcraft" reply: while the main set is current, a passed level's stars go to the
// main set's list only (the expansion's level of the same stage number is another level); while
// the expansion is current nothing is recorded (its result page keeps its own stars).
TEST_F(ProgressTest, PassedLevelStarsAreRecordedOnlyWhileTheMainSetIsCurrent) {
    // The status follows the same rule as a star digit: 4 gives 3 stars, 1 gives 0, and 9 is
    // clamped to 3. The stage field repeats the index as a number for the lookup below.
    struct Case {
        int dlcType;
        const char* section;
        const char* index;
        const char* status;
        std::size_t stage;
        int mainStars, expansionStars;
    };
    const Case cases[] = {
        {0, "105-020", "12", "4", 12, 3, 0}, {0, "105-020", "12", "1", 12, 0, 0}, {0, "105-020", "3", "2", 3, 1, 0},
        {0, "105-020", "5", "9", 5, 3, 0},
        {0, "105-020", "150", "3", 150, 2, 0},  // grows the 100-long lists
        {0, "105", "12", "4", 12, 3, 0},        // a section naming the main set alone
        {1, "105-020", "12", "3", 12, 0, 0},    // the expansion current: nothing
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.section) + " " + c.index + "/" + c.status + " in set " + std::to_string(c.dlcType));
        UserData::ResetSaveData();
        save().uid = 7;
        save().dlcType = c.dlcType;
        ASSERT_TRUE(UserData::SectionToTitle(c.section, c.index, c.status));
        for (auto [set, stars] : {std::pair{&main(), c.mainStars}, std::pair{&expansion(), c.expansionStars}}) {
            // Stage 150 grows the main lists only, so the expansion still has 100 entries. A stage
            // past the end of a list counts as no stars instead of being read out of range.
            const int recorded = c.stage < set->subTitleStar.size() ? set->subTitleStar[c.stage] : 0;
            EXPECT_EQ(recorded, stars) << (set == &main() ? "main set" : "expansion");
            EXPECT_EQ(set->subTitleFiled.size(), set->subTitleStar.size());
        }
        // The section is applied in each case, even when the expansion is current and no stars are
        // recorded.
        EXPECT_EQ(main().mainTitleIdx, 10);
    }
}

TEST_F(ProgressTest, PassedLevelBoundsFaults) {
    {
        ExpectLog ignored(LogLevel::Warning, "outside the stage lists", 2);
        EXPECT_TRUE(UserData::SectionToTitle("105", "0", "4"));
        // This number does not fit a 32-bit int, yet it is made of digits, so it is treated as out
        // of range and not as non-numeric. Stage 0 is out of range because stages count from 1.
        EXPECT_TRUE(UserData::SectionToTitle("105", "99999999999999", "4"));
        EXPECT_EQ(main().subTitleStar, std::vector<int>(100, 0));
        EXPECT_EQ(main().mainTitleIdx, 10);  // the section still applies
    }
    // A bad index or status also holds back the section: 203 would give chapter 20, but the
    // chapter stays at the 10 set by the block above.
    for (auto [index, status] : {std::pair{"1x", "3"}, std::pair{"12", "-1"}}) {
        SCOPED_TRACE(std::string(index) + "/" + status);
        ExpectLog refused(LogLevel::Error, "is not numeric; progress not applied");
        EXPECT_FALSE(UserData::SectionToTitle("203", index, status));
        EXPECT_EQ(main().mainTitleIdx, 10);
    }
    // An empty stage number or status (the chapter report's reply) names no level: the section
    // applies, no stars.
    for (auto [index, status] : {std::pair{"", "3"}, std::pair{"4", ""}, std::pair{"", ""}}) {
        SCOPED_TRACE(std::string(index) + "/" + status);
        // Put back to 10 so that the 20 expected below can only come from this round's call.
        main().mainTitleIdx = 10;
        EXPECT_TRUE(UserData::SectionToTitle("203", index, status));
        EXPECT_EQ(main().mainTitleIdx, 20);
        EXPECT_EQ(main().subTitleStar, std::vector<int>(100, 0));
    }
}

// The larger of the stored and the running index wins and ends up in both. The save file is
// written only when the stored one rises: 3 against 1 writes nothing, 3 against 5 writes 5.
TEST_F(ProgressTest, SaveHelpIdxNeverLowersTheStoredIndex) {
    main().helpIdx = 3;
    UserData::Get().helpIdx = 1;
    UserData::SaveHelpIdx();
    EXPECT_EQ(main().helpIdx, 3);
    EXPECT_EQ(UserData::Get().helpIdx, 3);
    EXPECT_FALSE(files().HasSaveFile());  // nothing was written

    UserData::Get().helpIdx = 5;
    UserData::SaveHelpIdx();
    EXPECT_EQ(main().helpIdx, 5);
    EXPECT_EQ(files().ReadGameData<game::SaveData>()->craftData[0].helpIdx, 5);
}

TEST_F(ProgressTest, AllStarFinishCountsOnlyLevelsOfTheBuild) {
    auto& chapters = game::GameConfigs::Get().mainConfig;
    chapters.resize(2);
    chapters[0].configId = {1001, 1002, 1003};
    chapters[1].configId = {2001, 2002};
    auto& global = game::GlobalData::Get();
    // configArray lists the levels in the build, and stageIdToId turns a level id into its index
    // in subTitleStar. Level 1002 has no stars but is missing from configArray, so it cannot hold
    // the chapter back.
    global.configArray = std::vector<int>{1001, 1003};
    global.stageIdToId = {{1001, 1}, {1002, 2}, {1003, 3}};

    main().subTitleStar[1] = 3;
    // Two stars on stage 3 leave chapter 0 unfinished; the third star completes it.
    main().subTitleStar[3] = 2;
    EXPECT_FALSE(UserData::AllStarFinish(0));
    main().subTitleStar[3] = 3;
    EXPECT_TRUE(UserData::AllStarFinish(0));  // 1002 is not in the build
    EXPECT_TRUE(UserData::AllStarFinish(1));  // no level of the chapter in the build

    // Two chapters exist, so index 2 is the first one past the end. It gives an error and false,
    // unlike chapter 1, which exists but has nothing to finish.
    ExpectLog missing(LogLevel::Error, "[UserData.AllStarFinish] chapter 2 does not exist");
    EXPECT_FALSE(UserData::AllStarFinish(2));
}

}  // namespace
}  // namespace data_test
