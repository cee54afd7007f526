// The player-made level files: saving, listing, renaming, removing, the autosave, pictures, and
// names that must never move a file.
#include <gtest/gtest.h>

#include <fstream>

#include "data/DataMgr.h"
#include "data/FileNameCodec.h"
#include "data/GameConfigs.h"
#include "data/GameSettingData.h"
#include "data/UserData.h"
#include "engine/render/Texture2D.h"
#include "framework/managers/GlobalMgr.h"
#include "DataFixture.h"
#include "LevelSamples.h"
#include "support/LogCapture.h"

namespace data_test {
namespace {

using engine::LogLevel;
using game::CustomProxyRecords::ConfigJson;
using testing_support::ExpectLog;

// Runs DataMgr on a real temporary folder and checks both its answers and the files it leaves. A
// level is one scrambled file, guid_name.json, in the player's folder. Its slot is its place in
// the listing by file name, so slots shift when files come or go while the guid stays. New guids
// come from the clock, which the fixture holds still: a test's first is 20240305140709 and later
// ones count up. Pictures lie beside the level, named by guid and number. The autosave lies one
// folder up, shared between players.
class DraftTest : public DataFixture {
protected:
    DraftTest() {
        // The save data is reached through a static accessor and holds the last guid given out, so
        // it is cleared before each test; the tests spell out the guids they expect.
        game::UserData::ResetSaveData();
        EXPECT_TRUE(files().SetUserFolder("7"));
    }

    // Spelled out here instead of taken from DataMgr's customPath, so that path checks do not
    // compare that value with itself.
    fs::path playerFolder() const { return dataPath() / "Custom" / "7"; }

    // A template table with one template whose default level name is "Stool" in English.
    void LoadTemplates() {
        // The default name is found in steps: the level's Index "T01" leads through typeIdToId to
        // row "1", whose typename "C_1" leads to the text "Stool" for the chosen language. The
        // three tables and the language have to agree.
        auto& configs = game::GameConfigs::Get();
        configs.templateConfig = engine::Json::parse(R"({"1":{"typeid":"T01","typename":"C_1"}})");
        configs.analysisConfig = engine::Json::parse(R"({"C_1":{"english":"Stool","chinese":"凳"}})");
        game::UserData::Get().typeIdToId = {{"T01", "1"}};
        game::GameSettingData::SetLanguage("English");
    }

    // Gives the slot, or -1 when the save is refused. The level is a local, so the guid written
    // into it is lost on return; tests ask GetCustomGuid for it.
    int SaveNew(std::string_view name, engine::ByteView picture = {}) {
        ConfigJson level;
        level.Index = "T01";
        return files().SaveCustomData(level, picture, name, "");
    }

    // Names come in slot order, so comparing the whole vector checks the order of the listing too.
    std::vector<std::string> Names() {
        std::vector<std::string> names;
        for (int i = 0; i < files().GetCustomNumber(); ++i) names.push_back(files().GetCustomName(i));
        return names;
    }

