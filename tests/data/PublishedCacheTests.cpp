// The cache of published levels: the level being played written and read back, its pictures,
// and what a missing or damaged entry gives.
#include <gtest/gtest.h>

#include <fstream>

#include "data/DataMgr.h"
#include "data/GlobalData.h"
#include "engine/render/Texture2D.h"
#include "DataFixture.h"
#include "LevelSamples.h"
#include "support/LogCapture.h"

namespace data_test {
namespace {

using engine::LogLevel;
using testing_support::ExpectLog;

class PublishedCacheTest : public DataFixture {
protected:
    game::LevelConfigJson Playing() {
        game::LevelConfigJson level;
        level.lid = 42;
        level.uid = 7;
        level.cid = 9;
        level.grade = 3;
        level.lName = "桥 Bridge 😀";
        level.uName = "maker";
        level.time = "2024/3/5";
        level.config = CompletedLevel();
        level.step = 12;
        return level;
    }
    fs::path entry() const { return dataPath() / "Published" / "User_7" / "Level_42"; }
};

TEST_F(PublishedCacheTest, LevelBeingPlayedIsCachedAndReadBack) {
    EXPECT_EQ(files().GetRealPath(7, 42), dataDir() + "/Published/User_7/Level_42/");
    EXPECT_FALSE(files().CheckPublishLevelJson(7, 42));
    game::GlobalData::Get().levelConfigJson = Playing();
    ASSERT_TRUE(files().SavePublishLevelJson());
    ASSERT_TRUE(fs::exists(entry() / "42.json"));
    EXPECT_TRUE(files().CheckPublishLevelJson(7, 42));

    // The cache is UTF-8 (not UTF-7) under the scrambler.
    std::string expected = engine::ToJsonText(Playing());
    EXPECT_EQ(ReadScrambled(entry() / "42.json", game::DataMgr::TextEncoding::Utf8), expected);

    game::LevelConfigJson back = files().GetLevelConfigJson(7, 42);
    EXPECT_EQ(engine::ToJsonText(back), expected);
    auto tree = files().GetPublishedLevelJson(7, 42);
    ASSERT_TRUE(tree);
    EXPECT_EQ((*tree)["lName"], "桥 Bridge 😀");
}

TEST_F(PublishedCacheTest, MissingOrDamagedEntries) {
    game::LevelConfigJson missing = files().GetLevelConfigJson(7, 42);
    EXPECT_EQ(missing.lid, 0);
    EXPECT_EQ(missing.step, -1);
    EXPECT_FALSE(files().GetPublishedLevelJson(7, 42));

    fs::create_directories(entry());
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
    wrong["config"]["Config"]["SubParts"] = "none";
    WriteScrambled(entry() / "42.json", engine::WriteJson(wrong), game::DataMgr::TextEncoding::Utf8);
    ExpectLog warning(LogLevel::Warning, "SubParts");
    EXPECT_FALSE(files().GetLevelConfigJson(7, 42).config);
}

TEST_F(PublishedCacheTest, UndoRecordsOfACachedLevelAreNeverRead) {
    engine::Json json = engine::ToJson(Playing());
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
    EXPECT_FALSE(fs::exists(dataPath() / "Published"));
}

TEST_F(PublishedCacheTest, PicturesAreCachedUnderTheirEncodedNames) {
    engine::Texture2D picture(4, 4);
    auto png = picture.EncodeToPNG();
    for (const char* name : {"big", "../../../save", "a/b", "名字"}) {
        SCOPED_TRACE(name);
        ASSERT_TRUE(files().SavePublishLevelPicture(7, 42, name, png));
        EXPECT_TRUE(files().CheckPublishLevelPicture(7, 42, name));
        auto texture = files().GetPublishedLevelPicture(7, 42, name);
        ASSERT_TRUE(texture);
        EXPECT_EQ(texture->width(), 4);
    }
    for (const auto& file : AllFiles()) EXPECT_EQ(file.rfind("Published/User_7/Level_42/", 0), 0u) << file;
    EXPECT_TRUE(fs::exists(entry() / "big.png"));

    engine::Texture2D owner;
    int calls = 0;
    std::shared_ptr<engine::Texture2D> got = std::make_shared<engine::Texture2D>();
    files().GetPublishedLevelPicture(7, 42, "small", owner, [&](std::shared_ptr<engine::Texture2D> t) {
        ++calls;
        got = std::move(t);
    });
    EXPECT_EQ(calls, 1);  // a missing picture is reported as none
    EXPECT_FALSE(got);

    ExpectLog error(LogLevel::Error, "保存关卡42的图片big.png失败");
    EXPECT_FALSE(files().SavePublishLevelPicture(7, 42, "big", {}));
}

}  // namespace
}  // namespace data_test
