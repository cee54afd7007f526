// What the client refuses before anything is sent, and the small rules around it. No network:
// an accepted request goes to the scripted transport.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/net/HttpUrl.h"
#include "NetFixture.h"
#include "support/FakeHttpTransport.h"
#include "support/LogCapture.h"

namespace net_test {
namespace {

using engine::HttpRequest;
using engine::HttpRequestState;
using testing_support::ExpectLog;
using testing_support::FakeHttpTransport;

TEST(HttpRequestStateName, SpellsEveryStateAsItIsNamed) {
    const std::vector<std::pair<HttpRequestState, std::string>> names{
        {HttpRequestState::Initial, "Initial"},
        {HttpRequestState::Queued, "Queued"},
        {HttpRequestState::Processing, "Processing"},
        {HttpRequestState::Finished, "Finished"},
        {HttpRequestState::Error, "Error"},
        {HttpRequestState::Aborted, "Aborted"},
        {HttpRequestState::ConnectionTimedOut, "ConnectionTimedOut"},
        {HttpRequestState::TimedOut, "TimedOut"},
    };
    for (const auto& [state, name] : names) {
        EXPECT_EQ(engine::HttpRequestStateName(state), name);
        // The expected value is worked out as "not one of the three live states", so Finished,
        // Error, Aborted and both timeouts must count as ended. A new end state needs a row in the
        // table to be covered here.
        const bool ended = state != HttpRequestState::Initial && state != HttpRequestState::Queued &&
                           state != HttpRequestState::Processing;
        EXPECT_EQ(engine::IsEndState(state), ended) << name;
    }
}

TEST(IsSuccessStatus, IsTheTwoHundredsAndNotModified) {
    // 199 and 300 are the neighbours of the 2xx range, and 303 and 305 those of 304, so a check
    // widened by one on any side fails here.
    for (int status : {0, 100, 199, 300, 301, 303, 305, 400, 404, 500})
        EXPECT_FALSE(engine::IsSuccessStatus(status)) << status;
    for (int status : {200, 201, 204, 206, 299, 304}) EXPECT_TRUE(engine::IsSuccessStatus(status)) << status;
}

TEST(UrlEncodeForm, KeepsOnlyUnreservedCharactersAndEncodesUtf8ByteByByte) {
    // Order of the fields is kept, and an empty value still gets its "=". A space becomes %20
    // rather than "+", and a real plus becomes %2B, so the two can't be confused. The é is two
    // bytes in UTF-8, C3 A9, and each byte is escaped on its own.
    EXPECT_EQ(engine::UrlEncodeForm({{"a b", "x&y=z/é~-._"}, {"empty", ""}, {"plus", "1+1"}}),
              "a%20b=x%26y%3Dz%2F%C3%A9~-._&empty=&plus=1%2B1");
    EXPECT_EQ(engine::UrlEncodeForm({}), "");
}

TEST(RefuseRemoteUrl, SendsHttpsAnywhereAndPlainHttpOnlyToThisMachine) {
    struct Case {
        std::string url;
        bool allowPlainHttp;
        bool refused;
    };
    const std::vector<Case> cases{
        {"https://example.com/a?b=c", false, false},
        {"HTTPS://Example.COM/", false, false},
        {"http://127.0.0.1:8080/x", false, false},
        {"http://localhost/x", false, false},
        {"http://LOCALHOST:1/x", false, false},
        {"http://[::1]:8080/x", false, false},
        {"HTTP://127.0.0.1/", false, false},
        {"http://example.com/x", false, true},
        {"http://example.com/x", true, false},
        // The host is what curl connects to, not what the text starts with.
        {"http://127.0.0.1.example.com/", false, true},
        {"http://127.0.0.1@example.com/", false, true},
        {"http://localhost.example.com/", false, true},
        {"file:///etc/passwd", false, true},
        {"file:///etc/passwd", true, true},
        {"ftp://127.0.0.1/x", true, true},
        {"gopher://127.0.0.1/", true, true},
        {"/etc/passwd", true, true},
        {"example.com/x", true, true},
        {"http:/example.com", true, true},
        {"https://exa mple.com/", true, true},
        {"", true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.url + (c.allowPlainHttp ? " (plain http allowed)" : ""));
        EXPECT_EQ(engine::RefuseRemoteUrl(c.url, c.allowPlainHttp).has_value(), c.refused);
    }
    // The reason names what was wrong, the scheme in one case and the host in the other, so that
    // the log line is of use by itself.
    EXPECT_NE(engine::RefuseRemoteUrl("file:///x", true)->find("file://"), std::string::npos);
    EXPECT_NE(engine::RefuseRemoteUrl("http://example.com/", false)->find("example.com"), std::string::npos);
}

class SendRefusals : public HttpFixture {
protected:
    // The fake replaces the client's transport before a test can send, and the fixture keeps a
    // reference to read back what arrived. The owner is the object that callbacks are registered
    // for.
    SendRefusals() : fake(FakeHttpTransport::Install(http())) { owner = engine::GameObject::Create("Owner"); }

