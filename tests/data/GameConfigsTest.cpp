// The configuration tables: the shared tables and texts of "share/runtime", the chapter and stage
// tables and level lists of the content sets, what a table may hold, and the packaged tables
// themselves.
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "data/GameConfigs.h"
#include "data/GameSettingData.h"
#include "data/GlobalData.h"
#include "data/UserData.h"
#include "engine/assets/TextAsset.h"
#include "engine/json/JsonText.h"
#include "framework/managers/GlobalMgr.h"
#include "framework/managers/ResMgr.h"
#include "TablesFixture.h"
#include "support/LogCapture.h"

namespace data_test {
namespace {

using engine::Json;
using engine::LogLevel;
using game::GameConfigs;
using game::GlobalData;
using game::UserData;
using testing_support::ExpectLog;

class GameConfigsTest : public TablesFixture {
protected:
    static bool LoadSet(int set) {
        UserData::Get().saveData.dlcType = set;
        return GameConfigs::InitCraftConfig();
    }
    static std::vector<int> ChapterCounts() {
        std::vector<int> counts;
        for (const auto& chapter : GameConfigs::Get().mainConfig)
            counts.push_back(static_cast<int>(chapter.configId.size()));
        return counts;
    }
};

TEST_F(GameConfigsTest, TextsByKeyInEachLanguageWithoutFallback) {
    ASSERT_TRUE(GameConfigs::InitNormalConfig());
    struct Case {
        const char* language;
        const char* key;
        std::optional<std::string> text;
    };
    const Case cases[] = {
        {"Chinese", "T_1", "榫卯"},
        {"ChineseTraditional", "T_1", "榫卯（繁）"},
        {"English", "T_1", "Joint"},
        {"Japanese", "T_1", "継手"},
        {"Korean", "T_1", "맞춤"},
        // A language the row lacks gives no text, not another language's.
        {"English", "T_2", "Only two languages"},
        {"Japanese", "T_2", std::nullopt},
        {"ChineseTraditional", "T_2", std::nullopt},
        // A row kept as JSON text reads like an object row.
        {"English", "T_3", "Stored as text"},
        {"Korean", "T_3", "텍스트로 저장됨"},
        {"Chinese", "T_3", std::nullopt},
        // Rows are keyed by the lower-case language name.
        {"English", "T_4", std::nullopt},
        // A missing key gives no text, not the key.
        {"English", "T_404", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.language) + " " + c.key);
        game::GameSettingData::SetLanguage(c.language);
        EXPECT_EQ(GlobalData::AnalysisWords(c.key), c.text);
    }
}

TEST_F(GameConfigsTest, SharedTablesReadNumberCellsAsTextAndReloadWhole) {
    for (int load = 0; load < 2; ++load) {
        SCOPED_TRACE(load == 0 ? "first load" : "reload");
        ASSERT_TRUE(GameConfigs::InitNormalConfig());
        const GameConfigs& c = GameConfigs::Get();
        ASSERT_EQ(c.materialConfigs.size(), 2u);
        const auto& beech = c.materialConfigs[1];  // every number cell written as a string
        EXPECT_EQ(beech.id, 1);
        EXPECT_EQ(beech.name, "T_2");
        EXPECT_EQ(beech.type, 1);
        EXPECT_EQ(beech.cost, 300);
        EXPECT_EQ(beech.desc, "T_3");
        EXPECT_EQ(beech.line, "3B2414");
        EXPECT_EQ(beech.resName, 2);
        // Frames are an object of rows here; their note, line and resource number are not read.
        ASSERT_EQ(c.frameConfigs.size(), 2u);
        const auto& frame = c.frameConfigs[1];
        EXPECT_EQ(frame.id, 1);
        EXPECT_EQ(frame.cost, 200);
        EXPECT_EQ(frame.desc, "");
        EXPECT_EQ(frame.line, "");
        EXPECT_EQ(frame.resName, 0);
        EXPECT_EQ(c.templateConfig.size(), 4u);
        EXPECT_TRUE(c.achConfig.contains("A_2"));
        EXPECT_EQ(c.epithetConfig.size(), 2u);
        EXPECT_TRUE(c.stampConfig.contains("2"));
        EXPECT_TRUE(c.rewardConfig.contains("5"));
        EXPECT_TRUE(c.channelConfig.is_null());  // the server's, not the bundle's
    }
}

TEST_F(GameConfigsTest, ContentSetTablesLoadOnDemandAndOnce) {
    GlobalData& g = GlobalData::Get();
    auto* res = game::ResMgr::Instance();
    EXPECT_FALSE(g.configArray);
    EXPECT_FALSE(res->loadedBundles.contains("dlc0/runtime"));

    ASSERT_TRUE(LoadSet(0));
    EXPECT_TRUE(res->loadedBundles.contains("dlc0/runtime"));
    EXPECT_EQ(g.lastDlcType, 0);
    EXPECT_EQ(ChapterCounts(), (std::vector<int>{2, 1}));
    EXPECT_EQ(GameConfigs::Get().mainConfig[1].tipId, (std::vector<std::string>{"T_2_2", "T_3_1"}));
    EXPECT_EQ(GameConfigs::Get().stageConfig["2"]["handle"], "10");
    EXPECT_EQ(g.stageIdToId, (std::map<int, int>{{101, 1}, {102, 2}, {201, 3}}));
    // The level records, whatever way the listing names them; a numbered file elsewhere is none.
    ASSERT_TRUE(g.configArray);
    EXPECT_EQ(*g.configArray, (std::vector<int>{101, 102, 201, 9}));

    // Asked again for the same set: nothing is read.
    GameConfigs::Get().mainConfig.clear();
    EXPECT_TRUE(LoadSet(0));
    EXPECT_TRUE(GameConfigs::Get().mainConfig.empty());

    ASSERT_TRUE(LoadSet(1));
    EXPECT_EQ(g.lastDlcType, 1);
    EXPECT_EQ(ChapterCounts(), (std::vector<int>{1}));
    EXPECT_EQ(*g.configArray, (std::vector<int>{1101}));
    EXPECT_EQ(g.stageIdToId, (std::map<int, int>{{1101, 1}}));

    ASSERT_TRUE(LoadSet(0));
    EXPECT_EQ(ChapterCounts(), (std::vector<int>{2, 1}));

    // The back-to-top reset forgets which set is loaded, so the same set loads again.
    GameConfigs::Get().mainConfig.clear();
    GlobalData::ResetData();
    ASSERT_TRUE(LoadSet(0));
    EXPECT_EQ(ChapterCounts(), (std::vector<int>{2, 1}));
}

TEST_F(GameConfigsTest, LevelIdOfAssetName) {
    struct Case {
        const char* name;
        std::optional<int> id;
    };
    const Case cases[] = {
        {"101", 101},                          // the levelconfig folder as the bundles list it
        {"chapter0", std::nullopt},            // a table
        {"levelconfig/12.json", 12},           // a listing that keeps folders and extensions
        {"Config/LevelConfig/12.JSON", 12},    // compared in lower case
        {"a/levelconfigs/3", 3},               // the folder path contains "levelconfig"
        {"tables/12.json", std::nullopt},      // a numbered file outside the level folder
        {"extras/7", std::nullopt},
        {"levelconfig/12.txt", std::nullopt},  // not a .json file
        {"", std::nullopt},
        {"99999999999", std::nullopt},         // beyond an int
        {"-5", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(GameConfigs::LevelIdOfAsset(c.name), c.id);
    }
    ExpectLog warned(LogLevel::Warning, "is not named by a level number");
    EXPECT_EQ(GameConfigs::LevelIdOfAsset("levelconfig/readme.json"), std::nullopt);
}

TEST_F(GameConfigsTest, RushGameOnceEveryChapterOfTheSetIsPassed) {
    UserData::ResetSaveData();
    auto& progress = UserData::Get().saveData.craftData;
    struct Case {
        int set;
        int reached;
        bool rush;
    };
    const Case cases[] = {{0, 1, false}, {0, 2, true}, {1, 0, false}, {1, 1, true}, {1, 5, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "set " << c.set << ", chapter reached " << c.reached);
        progress[static_cast<std::size_t>(c.set)].mainTitleIdx = c.reached;
        GlobalData::Get().lastDlcType = -1;
        ASSERT_TRUE(LoadSet(c.set));
        EXPECT_EQ(game::GlobalMgr::Instance()->rushGame, c.rush);
    }
}

// A content set whose tables cannot be taken is refused whole: the set loaded before stays, and
// the next call tries again.
TEST_F(GameConfigsTest, ContentSetOutsideTheProgressLimitsOrDamagedIsRefused) {
    auto chapters = [](int count, int levelsInFirst) {
        Json table = Json::array();
        for (int i = 0; i < count; ++i) {
            Json levels = Json::array();
            for (int k = 0; k < (i == 0 ? levelsInFirst : 1); ++k) levels.push_back(1101 + k);
            table.push_back({{"id", i + 1}, {"mainTitle", "T_1"}, {"configId", levels}, {"tipId", Json::array()}});
        }
        return table.dump();
    };
    struct Case {
        const char* name;
        std::string chapter;  // empty: the test bundle's
        std::string stage;    // empty: the test bundle's
        const char* fault;    // nullptr: the tables are fine
    };
    const Case cases[] = {
        {"a hundred chapters, ten levels in one", chapters(100, 10), "", nullptr},
        {"eleven levels in a chapter", chapters(1, 11), "", "chapter 0 has 11 levels"},
        {"a hundred and one chapters", chapters(101, 1), "", "has 101 chapters"},
        {"level ids written as texts", R"([{"id": 1, "configId": ["1101"]}])", "", "configId[0]"},
        {"a chapter table that is no list", R"({"1": {"id": 1}})", "", "not a list of chapters"},
        {"a chapter table that is no JSON", R"([{"id": 1,)", "", "is not JSON"},
        {"two stages of one level", "", R"({"1": {"id": 1, "res": 1101}, "2": {"id": 2, "res": 1101}})",
         "names the level 1101 that stage 1 names already"},
        {"a stage number that is no integer", "", R"({"1": {"id": "one", "res": 1101}})",
         "\"id\" is not a decimal integer"},
        {"a stage without its level", "", R"({"1": {"id": 1}})", "has no \"res\""},
        {"a fractional undo limit", "", R"({"1": {"id": 1, "res": 1101, "revoke": 2.5}})",
         "\"revoke\" is not a decimal integer"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove_all(ScratchBundles());
        std::vector<std::string> overridden;
        if (!c.chapter.empty()) {
            WriteScratch("dlc1/runtime/tables/chapter1.json", c.chapter);
            overridden.push_back("chapter1");
        }
        if (!c.stage.empty()) {
            WriteScratch("dlc1/runtime/tables/stage1.json", c.stage);
            overridden.push_back("stage1");
        }
        WriteScratchListing("dlc1/runtime", overridden);
        UseScratchOverFixtures();
        ASSERT_TRUE(LoadSet(0));
        if (!c.fault) {
            EXPECT_TRUE(LoadSet(1));
            EXPECT_EQ(GlobalData::Get().lastDlcType, 1);
            continue;
        }
        {
            ExpectLog refused(LogLevel::Error, c.fault, 2);
            EXPECT_FALSE(LoadSet(1));
            EXPECT_FALSE(LoadSet(1));  // not marked loaded: tried again
        }
        const GlobalData& g = GlobalData::Get();
        EXPECT_EQ(g.lastDlcType, 0);
        EXPECT_EQ(ChapterCounts(), (std::vector<int>{2, 1}));
        EXPECT_EQ(*g.configArray, (std::vector<int>{101, 102, 201, 9}));
        EXPECT_EQ(g.stageIdToId.size(), 3u);
    }
}

TEST_F(GameConfigsTest, MissingContentSetTablesAreErrors) {
    WriteScratch("dlc0/runtime/tables/chapter0.json", R"([{"id": 1, "configId": [101]}])");
    WriteScratchListing("dlc0/runtime", {"chapter0"});
    UseBundles({ScratchBundles()});
    {
        ExpectLog missing(LogLevel::Error, "table \"stage0\" is missing");
        EXPECT_FALSE(LoadSet(0));
    }
    {
        ExpectLog noBundle(LogLevel::Error, "no bundle \"dlc1/runtime\"");
        ExpectLog notOpened(LogLevel::Error, "the bundle \"dlc1/runtime\" could not be opened");
        EXPECT_FALSE(LoadSet(1));
    }
    {
        ExpectLog noSet(LogLevel::Error, "content set 5 does not exist");
        EXPECT_FALSE(LoadSet(5));
    }
    EXPECT_EQ(GlobalData::Get().lastDlcType, -1);
    EXPECT_TRUE(GameConfigs::Get().mainConfig.empty());
    EXPECT_FALSE(GlobalData::Get().configArray);
}

// The shared tables load in order; the first damaged one stops the load there, keeping what it
// held, while those before it are loaded.
TEST_F(GameConfigsTest, DamagedSharedTableStopsTheLoadThere) {
    struct Case {
        const char* table;
        const char* text;
        const char* fault;
    };
    const Case cases[] = {
        {"custom", R"({"1": {"typeid": "11"}, "3": {"typeid": "21"}})", "template \"3\" is at position 2"},
        {"custom", R"({"1": {"typeid": "11"}, "2": {"typeid": "11"}})", "repeats the \"typeid\" 11"},
        {"custom", R"({"1": {"typeid": "11", "unlock1": "free"}})", "\"unlock1\" is not a decimal integer"},
        {"custom", R"({"1": {}})", "has no \"typeid\""},
        {"achievement", R"({"A_1": {"dlctype": "both"}})", "\"dlctype\" is not a decimal integer"},
        {"achievement", R"({"A_1": {"require": {"count": 1.5}}})", "\"count\" is not a decimal integer"},
        {"material", R"([{"id": 0, "cost": "a lot"}])", "\"cost\" is not a decimal integer"},
        {"material", R"([{"id": -1}])", "negative \"id\""},
        {"material", R"([3])", "row 0 is a JSON number"},
        {"frame", R"([{"id": 0, "type": true}])", "\"type\" is not a decimal integer"},
        {"frame", R"("frames")", "not a list of rows"},
        {"reward", R"(["4"])", "not an object"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.table) + ": " + c.text);
        std::filesystem::remove_all(ScratchBundles());
        WriteScratch(std::string("share/runtime/tables/") + c.table + ".json", c.text);
        WriteScratchListing("share/runtime", {c.table});
        UseScratchOverFixtures();
        GameConfigs& configs = GameConfigs::Get();
        const std::vector<game::StyleConfigData> held(3);
        configs.materialConfigs = held;
        configs.frameConfigs = held;
        {
            ExpectLog refused(LogLevel::Error, c.fault);
            EXPECT_FALSE(GameConfigs::InitNormalConfig());
        }
        game::GameSettingData::SetLanguage("English");
        EXPECT_EQ(GlobalData::AnalysisWords("T_1"), "Joint");  // the first table is in
        EXPECT_EQ(configs.frameConfigs.size(), held.size());   // the last one is not
        EXPECT_EQ(configs.materialConfigs.size(), std::string(c.table) == "frame" ? 2u : held.size());
        if (std::string(c.table) == "custom") {
            EXPECT_TRUE(configs.templateConfig.is_null());
        }
    }
}

// The packaged tables themselves: every shared table loads, both content sets load, and their
// chapters, stages and level records name each other.
TEST_F(GameConfigsTest, PackagedTablesLoadAndAgree) {
    UseBundles({PackagedAssets()});
    ASSERT_TRUE(GameConfigs::InitNormalConfig());
    const GameConfigs& c = GameConfigs::Get();
    for (const auto* styles : {&c.materialConfigs, &c.frameConfigs})
        for (std::size_t i = 0; i < styles->size(); ++i) EXPECT_EQ((*styles)[i].id, static_cast<int>(i));
    EXPECT_FALSE(c.materialConfigs.empty());
    EXPECT_FALSE(c.frameConfigs.empty());

    for (int set = 0; set < game::SaveData::kContentSetCount; ++set) {
        SCOPED_TRACE(testing::Message() << "content set " << set);
        ASSERT_TRUE(LoadSet(set));
        const GlobalData& g = GlobalData::Get();
        ASSERT_TRUE(g.configArray);
        std::set<int> levels(g.configArray->begin(), g.configArray->end());
        std::set<int> inChapters;
        for (const auto& chapter : c.mainConfig)
            for (std::size_t i = 0; i < chapter.configId.size(); ++i) {
                const int level = chapter.configId[i];
                SCOPED_TRACE(testing::Message() << "level " << level);
                // A chapter may end with its chapter-complete entry, which has no record and no stage.
                if (!levels.contains(level)) {
                    EXPECT_EQ(i + 1, chapter.configId.size()) << "an entry without a record before the chapter's end";
                    EXPECT_FALSE(g.stageIdToId.contains(level));
                    continue;
                }
                inChapters.insert(level);
                ASSERT_TRUE(g.stageIdToId.contains(level));
                EXPECT_TRUE(c.stageConfig.contains(std::to_string(g.stageIdToId.at(level))));
            }
        EXPECT_EQ(inChapters, levels);
        EXPECT_EQ(g.stageIdToId.size(), levels.size());
    }

    // The server error table: every handling kind once or more, and the resend limit.
    auto errInfo = game::ResMgr::Instance()->ShareRuntime()->LoadAsset<engine::TextAsset>("errInfo");
    ASSERT_TRUE(errInfo);
    auto table = engine::ParseJson(errInfo->text(), "errInfo");
    ASSERT_TRUE(table && table->is_object());
    ASSERT_TRUE(table->contains("maxRedo") && (*table)["maxRedo"].is_number_integer());
    std::set<int> kinds;
    for (const auto& [code, entry] : table->items()) {
        if (code == "maxRedo") continue;
        SCOPED_TRACE(code);
        ASSERT_TRUE(entry.is_object());
        EXPECT_TRUE(entry["msg"].is_string());
        ASSERT_TRUE(entry["type"].is_number_integer());
        kinds.insert(entry["type"].get<int>());
    }
    EXPECT_EQ(kinds, (std::set<int>{0, 1, 2, 3, 4}));
}

}  // namespace
}  // namespace data_test
