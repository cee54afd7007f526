// The carving proxies' own operations: the camera's follow range and zoom snap, the help
// pictures, the player-level page's per-part holders, its pass-cube table and its level reader.
#include <gtest/gtest.h>

#include <memory>

#include "carving/CustomProxy.h"
#include "carving/ToolProxy.h"
#include "engine/core/GameObject.h"
#include "framework/managers/GlobalMgr.h"
#include "framework/ManagerFixture.h"
#include "support/LogCapture.h"

namespace {

using engine::GameObject;
using engine::Ref;

// Holds a tool proxy with a hand-made config, so distances and ranges can be checked without
// loading a level.
class CarvingProxyTest : public manager_test::ManagerFixture {
protected:
    CarvingProxyTest() {
        tool.configJson.emplace();
        auto& config = tool.configJson->Config;
        // The ranges differ (8 to 12, 2 to 4, 5 to 6), so a clamped distance shows which of them
        // was applied.
        config.MainParts.VecInfo.DistanceMin = 8;
        config.MainParts.VecInfo.DistanceMax = 12;
        config.VecInfo.DistanceMin = 2;
        config.VecInfo.DistanceMax = 4;
        // SubParts[0] keeps its default range on purpose; the mate_a case relies on it.
        config.SubParts.resize(2);
        config.SubParts[1].VecInfo.DistanceMin = 5;
        config.SubParts[1].VecInfo.DistanceMax = 6;
        // The order matters: objParts[i] is matched with SubParts[i], which gives mate_b the range
        // 5 to 6.
        tool.objParts = {GameObject::Create("mate_a"), GameObject::Create("mate_b")};
    }
    game::ToolProxy tool;
};

TEST_F(CarvingProxyTest, FollowingAnObjectClampsTheDistanceIntoItsRange) {
    struct Case {
        const char* follow;
        double before, after;
    };
    // Plank uses the main range, so 15 drops to 12, 3 rises to 8 and 10 stays. ResultParent uses
    // the config's own range and ends at 4. Both mate_a, whose range was left unset, and stranger,
    // which is no part at all, end at 0.
    const Case cases[] = {{"Plank", 15, 12}, {"Plank", 3, 8}, {"Plank", 10, 10}, {"ResultParent", 15, 4},
                          {"mate_b", 0, 5},  {"mate_a", 7, 0}, {"stranger", 7, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.follow) + " from " + std::to_string(c.before));
        Ref<GameObject> follow;
        // The parts are passed as the very objects held in objParts, not as new ones with the same
        // name.
        if (std::string(c.follow) == "mate_a") follow = tool.objParts[0];
        else if (std::string(c.follow) == "mate_b") follow = tool.objParts[1];
        else follow = GameObject::Create(c.follow);
        // The distance is set before the call, since following is what clamps it.
        tool.distance = c.before;
        tool.SetCameraFollow(follow);
        EXPECT_EQ(tool.distance, c.after);
        EXPECT_EQ(tool.cameraFollow().get(), follow.get());
    }
}

TEST_F(CarvingProxyTest, TheZoomSnapsToTheRangesEndOnceTheViewHasCaughtUp) {
    // Following Plank first selects the range 8 to 12 that the snaps below end on.
    tool.SetCameraFollow(GameObject::Create("Plank"));
    tool.distance = 12.05;
    // True aims at the maximum and false at the minimum. 12.05 is brought back to 12, while 11.8
    // is still inside the range and stays as it is.
    tool.SetMaxMinDistance(true, 20);
    EXPECT_EQ(tool.distance, 12);
    tool.distance = 11.8;
    tool.SetMaxMinDistance(true, 20);
    EXPECT_EQ(tool.distance, 11.8);
    tool.distance = 12;
    tool.SetMaxMinDistance(false, 20);
    EXPECT_EQ(tool.distance, 8);
}

TEST_F(CarvingProxyTest, HelpPicturesBelongToTheFirstLevelsOfEachSet) {
    // Keys count levels from 0, so key 3 holds the picture of level 4.
    const auto main = game::OfficialHelpPictures(0);
    EXPECT_EQ(main.at(0), (std::vector<std::string>{"1_1", "1_2", "1_3", "1_4", "1_5"}));
    EXPECT_EQ(main.at(3), (std::vector<std::string>{"4_1"}));
    EXPECT_FALSE(main.count(4));  // level 5 and later have none
    const auto expansion = game::OfficialHelpPictures(1);
    // The prefix is not always the key plus one: the expansion's first level has pictures that
    // start with 6.
    EXPECT_EQ(expansion.at(0), (std::vector<std::string>{"6_1", "6_2"}));
    EXPECT_FALSE(expansion.count(1));
    EXPECT_TRUE(game::OfficialHelpPictures(2).empty());
    EXPECT_EQ(game::CustomHelpPictures().at(1).back(), "5_8");
}

