// Publishing a level and the downloads, on the scripted HTTP transport: the three-part upload and
// its keys, a held upload resent under the key of the moment, the level file's download, the
// single picture, the local picture, the picture queue and its tries, and what is refused.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "data/LevelRecords.h"
#include "engine/json/Record.h"
#include "engine/platform/Paths.h"
#include "engine/text/Format.h"
#include "engine/render/Texture2D.h"
#include "net/NetFixture.h"
#include "protocol/Endpoints.h"
#include "protocol/GameRequests.h"
#include "protocol/ObjectStore.h"
#include "support/TempDir.h"

namespace startup_flow {
namespace {

using engine::HttpRequestState;
using engine::Json;
using game::LoginState;
using game::NetMgr;
using testing_support::ExpectLog;
using Picture = std::shared_ptr<engine::Texture2D>;

// Loop seconds a test runs to let one scripted request be answered and its callback called. Longer
// waits are built as multiples of it, and answers with a delay are given their own wait.
constexpr double kAttempt = 0.25;
const std::string kStore = "https://store.test/oss/level/";

// Encodes a new texture of the given size. The pixels don't matter to these tests: the width is
// what tells one picture from another once it comes back, so pictures in the same test get
// different widths where order counts.
std::string Png(int width, int height) {
    auto bytes = engine::Texture2D(width, height).EncodeToPNG();
    return {bytes.begin(), bytes.end()};
}
std::vector<std::uint8_t> Bytes(const std::string& text) { return {text.begin(), text.end()}; }

// Holds the two ends of an upload: Publish sends the fixed Row() and Level() through the client,
// and Read takes the resulting transfer apart as the server would. The picture tests use Pictures
// to collect what the callbacks got and Widths to turn that into numbers that compare easily.
class NetMgrDownloadsTest : public NetFixture {
protected:
    // Index and MD5 come back in the upload's record as "template" and "md5", and the whole
    // structure comes back as the "config" part. FrameId and MaterialId hold the same 2 and 3 as
    // Row(), so the record's "frame" and "mat" agree with both sources; keep them equal when
    // changing either.
    static game::CustomProxyRecords::ConfigJson Level() {
        game::CustomProxyRecords::ConfigJson level;
        level.Index = "101";
        level.Guid = "20250101120000";
        level.MD5 = std::string(32, 'c');
        level.FrameId = 2;
        level.MaterialId = 3;
        level.Ready = true;
        return level;
    }
    static game::LevelCellData Row() {
        game::LevelCellData row;
        row.levelName = "Dovetail";
        row.frame = 2;
        row.material = 3;
        return row;
    }
    // The reply lands in `into` only when the loop runs, so the vector must outlive the request. A
    // test that checks the picture bytes passes its own PNG, to have something to compare with.
    void Publish(std::vector<Json>& into, const std::string& png = Png(4, 3)) {
        net->PublishLevel(Row(), Level(), Bytes(png), Recorder(into));
    }

    // What a picture callback got, in order (none: a null picture).
    NetMgr::PictureCallback Pictures(std::vector<Picture>& into) {
        // Captures the vector by reference and keeps null pictures too, so a failed download still
        // counts as one call. The callback is bound to `asker`, as Recorder's is.
        return NetMgr::PictureCallback(asker, [&into](const Picture& p) { into.push_back(p); });
    }
    // A null picture becomes -1, which no real width can be: a picture 7 wide followed by a
    // failure reads as {7, -1}.
    static std::vector<int> Widths(const std::vector<Picture>& pictures) {
        std::vector<int> widths;
        for (const auto& p : pictures) widths.push_back(p ? p->width() : -1);
        return widths;
    }

    // Gives the raw enciphered bytes a store would serve, not the Base64 text that request bodies
    // use. If enciphering fails the result is an empty string, which the download then reports as
    // a file that does not decipher.
    static std::string LevelFile(const Json& record, const std::string& key = kFixedKey) {
        return protocol::EncipherLevelFile(engine::WriteJson(record), key).value_or("");
    }

