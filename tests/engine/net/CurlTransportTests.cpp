// The client on libcurl against a cpp-httplib server of the test's own on 127.0.0.1: what
// arrives at the server, what comes back, and how transfers end.
#include <gtest/gtest.h>

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <vector>

#include "NetFixture.h"
#include "engine/core/GameObject.h"

namespace net_test {
namespace {

using engine::HttpRequest;
using engine::HttpRequestState;

std::string Repeat(char c, std::size_t n) { return std::string(n, c); }

// Fills the blob with a pattern that repeats every 251 bytes: index 35 gives 245 and index 36
// wraps to 1. As 251 does not divide the 4096-byte chunks, a lost, doubled or shifted piece shows
// up in a comparison. Zero bytes are included, so code that stops at a terminator fails too.
std::string Blob(std::size_t size) {
    std::string blob(size, '\0');
    for (std::size_t i = 0; i < size; ++i) blob[i] = static_cast<char>((i * 7) % 251);
    return blob;
}

// A port nothing listens on: bound by the system, then let go.
int FreePort() {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 asks the system to choose a port, and getsockname then reads back which one it was.
    // The socket never listens, so a connection to that port is refused.
    addr.sin_port = 0;
    socklen_t length = sizeof addr;
    // Stays -1 if either call fails, which the caller has to check before using it.
    int port = -1;
    if (::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0 &&
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &length) == 0)
        port = ntohs(addr.sin_port);
    ::close(fd);
    return port;
}

// Adds the routes that the tests call to the local server. The handlers run on the server's
// threads while the test thread drives the client's loop. Routes that call Record let a test look
// up what arrived through Last, count or received.
class CurlFixture : public ServerFixture {
protected:
    CurlFixture() {
        owner = engine::GameObject::Create("Owner");
        server.server.Post("/form", [this](const httplib::Request& req, httplib::Response& res) {
            // Recorded before the reply is filled in, so once the client has its answer, the test
            // can already read the request.
            server.Record(req);
            res.set_content("ok", "text/plain");
        });
        server.server.Post("/json", [this](const httplib::Request& req, httplib::Response& res) {
            server.Record(req);
            res.status = 201;
            res.set_content(R"({"saved":true})", "application/json");
        });
        server.server.Get("/headers", [](const httplib::Request&, httplib::Response& res) {
            res.status = 404;
            res.set_header("X-Tag", "one");
            // set_header adds a second X-Tag line and does not replace the first, so the reply has
            // both.
            res.set_header("X-Tag", "two");
            res.set_content("missing", "text/plain");
        });
        server.server.Get("/fails", [](const httplib::Request&, httplib::Response& res) {
            res.status = 500;
            res.set_content("broken", "text/plain");
        });
        server.server.Get("/slow", [this](const httplib::Request& req, httplib::Response& res) {
            server.Record(req);
            // The request is recorded before the wait. A test can therefore see that it has
            // arrived while the reply is still held back.
            server.WaitAtGate();
            res.set_content("late", "text/plain");
        });
        server.server.Get("/blob", [this](const httplib::Request& req, httplib::Response& res) {
            server.Record(req);
            // The handler pays no attention to a Range header: cpp-httplib cuts the content to the
            // range and answers 206 by itself.
            res.set_content(blob, "application/octet-stream");
        });
        server.server.Get("/chunked", [this](const httplib::Request&, httplib::Response& res) {
            // A chunked reply has no Content-Length, so the client cannot know the size in
            // advance. The provider runs after the handler has returned, so it captures the
            // fixture and none of the handler's locals.
            res.set_chunked_content_provider("application/octet-stream", [this](size_t, httplib::DataSink& sink) {
                // The 100000 bytes go out as 24 chunks of 4096 and a last one of 1696, which is
                // what the min is for.
                for (std::size_t at = 0; at < blob.size(); at += 4096)
                    sink.write(blob.data() + at, std::min<std::size_t>(4096, blob.size() - at));
                // Marks the end of the body. Without it the provider would be called again and the
                // blob sent once more.
                sink.done();
                return true;
            });
        });
        server.server.Get("/redirect/same", [](const httplib::Request&, httplib::Response& res) {
            res.set_redirect("/blob");
            res.set_content("moved", "text/plain");  // not part of the reply: curl follows
        });
        server.server.Get("/redirect/ftp", [](const httplib::Request&, httplib::Response& res) {
            res.set_redirect("ftp://127.0.0.1/x");
        });
        server.server.Get("/redirect/file", [](const httplib::Request&, httplib::Response& res) {
            res.set_redirect("file:///etc/passwd");
        });
        server.server.Get("/redirect/remote", [](const httplib::Request&, httplib::Response& res) {
            res.set_redirect("http://example.invalid/x");
        });
    }

