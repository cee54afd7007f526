// Local files are read by the client itself, by absolute path, in the pump after they were sent,
// with the states of a remote request; the transport never sees them.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "NetFixture.h"
#include "engine/core/GameObject.h"
#include "support/FakeHttpTransport.h"
#include "support/LogCapture.h"

namespace net_test {
namespace {

using engine::HttpRequest;
using engine::HttpRequestState;
using testing_support::ExpectLog;
using testing_support::FakeHttpTransport;

class LocalFileFixture : public HttpFixture {
protected:
    // The fake transport is installed although no test here should reach it, so that the tests can
    // check it stayed unused.
    LocalFileFixture() : fake(FakeHttpTransport::Install(http())) {
        owner = engine::GameObject::Create("Owner");
        std::filesystem::create_directories(temp.path() / "folder");
        // This content is 11 bytes long; the expected size and the size limit tests below depend
        // on that number.
        Write("level.json", R"({"level":3})");
        // The length is given because the content has a zero byte after "PNG": built from the bare
        // literal, the string would end after 4 bytes instead of 7.
        Write("picture.bin", std::string("\x89PNG\0\x01\x02", 7));
    }

    void Write(const std::string& name, const std::string& content) {
        // Binary mode keeps the bytes as given on every platform. The stream closes when the
        // function returns, so the content is on disk before a request reads it.
        std::ofstream out(temp.path() / name, std::ios::binary);
        out << content;
    }

    FakeHttpTransport& fake;
    engine::Ref<engine::GameObject> owner;
};

TEST_F(LocalFileFixture, AFileIsReadInThePumpAfterItWasSent) {
    auto request = HttpRequest::GetLocalFile(temp / "level.json");
    int done = 0;
    request->OnDone(*owner, [&done](HttpRequest& r) {
        ++done;
        // Checked inside the callback, so the final state must be set before the callback runs,
        // not just by the end of the step.
        EXPECT_EQ(r.state(), HttpRequestState::Finished);
    });
    ASSERT_TRUE(http().Send(request));
    EXPECT_EQ(request->state(), HttpRequestState::Queued);
    EXPECT_TRUE(request->body().empty());
    Step();
    EXPECT_EQ(request->state(), HttpRequestState::Finished);
    EXPECT_TRUE(request->isLocalFile());
    // A file read without HTTP still reports 200, so code that tests the status with
    // IsSuccessStatus works for both kinds of request.
    EXPECT_EQ(request->status(), 200);
    EXPECT_TRUE(engine::IsSuccessStatus(request->status()));
    EXPECT_EQ(request->text(), R"({"level":3})");
    EXPECT_EQ(request->expectedBytes(), 11);
    EXPECT_EQ(done, 1);
    EXPECT_TRUE(fake.requests().empty());
    EXPECT_EQ(fake.pumpCount(), 0);
}

TEST_F(LocalFileFixture, BinaryContentComesWholeAndToAFragmentCallbackInOnePiece) {
    // One string is stored per call, so comparing with a list of one string checks the bytes and
    // the number of calls together.
    std::vector<std::string> fragments;
    auto request = HttpRequest::GetLocalFile(temp / "picture.bin");
    request->OnFragment(*owner, [&fragments](std::span<const std::uint8_t> b) { fragments.emplace_back(b.begin(), b.end()); });
    ASSERT_TRUE(http().Send(request));
    Step();
    EXPECT_EQ(request->state(), HttpRequestState::Finished);
    EXPECT_EQ(fragments, std::vector<std::string>{std::string("\x89PNG\0\x01\x02", 7)});
    // With a fragment callback the bytes go to the callback and are not collected in the body as
    // well.
    EXPECT_TRUE(request->body().empty());
}

TEST_F(LocalFileFixture, WhatIsNotAnAbsolutePathToAFileEndsInError) {
    struct Case {
        std::string name;
        std::string path;
        // Two stages can fail. The form of the path is judged in Send, without a look at the disk;
        // whether a regular file is there is found out in the pump. A path that runs through a
        // file, as level.json/x does, counts as missing.
        bool refusedAtSend;
        std::string reason;
    };
    const std::vector<Case> cases{
        {"relative", "level.json", true, "absolute path"},
        {"relative with dots", "./folder/../level.json", true, "absolute path"},
        {"empty", "", true, "absolute path"},
        {"file URL", "file://" + (temp / "level.json"), true, "absolute path"},
        {"folder", temp / "folder", false, "not a regular file"},
        {"missing", temp / "nothing.json", false, "no such file"},
        {"below a file", temp / "level.json/x", false, "no such file"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto request = HttpRequest::GetLocalFile(c.path);
        int done = 0;
        request->OnDone(*owner, [&done](HttpRequest&) { ++done; });
        if (c.refusedAtSend) {
            ExpectLog warning(engine::LogLevel::Warning, "refused");
            EXPECT_FALSE(http().Send(request));
            EXPECT_EQ(request->state(), HttpRequestState::Error);
        } else {
            EXPECT_TRUE(http().Send(request));
            EXPECT_EQ(request->state(), HttpRequestState::Queued);
        }
        // One step brings both kinds to the same end: Error with a reason, an empty body and a
        // single callback, so a caller can handle them in one place.
        Step();
        EXPECT_EQ(request->state(), HttpRequestState::Error);
        ASSERT_TRUE(request->error());
        EXPECT_NE(request->error()->find(c.reason), std::string::npos) << *request->error();
        EXPECT_TRUE(request->body().empty());
        EXPECT_EQ(done, 1);
    }
    EXPECT_TRUE(fake.requests().empty());
}

TEST_F(LocalFileFixture, AFileLargerThanTheLimitIsAnError) {
    auto over = HttpRequest::GetLocalFile(temp / "level.json");
    // The limit is inclusive: the 11-byte file fails with a limit of 10 and passes with 11. Both
    // requests are served in the same step, and the failure of one does not affect the other.
    over->SetMaxBodySize(10);
    auto exact = HttpRequest::GetLocalFile(temp / "level.json");
    exact->SetMaxBodySize(11);
    ASSERT_TRUE(http().Send(over));
    ASSERT_TRUE(http().Send(exact));
    Step();
    EXPECT_EQ(over->state(), HttpRequestState::Error);
    EXPECT_NE(over->error()->find("limit of 10 bytes"), std::string::npos);
    // Nothing of the oversized file is kept, not even the first 10 bytes.
    EXPECT_TRUE(over->body().empty());
    EXPECT_EQ(exact->state(), HttpRequestState::Finished);
}

TEST_F(LocalFileFixture, AnAbsolutePathSentAsARemoteGetIsRefused) {
    // The path is valid and the file exists, but Get doesn't turn into a local read. The refusal
    // comes from Send, so no step is needed before the state is checked.
    auto request = HttpRequest::Get(temp / "level.json");
    ExpectLog warning(engine::LogLevel::Warning, "refused");
    EXPECT_FALSE(http().Send(request));
    EXPECT_EQ(request->state(), HttpRequestState::Error);
}

}  // namespace
}  // namespace net_test
