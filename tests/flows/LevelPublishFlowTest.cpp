// A player's level published to the local server and fetched back from its object store: the
// three-part upload, the player's list, the level file and its picture downloaded at the row's
// addresses and read back to what was published, and an upload that outlives its session.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "data/CustomConfig.h"
#include "data/LevelRecords.h"
#include "engine/json/Record.h"
#include "engine/render/Texture2D.h"
#include "flows/ServerFlowFixture.h"
#include "framework/managers/GlobalMgr.h"
#include "protocol/Endpoints.h"
#include "protocol/GameRequests.h"
#include "protocol/ObjectStore.h"

namespace startup_flow {
namespace {

using engine::Json;
using game::GlobalData;
using game::NetMgr;
using game::UserData;
using Picture = std::shared_ptr<engine::Texture2D>;

class LevelPublishFlowTest : public ServerFlowFixture {
protected:
    static game::CustomProxyRecords::ConfigJson Level() {
        game::CustomProxyRecords::ConfigJson level;
        level.Index = "101";
        level.Guid = "20250101120000";
        level.MD5 = std::string(32, 'd');
        level.Ready = true;
        level.WinObjIndex = {"Block_1", "Block_2"};
        return level;
    }
    static game::LevelCellData Row(std::string name) {
        game::LevelCellData row;
        row.levelName = std::move(name);
        return row;
    }
    static std::vector<std::uint8_t> Png() {
        engine::Texture2D picture(24, 16);
        for (int x = 0; x < 24; ++x) picture.SetPixel32(x, x % 16, {200, 120, 40, 255});
        return picture.EncodeToPNG();
    }
    NetMgr::PictureCallback Pictures(std::vector<Picture>& into) {
        return NetMgr::PictureCallback(asker, [&into](const Picture& p) { into.push_back(p); });
    }