    // Sends the request and runs until it ends or the time is up. A request that is still going is
    // reported and returned all the same, so callers check its state themselves.
    engine::HttpRequestPtr SendAndWait(engine::HttpRequestPtr request, double seconds = 10) {
        request->OnDone(*owner, [this](HttpRequest& r) { done.emplace_back(engine::HttpRequestStateName(r.state())); });
        EXPECT_TRUE(http().Send(request));
        EXPECT_TRUE(Wait(request, seconds)) << "still " << engine::HttpRequestStateName(request->state());
        return request;
    }

    // Const and filled before the constructor adds the routes, so the server's threads can read it
    // without a lock.
    const std::string blob = Blob(100000);
    engine::Ref<engine::GameObject> owner;
    std::vector<std::string> done;
};

TEST_F(CurlFixture, AFormIsUrlEncodedUpToTheValueLimitAndMultipartPastItOrWithABinaryPart) {
    // A zero byte, a line break and dashes are what a multipart body uses for its own structure or
    // what string code would stop at. They have to arrive unchanged.
    const std::vector<std::uint8_t> binary{0x00, 0xff, '\r', '\n', 0x10, '-', '-'};
    struct Case {
        std::string name;
        std::string value;
        bool withPart;
        bool multipart;
    };
    // The values sit on both sides of the 256-character limit. The last row has a short value, so
    // the file part alone must be what makes that form multipart.
    const std::vector<Case> cases{
        {"255", Repeat('x', 255), false, false},
        {"256", Repeat('x', 256), false, false},
        {"257", Repeat('x', 257), false, true},
        {"binary part", "short", true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto form = HttpRequest::PostForm(server.Url("/form"));
        // The name has characters with a meaning in url-encoding. Unescaped, the & would split the
        // field and the plus would be read as a space.
        form->AddField("name", "Bob & Co/\xC3\xA9=1+1").AddField("long", c.value).SetHeader("X-Custom", c.name);
        if (c.withPart) form->AddFile("data", "blob.bin", "application/octet-stream", binary);
        SendAndWait(form);
        ASSERT_EQ(form->state(), HttpRequestState::Finished);
        EXPECT_EQ(form->status(), 200);
        const Received got = server.Last();
        EXPECT_EQ(got.Header("X-Custom"), c.name);
        const std::string type = got.Header("Content-Type");
        if (c.multipart) {
            // rfind with position 0 tests for a prefix. The boundary after it is generated, so it
            // is not compared.
            EXPECT_EQ(type.rfind("multipart/form-data; boundary=", 0), 0u) << type;
            // cpp-httplib puts the parts of a multipart form in files, text fields included, and
            // url-encoded fields in params. The ASSERT guards the lookups below, which would
            // otherwise dereference end().
            ASSERT_TRUE(got.files.count("name") && got.files.count("long"));
            EXPECT_EQ(got.files.find("name")->second.content, "Bob & Co/\xC3\xA9=1+1");
            EXPECT_EQ(got.files.find("long")->second.content, c.value);
            if (c.withPart) {
                ASSERT_TRUE(got.files.count("data"));
                const auto& part = got.files.find("data")->second;
                EXPECT_EQ(part.filename, "blob.bin");
                EXPECT_EQ(part.content_type, "application/octet-stream");
                // Built from iterators and not from a C string, which would stop at the leading
                // zero byte.
                EXPECT_EQ(part.content, std::string(binary.begin(), binary.end()));
            }
        } else {
            EXPECT_EQ(type, "application/x-www-form-urlencoded");
            ASSERT_TRUE(got.params.count("name") && got.params.count("long"));
            EXPECT_EQ(got.params.find("name")->second, "Bob & Co/\xC3\xA9=1+1");
            EXPECT_EQ(got.params.find("long")->second, c.value);
        }
    }
}

TEST_F(CurlFixture, ARawJsonPostCarriesItsBodyAndHeaders) {
    const std::string body = R"({"user":"a","items":[1,2,3],"note":"line\nbreak"})";
    auto request = HttpRequest::PostRaw(server.Url("/json"), body);
    request->SetHeader("X-Token", "abc");
    SendAndWait(request);
    ASSERT_EQ(request->state(), HttpRequestState::Finished);
    EXPECT_EQ(request->status(), 201);
    EXPECT_EQ(request->statusMessage(), "Created");
    EXPECT_EQ(request->text(), R"({"saved":true})");
    EXPECT_EQ(request->ResponseHeader("content-type"), "application/json");
    const Received got = server.Last();
    EXPECT_EQ(got.method, "POST");
    EXPECT_EQ(got.body, body);
    EXPECT_EQ(got.Header("Content-Type"), "application/json");
    EXPECT_EQ(got.Header("X-Token"), "abc");
    // libcurl can add an Expect: 100-continue header to a post and then wait for the server's
    // go-ahead before the body. This checks that none was sent.
    EXPECT_EQ(got.headers.count("Expect"), 0u);
}

TEST_F(CurlFixture, AnUnsuccessfulStatusIsStillFinishedWithItsHeadersAndBody) {
    // The state tells whether a reply arrived and the status what the reply says. A 404 is
    // therefore Finished, has no error text and still has its body; callers judge it with
    // IsSuccessStatus.
    auto missing = SendAndWait(HttpRequest::Get(server.Url("/headers")));
    EXPECT_EQ(missing->state(), HttpRequestState::Finished);
    EXPECT_EQ(missing->status(), 404);
    EXPECT_EQ(missing->statusMessage(), "Not Found");
    EXPECT_FALSE(engine::IsSuccessStatus(missing->status()));
    EXPECT_EQ(missing->text(), "missing");
    // Of the two X-Tag lines the first is returned, whatever the case of the name asked for.
    EXPECT_EQ(missing->ResponseHeader("x-tag"), "one");
    EXPECT_EQ(missing->ResponseHeader("X-TAG"), "one");
    EXPECT_FALSE(missing->ResponseHeader("X-Absent"));
    EXPECT_FALSE(missing->error());

    auto broken = SendAndWait(HttpRequest::Get(server.Url("/fails")));
    EXPECT_EQ(broken->state(), HttpRequestState::Finished);
    EXPECT_EQ(broken->status(), 500);
    EXPECT_EQ(broken->statusMessage(), "Internal Server Error");
    EXPECT_EQ(done, (std::vector<std::string>{"Finished", "Finished"}));
}

// curl is told "connection refused" at once, so this is Error (with curl's message naming the
// address), not ConnectionTimedOut, which is for a connection that never answers.
TEST_F(CurlFixture, ARefusedConnectionIsAnErrorWithCurlsMessage) {
    const int port = FreePort();
    // FreePort gives -1 on failure, which would make a malformed URL and an Error state for the
    // wrong reason.
    ASSERT_GT(port, 0);
    auto request = SendAndWait(HttpRequest::Get(fmt::format("http://127.0.0.1:{}/x", port)));
    EXPECT_EQ(request->state(), HttpRequestState::Error);
    ASSERT_TRUE(request->error());
    EXPECT_NE(request->error()->find(fmt::format("127.0.0.1 port {}", port)), std::string::npos) << *request->error();
    EXPECT_EQ(request->status(), 0);
}

TEST_F(CurlFixture, AReplySlowerThanTheTotalTimeOutEndsTimedOut) {
    auto request = HttpRequest::Get(server.Url("/slow"));
    // This runs on real time. The gate is not opened in this test, so the 0.2 s limit is what ends
    // the request.
    request->SetTimeout(0.2);
    const auto start = std::chrono::steady_clock::now();
    SendAndWait(request);
    const double took = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    EXPECT_EQ(request->state(), HttpRequestState::TimedOut);
    EXPECT_NE(request->error()->find("0.2 s"), std::string::npos) << *request->error();
    EXPECT_GE(took, 0.2);
    // The upper bound is wide enough for a busy machine and still far below the default time-outs.
    EXPECT_LT(took, 3.0);
    EXPECT_EQ(server.count(), 1u);  // it connected and was sent: the total, not the connect time-out
}

TEST_F(CurlFixture, AbortDropsTheTransferAndCallsBackOnce) {
    int fragments = 0;
    auto request = HttpRequest::Get(server.Url("/slow"));
    request->OnFragment(*owner, [&fragments](std::span<const std::uint8_t>) { ++fragments; });
    request->OnDone(*owner, [this](HttpRequest& r) { done.emplace_back(engine::HttpRequestStateName(r.state())); });
    ASSERT_TRUE(http().Send(request));
    // Waits until the server has recorded the request, so that the abort hits a transfer already
    // sent and not one still queued.
    ASSERT_TRUE(WaitFor([this] { return server.count() == 1; }));
    EXPECT_EQ(request->state(), HttpRequestState::Processing);
    request->Abort();
    EXPECT_EQ(request->state(), HttpRequestState::Aborted);
    // The client lets go of the transfer inside Abort, with no frame in between.
    EXPECT_EQ(http().activeCount(), 0u);
    // The held reply is released only now. The ten frames that follow give it time to arrive, and
    // neither a fragment nor a second done callback may come from it.
    server.OpenGate();
    Step(10);
    EXPECT_EQ(done, std::vector<std::string>{"Aborted"});
    EXPECT_EQ(fragments, 0);
    EXPECT_FALSE(request->error());
}

TEST_F(CurlFixture, AStreamedGetWithARangeDeliversTheSliceInFragments) {
    struct Case {
        std::uint64_t from;
        std::optional<std::uint64_t> to;
        std::string header;
    };
    // Both ends of a range are inclusive, as in HTTP. 1000 to 60999 is 60000 bytes, 99000 to the
    // end of the blob is 1000, and 0 to 0 is a single byte and not an empty range.
    const std::vector<Case> cases{
        {1000, 60999, "bytes=1000-60999"},
        {99000, std::nullopt, "bytes=99000-"},
        {0, 0, "bytes=0-0"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.header);
        std::string streamed;
        int pieces = 0;
        auto request = HttpRequest::Get(server.Url("/blob"));
        request->SetRange(c.from, c.to).OnFragment(*owner, [&](std::span<const std::uint8_t> bytes) {
            streamed.append(reinterpret_cast<const char*>(bytes.data()), bytes.size());
            ++pieces;
        });
        SendAndWait(request);
        ASSERT_EQ(request->state(), HttpRequestState::Finished);
        EXPECT_EQ(request->status(), 206);
        // Turns the inclusive end into an exclusive one: 60999 + 1 - 1000 = 60000 bytes. An open
        // range ends at the blob's size.
        const std::size_t end = c.to ? *c.to + 1 : blob.size();
        EXPECT_EQ(streamed, blob.substr(c.from, end - c.from));
        EXPECT_EQ(request->receivedBytes(), end - c.from);
        // The expected length is that of the slice, not of the whole resource, so progress reaches
        // its end with the slice.
        EXPECT_EQ(request->expectedBytes(), static_cast<std::int64_t>(end - c.from));
        EXPECT_TRUE(request->body().empty());
        // How many pieces curl delivers depends on the network, so nothing more exact can be
        // checked.
        EXPECT_GE(pieces, 1);
        EXPECT_EQ(server.Last().Header("Range"), c.header);
    }
}

TEST_F(CurlFixture, TheBodyLimitEndsInErrorWhetherTheLengthIsAnnouncedOrNot) {
    struct Case {
        std::string path;
        std::size_t limit;
        HttpRequestState state;
    };
    // The blob is exactly 100000 bytes, so the last two rows show that a body equal to the limit
    // is accepted, with its length announced or not.
    const std::vector<Case> cases{
        {"/blob", 1000, HttpRequestState::Error},      // Content-Length says so before any byte
        {"/chunked", 1000, HttpRequestState::Error},   // counted as the chunks arrive
        {"/chunked", 100000, HttpRequestState::Finished},
        {"/blob", 100000, HttpRequestState::Finished},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path + " " + std::to_string(c.limit));
        auto request = HttpRequest::Get(server.Url(c.path));
        request->SetMaxBodySize(c.limit);
        SendAndWait(request);
        EXPECT_EQ(request->state(), c.state);
        if (c.state == HttpRequestState::Error) {
            // The part received before the limit was passed is dropped, so a caller cannot take it
            // for a whole body.
            EXPECT_TRUE(request->body().empty());
            EXPECT_NE(request->error()->find(fmt::format("limit of {} bytes", c.limit)), std::string::npos)
                << *request->error();
        } else {
            EXPECT_EQ(request->text(), blob);
        }
    }
}

TEST_F(CurlFixture, RedirectsAreFollowedOnlyWhereTheRequestCouldGo) {
    auto same = SendAndWait(HttpRequest::Get(server.Url("/redirect/same")));
    EXPECT_EQ(same->state(), HttpRequestState::Finished);
    EXPECT_EQ(same->status(), 200);
    // The blob and not "moved": the body of the redirect itself must not leak into the final one.
    EXPECT_EQ(same->text(), blob);
    EXPECT_FALSE(same->ResponseHeader("Location"));  // the final response's headers only

    struct Case {
        std::string path;
        std::string reason;
    };
    // These targets are refused for their scheme, or for being plain http to a host other than
    // this machine. The test server is plain http too, but on the loopback address.
    const std::vector<Case> refused{
        {"/redirect/ftp", "ftp://"},
        {"/redirect/file", "file://"},
        // Refused before any name is looked up: no network needed.
        {"/redirect/remote", "plain http://"},
    };
    for (const auto& c : refused) {
        SCOPED_TRACE(c.path);
        auto request = SendAndWait(HttpRequest::Get(server.Url(c.path)));
        EXPECT_EQ(request->state(), HttpRequestState::Error);
        ASSERT_TRUE(request->error());
        // This wording comes from the redirect check. A failed connection would also end in Error,
        // so the state alone would not show that the target was refused.
        EXPECT_NE(request->error()->find("redirect to"), std::string::npos) << *request->error();
        EXPECT_NE(request->error()->find(c.reason), std::string::npos) << *request->error();
        EXPECT_TRUE(request->body().empty());
    }
}

TEST_F(CurlFixture, ManyRequestsInFlightAtOnceEachGetTheirOwnReply) {
    std::vector<engine::HttpRequestPtr> requests;
    for (int i = 0; i < 8; ++i) {
        // Doubled braces are literal ones in fmt, so i = 3 gives {"n":3}. The number makes each
        // body distinct at the server.
        auto r = HttpRequest::PostRaw(server.Url("/json"), fmt::format(R"({{"n":{}}})", i));
        ASSERT_TRUE(http().Send(r));
        requests.push_back(r);
    }
    // No done callbacks are set here, so the end is seen by the active count falling to zero.
    ASSERT_TRUE(WaitFor([&] { return http().activeCount() == 0; }));
    for (const auto& r : requests) EXPECT_EQ(r->status(), 201);
    std::vector<std::string> bodies;
    for (const auto& got : server.received()) bodies.push_back(got.body);
    // The server may record requests that run together in any order, so the bodies are sorted
    // first. With one-digit numbers, text order is number order, which puts 0 in front and 7 at
    // the back.
    std::sort(bodies.begin(), bodies.end());
    EXPECT_EQ(bodies.size(), 8u);
    EXPECT_EQ(bodies.front(), R"({"n":0})");
    EXPECT_EQ(bodies.back(), R"({"n":7})");
}

}  // namespace
}  // namespace net_test