    // Sends and expects a refusal: false from Send, Error at once with the reason, nothing handed
    // to the transport, and the done callback in the next pump, once.
    void ExpectRefused(const engine::HttpRequestPtr& request, const std::string& reasonFragment) {
        int done = 0;
        request->OnDone(*owner, [&done](HttpRequest&) { ++done; });
        {
            // The block confines the expected warning to the Send call; the steps further down run
            // outside it.
            ExpectLog warning(engine::LogLevel::Warning, "[HttpClient.Send] refused");
            EXPECT_FALSE(http().Send(request));
        }
        EXPECT_EQ(request->state(), HttpRequestState::Error);
        // An assertion that stops here, because the next line dereferences the error.
        ASSERT_TRUE(request->error().has_value());
        EXPECT_NE(request->error()->find(reasonFragment), std::string::npos) << *request->error();
        // The state changes inside Send but the callback does not run there, so a caller is never
        // re-entered from its own Send. Three steps follow where one would deliver it, which shows
        // that it isn't repeated.
        EXPECT_EQ(done, 0);
        Step(3);
        EXPECT_EQ(done, 1);
        // Both checks look at the whole history of the fake, so a test has to call this helper
        // before it lets a request through.
        EXPECT_TRUE(fake.requests().empty());
        EXPECT_EQ(fake.pumpCount(), 0);
    }