    // A real encoded picture. Tests choose different sizes and read them back to tell which
    // picture arrived.
    static engine::Bytes Png(int width, int height) {
        engine::Texture2D picture(width, height);
        return picture.EncodeToPNG();
    }
};

TEST_F(DraftTest, NewLevelsWithoutNamesAreNamedAfterTheirTemplate) {
    LoadTemplates();
    EXPECT_EQ(SaveNew(""), 0);
    EXPECT_EQ(SaveNew(""), 1);
    EXPECT_EQ(SaveNew(""), 2);
    EXPECT_EQ(Names(), (std::vector<std::string>{"Stool", "Stool1", "Stool2"}));
    // Saved within one second, the guids still differ: each takes the next free second.
    EXPECT_EQ(files().GetCustomGuid(0), "20240305140709");
    // The clock stands at 14:07:09 throughout, so the second save moves on to :10 and the third to
    // :11.
    EXPECT_EQ(files().GetCustomGuid(1), "20240305140710");
    EXPECT_EQ(files().GetCustomGuid(2), "20240305140711");
    EXPECT_EQ(game::UserData::Get().saveData.lastModifyGuid, "20240305140711");
    // Read back from the file, which shows that the last guid is stored at each save and not just
    // kept in memory.
    EXPECT_EQ(files().ReadGameData<game::SaveData>()->lastModifyGuid, "20240305140711");
}

TEST_F(DraftTest, SavedLevelReadsBackWithItsGuid) {
    ConfigJson level = CompletedLevel();
    // Without a guid in the record, the save has to assign one.
    level.Guid.reset();
    int slot = files().SaveCustomData(level, Png(4, 2), "Chair", "");
    ASSERT_EQ(slot, 0);
    // The save writes the new guid into the caller's record, so the comparisons below already
    // include it.
    EXPECT_EQ(level.Guid, "20240305140709");
    auto path = playerFolder() / "20240305140709_Chair.json";
    ASSERT_TRUE(fs::exists(path));
    EXPECT_EQ(files().GetCustomPath(0), path.string());
    EXPECT_EQ(ReadScrambled(path), engine::ToJsonText(level));
    auto back = files().GetCustomJson(0);
    ASSERT_TRUE(back);
    EXPECT_EQ(engine::ToJsonText(*back), engine::ToJsonText(level));
    EXPECT_TRUE(files().CheckCustomPicture(0, 1));
    // Pictures count from 1, and a single picture takes number 1.
    EXPECT_FALSE(files().CheckCustomPicture(0, 2));
    EXPECT_EQ(*files().GetCustomPicture(0, 1), Png(4, 2));
}

TEST_F(DraftTest, LevelsListInFileNameOrderAndSlotsShift) {
    SaveNew("b");
    SaveNew("a");
    SaveNew("c");
    EXPECT_EQ(Names(), (std::vector<std::string>{"b", "a", "c"}));  // oldest guid first
    // "a" was saved second, so it has the guid ending in :10 and slot 1. Once slot 0 is removed,
    // the same guid answers 0. A slot kept across a removal therefore points at another level,
    // while a guid does not.
    EXPECT_EQ(files().CustomIdxByGuid("20240305140710"), 1);
    EXPECT_EQ(files().CustomIdxByGuid("20990101000000"), -1);

    ASSERT_TRUE(files().RemoveCustomConfig(0));
    EXPECT_EQ(Names(), (std::vector<std::string>{"a", "c"}));
    EXPECT_EQ(files().CustomIdxByGuid("20240305140710"), 0);
}

TEST_F(DraftTest, ReSaveOfTheCurrentSlotOverwritesItsFile) {
    SaveNew("first");
    SaveNew("second");
    // With customSlot on an existing level and no guid passed, a save overwrites that level. The
    // name argument is then not used: the file stays "second".
    game::GlobalMgr::Instance()->customSlot = 1;
    ConfigJson changed;
    changed.FrameId = 9;
    EXPECT_EQ(files().SaveCustomData(changed, {}, "ignored", ""), 1);
    EXPECT_EQ(Names(), (std::vector<std::string>{"first", "second"}));
    // The record takes over the guid of the slot it was saved to.
    EXPECT_EQ(changed.Guid, "20240305140710");
    EXPECT_EQ(files().GetCustomJson(1)->FrameId, 9);
}

TEST_F(DraftTest, CopiesOfAPublishedLevelKeepItsGuidBesideEachOther) {
    ConfigJson published;
    EXPECT_EQ(files().SaveCustomData(published, {}, "Bridge", "20230101101010"), 0);
    // Both files carry the same guid and the slot is looked up by guid, so the answer is 0 again
    // although the new file lies at 1.
    EXPECT_EQ(files().SaveCustomData(published, {}, "Bridge", "20230101101010"), 0);  // the first file of that guid
    // The same guid and name would give the same file, so the second copy becomes "Bridge1" and
    // the first is kept.
    EXPECT_EQ(Names(), (std::vector<std::string>{"Bridge", "Bridge1"}));

    ExpectLog refused(LogLevel::Error, "the guid is no plain file-name component");
    // The guid becomes the front of the file name, so one with a path in it is refused, and the
    // count shows that no level was added.
    EXPECT_EQ(files().SaveCustomData(published, {}, "x", "../20230101"), -1);
    EXPECT_EQ(files().GetCustomNumber(), 2);
}

TEST_F(DraftTest, RenameKeepsGuidAndPictureAndRefusesAnExistingName) {
    SaveNew("old", Png(2, 2));
    SaveNew("other");
    ASSERT_TRUE(files().RenameCustomConfig("new name", 0));
    EXPECT_EQ(files().GetCustomName(0), "new name");
    EXPECT_EQ(files().GetCustomGuid(0), "20240305140709");
    // The picture's file name has the guid but not the level's name, so a rename leaves it
    // attached.
    EXPECT_TRUE(files().CheckCustomPicture(0, 1));
    // Two levels may share a name because their guids still keep the file names apart.
    EXPECT_TRUE(files().RenameCustomConfig("other", 0));  // another level's name is allowed
    EXPECT_EQ(Names(), (std::vector<std::string>{"other", "other"}));
    EXPECT_TRUE(files().RenameCustomConfig("other", 0));  // its own name: nothing to do

    ConfigJson copy;
    files().SaveCustomData(copy, {}, "x", "20240305140709");  // a second file of the first guid
    // The save answers with the first slot of the guid, which need not be the new file's, so the
    // slot is searched for by name.
    int slotOfX = -1;
    for (int i = 0; i < files().GetCustomNumber(); ++i)
        if (files().GetCustomName(i) == "x") slotOfX = i;
    ASSERT_NE(slotOfX, -1);
    {
        ExpectLog refused(LogLevel::Error, "already has that name");
        // Both files have the guid 20240305140709, so this rename would need
        // 20240305140709_other.json, which exists. It must fail and leave both files; the count
        // stays 3.
        EXPECT_FALSE(files().RenameCustomConfig("other", slotOfX));
    }
    EXPECT_EQ(files().GetCustomName(slotOfX), "x");
    EXPECT_EQ(files().GetCustomNumber(), 3);
}

TEST_F(DraftTest, SlotsOutsideTheListingFailWithTheirMessages) {
    SaveNew("only");
    // Only slot 0 exists. The calls try one past the end, well past it and below zero, and each
    // must log an error that starts with its own method's name.
    const std::pair<const char*, std::function<void()>> cases[] = {
        {"GetCustomName length error", [&] { EXPECT_EQ(files().GetCustomName(1), ""); }},
        {"GetCustomGuid length error", [&] { EXPECT_EQ(files().GetCustomGuid(-1), ""); }},
        {"GetCustomPath length error", [&] { EXPECT_EQ(files().GetCustomPath(5), ""); }},
        {"GetCustomJson length error", [&] { EXPECT_FALSE(files().GetCustomJson(1)); }},
        {"RemoveCustomConfig length error", [&] { EXPECT_FALSE(files().RemoveCustomConfig(1)); }},
        {"RenameCustomConfig length error", [&] { EXPECT_FALSE(files().RenameCustomConfig("x", 1)); }},
    };
    for (const auto& [message, call] : cases) {
        SCOPED_TRACE(message);
        ExpectLog error(LogLevel::Error, message);
        call();
    }
    EXPECT_FALSE(files().GetCustomPicture(3, 1));  // the picture readers give nothing, silently
    EXPECT_FALSE(files().CheckCustomPicture(3, 1));
    EXPECT_EQ(files().GetCustomNumber(), 1);
}

TEST_F(DraftTest, OneCorruptLevelIsSkippedAndTheOthersStillRead) {
    SaveNew("good1");
    {
        // The inner scope closes the stream, so the bytes are in the file before the listing reads
        // it.
        std::ofstream bad(playerFolder() / "20240305140710_broken.json", std::ios::binary);
        bad << "not scrambled at all";
    }
    // The stream is a temporary that closes at the end of the statement. Three bytes make a file
    // that is damaged by being too short.
    std::ofstream(playerFolder() / "20240305140711_short.json", std::ios::binary) << "abc";
    SaveNew("good2");
    ASSERT_EQ(files().GetCustomNumber(), 4);
    // The listing reads file names only, so damaged files keep their slots. "good2" comes last
    // because its guid moved past the seconds :10 and :11 used by the two planted files.
    EXPECT_EQ(Names(), (std::vector<std::string>{"good1", "broken", "short", "good2"}));
    {
        // Two warnings are expected, one for each damaged file, and the loop must still get
        // through the other two levels.
        ExpectLog skipped(LogLevel::Warning, "[DataMgr.GetCustomJson] level", 2);
        int readable = 0;
        for (int i = 0; i < files().GetCustomNumber(); ++i) readable += files().GetCustomJson(i) ? 1 : 0;
        EXPECT_EQ(readable, 2);
    }
    ASSERT_TRUE(files().RemoveCustomConfig(1));  // a damaged level can still be removed
    EXPECT_EQ(Names(), (std::vector<std::string>{"good1", "short", "good2"}));
}

TEST_F(DraftTest, NonLevelFilesInTheFolderAreNotListed) {
    SaveNew("level");
    // Each entry misses in one way: a hidden temporary left by a broken write, another extension,
    // a name without a guid, and a folder named just like a level.
    std::ofstream(playerFolder() / ".20240305140709_level.json.tmp-x1y2z3") << "torn";
    std::ofstream(playerFolder() / "notes.txt") << "x";
    std::ofstream(playerFolder() / "AutoSave.json") << "x";
    fs::create_directories(playerFolder() / "20240101000000_folder.json");
    EXPECT_EQ(Names(), std::vector<std::string>{"level"});
}

TEST_F(DraftTest, NameComparisonIgnoresCaseAndLegacyNamesEndAtTheSecondUnderscore) {
    SaveNew("Bench");
    EXPECT_TRUE(files().CheckCustomName("bench"));
    EXPECT_TRUE(files().CheckCustomName("BENCH"));
    EXPECT_FALSE(files().CheckCustomName("Bench2"));

    // A file written before names were encoded: its name part ends at the second '_'.
    WriteScrambled(playerFolder() / "20200101000000_a_b.json", "{}");
    // From 20200101000000_a_b.json the name is "a": the first underscore ends the guid and the
    // second ends the name, so "_b" is dropped.
    EXPECT_TRUE(files().CheckCustomName("a"));
    EXPECT_FALSE(files().CheckCustomName("a_b"));
    // Names saved now keep their '_'.
    SaveNew("c_d");
    // Encoding escapes the underscore, so the one after the guid is the only plain one in a new
    // file name and "c_d" reads back whole.
    EXPECT_TRUE(files().CheckCustomName("c_d"));
    EXPECT_EQ(Names(), (std::vector<std::string>{"a", "Bench", "c_d"}));
}

// Names come from the player's keyboard or from downloaded levels; they are shown as typed and
// never move a file out of the player's folder.
TEST_F(DraftTest, HostileNamesStayDisplayedAsTypedAndInsideTheFolder) {
    // Among these are path steps, separators of two systems, a device name reserved on Windows,
    // text that looks like an escape, characters beyond ASCII, spaces at either end, a line break
    // and the autosave's own name.
    const std::string names[] = {"../x", "a/b", "..", ".", "con", "名字", "😀🎉", "%41%", "a\\b", "C:x", " lead", "trail ",
                                 "line\nbreak", "_under_", "AutoSave"};
    for (const auto& name : names) {
        SCOPED_TRACE(name);
        int slot = SaveNew(name);
        ASSERT_GE(slot, 0);
        EXPECT_EQ(files().GetCustomName(slot), name);
        // The parent folder is compared, so a name that became a subfolder would fail as well as
        // one that climbed out.
        EXPECT_EQ(fs::path(files().GetCustomPath(slot)).parent_path(), playerFolder());
        EXPECT_TRUE(files().CheckCustomName(name));
    }
    EXPECT_EQ(files().GetCustomNumber(), static_cast<int>(std::size(names)));
    // Renaming to a hostile name is as safe.
    ASSERT_TRUE(files().RenameCustomConfig("../../../evil", 0));
    EXPECT_EQ(files().GetCustomName(0), "../../../evil");
    // Looks through the whole data folder, not just the listing: a file that had landed elsewhere
    // would not be listed, but shows up here.
    for (const auto& file : AllFiles())
        EXPECT_TRUE(file == "save.dat" || file.rfind("Custom/7/", 0) == 0) << file;

    // The raw name has 218 bytes, but each of the 18 bytes of its six Chinese characters is
    // escaped to three, which makes 254. With the 14 digits of the guid, "_" and ".json" the file
    // name comes to 274 bytes, past the 255 that common file systems allow, where the raw name
    // would have fitted with 238.
    std::string tooLong(200, 'x');
    tooLong += "名字名字名字";
    ExpectLog refused(LogLevel::Error, "too long for a file name");
    EXPECT_EQ(SaveNew(tooLong), -1);
}

TEST_F(DraftTest, FailedWritesAreReportedAndKeepTheOldFiles) {
    SaveNew("kept");
    auto levelPath = playerFolder() / "20240305140709_kept.json";
    auto levelBefore = *engine::ReadFile(levelPath.string());
    ASSERT_TRUE(files().SaveAutoData(ConfigJson{}, {}));
    auto autoPath = dataPath() / "Custom" / "AutoSave.json";
    auto autoBefore = *engine::ReadFile(autoPath.string());

    ConfigJson big = CompletedLevel();
    // At least 120,000 bytes of text (20,000 entries of 6 characters), far more than the limit set
    // below lets through.
    big.WinObjIndex.assign(20000, "12_501");
    // Points the save at the existing level, so that a failed write has an old file to spoil.
    game::GlobalMgr::Instance()->customSlot = 0;
    {
        // The limit ends with this block, so the checks after it run without one. While it lives,
        // the size signal is ignored, so a write that is too long returns an error instead of
        // ending the process.
        FileSizeLimit limit(levelBefore.size() + 100);
        // One failed write from each of the two saves, and each save then logs its own error on
        // top.
        ExpectLog atomic(LogLevel::Error, "[AtomicWriteFile]", 2);
        ExpectLog level(LogLevel::Error, "[DataMgr.SaveCustomData]");
        ExpectLog autosave(LogLevel::Error, "[DataMgr.SaveAutoData]");
        EXPECT_EQ(files().SaveCustomData(big, {}, "", ""), -1);
        EXPECT_FALSE(files().SaveAutoData(big, {}));
    }
    // The bytes are compared, not just the file's presence, since a write cut short would leave a
    // file that still exists.
    EXPECT_EQ(*engine::ReadFile(levelPath.string()), levelBefore);
    EXPECT_EQ(*engine::ReadFile(autoPath.string()), autoBefore);
    EXPECT_TRUE(files().GetCustomJson(0));
    EXPECT_EQ(Names(), std::vector<std::string>{"kept"});
}

TEST(FileNameCodecTest, EncodingRoundTripsAndLeavesOnlyPlainBytes) {
    // The last name is a single zero byte, which would be lost if the name were handled as a C
    // string at any point.
    const std::string names[] = {"", "plain-Name09", "../x", "a/b", "名字", "😀", "100%", "%zz", "_", std::string(1, '\0')};
    for (const auto& name : names) {
        SCOPED_TRACE(name);
        std::string encoded = game::FileName::Encode(name);
        // The underscore is deliberately not accepted, because it separates guid and name in a
        // file name. The cast is needed since isalnum is undefined for negative char values.
        for (char c : encoded) EXPECT_TRUE(std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '%');
        EXPECT_EQ(game::FileName::Decode(encoded), name);
    }
    EXPECT_EQ(game::FileName::Encode("a b/c"), "a%20b%2Fc");
    EXPECT_EQ(game::FileName::Decode("100%"), "100%");  // not an escape: kept
    // A path counts only when it lies strictly inside the folder: ".." is followed before
    // comparing, the folder is not under itself, and "CustomX" does not match although it begins
    // with the same letters as "Custom".
    EXPECT_TRUE(game::FileName::IsUnder("/data/Custom", "/data/Custom/7/x.json"));
    EXPECT_FALSE(game::FileName::IsUnder("/data/Custom", "/data/Custom/../save.dat"));
    EXPECT_FALSE(game::FileName::IsUnder("/data/Custom", "/data/Custom"));
    EXPECT_FALSE(game::FileName::IsUnder("/data/Custom", "/data/CustomX/y"));
}

TEST_F(DraftTest, PlayerFoldersAreSeparateAndTheirIdsChecked) {
    SaveNew("mine");
    ASSERT_TRUE(files().SetUserFolder("8"));
    EXPECT_EQ(files().GetCustomNumber(), 0);
    EXPECT_EQ(files().customPath, dataDir() + "/Custom/8/");
    for (const char* id : {"../7", "a/b", "", ".", "7 "}) {
        SCOPED_TRACE(id);
        ExpectLog refused(LogLevel::Error, "no plain folder name");
        EXPECT_FALSE(files().SetUserFolder(id));
        // A refused id changes nothing: the folder of player 8 stays in use.
        EXPECT_EQ(files().customPath, dataDir() + "/Custom/8/");
    }
    ASSERT_TRUE(files().SetUserFolder("7"));
    EXPECT_EQ(Names(), std::vector<std::string>{"mine"});
}

TEST_F(DraftTest, RemovedLevelsPictureIsNeverPickedUpByANewLevel) {
    SaveNew("gone", Png(2, 2));
    ASSERT_TRUE(files().RemoveCustomConfig(0));
    EXPECT_TRUE(fs::exists(playerFolder() / "20240305140709_1.png"));  // the picture stays
    SaveNew("fresh");
    // The clock still reads :09 and no level has that guid any more, yet the new level gets :10.
    // Reusing :09 would have given it the leftover picture 20240305140709_1.png.
    EXPECT_EQ(files().GetCustomGuid(0), "20240305140710");
    EXPECT_FALSE(files().CheckCustomPicture(0, 1));
}

// Through the image loader: never inside the call, on a later frame.
TEST_F(DraftTest, PicturesArriveThroughTheCallbackWhileTheOwnerLives) {
    SaveNew("pic", Png(3, 5));
    engine::Texture2D owner;
    std::shared_ptr<engine::Texture2D> got;
    int arrivals = 0;
    files().GetCustomPicture(0, 1, owner, [&](std::shared_ptr<engine::Texture2D> t) {
        ++arrivals;
        got = std::move(t);
    });
    EXPECT_EQ(arrivals, 0) << "not inside the call";
    ASSERT_TRUE(RunUntil([&] { return arrivals > 0; }, 1.0));
    ASSERT_TRUE(got);
    EXPECT_EQ(got->width(), 3);
    EXPECT_EQ(got->height(), 5);
    // Frames go on after the first arrival, so a second call for the same request would be
    // counted.
    RunFor(0.5);
    EXPECT_EQ(arrivals, 1);

    // One counter serves the three requests below, and none of them may call back.
    int calls = 0;
    files().GetCustomPicture(0, 2, owner, [&](auto) { ++calls; });  // no such picture: nothing happens
    auto dead = std::make_unique<engine::Texture2D>();
    // The token is taken while the texture lives and then outlasts it, so this request starts with
    // an owner that is already gone.
    engine::OwnerToken deadToken(*dead);
    dead.reset();
    files().GetCustomPicture(0, 1, deadToken, [&](auto) { ++calls; });
    // An owner that dies while its picture is on the way is not called either.
    auto leaving = std::make_unique<engine::Texture2D>();
    files().GetCustomPicture(0, 1, *leaving, [&](auto) { ++calls; });
    // Destroyed after the request but before a frame has run, so the owner has to be checked again
    // when the picture arrives.
    leaving.reset();
    RunFor(0.5);
    EXPECT_EQ(calls, 0);
}

TEST_F(DraftTest, AutosaveIsSharedAndAlwaysNotReady) {
    EXPECT_FALSE(files().GetAutoSaveJson());  // no file: none, silently
    ConfigJson level = CompletedLevel();
    ASSERT_TRUE(level.Ready);
    ASSERT_TRUE(files().SaveAutoData(level, Png(2, 3)));
    EXPECT_TRUE(fs::exists(dataPath() / "Custom" / "AutoSave.json"));
    EXPECT_TRUE(fs::exists(dataPath() / "Custom" / "AutoSave_1.png"));
    EXPECT_EQ(files().GetCustomNumber(), 0);  // not one of the player's levels

    // The autosave lies in Custom itself, not in the folder of a player, so player 8 reads what
    // was saved under player 7.
    ASSERT_TRUE(files().SetUserFolder("8"));
    auto back = files().GetAutoSaveJson();
    ASSERT_TRUE(back);
    EXPECT_FALSE(back->Ready);
    // Ready is the one field that the autosave changes. With it cleared here too, the two texts
    // must match in full.
    level.Ready = false;
    EXPECT_EQ(engine::ToJsonText(*back), engine::ToJsonText(level));

    engine::Texture2D owner;
    int width = 0;
    // Width 0 means not called yet. A null picture gives -1, so a failed load ends the wait at
    // once and shows up in the width check.
    files().GetAutoSavePicture(1, owner, [&](std::shared_ptr<engine::Texture2D> t) { width = t ? t->width() : -1; });
    EXPECT_TRUE(RunUntil([&] { return width != 0; }, 1.0));
    EXPECT_EQ(width, 2);

    std::ofstream(dataPath() / "Custom" / "AutoSave.json", std::ios::binary) << "garbage!!!!!!";
    // A damaged autosave gives nothing, as a missing one does, but this time with a warning.
    ExpectLog warning(LogLevel::Warning, "[GetAutoSaveJson] ");
    EXPECT_FALSE(files().GetAutoSaveJson());
}

TEST_F(DraftTest, AutosaveBeforeLoginIsNoLevelOfTheFolder) {
    // A separate DataMgr on which SetUserFolder is not called. Its customPath is the Custom folder
    // itself, the very place where AutoSave.json is written, so the listing has to pass over that
    // file.
    game::DataMgr fresh;  // paths as made at start, before any login
    ASSERT_TRUE(fresh.SaveAutoData(ConfigJson{}, {}));
    EXPECT_EQ(fresh.customPath, dataDir() + "/Custom/");
    EXPECT_EQ(fresh.GetCustomNumber(), 0);
}

TEST_F(DraftTest, SamplePicturesAreReadFromTheSharedFolder) {
    // Asked before the file exists: the answer is empty and no log is expected.
    EXPECT_FALSE(files().GetPublicSamplePicture(1));
    fs::create_directories(dataPath() / "Custom");
    auto png = Png(6, 1);
    ASSERT_TRUE(engine::AtomicWriteFile((dataPath() / "Custom" / "sample1.png").string(), png));
    EXPECT_EQ(*files().GetPublicSamplePicture(1), png);
    engine::Texture2D owner;
    int width = 0;
    // The same picture through the callback form, with the same rule for the width: 0 while
    // waiting, -1 for null.
    files().GetPublicSamplePicture(1, owner, [&](std::shared_ptr<engine::Texture2D> t) { width = t ? t->width() : -1; });
    EXPECT_TRUE(RunUntil([&] { return width != 0; }, 1.0));
    EXPECT_EQ(width, 6);
}

}  // namespace
}  // namespace data_test