    // The parts of an upload as the server reads them.
    struct Upload {
        Json record;
        Json level;
        // Both pointers point into the parts of the transfer that was read, so an Upload must not
        // be used after that transfer is gone. They stay null when the part was not sent, which is
        // why tests assert them before dereferencing.
        const engine::HttpFilePart* config = nullptr;
        const engine::HttpFilePart* picture = nullptr;
    };
    // Only the record depends on `requestKey`; the level file is always read under the fixed key.
    // A wrong `requestKey` therefore leaves `record` null while `level` still reads, which lets a
    // test check the two keys separately.
    static Upload Read(const engine::HttpTransfer& sent, const std::string& requestKey) {
        Upload u;
        u.record = SentBody(sent, requestKey);
        for (const auto& part : sent.parts) {
            if (part.field == "config") u.config = &part;
            if (part.field == "big") u.picture = &part;
        }
        if (u.config) {
            auto text = protocol::DecipherLevelFile(std::string(u.config->data.begin(), u.config->data.end()), kFixedKey);
            if (text) u.level = Json::parse(*text);
        }
        return u;
    }
};

// Publishing -------------------------------------------------------------------------------------

TEST_F(NetMgrDownloadsTest, AnUploadIsTheRecordUnderTheSessionKeyTheLevelUnderTheFixedKeyAndThePicture) {
    // These values must be set before Publish, since the upload takes them from the user data: 2
    // becomes "uid", "Ada" becomes "username", and the token goes out as the "token" header rather
    // than in the record.
    game::UserData::Get().userId = 2;
    game::UserData::Get().userName = "Ada";
    game::UserData::Get().myToken = "session-token-3";
    ASSERT_TRUE(game::GlobalData::Get().SetAesKey(kSessionKey));
    const Json reply = {{"success", true}, {"templatenum", 1}, {"level", {{"id", 1000}}}, {"daily", 1}, {"coin", 300}};
    // The reply is enciphered under the session key because the client reads a reply with the key
    // its request was sent under.
    fake->Script(Url(protocol::paths::kLevelCreate), Ok(reply, kSessionKey));
    const std::string png = Png(40, 30);
    std::vector<Json> got;
    Publish(got, png);
    EXPECT_GE(LineCount("[PublishLevel] <color=#00F8FB>Publish to " + Url(protocol::paths::kLevelCreate)), 1);
    // The size is logged in units of 1024 bytes with two decimals, so a picture of 1536 bytes
    // would read "1.50kb".
    EXPECT_GE(LineCount(engine::Format("Png size: {0:N2}kb", static_cast<double>(png.size()) / 1024)), 1);
    RunFor(kAttempt);

    // An assertion rather than an expectation, because the next line takes a reference to the
    // first request.
    ASSERT_EQ(fake->requests().size(), 1u);
    const auto& sent = fake->requests()[0];
    EXPECT_EQ(sent.method, engine::HttpMethod::Post);
    EXPECT_EQ(sent.bodyKind, engine::HttpBodyKind::Multipart);
    EXPECT_EQ(sent.Header("token"), "session-token-3");
    ASSERT_EQ(sent.fields.size(), 1u);
    EXPECT_EQ(sent.fields[0].name, "json");
    ASSERT_EQ(sent.parts.size(), 2u);
    EXPECT_EQ(sent.parts[0].field, "config") << "json, config, big in this order";
    EXPECT_EQ(sent.parts[1].field, "big");

    const Upload u = Read(sent, kSessionKey);
    // "name" comes from Row(), "template" and "md5" from Level(), and "uid" and "username" from
    // the user data set above. "isfree" is set by none of them, so it is the client that adds it.
    EXPECT_EQ(u.record, (Json{{"uid", 2}, {"name", "Dovetail"}, {"template", "101"}, {"username", "Ada"},
                              {"isfree", true}, {"md5", std::string(32, 'c')}, {"frame", 2}, {"mat", 3}}))
        << "the record under the session key, its keys in order";
    EXPECT_TRUE(SentBody(sent, kFixedKey).is_null()) << "not under the fixed key";
    ASSERT_TRUE(u.config);
    EXPECT_EQ(u.config->fileName, "config.txt");
    EXPECT_EQ(u.config->contentType, "text/xml");
    EXPECT_EQ(u.level, engine::ToJson(Level())) << "the whole level record under the fixed key, as raw bytes";
    ASSERT_TRUE(u.picture);
    EXPECT_EQ(u.picture->fileName, "big.png");
    EXPECT_EQ(u.picture->contentType, "image/png");
    EXPECT_EQ(u.picture->data, Bytes(png)) << "the picture as given";

    EXPECT_EQ(got, std::vector<Json>{reply});
    EXPECT_TRUE(net->caches.empty());
    EXPECT_GE(LineCount("[PublishLevel] <color=#EBFF4A>Publish from " + Url(protocol::paths::kLevelCreate)), 1);
    // Neither key may turn up in a log line, although the upload logs its address, its picture
    // size and its outcome.
    EXPECT_EQ(LineCount(kSessionKey), 0);
    EXPECT_EQ(LineCount(kFixedKey), 0);
}

// A failed upload is held with its plain level file and picture; after the re-login it is sent
// again, the record enciphered under the new session's key, the level file again under the fixed
// one, and the same callback gets the reply.
TEST_F(NetMgrDownloadsTest, AHeldUploadIsResentAfterTheReLoginUnderTheKeyInForceThen) {
    ASSERT_TRUE(game::GlobalData::Get().SetAesKey(kSessionKey));
    const std::string url = Url(protocol::paths::kLevelCreate);
    const std::string secondKey = "Second-Key-00099";
    // The two answers for this address are used up in order: the first upload gets code "0004",
    // which asks for a new login, and the resend gets the success. That success is enciphered
    // under the second key, so it reads only if the resend really used that key.
    fake->Script(url, Reply("0004"));
    fake->Script(url, Ok({{"success", true}}, secondKey));
    const std::string png = Png(5, 5);
    std::vector<Json> got;
    Publish(got, png);
    RunFor(kAttempt);
    // The callback hears of the failure at once, with null, and is called again when the resend
    // succeeds. A caller must therefore cope with two calls for one upload.
    EXPECT_EQ(got, std::vector<Json>{nullptr});
    EXPECT_EQ(LineCount("[PublishLevel] <color=#EBFF4A>Publish from " + url + "</color>, State: Finished"), 1)
        << "an ordinary line, not an error";
    ASSERT_EQ(net->caches.size(), 1u);
    // A reference into the client's own list; it must not be used after the loop runs on to the
    // resend, which empties that list.
    const NetMgr::MyCache& held = net->caches[0];
    ASSERT_TRUE(held.config);
    EXPECT_EQ(*held.config, engine::ToJsonText(Level())) << "kept plain";
    ASSERT_TRUE(held.png);
    EXPECT_EQ(*held.png, Bytes(png));
    EXPECT_EQ(State(), LoginState::relogin);

    // The login panel opens only after this delay, not in the frame in which the "0004" reply
    // arrives.
    RunFor(NetMgr::kLoginPanelDelay);
    ASSERT_TRUE(LoginPanelOpen());
    ASSERT_TRUE(game::GlobalData::Get().SetAesKey(secondKey));  // what the new login reply does
    // The new key is already set when the state turns to success, so the loop never runs with a
    // logged-in player and the old key. A resend made in between would encipher the record under a
    // key the server no longer expects.
    SetState(LoginState::success);
    // The wait covers one full interval of the check that resends held requests, plus half a
    // second for the resent upload to be answered.
    RunFor(NetMgr::kRedoCheckSeconds + 2 * kAttempt);

    const auto sent = fake->RequestsTo(url);
    ASSERT_EQ(sent.size(), 2u);
    // Each transfer is read under the key that was in force when it was sent. Comparing the two
    // records then shows that only the enciphering changed, not the content.
    const Upload first = Read(sent[0], kSessionKey);
    const Upload again = Read(sent[1], secondKey);
    EXPECT_FALSE(again.record.is_null()) << "the record under the key in force at the resend";
    EXPECT_EQ(again.record, first.record);
    EXPECT_EQ(again.level, engine::ToJson(Level())) << "the level file still under the fixed key";
    ASSERT_TRUE(again.picture);
    EXPECT_EQ(again.picture->data, Bytes(png));
    EXPECT_EQ(got, (std::vector<Json>{nullptr, Json{{"success", true}}}));
    EXPECT_TRUE(net->caches.empty());
}

// An upload that never finishes ends at the request time-out, and is held like every request.
TEST_F(NetMgrDownloadsTest, AnUploadWithoutAnAnswerEndsAtTheTimeOut) {
    fake->Script(Url(protocol::paths::kLevelCreate), FakeHttpAnswer::Silent());
    std::vector<Json> got;
    Publish(got);
    // The two waits stop one second before and one second after the limit: for a time-out of 20
    // seconds they would check at 19 and at 21. This proves both that the client does not give up
    // early and that it does give up.
    RunFor(net->timeOut - 1);
    EXPECT_TRUE(got.empty());
    RunFor(2);
    EXPECT_EQ(got, std::vector<Json>{nullptr});
    EXPECT_EQ(Tips(), English("G_327") + "(TimedOut)");
    EXPECT_EQ(net->caches.size(), 1u);
}

// Level files ------------------------------------------------------------------------------------

TEST_F(NetMgrDownloadsTest, ALevelFileIsDecipheredUnderTheFixedKeyWhateverTheSessionKey) {
    // Setting a session key makes the two keys differ. Without it the test would also pass if the
    // client used the key of the moment for level files.
    ASSERT_TRUE(game::GlobalData::Get().SetAesKey(kSessionKey));
    const Json level = engine::ToJson(Level());
    fake->Script(kStore + "1000.txt", FakeHttpAnswer::Reply(200, LevelFile(level)));
    std::vector<Json> got;
    net->DownloadLevelConfig(kStore + "1000.txt", Recorder(got));
    // The count goes up inside the call itself, before the loop has run, so a caller can rely on
    // ConfigLoading straight after asking.
    EXPECT_TRUE(net->ConfigLoading());
    RunFor(kAttempt);
    EXPECT_EQ(got, std::vector<Json>{level});
    EXPECT_FALSE(net->ConfigLoading());
    ASSERT_EQ(fake->requests().size(), 1u);
    EXPECT_EQ(fake->requests()[0].method, engine::HttpMethod::Get);
    EXPECT_GE(LineCount("[DownloadConfig] Download config (" + kStore + "1000.txt) success."), 1);
}

// A stored file that does not decipher or parse gives none, with an error line, never a throw;
// a missing one gives none and no network note (the store answered).
TEST_F(NetMgrDownloadsTest, ALevelFileThatDoesNotReadGivesNone) {
    // Dropping one byte leaves a length that is not a multiple of the cipher's block size.
    std::string cut = LevelFile(engine::ToJson(Level()));
    cut.pop_back();
    struct Case {
        const char* label;
        FakeHttpAnswer answer;
        std::string logged;
    };
    // The cases follow the steps of reading a file. The first three and the empty one stop at
    // deciphering, even though the store answered 200. "not JSON" and "not an object" are
    // enciphered correctly, so that they get past that step and reach the later checks. The 404 is
    // reported by its status before its body is read as a level.
    const Case cases[] = {
        {"not whole blocks", FakeHttpAnswer::Reply(200, cut), "does not decipher"},
        {"another key", FakeHttpAnswer::Reply(200, LevelFile(engine::ToJson(Level()), kSessionKey)), "does not decipher"},
        {"Base64, not raw bytes",
         FakeHttpAnswer::Reply(200, protocol::EncipherJson(engine::ToJson(Level()), kFixedKey).value_or("")),
         "does not decipher"},
        {"not JSON", FakeHttpAnswer::Reply(200, protocol::EncipherLevelFile("{\"Index\": ", kFixedKey).value_or("")),
         "is no JSON"},
        {"not an object", FakeHttpAnswer::Reply(200, LevelFile(Json::array({1, 2}))), "not an object"},
        {"empty", FakeHttpAnswer::Reply(200, ""), "does not decipher"},
        {"missing", FakeHttpAnswer::Reply(404, "NoSuchKey"), "Status Code: 404-Not Found"},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // Closes the panels left by the previous case, so that the check of Tips() below speaks
        // for this case alone.
        game::VUIMgr::Instance()->Reset();
        // Each case gets its own address, 1.txt to 7.txt, so no case can be served an answer
        // scripted for another.
        const std::string url = kStore + std::to_string(++n) + ".txt";
        fake->Script(url, c.answer);
        std::vector<Json> got;
        {
            ExpectLog failed(engine::LogLevel::Error, c.logged);
            net->DownloadLevelConfig(url, Recorder(got));
            RunFor(kAttempt);
        }
        EXPECT_EQ(got, std::vector<Json>{nullptr});
        EXPECT_FALSE(net->ConfigLoading());
        EXPECT_EQ(Tips(), "<no UITipsPanel>") << "each request finished";
    }
    EXPECT_TRUE(net->caches.empty()) << "downloads are never held";
}

// Several level files at once: loading while any of them runs.
TEST_F(NetMgrDownloadsTest, ConfigLoadingHoldsWhileAnyLevelFileDownloadRuns) {
    const Json level = engine::ToJson(Level());
    // With answers after 0.2 and 1.0 seconds there is a stretch in which exactly one of the two
    // downloads is still running, and the checks below fall into it.
    fake->Script(kStore + "1.txt", FakeHttpAnswer::Reply(200, LevelFile(level)).After(0.2));
    fake->Script(kStore + "2.txt", FakeHttpAnswer::Reply(200, LevelFile(level)).After(1.0));
    std::vector<Json> first, second;
    net->DownloadLevelConfig(kStore + "1.txt", Recorder(first));
    net->DownloadLevelConfig(kStore + "2.txt", Recorder(second));
    // A count, not a flag: it goes 2, 1, 0 here. A flag cleared by the first download to end would
    // already report false while the second is running.
    EXPECT_EQ(net->configLoading, 2);
    ASSERT_TRUE(RunUntil([&] { return !first.empty(); }, 1.0));
    EXPECT_TRUE(second.empty());
    EXPECT_TRUE(net->ConfigLoading()) << "the second still runs";
    ASSERT_TRUE(RunUntil([&] { return !second.empty(); }, 2.0));
    EXPECT_FALSE(net->ConfigLoading());
    EXPECT_EQ(net->configLoading, 0);

    // A failure ends its count as well.
    fake->Script(kStore + "3.txt", FakeHttpAnswer::Fail(HttpRequestState::Error, "down"));
    {
        ExpectLog failed(engine::LogLevel::Error, "[DownloadConfig] Download config (" + kStore + "3.txt) failed.");
        net->DownloadLevelConfig(kStore + "3.txt", Recorder(first));
        RunFor(kAttempt);
    }
    EXPECT_FALSE(net->ConfigLoading());
    EXPECT_EQ(Tips(), English("G_327") + "(Error)");
    EXPECT_EQ(net->netErrorMsg, "Request Finished with Error! down");
}

// Pictures ---------------------------------------------------------------------------------------

TEST_F(NetMgrDownloadsTest, APictureArrivesOnALaterFrameOrNoneAfterOneFailedAttempt) {
    fake->Script(kStore + "1000.png", FakeHttpAnswer::Reply(200, Png(7, 2)));
    std::vector<Picture> got;
    net->DownloadImage(kStore + "1000.png", Pictures(got));
    // The caller can finish its own setup after the call without the callback getting in first.
    EXPECT_TRUE(got.empty()) << "never inside the call";
    RunFor(kAttempt);
    EXPECT_EQ(Widths(got), std::vector<int>{7});
    EXPECT_GE(LineCount("[DownloadImage] Download image (" + kStore + "1000.png) success."), 1);

    fake->Script(kStore + "1001.png", FakeHttpAnswer::Unreachable());
    {
        ExpectLog failed(engine::LogLevel::Warning, "[DownloadImage] Download image (" + kStore + "1001.png) failed.");
        net->DownloadImage(kStore + "1001.png", Pictures(got));
        // An unreachable host is given up only when the connect time-out runs out, so the usual
        // short wait would end before the failure is reported.
        RunFor(engine::HttpRequest::kDefaultConnectTimeout + 1);
    }
    EXPECT_EQ(Widths(got), (std::vector<int>{7, -1}));
    // Unlike the picture queue, which tries a failing entry five times, the single download leaves
    // any retry to its caller.
    EXPECT_EQ(fake->RequestsTo(kStore + "1001.png").size(), 1u) << "one attempt only";
    EXPECT_EQ(Tips(), English("G_327") + "(ConnectionTimedOut)");
    EXPECT_EQ(net->netErrorMsg, "Connection Timed Out!");
    EXPECT_TRUE(net->caches.empty());
}

// A server-supplied address is only ever a web address: a local path or a "file:" URL is refused
// even when the file exists, and plain http goes to this machine only.
TEST_F(NetMgrDownloadsTest, ARemotePictureAddressNeverReadsALocalFile) {
    testing_support::TempDir dir;
    const std::string path = dir / "secret.png";
    const std::string png = Png(3, 3);
    ASSERT_TRUE(engine::AtomicWriteFile(path, Bytes(png)));
    // Any request that did get out would be answered with a valid picture 3 wide. A missed refusal
    // would thus show as 3 instead of -1, and not pass as an ordinary network failure.
    fake->SetDefault(FakeHttpAnswer::Reply(200, png));
    // In order: a bare path, the "file:" scheme in lower and upper case, another scheme, plain
    // http to a host that is not this machine, and an address with no scheme. The upper-case entry
    // makes sure the scheme is not compared by exact letters.
    const std::vector<std::string> addresses = {path,       "file://" + path, "FILE:" + path, "ftp://store.test/x.png",
                                                "http://store.test/x.png", "store.test/x.png"};
    for (const std::string& address : addresses) {
        SCOPED_TRACE(address);
        std::vector<Picture> got;
        {
            // Two warnings are expected for each address: the refusal itself, and the usual line
            // for a failed download. The caller still gets its one callback, with a null picture.
            ExpectLog refused(engine::LogLevel::Warning, "refused");
            ExpectLog failed(engine::LogLevel::Warning, "[DownloadImage] Download image (");
            net->DownloadImage(address, Pictures(got));
            RunFor(kAttempt);
        }
        EXPECT_EQ(Widths(got), std::vector<int>{-1});
    }
    EXPECT_TRUE(fake->requests().empty()) << "nothing was sent, nothing read";
}

// The local-picture call reads a file of this machine by absolute path.
TEST_F(NetMgrDownloadsTest, ALocalPictureIsReadByAbsolutePath) {
    testing_support::TempDir dir;
    const std::string path = dir / "AutoSave_1.png";
    ASSERT_TRUE(engine::AtomicWriteFile(path, Bytes(Png(6, 4))));
    std::vector<Picture> got;
    net->LoadLocalImage(path, Pictures(got));
    EXPECT_TRUE(got.empty());
    RunFor(kAttempt);
    ASSERT_EQ(Widths(got), std::vector<int>{6});
    EXPECT_EQ(got[0]->height(), 4);
    // The texture is named after the file, without folder or extension.
    EXPECT_EQ(got[0]->name(), "AutoSave_1");

    // A file that does not exist and a relative path end the same way: a warning, a null picture
    // and the network note with state Error. The relative path is not resolved against any folder.
    for (const std::string& missing : std::vector<std::string>{dir / "none.png", "relative/pic.png"}) {
        SCOPED_TRACE(missing);
        game::VUIMgr::Instance()->Reset();
        ExpectLog failed(engine::LogLevel::Warning, "[DownloadImage] Download image (" + missing + ") failed.");
        net->LoadLocalImage(missing, Pictures(got));
        RunFor(kAttempt);
        EXPECT_EQ(Tips(), English("G_327") + "(Error)");
    }
    EXPECT_EQ(Widths(got), (std::vector<int>{6, -1, -1}));
    EXPECT_TRUE(fake->requests().empty()) << "a local file never goes through the transport";
}

// A body past the size limit, a picture that claims absurd dimensions and bytes that are no
// picture all give none; only the request that did not finish shows the network note.
TEST_F(NetMgrDownloadsTest, APictureTooLargeAbsurdOrDamagedGivesNone) {
    std::string absurd = Png(2, 2);
    // Overwrites the width (bytes 16 to 19) and height (bytes 20 to 23) in the PNG header, most
    // significant byte first. 9000 is 0x2328, so the shifts by 24, 16, 8 and 0 write 00 00 23 28
    // into each. The pixel data still belongs to a 2 x 2 picture, so the claimed size has to be
    // judged from the header.
    for (int i = 0; i < 4; ++i) {
        absurd[16 + i] = static_cast<char>(9000u >> (24 - 8 * i));
        absurd[20 + i] = static_cast<char>(9000u >> (24 - 8 * i));
    }
    struct Case {
        const char* label;
        std::string body;
        std::string logged;
        bool note;
    };
    // The first body is a single byte over the limit, which makes the request itself fail, so the
    // network note appears. The other three arrive complete with status 200 and are turned down
    // only when the bytes are read as a picture, which shows no note.
    const Case cases[] = {
        {"over the limit", std::string(game::Download::kMaxPictureBytes + 1, 'x'), "failed.", true},
        {"9000 x 9000", absurd, "9000 x 9000 pixels", false},
        {"not a picture", "<html>busy</html>", "no PNG or JPEG", false},
        {"a cut picture", Png(30, 30).substr(0, 60), "does not decode", false},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        game::VUIMgr::Instance()->Reset();
        const std::string url = kStore + std::to_string(++n) + ".png";
        fake->Script(url, FakeHttpAnswer::Reply(200, c.body));
        std::vector<Picture> got;
        {
            ExpectLog failed(engine::LogLevel::Warning, c.logged);
            net->DownloadImage(url, Pictures(got));
            RunFor(kAttempt);
        }
        EXPECT_EQ(Widths(got), std::vector<int>{-1});
        EXPECT_EQ(Tips(), c.note ? English("G_327") + "(Error)" : "<no UITipsPanel>");
    }
}

// The picture queue: always the head, five tries of an entry, one callback per turn.
TEST_F(NetMgrDownloadsTest, TheQueueTriesAnEntryFiveTimesAndGoesOn) {
    const std::string a = kStore + "a.png", b = kStore + "b.png", c = kStore + "c.png";
    fake->Script(a, FakeHttpAnswer::Reply(200, Png(1, 1)));
    fake->Script(b, FakeHttpAnswer::Fail(HttpRequestState::Error, "down"));
    fake->Script(c, FakeHttpAnswer::Reply(200, Png(3, 1)));
    // The list is shared between the queue and the callback, so what the callback removes is gone
    // when the queue looks for its next head.
    auto urls = std::make_shared<std::vector<std::string>>(std::vector<std::string>{a, b, c});
    std::vector<Picture> got;
    std::vector<std::string> heads;
    // Called once per turn, after a success or after the last failed try, and not for each try. It
    // notes the head before erasing it, which shows that the queue leaves the entry in place until
    // the callback has run.
    NetMgr::PictureCallback removeHead(asker, [&, urls](const Picture& p) {
        got.push_back(p);
        heads.push_back(urls->front());
        urls->erase(urls->begin());
    });
    {
        ExpectLog failed(engine::LogLevel::Warning, "[DownLoadImages] Download image (" + b + ") failed.");
        engine::StartTask(*asker, NetMgr::DownLoadImagesProcess(urls, removeHead));
        // Five seconds of loop time, enough for all the tries to run one after another.
        RunFor(20 * kAttempt);
    }
    EXPECT_EQ(Widths(got), (std::vector<int>{1, -1, 3}));
    EXPECT_EQ(heads, (std::vector<std::string>{a, b, c}));
    EXPECT_EQ(fake->RequestsTo(a).size(), 1u);
    EXPECT_EQ(fake->RequestsTo(b).size(), 5u) << "five tries in a row";
    EXPECT_EQ(fake->RequestsTo(c).size(), 1u);
    // One request for a, five for b and one for c.
    EXPECT_EQ(fake->requests().size(), 7u) << "one at a time, nothing more";
    EXPECT_EQ(Tips(), English("G_327") + "(Error)");
}

// A callback that leaves the head in place makes every turn fetch the same address; a list emptied
// meanwhile ends the queue.
TEST_F(NetMgrDownloadsTest, TheQueueFetchesTheHeadEveryTurn) {
    const std::string a = kStore + "a.png", b = kStore + "b.png";
    fake->SetDefault(FakeHttpAnswer::Reply(200, Png(2, 2)));
    // Three entries give three turns. Since this callback removes nothing, a stays at the head and
    // is fetched three times, while b is never reached.
    auto urls = std::make_shared<std::vector<std::string>>(std::vector<std::string>{a, b, b});
    std::vector<Picture> got;
    engine::StartTask(*asker, NetMgr::DownLoadImagesProcess(urls, Pictures(got)));
    RunFor(10 * kAttempt);
    EXPECT_EQ(Widths(got), (std::vector<int>{2, 2, 2}));
    EXPECT_EQ(fake->RequestsTo(a).size(), 3u);
    EXPECT_TRUE(fake->RequestsTo(b).empty());

    got.clear();
    // The list still holds its three entries here. The first turn fetches a and the callback
    // empties the list, so the next turn finds no head and the queue ends: one callback, and a
    // fourth request for a in total.
    NetMgr::PictureCallback clearAll(asker, [&, urls](const Picture& p) {
        got.push_back(p);
        urls->clear();
    });
    engine::StartTask(*asker, NetMgr::DownLoadImagesProcess(urls, clearAll));
    RunFor(10 * kAttempt);
    EXPECT_EQ(got.size(), 1u);
    EXPECT_EQ(fake->RequestsTo(a).size(), 4u);

    // The queue lives on the caller's object and stops with it.
    *urls = {a, a, a};
    // This queue runs on its own object, while its callback is still bound to `asker`, which stays
    // alive. If the callback stays silent, it is because the queue stopped with the page, not
    // because the callback lost its owner.
    auto page = engine::GameObject::Create("Page");
    // The answer takes 0.5 seconds and the page is destroyed after 0.25, so the first request is
    // still under way at that moment. It counts as the fifth request for a; its picture is never
    // delivered, and the two remaining turns send nothing.
    fake->Script(a, FakeHttpAnswer::Reply(200, Png(2, 2)).After(0.5));
    engine::StartTask(*page, NetMgr::DownLoadImagesProcess(urls, Pictures(got)));
    RunFor(kAttempt);
    engine::Destroy(page);
    RunFor(10 * kAttempt);
    EXPECT_EQ(got.size(), 1u);
    EXPECT_EQ(fake->RequestsTo(a).size(), 5u);
}

// The word list -----------------------------------------------------------------------------------

TEST_F(NetMgrDownloadsTest, TheWordListIsTextOrNone) {
    // The word list is served as plain text and handed over unchanged, line breaks included, with
    // no deciphering.
    fake->Script(kStore + "words.txt", FakeHttpAnswer::Reply(200, "stupid\nidiot\n"));
    fake->Script(kStore + "gone.txt", FakeHttpAnswer::Reply(404, "NoSuchKey"));
    std::vector<std::optional<std::string>> got;
    // An absent value stands for a failed download, which keeps it apart from a list that arrived
    // empty.
    NetMgr::TextCallback record(asker, [&](const std::optional<std::string>& text) { got.push_back(text); });
    net->DownloadSensitiveWords(kStore + "words.txt", record);
    RunFor(kAttempt);
    {
        ExpectLog failed(engine::LogLevel::Error, "[DownloadSensitive] Download SensitiveWords (" + kStore + "gone.txt) failed.");
        net->DownloadSensitiveWords(kStore + "gone.txt", record);
        RunFor(kAttempt);
    }
    EXPECT_EQ(got, (std::vector<std::optional<std::string>>{"stupid\nidiot\n", std::nullopt}));
}

}  // namespace
}  // namespace startup_flow
