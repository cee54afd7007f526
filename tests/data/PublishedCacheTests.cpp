// The cache of published levels: the level being played written and read back, its pictures,
// and what a missing or damaged entry gives.
#include <gtest/gtest.h>

#include <fstream>

#include "data/DataMgr.h"
#include "data/GlobalData.h"
#include "engine/app/Provided.h"
#include "engine/render/Texture2D.h"
#include "framework/util/Download.h"
#include "DataFixture.h"
#include "LevelSamples.h"
#include "support/LogCapture.h"

namespace data_test {
namespace {

using engine::LogLevel;
using testing_support::ExpectLog;

// Supplies one sample level, number 42 of user 7, and the folder where its cache entry belongs.
// The folder is spelled out by hand, so the tests check the path that DataMgr builds instead of
// reusing it.
class PublishedCacheTest : public DataFixture {
protected:
    game::LevelConfigJson Playing() {
        game::LevelConfigJson level;
        level.lid = 42;
        level.uid = 7;
        level.cid = 9;
        level.grade = 3;
        // The name mixes Chinese, ASCII and an emoji that takes four bytes in UTF-8, so a wrong
        // text encoding shows up in the round trip.
        level.lName = "桥 Bridge 😀";
        level.uName = "maker";
        level.time = "2024/3/5";
        level.config = CompletedLevel();
        // Differs from -1, the value a record has when nothing was read.
        level.step = 12;
        return level;
    }
    fs::path entry() const { return dataPath() / "Published" / "User_7" / "Level_42"; }
};

TEST_F(PublishedCacheTest, LevelBeingPlayedIsCachedAndReadBack) {
    EXPECT_EQ(files().GetRealPath(7, 42), dataDir() + "/Published/User_7/Level_42/");
    EXPECT_FALSE(files().CheckPublishLevelJson(7, 42));
    // SavePublishLevelJson takes no arguments: the level and the ids for its path come from
    // GlobalData, which must be filled first.
    game::GlobalData::Get().levelConfigJson = Playing();
    ASSERT_TRUE(files().SavePublishLevelJson());
    ASSERT_TRUE(fs::exists(entry() / "42.json"));
    EXPECT_TRUE(files().CheckPublishLevelJson(7, 42));

    // The cache is UTF-8 (not UTF-7) under the scrambler.
    std::string expected = engine::ToJsonText(Playing());
    EXPECT_EQ(ReadScrambled(entry() / "42.json", game::DataMgr::TextEncoding::Utf8), expected);

    game::LevelConfigJson back = files().GetLevelConfigJson(7, 42);
    // Comparing the JSON texts covers all serialized fields at once.
    EXPECT_EQ(engine::ToJsonText(back), expected);
    // The same entry is also available as a plain JSON tree, without being turned into a
    // LevelConfigJson.
    auto tree = files().GetPublishedLevelJson(7, 42);
    ASSERT_TRUE(tree);
    EXPECT_EQ((*tree)["lName"], "桥 Bridge 😀");
}

TEST_F(PublishedCacheTest, MissingOrDamagedEntries) {
    // With no file the result is a default record, with lid 0 and step -1. A damaged file gives a
    // different one: it carries the ids that were asked for, but no config.
    game::LevelConfigJson missing = files().GetLevelConfigJson(7, 42);
    EXPECT_EQ(missing.lid, 0);
    EXPECT_EQ(missing.step, -1);
    EXPECT_FALSE(files().GetPublishedLevelJson(7, 42));

    fs::create_directories(entry());
    // Written without the scrambler. The temporary stream closes at the end of the statement, so
    // the bytes are on disk before the read.
    std::ofstream(entry() / "42.json", std::ios::binary) << "definitely not ours";
    {
        ExpectLog warning(LogLevel::Warning, "[GetLevelConfigJson] ");
        game::LevelConfigJson damaged = files().GetLevelConfigJson(7, 42);
        EXPECT_EQ(damaged.lid, 42);
        EXPECT_EQ(damaged.uid, 7);
        EXPECT_FALSE(damaged.config);
    }
    // A cached record whose values have the wrong kinds is refused whole.
    engine::Json wrong = engine::ToJson(Playing());
    // The file itself can be read and parsed; only this one value has the wrong kind, and that is
    // enough to drop the whole config.
    wrong["config"]["Config"]["SubParts"] = "none";
    WriteScrambled(entry() / "42.json", engine::WriteJson(wrong), game::DataMgr::TextEncoding::Utf8);
    ExpectLog warning(LogLevel::Warning, "SubParts");
    EXPECT_FALSE(files().GetLevelConfigJson(7, 42).config);
}

TEST_F(PublishedCacheTest, UndoRecordsOfACachedLevelAreNeverRead) {
    engine::Json json = engine::ToJson(Playing());
    // The records are added to an otherwise good entry. The step of 12 checked below shows that
    // the rest was read and only these two keys were passed over.
    json["cubeActions"] = engine::Json::parse(R"([{"objs":["1"],"cutLineMode":2,"handle":1,"gridIndex":0}])");
    json["objIndex"] = {"1"};
    WriteScrambled(entry() / "42.json", engine::WriteJson(json), game::DataMgr::TextEncoding::Utf8);
    game::LevelConfigJson back = files().GetLevelConfigJson(7, 42);
    EXPECT_FALSE(back.cubeActions);
    EXPECT_FALSE(back.objIndex);
    EXPECT_EQ(back.step, 12);
}

TEST_F(PublishedCacheTest, NothingToCacheIsAnError) {
    game::GlobalData::Get().levelConfigJson.reset();
    ExpectLog error(LogLevel::Error, "保存关卡json失败");
    EXPECT_FALSE(files().SavePublishLevelJson());
    // The missing level is noticed before any folder is created.
    EXPECT_FALSE(fs::exists(dataPath() / "Published"));
}

TEST_F(PublishedCacheTest, PicturesAreCachedUnderTheirEncodedNames) {
    engine::Texture2D picture(4, 4);
    auto png = picture.EncodeToPNG();
    // Names with slashes or parent steps would leave the entry's folder if used as they are, so
    // they are encoded into file names. A plain name such as big stays readable.
    for (const char* name : {"big", "../../../save", "a/b", "名字"}) {
        SCOPED_TRACE(name);
        ASSERT_TRUE(files().SavePublishLevelPicture(7, 42, name, png));
        EXPECT_TRUE(files().CheckPublishLevelPicture(7, 42, name));
        auto texture = files().GetPublishedLevelPicture(7, 42, name);
        ASSERT_TRUE(texture);
        EXPECT_EQ(texture->width(), 4);
    }
    // A search limited to position 0 tests whether the path starts with the entry's folder, so a
    // file written anywhere else fails here.
    for (const auto& file : AllFiles()) EXPECT_EQ(file.rfind("Published/User_7/Level_42/", 0), 0u) << file;
    EXPECT_TRUE(fs::exists(entry() / "big.png"));

    engine::Texture2D owner;
    int calls = 0;
    // Starts out non-null, so the null expected at the end can only have been delivered by the
    // callback.
    std::shared_ptr<engine::Texture2D> got = std::make_shared<engine::Texture2D>();
    {
        ExpectLog failed(LogLevel::Warning, "[DownloadImage] Download image (");
        files().GetPublishedLevelPicture(7, 42, "small", owner, [&](std::shared_ptr<engine::Texture2D> t) {
            ++calls;
            got = std::move(t);
        });
        EXPECT_EQ(calls, 0) << "the loader answers later";
        // The callback runs while the loop is driven here, so the log expectation has to stay in
        // scope until this returns.
        RunFor(0.5);
    }
    EXPECT_EQ(calls, 1);  // a missing picture is reported as none
    EXPECT_FALSE(got);

    ExpectLog error(LogLevel::Error, "保存关卡42的图片big.png失败");
    // Empty bytes are refused when saving, with an error that names the picture.
    EXPECT_FALSE(files().SavePublishLevelPicture(7, 42, "big", {}));
}

// The image loader's failures as the game-server client hears them (its network note).
class ReportRecorder final : public game::PictureLoadReport {
public:
    void PictureNotLoaded(std::string_view failure, engine::HttpRequestState state) override {
        // The failure text arrives as a view, so it is copied to be kept after the call.
        seen.push_back({std::string(failure), state});
    }
    struct Seen {
        std::string failure;
        engine::HttpRequestState state;
    };
    std::vector<Seen> seen;
};

// A cached picture that is missing, too large, absurd in its size or no picture at all arrives
// as none; a request that did not finish is reported, one that read a bad picture is not.
TEST_F(PublishedCacheTest, APictureThatCannotBeUsedArrivesAsNone) {
    ReportRecorder report;
    // Has to be in place before the first request, or a failed load would go unrecorded.
    engine::Provide<game::PictureLoadReport>(&report);
    auto absurd = engine::Texture2D(2, 2).EncodeToPNG();
    // A PNG header keeps the width in bytes 16 to 19 and the height in bytes 20 to 23, highest
    // byte first. The shifts 24, 16, 8, 0 write 20000 as 00 00 4E 20. The file stays tiny but
    // claims 240 million pixels.
    for (int i = 0; i < 4; ++i) {
        absurd[16 + i] = static_cast<std::uint8_t>(20000u >> (24 - 8 * i));
        absurd[20 + i] = static_cast<std::uint8_t>(12000u >> (24 - 8 * i));
    }
    auto tooLarge = engine::Texture2D(2, 2).EncodeToPNG();
    // Padded to one byte over the limit, the smallest size that must be refused.
    tooLarge.resize(game::Download::kMaxPictureBytes + 1);
    struct Case {
        const char* name;
        std::optional<engine::Bytes> bytes;  // none: no file
        bool reported;
        std::string why;
    };
    const Case cases[] = {
        {"missing", std::nullopt, true, "no such file"},
        {"larger than the limit", tooLarge, true, "larger than the limit"},
        {"20000 x 12000", absurd, false, "20000 x 12000 pixels"},
        {"not a picture", engine::Bytes{'n', 'o', 'p', 'e'}, false, "no PNG or JPEG"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        report.seen.clear();
        if (c.bytes) {
            // Saving accepts these bytes without looking at them; the picture is checked when it
            // is read.
            ASSERT_TRUE(files().SavePublishLevelPicture(7, 42, c.name, *c.bytes));
        }
        engine::Texture2D owner;
        // Collects each delivery, so a second callback would be noticed as well as a missing one.
        std::vector<std::shared_ptr<engine::Texture2D>> got;
        {
            ExpectLog failed(LogLevel::Warning, "[DownloadImage] Download image (");
            // When the request itself fails, the reason is looked for in the report and the log
            // only has to say "failed."; for a bad picture the log must give the reason.
            ExpectLog why(LogLevel::Warning, c.reported ? std::string("failed.") : c.why);
            files().GetPublishedLevelPicture(7, 42, c.name, owner,
                                             [&](std::shared_ptr<engine::Texture2D> t) { got.push_back(std::move(t)); });
            RunFor(0.5);
        }
        ASSERT_EQ(got.size(), 1u);
        EXPECT_FALSE(got[0]);
        ASSERT_EQ(report.seen.size(), c.reported ? 1u : 0u);
        if (c.reported) {
            EXPECT_EQ(report.seen[0].state, engine::HttpRequestState::Error);
            EXPECT_NE(report.seen[0].failure.find(c.why), std::string::npos) << report.seen[0].failure;
        }
        if (c.bytes) {
            // The overload that returns the picture directly must refuse it too. The missing case
            // is left out, as it has no file to refuse.
            ExpectLog refused(LogLevel::Warning, "[DataMgr] the picture");
            EXPECT_FALSE(files().GetPublishedLevelPicture(7, 42, c.name)) << "read at once: the same checks";
        }
    }
    engine::Withdraw<game::PictureLoadReport>(&report);
}

}  // namespace
}  // namespace data_test