    FakeHttpTransport& fake;
    engine::Ref<engine::GameObject> owner;
};

TEST_F(SendRefusals, OtherSchemesAndPathsNeverReachTheTransport) {
    ExpectRefused(HttpRequest::Get("file:///etc/passwd"), "file://");
    ExpectRefused(HttpRequest::Get("ftp://127.0.0.1/x"), "ftp://");
    ExpectRefused(HttpRequest::Get("/etc/passwd"), "scheme");
    ExpectRefused(HttpRequest::PostRaw("file:///tmp/x", "{}"), "file://");
    // The local-file request takes paths only, so a URL is no way into it either.
    ExpectRefused(HttpRequest::GetLocalFile("file:///etc/passwd"), "absolute path");
}

TEST_F(SendRefusals, PlainHttpToAnotherMachineOnlyWhenTheClientAllowsIt) {
    ExpectRefused(HttpRequest::Get("http://example.com/x"), "plain http://");
    // A private network address is still another machine, and a POST is held to the same rule as a
    // GET.
    ExpectRefused(HttpRequest::PostForm("http://10.0.0.2/api"), "plain http://");

    // The switch sits on the client, not on the request, and applies to what is sent after it.
    http().SetAllowPlainHttp(true);
    auto allowed = HttpRequest::Get("http://example.com/x");
    EXPECT_TRUE(http().Send(allowed));
    EXPECT_EQ(allowed->state(), HttpRequestState::Queued);
    // Send leaves the request Queued; the transport receives it in this step.
    Step();
    ASSERT_EQ(fake.requests().size(), 1u);
    EXPECT_EQ(fake.requests()[0].url, "http://example.com/x");
    EXPECT_TRUE(fake.requests()[0].allowPlainHttp);  // and so are its redirects
}

TEST_F(SendRefusals, AHeaderWithALineBreakIsRefused) {
    auto request = HttpRequest::Get("https://game.test/x");
    // Written out as it stands, this value would end the header line and start a second header,
    // X-Admin: 1.
    request->SetHeader("X-Token", "abc\r\nX-Admin: 1");
    ExpectRefused(request, "line break");
    auto named = HttpRequest::Get("https://game.test/x");
    // A colon ends a header name, so this one would be read as X-Bad with a value starting with
    // "name".
    named->SetHeader("X-Bad: name", "1");
    ExpectRefused(named, "colon");
}

TEST_F(SendRefusals, ARequestIsSentOnce) {
    auto request = HttpRequest::Get("https://game.test/x");
    ASSERT_TRUE(http().Send(request));
    {
        ExpectLog warning(engine::LogLevel::Warning, "sent once");
        // Unlike the other refusals, this one must not touch the request: it is still under way
        // from the first Send, so it stays Queued instead of turning to Error, and the transport
        // gets it one time.
        EXPECT_FALSE(http().Send(request));
    }
    EXPECT_EQ(request->state(), HttpRequestState::Queued);
    Step();
    EXPECT_EQ(fake.requests().size(), 1u);
}

TEST_F(SendRefusals, SetUpAfterSendChangesNothing) {
    auto request = HttpRequest::Get("https://game.test/x");
    ASSERT_TRUE(http().Send(request));
    {
        // Three setters, three warnings. The timeout is read back from the request, while the
        // header and the range are looked for in what the transport received, since a range would
        // travel as a Range header.
        ExpectLog warning(engine::LogLevel::Warning, "sent already", 3);
        request->SetHeader("X-Late", "1");
        request->SetTimeout(1);
        request->SetRange(5);
    }
    EXPECT_EQ(request->timeout(), HttpRequest::kDefaultTimeout);
    Step();
    ASSERT_NE(fake.Last(), nullptr);
    EXPECT_FALSE(fake.Last()->Header("X-Late"));
    EXPECT_FALSE(fake.Last()->Header("Range"));
}

TEST_F(SendRefusals, MisplacedSetUpIsRefusedWhereItIsMade) {
    auto get = HttpRequest::Get("https://game.test/x");
    auto raw = HttpRequest::PostRaw("https://game.test/x", "{}");
    auto local = HttpRequest::GetLocalFile("/tmp/x");
    {
        // The counts match the calls below: three fields or files on requests that aren't form
        // POSTs, two ranges on a POST and a local file, and two times of 0 and -1. Range 0 is used
        // so that the kind of request, not the offset, is what gets refused.
        ExpectLog fields(engine::LogLevel::Warning, "only a form POST", 3);
        ExpectLog range(engine::LogLevel::Warning, "only a remote GET", 2);
        ExpectLog times(engine::LogLevel::Warning, "must be positive", 2);
        get->AddField("a", "b");
        raw->AddFile("f", "f.bin", "application/octet-stream", {1});
        local->AddField("a", "b");
        raw->SetRange(0);
        local->SetRange(0);
        get->SetTimeout(0);
        get->SetConnectTimeout(-1);
    }
    EXPECT_EQ(get->timeout(), HttpRequest::kDefaultTimeout);
    EXPECT_EQ(get->connectTimeout(), HttpRequest::kDefaultConnectTimeout);
}

TEST_F(SendRefusals, AbortBeforeSendEndsItWithoutACallback) {
    auto request = HttpRequest::Get("https://game.test/x");
    int done = 0;
    request->OnDone(*owner, [&done](HttpRequest&) { ++done; });
    // Aborting an unsent request ends it at once and uses it up: the later Send fails with the
    // same warning as a second Send. No callback follows, whereas a request refused by Send does
    // get one.
    request->Abort();
    EXPECT_EQ(request->state(), HttpRequestState::Aborted);
    {
        ExpectLog warning(engine::LogLevel::Warning, "sent once");
        EXPECT_FALSE(http().Send(request));
    }
    Step(2);
    EXPECT_EQ(done, 0);
    EXPECT_TRUE(fake.requests().empty());
}

}  // namespace
}  // namespace net_test