    // Publishes and gives the reply (none when it failed).
    Json Publish(const std::string& name) {
        std::vector<Json> got;
        net->PublishLevel(Row(name), Level(), Png(), Recorder(got));
        EXPECT_TRUE(WaitFor([&] { return !got.empty(); }));
        return got.empty() ? Json() : got.back();
    }
    // "level/publishlist": the player's published levels.
    Json PublishedList() {
        std::vector<Json> got;
        protocol::PlayerRequest body{static_cast<int>(UserData::Get().userId)};
        net->EncryRequest(NetMgr::Url(protocol::paths::kPublishedLevels), engine::WriteJson(engine::ToJson(body)),
                          Recorder(got), "RequestPublishList");
        EXPECT_TRUE(WaitFor([&] { return !got.empty(); }));
        return got.empty() ? Json() : got[0];
    }
    // The row's resource address, as the level lists make it.
    static std::string ResourceUrl(const Json& row) {
        return game::GlobalMgr::Instance()->downloadUrl + std::string(protocol::paths::kStoreLevels) +
               row.value("path", "");
    }
};

TEST_F(LevelPublishFlowTest, APublishedLevelIsListedAndItsFilesDownloadToWhatWasPublished) {
    ASSERT_TRUE(server_);
    const Json login = SignInAndLogIn();
    ASSERT_TRUE(login.is_object());
    // The store is on this machine: its base address is plain http, as the local server serves it.
    EXPECT_EQ(game::GlobalMgr::Instance()->downloadUrl, protocol::StorageBaseUrl(login.value("oss", "")));
    EXPECT_EQ(game::GlobalMgr::Instance()->downloadUrl.rfind("http://127.0.0.1:", 0), 0u);

    const Json reply = Publish("Dovetail");
    ASSERT_TRUE(reply.is_object());
    ASSERT_EQ(reply.value("success", false), true) << engine::WriteJson(reply);
    const Json& level = reply["level"];
    EXPECT_EQ(level["name"], "Dovetail");
    EXPECT_EQ(level["uid"], UserData::Get().userId);
    EXPECT_EQ(level["template"], "101");
    EXPECT_EQ(reply["daily"], 1);

    const Json list = PublishedList();
    ASSERT_TRUE(list.is_object());
    ASSERT_TRUE(list["data"].is_array());
    ASSERT_FALSE(list["data"].empty());
    EXPECT_EQ(list["data"].back(), level) << "listed back as the upload's reply gave it";

    // The level file from the store, deciphered under the fixed key while the session's is in force.
    ASSERT_NE(GlobalData::Get().aesKey(), game::Util::FixedRequestKey());
    const std::string res = ResourceUrl(list["data"].back());
    std::vector<Json> file;
    net->DownloadLevelConfig(res + ".txt", Recorder(file));
    ASSERT_TRUE(WaitFor([&] { return !file.empty(); }));
    EXPECT_EQ(file[0], engine::ToJson(Level())) << "the same record as published";
    EXPECT_FALSE(net->ConfigLoading());

    // The picture, decoded to the one uploaded.
    std::vector<Picture> pictures;
    net->DownloadImage(res + ".png", Pictures(pictures));
    ASSERT_TRUE(WaitFor([&] { return !pictures.empty(); }));
    ASSERT_TRUE(pictures[0]);
    engine::Texture2D sent;
    ASSERT_TRUE(sent.LoadImage(Png()));
    EXPECT_EQ(pictures[0]->width(), 24);
    EXPECT_EQ(pictures[0]->height(), 16);
    EXPECT_EQ(pictures[0]->GetPixels32(), sent.GetPixels32());

    // Two downloads of level files at once are both answered; loading lasts until the last ends.
    std::vector<Json> a, b;
    net->DownloadLevelConfig(res + ".txt", Recorder(a));
    net->DownloadLevelConfig(res + ".txt", Recorder(b));
    EXPECT_TRUE(net->ConfigLoading());
    ASSERT_TRUE(WaitFor([&] { return !a.empty() || !b.empty(); }));
    EXPECT_EQ(net->ConfigLoading(), a.empty() || b.empty());
    ASSERT_TRUE(WaitFor([&] { return !a.empty() && !b.empty(); }));
    EXPECT_FALSE(net->ConfigLoading());
    EXPECT_EQ(a[0], file[0]);
    EXPECT_EQ(b[0], file[0]);

    // A level that is not in the store: none, with the store's answer logged.
    std::vector<Json> missing;
    {
        testing_support::ExpectLog failed(engine::LogLevel::Error, "Status Code: 404");
        net->DownloadLevelConfig(game::GlobalMgr::Instance()->downloadUrl + "/level/999999.txt", Recorder(missing));
        ASSERT_TRUE(WaitFor([&] { return !missing.empty(); }));
    }
    EXPECT_TRUE(missing[0].is_null());
}

// An upload that fails because the session ended is held with its level file and picture; after
// the new login it goes again under the new session's key, and the level is published once.
TEST_F(LevelPublishFlowTest, AnUploadHeldForALostSessionIsPublishedAfterTheReLogin) {
    ASSERT_TRUE(server_);
    ASSERT_TRUE(SignInAndLogIn().is_object());
    const std::string firstKey = GlobalData::Get().aesKey();
    UserData::Get().myToken = "0123456789abcdef0123456789abcdef";  // the session expired on the server
    std::vector<Json> got;
    net->PublishLevel(Row("Mortise"), Level(), Png(), Recorder(got));
    ASSERT_TRUE(WaitFor([&] { return !got.empty(); }));
    EXPECT_TRUE(got[0].is_null());
    ASSERT_EQ(net->caches.size(), 1u);
    EXPECT_TRUE(net->caches[0].config) << "held as an upload";
    ASSERT_TRUE(WaitFor([&] { return game::VUIMgr::Instance()->IsActive(game::kLoginPanelName); }));

    ASSERT_TRUE(SignInAndLogIn().is_object());
    EXPECT_NE(GlobalData::Get().aesKey(), firstKey);
    ASSERT_TRUE(WaitFor([&] { return got.size() == 2; }));
    ASSERT_TRUE(got[1].is_object());
    EXPECT_EQ(got[1].value("success", false), true) << engine::WriteJson(got[1]);
    EXPECT_EQ(got[1]["level"]["name"], "Mortise");
    EXPECT_TRUE(net->caches.empty());

    const Json list = PublishedList();
    int mortise = 0;
    for (const Json& row : list["data"]) mortise += row.value("name", "") == "Mortise";
    EXPECT_EQ(mortise, 1) << "published once";

    std::vector<Json> file;
    net->DownloadLevelConfig(ResourceUrl(got[1]["level"]) + ".txt", Recorder(file));
    ASSERT_TRUE(WaitFor([&] { return !file.empty(); }));
    EXPECT_EQ(file[0], engine::ToJson(Level())) << "the level file was enciphered under the fixed key again";
    ExpectNoLineHolds({firstKey, GlobalData::Get().aesKey(), game::Util::FixedRequestKey()});
}

}  // namespace
}  // namespace startup_flow
