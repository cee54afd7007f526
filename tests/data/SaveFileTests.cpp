// The save record, the scrambler and "save.dat": defaults through the file, round trips, refusal
// of obsolete or damaged files, and what a crash or a failed write leaves behind.
#include <gtest/gtest.h>
#include <fstream>

#include "data/ByteScrambler.h"
#include "data/DataMgr.h"
#include "data/SaveData.h"
#include "data/UserData.h"
#include "data/GameSettingData.h"
#include "engine/app/Provided.h"
#include "engine/render/RenderSettings.h"
#include "engine/loop/Time.h"
#include "engine/platform/DeviceInfo.h"
#include "engine/json/JsonText.h"
#include "engine/json/Record.h"
#include "DataFixture.h"
#include "support/LogCapture.h"

namespace data_test {
namespace {

using engine::LogLevel;
using game::ByteScrambler::Scramble;
using game::ByteScrambler::Unscramble;
using testing_support::ExpectLog;

// Follows the save through its layers: a SaveData becomes JSON, then UTF-7 text, then scrambled
// bytes in save.dat, and ReadGameData undoes these steps or gives none. The scrambler is tested on
// bytes alone; the file tests write through files(), or use WriteScrambled to plant a file with
// chosen keys missing or spoiled. UserData::InitSaveData sits above the read: it replaces a
// refused record, repairs bad values and applies settings and progress. It takes userId, language
// and flags as they are at the call, so tests set them first.
TEST(ByteScramblerTest, UnscrambleGivesBackEveryInputAndDropsTheHeader) {
    std::vector<std::string> inputs = {"", "a", "{\"uid\":7}", std::string(1000, '\0'), "名字😀", std::string(70000, 'x')};
    // The long last input starts with all 256 byte values, so no value may be special to the
    // scrambler.
    for (std::size_t i = 0; i < 256; ++i) inputs.back()[i] = static_cast<char>(i);
    for (const auto& input : inputs) {
        SCOPED_TRACE(input.size());
        auto scrambled = Scramble(engine::AsBytes(input));
        // The output is longer by exactly the header, so an empty input gives a header and nothing
        // else.
        ASSERT_EQ(scrambled.size(), input.size() + game::ByteScrambler::kHeaderSize);
        auto back = Unscramble(scrambled);
        ASSERT_TRUE(back);
        EXPECT_EQ(engine::ToText(*back), input);
    }
}

TEST(ByteScramblerTest, SameTextScramblesDifferentlyAndHidesTheText) {
    // The repeated word gives the search below several places to find text left readable.
    std::string text = "{\"noticeData\":\"hello hello hello hello\"}";
    auto first = Scramble(engine::AsBytes(text));
    auto second = Scramble(engine::AsBytes(text));
    EXPECT_NE(first, second);  // a new random header each time
    EXPECT_EQ(engine::ToText(first).find("hello"), std::string::npos);
    EXPECT_EQ(*Unscramble(first), *Unscramble(second));
}

TEST(ByteScramblerTest, InputShorterThanTheHeaderIsRefused) {
    for (std::size_t n = 0; n < game::ByteScrambler::kHeaderSize; ++n) {
        engine::Bytes bytes(n, 0x41);
        EXPECT_FALSE(Unscramble(bytes)) << n;
    }
    // The exact header length is the boundary: it is accepted, being the length that scrambling an
    // empty input gives.
    EXPECT_TRUE(Unscramble(engine::Bytes(game::ByteScrambler::kHeaderSize, 0)));
}

// The reader refuses a file without any one top-level key, so the writer must put every field,
// in declaration order, even those the game never reads.
TEST(SaveDataTest, WrittenTextHoldsEveryKeyInOrder) {
    const char* keys[] = {"dlcType", "lastModifyGuid", "uid", "code", "codeType", "noticeVer", "noticeData",
                          "channelVer", "channelData", "customTipFlag", "qaTipFlag", "levelTipFlag", "dlcTipFlag",
                          "stampStyle", "vsHelpQuest", "makeHelpQuest", "quizVer", "quizJson", "u18PlayTime",
                          "guidePlayTime", "lastGuideDatePlay", "lastU18DatePlay", "losers", "achData", "craftData",
                          "readMailID", "recentChallenge", "passLevels", "G211", "G201", "G701", "X401", "X402", "X403",
                          "thirdPartyIds"};
    // A default record is the hardest case here: a writer that left out empty or default values
    // would lose keys.
    engine::Json json = engine::ToJson(game::SaveData{});
    std::vector<std::string> written;
    for (auto& [key, value] : json.items()) written.push_back(key);
    EXPECT_EQ(written, std::vector<std::string>(std::begin(keys), std::end(keys)));

    game::CraftData set;
    // The first 48 characters end right after the third key, which is enough to see the order
    // without spelling out the long lists that follow.
    EXPECT_EQ(engine::ToJsonText(set).substr(0, 48), R"({"mainTitleIdx":0,"subTitleIdx":0,"subMapUnlock")");
}

class SaveFileTest : public DataFixture {
protected:
    fs::path savePath() const { return dataPath() / "save.dat"; }