TEST_F(CarvingProxyTest, ThePlayerLevelPageFollowsItsResultParentWithoutZoomAndAddressesTheCurrentPart) {
    game::CustomProxy custom;
    custom.configJson = std::make_shared<game::CustomProxy::ConfigJson>();
    custom.configJson->Config.MainParts.VecInfo.DistanceMax = 9;
    custom.configJson->Config.SubParts.resize(1);
    custom.configJson->Config.SubParts[0].VecInfo.DistanceMin = 1;
    custom.configJson->Config.SubParts[0].VecInfo.DistanceMax = 3;
    custom.objParts = {GameObject::Create("part")};
    custom.distance = 15;
    custom.SetCameraFollow(GameObject::Create("ResultParent"));
    // The tool page clamps the same target into a range; here the distance becomes 0 whatever it
    // was.
    EXPECT_EQ(custom.distance, 0);
    custom.distance = 15;
    custom.SetCameraFollow(custom.objParts[0]);
    EXPECT_EQ(custom.distance, 3);

    // gridIndex chooses the holder that the setters and getters address: -1 is the main part, 0
    // and up a sub part.
    auto* global = game::GlobalMgr::Instance();
    auto main = GameObject::Create("main"), sub = GameObject::Create("sub");
    global->gridIndex = -1;
    custom.SetCombineMesh(main);
    global->gridIndex = 1;
    // Sub part 1 is stored before sub part 0, so the storage must cope with the gap and leave slot
    // 0 empty.
    custom.SetCombineMesh(sub);
    custom.SetCombineMeshHide(sub);
    EXPECT_EQ(custom.combineMesh().get(), sub.get());
    EXPECT_EQ(custom.combineMeshHide().get(), sub.get());
    // Gives the main holder although gridIndex is still 1.
    EXPECT_EQ(custom.MainCombineMesh().get(), main.get());
    global->gridIndex = 0;
    EXPECT_FALSE(custom.combineMesh());  // no holder for sub part 0 yet
    // An index past every stored holder must give null, not read out of range.
    global->gridIndex = 7;
    EXPECT_FALSE(custom.combineMeshStatic());
    global->gridIndex = -1;
    EXPECT_EQ(custom.combineMesh().get(), main.get());
}

TEST_F(CarvingProxyTest, DoubleEndNamesComeFromThePassCubeTable) {
    game::CustomProxy custom;
    // The empty field in "1,2,,5" is dropped, leaving three names. An empty text, a number in
    // place of a text and an unknown template all give an empty list.
    custom.passCubeJson = *engine::ParseJson(R"({"tpl": {"left": "1,2,,5", "right": ""}, "bad": {"left": 3}})", "test");
    EXPECT_EQ(custom.GetDoubleEndNames("tpl", true), (std::vector<std::string>{"1", "2", "5"}));
    EXPECT_TRUE(custom.GetDoubleEndNames("tpl", false).empty());
    EXPECT_TRUE(custom.GetDoubleEndNames("bad", true).empty());
    EXPECT_TRUE(custom.GetDoubleEndNames("none", true).empty());
}

TEST_F(CarvingProxyTest, APlayerLevelsTextIsReadOrItsFaultPassedOn) {
    // Fields left out of the text do not make the read fail.
    auto level = game::CustomProxy::GetObjConfig(R"({"FrameId": 3, "Config": {"MainParts": {"CenterRoot": "101"}}})");
    ASSERT_TRUE(level);
    EXPECT_EQ(level->FrameId, 3);
    EXPECT_EQ(level->Config.MainParts.CenterRoot, "101");
    // Set up before the call, so that the warning it causes is expected.
    testing_support::ExpectLog warning(engine::LogLevel::Warning, "GetObjConfig");
    EXPECT_FALSE(game::CustomProxy::GetObjConfig("{not json"));
}

TEST_F(CarvingProxyTest, ThePlayerLevelPageTakesTheHandedOverRecordShared) {
    auto handed = std::make_shared<game::CustomProxy::ConfigJson>();
    // The record has to be in GlobalMgr before InitConfig runs, because that is where it is picked
    // up.
    game::GlobalMgr::Instance()->customConfig = engine::Value::Record(handed);
    game::CustomProxy custom;
    {
        // The inner block limits the expected error to InitConfig.
        testing_support::ExpectLog noTable(engine::LogLevel::Error, "share/runtime");
        custom.InitConfig();
    }
    // Compares pointers, so an equal copy would fail: the page and whoever handed the record over
    // see each other's changes.
    EXPECT_EQ(custom.configJson, handed);
}

}  // namespace