    // Fills each kind of field with something other than its default: numbers, text, lists, both
    // progress sets and the two maps. Tests that spoil a file start from this record, so a value
    // that survives or vanishes can be told from a default.
    static game::SaveData Sample() {
        game::SaveData save;
        // A bare record has no progress sets, so both must exist before they are indexed below.
        save.craftData.resize(2);
        save.uid = 7;
        save.code = "sdk-7";
        // These characters strain the encodings: "+" opens an encoded run in UTF-7, "~" is not
        // among its directly written characters, the emoji needs a surrogate pair, and the quotes
        // need escaping in JSON.
        save.noticeData = "公告 😀 \"quoted\" +plus+ ~tilde";
        save.craftData[0].mainTitleIdx = 3;
        save.craftData[1].subTitleStar[4] = 2;
        save.readMailID = {11, 12};
        save.achData.userData["G211"].step = 4;
        save.achData.userAppend = {"G211"};
        save.thirdPartyIds["google"] = "g-1";
        return save;
    }
};

TEST_F(SaveFileTest, RoundTripThroughSaveDat) {
    EXPECT_FALSE(files().HasSaveFile());
    EXPECT_FALSE(files().ReadGameData<game::SaveData>());  // no file: none, and no error line

    game::SaveData save = Sample();
    ASSERT_TRUE(files().SaveGameData(save));
    ASSERT_TRUE(files().HasSaveFile());

    // The file is the record's JSON as UTF-7, scrambled: no plain text in it.
    auto bytes = *engine::ReadFile(savePath().string());
    EXPECT_EQ(engine::ToText(bytes).find("craftData"), std::string::npos);
    // Only the scrambling is taken off here, which leaves the UTF-7 text to compare with a
    // separate encoding of the same JSON.
    std::string utf7 = engine::ToText(*Unscramble(bytes));
    EXPECT_EQ(utf7, engine::Utf7EncodeUtf8(engine::ToJsonText(save)));
    // The character is taken as unsigned because a signed byte above 0x7F would be negative and
    // pass the check.
    for (unsigned char c : utf7) EXPECT_LT(c, 0x80);

    auto back = files().ReadGameData<game::SaveData>();
    ASSERT_TRUE(back);
    // Comparing the JSON texts covers every written field at once, nested ones included.
    EXPECT_EQ(engine::ToJsonText(*back), engine::ToJsonText(save));
    EXPECT_EQ(back->noticeData, save.noticeData);
}

// The defaults the game starts from (no player yet, three empty challenge slots, a progress set's
// 100 stages, an achievement not yet known to the server) live through the file: a bare record
// written and read back keeps them, and a progress set or achievement a file gives as {} reads
// as one made new.
TEST_F(SaveFileTest, DefaultsSurviveTheFileAndFillWhatANestedRecordLeavesOut) {
    ASSERT_TRUE(files().SaveGameData(game::SaveData{}));
    auto bare = files().ReadGameData<game::SaveData>();
    ASSERT_TRUE(bare);
    EXPECT_TRUE(bare->craftData.empty());
    EXPECT_EQ(bare->uid, -1);
    EXPECT_EQ(bare->codeType, "imei");
    EXPECT_EQ(bare->quizVer, -1);
    EXPECT_EQ(bare->recentChallenge, (std::vector<int>{-1, -1, -1}));
    EXPECT_EQ(engine::WriteJson(bare->thirdPartyIds), R"({"imei":"","apple":"","google":"","huawei":""})");
    EXPECT_EQ(engine::WriteJson(engine::ToJson(bare->achData)), R"({"userData":{},"userAppend":[]})");

    engine::Json json = engine::ToJson(Sample());
    // An empty object lacks every key of a progress set. Inside a nested record that is allowed
    // and filled from the defaults, while a missing top-level key makes the whole file obsolete.
    json["craftData"] = engine::Json::array({engine::Json::object()});
    json["achData"]["userData"] = engine::Json::object({{"G211", engine::Json::object()}});
    // The file is planted directly, since SaveGameData writes a complete record and could not
    // leave these keys out.
    WriteScrambled(savePath(), engine::WriteJson(json));
    auto read = files().ReadGameData<game::SaveData>();
    ASSERT_TRUE(read);
    ASSERT_EQ(read->craftData.size(), 1u);
    const game::CraftData& set = read->craftData[0];
    EXPECT_EQ(set.subMapUnlock, std::vector<int>(100, 0));
    EXPECT_EQ(set.subTitleStar, std::vector<int>(100, 0));
    EXPECT_EQ(set.subTitleFiled, std::vector<int>(100, 0));
    EXPECT_EQ(set.curCollectId, 2);
    EXPECT_EQ(set.entryFlag, 0);
    // The size is checked first because looking up a missing id with [] adds a new default entry,
    // which would make the checks below pass for the wrong reason.
    ASSERT_EQ(read->achData.userData.size(), 1u);
    const game::AchItem& item = read->achData.userData["G211"];
    EXPECT_EQ(item.id, -1);
    EXPECT_FALSE(item.iscomplete || item.isfocus || item.isaward);
}

TEST_F(SaveFileTest, AchievementsKeepTheirOrderOfInsertionThroughTheFile) {
    game::SaveData save = Sample();
    save.achData.userData.clear();
    // The order is neither rising nor falling, so a map that sorts its keys would fail: it would
    // give G102, G200, G311, G999.
    const std::vector<std::string> order = {"G311", "G102", "G999", "G200"};
    for (const auto& id : order) save.achData.userData[id].step = 1;
    save.achData.userData["G102"].step = 5;  // an update keeps the entry where it was
    ASSERT_TRUE(files().SaveGameData(save));

    auto back = files().ReadGameData<game::SaveData>();
    ASSERT_TRUE(back);
    std::vector<std::string> walked;
    for (const auto& [id, item] : back->achData.userData) walked.push_back(id);
    EXPECT_EQ(walked, order);
    EXPECT_EQ(back->achData.userData["G102"].step, 5);
    // Writing the record again must keep the order too, so the positions of the ids in the text
    // are compared.
    const std::string text = engine::ToJsonText(back->achData);
    EXPECT_LT(text.find("G311"), text.find("G102"));
    EXPECT_LT(text.find("G999"), text.find("G200"));
}

TEST_F(SaveFileTest, FileMissingAnyTopLevelKeyIsObsolete) {
    engine::Json full = engine::ToJson(Sample());
    // The names come from the record map itself, so a field added to SaveData is covered without a
    // change here.
    for (const auto& field : engine::RecordMap<game::SaveData>::Get().fields()) {
        SCOPED_TRACE(field.name);
        // Each round starts from a fresh copy, so exactly one key is missing at a time.
        engine::Json lacking = full;
        lacking.erase(field.name);
        WriteScrambled(savePath(), engine::WriteJson(lacking));
        ExpectLog obsolete(LogLevel::Error, "GameData is obsolete!");
        EXPECT_FALSE(files().ReadGameData<game::SaveData>());
    }
    // Extra keys (a newer layout) and a nested key missing are fine.
    engine::Json extra = full;
    extra["newField"] = 1;
    extra["craftData"][0].erase("helpIdx");
    WriteScrambled(savePath(), engine::WriteJson(extra));
    auto read = files().ReadGameData<game::SaveData>();
    ASSERT_TRUE(read);
    EXPECT_EQ(read->craftData[0].helpIdx, 0);
}

TEST_F(SaveFileTest, ObsoleteSaveIsReplacedByANewRecordAtLogin) {
    engine::Json lacking = engine::ToJson(Sample());
    lacking.erase("readMailID");
    WriteScrambled(savePath(), engine::WriteJson(lacking));
    // The id must be set before InitSaveData, as the new record takes its uid from it. The 9
    // differs from the sample's 7, which shows that the refused file is not the source.
    game::UserData::Get().userId = 9;
    {
        ExpectLog obsolete(LogLevel::Error, "GameData is obsolete!");
        game::UserData::InitSaveData();
    }
    auto& save = game::UserData::Get().saveData;
    EXPECT_EQ(save.uid, 9);
    EXPECT_EQ(save.craftData.size(), 2u);
    // Nothing is carried over from the refused file: the sample's mail ids 11 and 12 are gone.
    EXPECT_TRUE(save.readMailID.empty());
    // Reading the file again shows that the new record was also written to disk, so the next start
    // does not meet the obsolete one.
    auto written = files().ReadGameData<game::SaveData>();
    ASSERT_TRUE(written);
    EXPECT_EQ(written->uid, 9);
}

TEST_F(SaveFileTest, DamagedFilesGiveNone) {
    struct Case {
        const char* name;
        std::string bytes;
    };
    // These two go through the real encoding, so unscrambling and decoding succeed and the failure
    // lies in the JSON: one text is cut short, the other has an array at the top instead of an
    // object.
    std::string notJson = engine::ToText(game::DataMgr::EncodeFileText("{\"uid\":", game::DataMgr::TextEncoding::Utf7));
    std::string notObject = engine::ToText(game::DataMgr::EncodeFileText("[1,2]", game::DataMgr::TextEncoding::Utf7));
    // The first three cases are raw bytes that were never scrambled. The plain JSON is a complete
    // record, yet it is refused because the reader unscrambles it first.
    std::vector<Case> cases = {{"empty", ""}, {"short", "abc"}, {"plain JSON", engine::ToJsonText(Sample())},
                               {"cut JSON", notJson}, {"array", notObject}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(engine::AtomicWriteFile(savePath().string(), c.bytes));
        // Damage has its own message, different from the one for a readable record that lacks
        // keys.
        ExpectLog error(LogLevel::Error, "GameData read error! exp = ");
        EXPECT_FALSE(files().ReadGameData<game::SaveData>());
    }
}

TEST_F(SaveFileTest, ReadRecordIsRepairedWhereTheGameIndexesIt) {
    engine::Json json = engine::ToJson(Sample());
    // Five things are spoiled, to match the five warnings expected below: a set index out of
    // range, one progress set instead of two, a bad star list, a short challenge list and ids of
    // the wrong JSON type. All top-level keys are still there, so the file is repaired and not
    // refused.
    json["dlcType"] = 5;
    json["craftData"] = engine::Json::array({engine::ToJson(game::CraftData{})});
    json["craftData"][0]["subTitleStar"] = {0, 7, -1};
    json["recentChallenge"] = {4};
    json["thirdPartyIds"] = {"not", "an", "object"};
    WriteScrambled(savePath(), engine::WriteJson(json));
    {
        ExpectLog repaired(LogLevel::Warning, "[SaveData.Repair]", 5);
        game::UserData::InitSaveData();
    }
    auto& save = game::UserData::Get().saveData;
    EXPECT_EQ(save.dlcType, 0);
    ASSERT_EQ(save.craftData.size(), 2u);
    for (const auto& set : save.craftData) {
        EXPECT_EQ(set.subTitleStar.size(), 100u);
        EXPECT_EQ(set.subMapUnlock.size(), 100u);
        EXPECT_EQ(set.subTitleFiled.size(), 100u);
    }
    // Stars are held between 0 and 3, so 7 becomes 3 and -1 becomes 0. The list of three is also
    // filled up to 100 entries.
    EXPECT_EQ(save.craftData[0].subTitleStar[1], 3);
    EXPECT_EQ(save.craftData[0].subTitleStar[2], 0);
    // The value that was there is kept, and the missing slots are filled with -1, the mark of an
    // empty one.
    EXPECT_EQ(save.recentChallenge, (std::vector<int>{4, -1, -1}));
    // An array has no ids to keep, so the whole field goes back to its default.
    EXPECT_EQ(engine::WriteJson(save.thirdPartyIds), engine::WriteJson(game::SaveData::DefaultThirdPartyIds()));
}

TEST_F(SaveFileTest, LoginStartAppliesTheSettingsAndTheCurrentProgress) {
    game::SaveData save = Sample();
    // Index 1 makes the second set the current one. The first set has mainTitleIdx 3, so taking
    // the wrong set would show as mapId 3 instead of 4.
    save.dlcType = 1;
    save.craftData[1].mainTitleIdx = 4;
    save.craftData[1].subTitleIdx = 2;
    save.craftData[1].helpIdx = 3;
    ASSERT_TRUE(files().SaveGameData(save));
    game::GameSettingData::SetHighFrameFlag(false);
    game::GameSettingData::SetLanguage("English");
    game::UserData::InitSaveData();
    const auto& user = game::UserData::Get();
    EXPECT_EQ(user.saveData.uid, 7);
    EXPECT_EQ(user.mapId, 4);
    EXPECT_EQ(user.subMapId, 2);
    EXPECT_EQ(user.helpIdx, 3);
    EXPECT_TRUE(user.longTextFlag);
    EXPECT_EQ(engine::Time::targetFrameRate(), 30);
    // The test never sets a quality, so the key can only be there because the login start read it
    // and stored the default.
    EXPECT_TRUE(context->prefs().HasKey("videoQuality"));
    game::GameSettingData::SetHighFrameFlag(true);
    // The flag reaches the frame rate through the next login start, which turns 30 into 60.
    game::UserData::InitSaveData();
    EXPECT_EQ(engine::Time::targetFrameRate(), 60);
}

// The audio manager's volumes as the settings drive them.
struct RecordedVolumes : game::AudioVolumes {
    void ChangeMusicVolume(float volume) override { music.push_back(volume); }
    void ChangeSoundVolume(float volume) override { sound.push_back(volume); }
    std::vector<float> music, sound;
};

TEST_F(SaveFileTest, LoginStartAppliesTheStoredQualityAndVolumes) {
    RecordedVolumes audio;
    // The object is registered by address and lives on this test's stack, so it must be withdrawn
    // before the test ends.
    engine::Provide<game::AudioVolumes>(&audio);
    struct Case {
        int quality;
        bool music, sound;
        float renderScale;
    };
    // Quality 0 renders at 1 / 1.5, about 0.67 of full size, and quality 2 at full size. The music
    // and sound flags are opposite in each case, so mixing them up would be noticed.
    for (const Case& c : {Case{0, false, true, 1.f / 1.5f}, Case{2, true, false, 1.f}}) {
        SCOPED_TRACE(c.quality);
        // Empties the recorded calls in place; the registered address stays valid.
        audio = {};
        game::GameSettingData::SetVideoQuality(c.quality);
        game::GameSettingData::SetMusicFlag(c.music);
        game::GameSettingData::SetSoundFlag(c.sound);
        game::UserData::InitSaveData();
        EXPECT_NEAR(engine::RenderScale::value(), c.renderScale, 1e-6);
        // Comparing whole lists also checks the number of calls: exactly one for each volume, with
        // 1 for on and 0 for off.
        EXPECT_EQ(audio.music, std::vector<float>{c.music ? 1.f : 0.f});
        EXPECT_EQ(audio.sound, std::vector<float>{c.sound ? 1.f : 0.f});
    }
    // Neither the registration nor the render scale belongs to this function, so both are put back
    // by hand for the tests that follow.
    engine::Withdraw<game::AudioVolumes>(&audio);
    engine::RenderScale::Set(1.f);
}

TEST_F(SaveFileTest, DeviceIdIsPlainText) {
    ASSERT_TRUE(files().SaveDeviceId());
    // The file is read without unscrambling, and its text must be the bare identifier with nothing
    // around it.
    auto text = engine::ReadTextFile((dataPath() / "MachineCode.dat").string());
    ASSERT_TRUE(text);
    EXPECT_EQ(*text, engine::DeviceInfo::deviceUniqueIdentifier());
    EXPECT_EQ(text->size(), 32u);
}

// A crash between writing the temporary and renaming it leaves the temporary behind; the old
// save must still be the one read, and the next save must succeed.
TEST_F(SaveFileTest, CrashBeforeRenameLeavesTheOldSaveReadable) {
    game::SaveData old = Sample();
    ASSERT_TRUE(files().SaveGameData(old));
    {
        // The inner block closes the stream, so the leftover is fully on disk before the save is
        // read.
        std::ofstream leftover(dataPath() / ".save.dat.tmp-Ab12Cd", std::ios::binary);
        leftover << "half a new save";
    }
    auto read = files().ReadGameData<game::SaveData>();
    ASSERT_TRUE(read);
    EXPECT_EQ(engine::ToJsonText(*read), engine::ToJsonText(old));

    // The leftover is still in the folder here, and the new save must get past it.
    game::SaveData next = old;
    next.uid = 8;
    ASSERT_TRUE(files().SaveGameData(next));
    EXPECT_EQ(files().ReadGameData<game::SaveData>()->uid, 8);
}

TEST_F(SaveFileTest, FailedWriteIsReportedAndKeepsTheOldFile) {
    game::SaveData old = Sample();
    ASSERT_TRUE(files().SaveGameData(old));
    auto before = *engine::ReadFile(savePath().string());

    game::SaveData bigger = old;
    // At 100000 characters the record is far larger than the limit set below, so its write fails,
    // while the old file fits under that limit.
    bigger.noticeData = std::string(100000, 'n');
    {
        // The limit and both expectations end with this block. One error comes from the file
        // writer and one from the save call, which also returns false.
        FileSizeLimit limit(before.size() + 100);
        ExpectLog atomic(LogLevel::Error, "[AtomicWriteFile]");
        ExpectLog reported(LogLevel::Error, "[DataMgr.SaveGameData]");
        EXPECT_FALSE(files().SaveGameData(bigger));
    }
    EXPECT_EQ(*engine::ReadFile(savePath().string()), before);
    EXPECT_EQ(engine::ToJsonText(*files().ReadGameData<game::SaveData>()), engine::ToJsonText(old));
    // A failed write must remove its own temporary, unlike the crash above, which has no chance
    // to.
    for (auto& name : AllFiles()) EXPECT_EQ(name.find(".tmp"), std::string::npos) << name;
}

}  // namespace
}  // namespace data_test
