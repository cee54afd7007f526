// The client over the scripted transport: states frame by frame, time-outs on the loop's clock,
// callbacks tied to their owners, what a request hands over, and a pump that costs nothing when
// idle. The same fake is what tests of the game's requests use.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "NetFixture.h"
#include "engine/core/GameObject.h"
#include "engine/loop/Time.h"
#include "support/FakeHttpTransport.h"

namespace net_test {
namespace {

using engine::HttpBodyKind;
using engine::HttpRequest;
using engine::HttpRequestState;
using testing_support::FakeHttpAnswer;
using testing_support::FakeHttpTransport;

// Shared by these tests. The fake is the transport under the client, the owner ties callbacks to a
// lifetime, and two logs take what the callbacks report. The logs run on over the requests of one
// test, so a loop over cases either compares the whole log at the end or clears it per case.
class ClientFixture : public HttpFixture {
protected:
    ClientFixture() : fake(FakeHttpTransport::Install(http())) { owner = engine::GameObject::Create("Owner"); }

    // Sends, recording the done callback's state.
    engine::HttpRequestPtr Send(engine::HttpRequestPtr request) {
        // The callback is attached before the send, so no end can be missed. Logging names instead
        // of enum values lets a failed comparison print readable text.
        request->OnDone(*owner, [this](HttpRequest& r) { done.emplace_back(engine::HttpRequestStateName(r.state())); });
        // EXPECT and not ASSERT, because gtest's ASSERT macros return without a value and this
        // function has to return the request.
        EXPECT_TRUE(http().Send(request));
        return request;
    }
    // Collects the fragments of a request, one string each.
    void Collect(const engine::HttpRequestPtr& request) {
        // The span is a view of the bytes, so they are copied into a string. Call this before
        // Send, as the tests here do, or early fragments could be missed.
        request->OnFragment(*owner, [this](std::span<const std::uint8_t> bytes) { fragments.emplace_back(bytes.begin(), bytes.end()); });
    }

    FakeHttpTransport& fake;
    engine::Ref<engine::GameObject> owner;
    std::vector<std::string> done;
    std::vector<std::string> fragments;
};

TEST_F(ClientFixture, AScriptedReplyGoesThroughEveryStateOnItsFrame) {
    // The reply is due 0.5 s after the transfer starts. It has two headers whose names differ only
    // in case, to show which one a lookup picks.
    fake.Script("https://game.test/api/item",
                FakeHttpAnswer::Reply(201, R"({"id":7})", {{"X-Id", "7"}, {"x-id", "8"}}).After(0.5));
    auto request = HttpRequest::Get("https://game.test/api/item");
    EXPECT_EQ(request->state(), HttpRequestState::Initial);
    Send(request);
    EXPECT_EQ(request->state(), HttpRequestState::Queued);
    Step();
    EXPECT_EQ(request->state(), HttpRequestState::Processing);
    // 0.45 s is still short of the 0.5 s delay. The next 0.1 s brings the total to about 0.55 s,
    // so the request has to end in between.
    RunFor(0.45);
    EXPECT_EQ(request->state(), HttpRequestState::Processing);
    EXPECT_TRUE(done.empty());
    RunFor(0.1);
    EXPECT_EQ(request->state(), HttpRequestState::Finished);
    EXPECT_EQ(done, std::vector<std::string>{"Finished"});
    EXPECT_EQ(request->status(), 201);
    EXPECT_EQ(request->statusMessage(), "Created");
    EXPECT_EQ(request->text(), R"({"id":7})");
    // The lookup ignores case and takes the first match: X-ID finds "7" from X-Id, not "8" from
    // x-id.
    EXPECT_EQ(request->ResponseHeader("X-ID"), "7");
    EXPECT_FALSE(request->ResponseHeader("X-Other"));
    EXPECT_FALSE(request->error());
    EXPECT_EQ(request->progress(), 1.f);
    // Three more frames after the end show that the done callback is not repeated.
    Step(3);
    EXPECT_EQ(done.size(), 1u);
}

// Answers scripted for one URL are used up in order and the last one stays for later requests.
// Three requests with ?i=0, 1 and 2 get "one", "two" and "two" again, which also shows that the
// query is left out of the match.
TEST_F(ClientFixture, AnswersForOneUrlComeInTurnAndTheQueryDoesNotMatter) {
    fake.Script("https://game.test/api/n", FakeHttpAnswer::Reply(200, "one"));
    fake.Script("https://game.test/api/n", FakeHttpAnswer::Reply(200, "two"));
    std::vector<std::string> bodies;
    for (int i = 0; i < 3; ++i) {
        auto r = Send(HttpRequest::Get("https://game.test/api/n?i=" + std::to_string(i)));
        // One frame is enough here: an answer without a delay starts and finishes in the same
        // pump.
        Step();
        bodies.emplace_back(r->text());
    }
    EXPECT_EQ(bodies, (std::vector<std::string>{"one", "two", "two"}));
    // A URL with no script gets a 404 from the fake. That is a reply like any other, so the
    // request ends Finished and not in Error.
    auto unscripted = Send(HttpRequest::Get("https://game.test/other"));
    Step();
    EXPECT_EQ(unscripted->state(), HttpRequestState::Finished);
    EXPECT_EQ(unscripted->status(), 404);
}

TEST_F(ClientFixture, AFailureEndsInItsStateWithTheTransportsMessage) {
    struct Case {
        HttpRequestState state;
        std::string message;
    };
    const std::vector<Case> cases{
        {HttpRequestState::Error, "Could not resolve host: game.test"},
        {HttpRequestState::ConnectionTimedOut, "Connection timed out after 20001 milliseconds"},
        {HttpRequestState::TimedOut, "Operation timed out"},
    };
    for (const auto& c : cases) {
        // The state's name becomes part of the URL, so the answer of one case cannot be served to
        // another.
        const std::string name(engine::HttpRequestStateName(c.state));
        SCOPED_TRACE(name);
        fake.Script("https://game.test/fail/" + name, FakeHttpAnswer::Fail(c.state, c.message));
        auto request = Send(HttpRequest::Get("https://game.test/fail/" + name));
        Step();
        EXPECT_EQ(request->state(), c.state);
        // error() is an optional, and an empty one compares unequal to a string, so this also
        // checks that a message was set.
        EXPECT_EQ(request->error(), c.message);
        EXPECT_EQ(request->status(), 0);
        EXPECT_TRUE(request->body().empty());
    }
    EXPECT_EQ(done, (std::vector<std::string>{"Error", "ConnectionTimedOut", "TimedOut"}));
}

// All the cases run side by side through one stretch of loop time. The connect time-out covers the
// wait for a connection and the total one starts once it is made, which is why "slow-connect" may
// end at 10 + 55 = 65 s under a 60 s total.
TEST_F(ClientFixture, TimeOutsRunOnTheLoopsClockAndTheTotalCountsFromTheConnection) {
    struct Case {
        std::string url;
        FakeHttpAnswer answer;
        // Left empty, the request keeps its own default. The rows without values expect those
        // defaults: 60 s in total and 20 s to connect.
        std::optional<double> connectTimeout, timeout;
        HttpRequestState state;
        double endsAfter;  // seconds from the first pump
    };
    const std::vector<Case> cases{
        {"silent", FakeHttpAnswer::Silent(), {}, {}, HttpRequestState::TimedOut, 60},
        {"silent-2s", FakeHttpAnswer::Silent(), {}, 2, HttpRequestState::TimedOut, 2},
        {"unreachable", FakeHttpAnswer::Unreachable(), {}, {}, HttpRequestState::ConnectionTimedOut, 20},
        {"unreachable-3s", FakeHttpAnswer::Unreachable(), 3, {}, HttpRequestState::ConnectionTimedOut, 3},
        {"late", FakeHttpAnswer::Reply(200, "late").After(5), {}, 4, HttpRequestState::TimedOut, 4},
        {"in-time", FakeHttpAnswer::Reply(200, "late").After(5), {}, 6, HttpRequestState::Finished, 5},
        // 10 s to connect, then 55 s to answer: within a 60 s total, since that starts at the connection.
        {"slow-connect", FakeHttpAnswer::Reply(200, "ok").ConnectAfter(10).After(55), {}, {}, HttpRequestState::Finished,
         65},
        {"too-slow-connect", FakeHttpAnswer::Reply(200, "ok").ConnectAfter(10).After(55), 8, {},
         HttpRequestState::ConnectionTimedOut, 8},
    };
    std::vector<engine::HttpRequestPtr> requests;
    // -1 marks a request whose callback has not run, so one that never ends fails the time check
    // below.
    std::vector<double> endedAt(cases.size(), -1);
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const auto& c = cases[i];
        fake.Script("https://game.test/" + c.url, c.answer);
        auto request = HttpRequest::Get("https://game.test/" + c.url);
        if (c.connectTimeout) request->SetConnectTimeout(*c.connectTimeout);
        if (c.timeout) request->SetTimeout(*c.timeout);
        // The index is captured by value because the loop changes it, while the vector is captured
        // by reference and outlives the run below.
        request->OnDone(*owner, [&endedAt, i](HttpRequest&) { endedAt[i] = engine::Time::unscaledTime(); });
        ASSERT_TRUE(http().Send(request));
        requests.push_back(request);
    }
    // The first pump starts the transfers, so its time is the zero point for endsAfter. Reading
    // the clock before it would add the frame's own length to the results.
    Step();
    const double firstPump = engine::Time::unscaledTime();
    // Long enough for the slowest case, which ends at 65 s.
    RunFor(70);
    for (std::size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(cases[i].url);
        EXPECT_EQ(requests[i]->state(), cases[i].state);
        // The end is noticed in a pump and not between frames, so the time may be off by up to two
        // sixtieths of a second, about 0.033 s.
        EXPECT_NEAR(endedAt[i] - firstPump, cases[i].endsAfter, 2.0 / 60);
    }
    // The message names the limit that ran out, even when it is a default. Indexes 0 and 2 are
    // "silent" and "unreachable", so reordering the cases means changing these two lines.
    EXPECT_NE(requests[0]->error()->find("60 s"), std::string::npos) << *requests[0]->error();
    EXPECT_NE(requests[2]->error()->find("20 s"), std::string::npos) << *requests[2]->error();
    // The six cases that time out are cancelled at the transport. The other two, "in-time" and
    // "slow-connect", finish by themselves and must not be in this list.
    EXPECT_EQ(fake.cancelled().size(), 6u);
    EXPECT_EQ(fake.inFlight(), 0u);
}

TEST_F(ClientFixture, FragmentsArriveInOrderAndTheBodyIsNotKept) {
    fake.Script("https://game.test/file", FakeHttpAnswer::Reply(206, "abcdefghij", {{"Content-Length", "10"}}).InFragments(3));
    auto request = HttpRequest::Get("https://game.test/file");
    Collect(request);
    Send(request);
    // The fake hands over one fragment per frame. Ten bytes in threes make 3 + 3 + 3 + 1, so two
    // frames give 6 bytes and a progress of 6 / 10, and the fourth frame also ends the request.
    Step(2);
    EXPECT_EQ(fragments, (std::vector<std::string>{"abc", "def"}));
    EXPECT_EQ(request->receivedBytes(), 6u);
    EXPECT_EQ(request->expectedBytes(), 10);
    EXPECT_FLOAT_EQ(request->progress(), 0.6f);
    EXPECT_TRUE(done.empty());
    Step(2);
    EXPECT_EQ(fragments, (std::vector<std::string>{"abc", "def", "ghi", "j"}));
    EXPECT_EQ(done, std::vector<std::string>{"Finished"});
    // With a fragment callback the bytes go to the callback alone, so a large download does not
    // pile up in memory.
    EXPECT_TRUE(request->body().empty());
}

TEST_F(ClientFixture, AbortFromAFragmentStopsTheRestAndCallsBackOnce) {
    fake.Script("https://game.test/file", FakeHttpAnswer::Reply(200, "abcdefghij").InFragments(3));
    auto request = HttpRequest::Get("https://game.test/file");
    request->OnFragment(*owner, [this, &request](std::span<const std::uint8_t> bytes) {
        fragments.emplace_back(bytes.begin(), bytes.end());
        if (fragments.size() == 2) {
            // The state changes inside this call, but the done callback waits until later, so code
            // that aborts is not re-entered by its own callback.
            request->Abort();
            EXPECT_EQ(request->state(), HttpRequestState::Aborted);
            EXPECT_TRUE(done.empty());  // never inside Abort
        }
    });
    Send(request);
    // The whole body would need four frames. Running six shows that the missing "ghi" and "j" were
    // stopped and not merely late.
    Step(6);
    EXPECT_EQ(fragments, (std::vector<std::string>{"abc", "def"}));
    EXPECT_EQ(done, std::vector<std::string>{"Aborted"});
    // The transport is told to cancel this one transfer, and told once. An abort asked for by the
    // caller is not a failure, so no error text is set.
    EXPECT_EQ(fake.cancelled(), std::vector<engine::HttpTransferId>{fake.Last()->id});
    EXPECT_FALSE(request->error());
}

TEST_F(ClientFixture, AbortWhileQueuedNeverReachesTheTransport) {
    auto request = Send(HttpRequest::Get("https://game.test/x"));
    // No frame has run since the send, so the request is still in the client's queue. It ends
    // without being handed over, yet its done callback still comes in a later frame.
    request->Abort();
    EXPECT_EQ(request->state(), HttpRequestState::Aborted);
    Step(2);
    EXPECT_EQ(done, std::vector<std::string>{"Aborted"});
    EXPECT_TRUE(fake.requests().empty());
}

TEST_F(ClientFixture, TheBodyLimitEndsInErrorByLengthOrAsTheBytesArrive) {
    struct Case {
        std::string name;
        FakeHttpAnswer answer;
        std::vector<std::string> fragments;  // delivered before the end
        HttpRequestState state;
    };
    // The limit is 5 bytes. A Content-Length of 10 is refused before any fragment. Without that
    // header "012" is delivered, and the next three bytes would make 6, so they are withheld. 3 +
    // 2 = 5 is exactly the limit and passes.
    const std::vector<Case> cases{
        {"announced", FakeHttpAnswer::Reply(200, "0123456789", {{"Content-Length", "10"}}).InFragments(3), {},
         HttpRequestState::Error},
        {"streamed", FakeHttpAnswer::Reply(200, "0123456789").InFragments(3), {"012"}, HttpRequestState::Error},
        {"at the limit", FakeHttpAnswer::Reply(200, "01234").InFragments(3), {"012", "34"}, HttpRequestState::Finished},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fragments.clear();
        // The index comes from the element's address, so the loop has to take c by reference. It
        // gives each case a URL and script of its own.
        const std::string url = "https://game.test/limit/" + std::to_string(&c - cases.data());
        fake.Script(url, c.answer);
        auto request = HttpRequest::Get(url);
        request->SetMaxBodySize(5);
        Collect(request);
        Send(request);
        Step(5);
        EXPECT_EQ(request->state(), c.state);
        EXPECT_EQ(fragments, c.fragments);
        if (c.state == HttpRequestState::Error) {
            EXPECT_NE(request->error()->find("limit of 5 bytes"), std::string::npos) << *request->error();
        }
    }
    // Without a fragment callback the body is what is discarded.
    fake.Script("https://game.test/limit/body", FakeHttpAnswer::Reply(200, "0123456789").InFragments(4));
    auto kept = HttpRequest::Get("https://game.test/limit/body");
    kept->SetMaxBodySize(5);
    Send(kept);
    Step(5);
    EXPECT_EQ(kept->state(), HttpRequestState::Error);
    // The first 4 bytes fit and the next 4 would make 8, past the limit of 5. The part already
    // received is not left behind as if it were a whole body.
    EXPECT_TRUE(kept->body().empty());
    EXPECT_EQ(fake.inFlight(), 0u);
}

TEST_F(ClientFixture, CallbacksOfADeadOwnerAreDroppedButTheRequestEnds) {
    fake.Script("https://game.test/x", FakeHttpAnswer::Reply(200, "abc").After(0.1));
    auto request = HttpRequest::Get("https://game.test/x");
    Collect(request);
    Send(request);
    // One frame puts the request in flight before its owner goes. The reply is due at 0.1 s, so
    // the fragment and the end both come after the owner's death.
    Step();
    engine::Destroy(owner);
    RunFor(0.2);
    EXPECT_EQ(request->state(), HttpRequestState::Finished);
    EXPECT_TRUE(done.empty());
    EXPECT_TRUE(fragments.empty());
}

TEST_F(ClientFixture, ARequestSentFromADoneCallbackStartsInTheNextPump) {
    engine::HttpRequestPtr second;
    auto first = HttpRequest::Get("https://game.test/first");
    first->OnDone(*owner, [this, &second](HttpRequest&) {
        second = HttpRequest::Get("https://game.test/second");
        http().Send(second);
    });
    // Sent directly and not through the fixture's Send, since the request has its own done
    // callback. Neither URL is scripted, so both get the fake's immediate 404.
    ASSERT_TRUE(http().Send(first));
    Step();
    ASSERT_TRUE(second);
    EXPECT_EQ(first->state(), HttpRequestState::Finished);
    // The new request waits for the next pump, so a callback that keeps sending cannot hold the
    // loop inside one pump.
    EXPECT_EQ(second->state(), HttpRequestState::Queued);
    Step();
    EXPECT_EQ(second->state(), HttpRequestState::Finished);
}

// The six requests go out in one pump and the fake records them in the order sent, so t[0] to t[5]
// below follow the order in which they are built here.
TEST_F(ClientFixture, WhatEachKindOfRequestHandsOver) {
    auto get = HttpRequest::Get("https://game.test/get");
    get->SetHeader("X-Custom", "g").SetRange(10);
    auto slice = HttpRequest::Get("https://game.test/slice");
    slice->SetRange(10, 19);
    auto form = HttpRequest::PostForm("https://game.test/form");
    // The text/plain given here is not used: a form's content type has to match its encoding, so
    // the client sets that itself. X-Custom passes through.
    form->AddField("a", "1").AddField("b", "x y").SetHeader("Content-Type", "text/plain").SetHeader("X-Custom", "f");
    auto multipart = HttpRequest::PostForm("https://game.test/multipart");
    multipart->AddField("name", "n").AddFile("picture", "p.png", "image/png", {0x89, 0x00, 0xff}).SetHeader("X-Custom", "m");
    auto raw = HttpRequest::PostRaw("https://game.test/raw", R"({"k":1})");
    raw->SetHeader("X-Custom", "r");
    auto octets = HttpRequest::PostRaw("https://game.test/octets", "\x01\x02");
    // The lower-case name replaces the default JSON type and is not added next to it, so one
    // header is left in the check at the end.
    octets->SetHeader("content-type", "application/octet-stream");
    for (const auto& r : {get, slice, form, multipart, raw, octets}) ASSERT_TRUE(http().Send(r));
    Step();
    ASSERT_EQ(fake.requests().size(), 6u);
    const auto& t = fake.requests();

    EXPECT_EQ(t[0].method, engine::HttpMethod::Get);
    EXPECT_EQ(t[0].bodyKind, HttpBodyKind::None);
    EXPECT_EQ(t[0].Header("x-custom"), "g");
    EXPECT_EQ(t[0].Header("Range"), "bytes=10-");
    EXPECT_EQ(t[1].Header("Range"), "bytes=10-19");

    EXPECT_EQ(t[2].method, engine::HttpMethod::Post);
    EXPECT_EQ(t[2].bodyKind, HttpBodyKind::UrlEncoded);
    // A space is written as %20 and not as a plus sign. The fields handed over beside the body
    // keep their unescaped values.
    EXPECT_EQ(t[2].body, "a=1&b=x%20y");
    EXPECT_EQ(t[2].Header("Content-Type"), "application/x-www-form-urlencoded");
    EXPECT_EQ(t[2].Header("X-Custom"), "f");
    ASSERT_EQ(t[2].fields.size(), 2u);
    EXPECT_EQ(t[2].fields[1].value, "x y");

    EXPECT_EQ(t[3].bodyKind, HttpBodyKind::Multipart);
    EXPECT_FALSE(t[3].Header("Content-Type"));  // the transport writes it with its boundary
    EXPECT_EQ(t[3].Header("X-Custom"), "m");
    ASSERT_EQ(t[3].fields.size(), 1u);
    ASSERT_EQ(t[3].parts.size(), 1u);
    EXPECT_EQ(t[3].parts[0].field, "picture");
    EXPECT_EQ(t[3].parts[0].fileName, "p.png");
    EXPECT_EQ(t[3].parts[0].contentType, "image/png");
    EXPECT_EQ(t[3].parts[0].data, (std::vector<std::uint8_t>{0x89, 0x00, 0xff}));

    EXPECT_EQ(t[4].bodyKind, HttpBodyKind::Raw);
    EXPECT_EQ(t[4].body, R"({"k":1})");
    EXPECT_EQ(t[4].Header("Content-Type"), "application/json");
    EXPECT_EQ(t[4].Header("X-Custom"), "r");
    EXPECT_EQ(t[5].Header("Content-Type"), "application/octet-stream");
    EXPECT_EQ(t[5].headers.size(), 1u);
}

// The limit is 256 characters per value, not bytes. In UTF-8 the two bytes C3 A9 are one
// character, so 256 of them stay url-encoded at 512 bytes and 257 do not. One long value switches
// the whole form, short field included.
TEST_F(ClientFixture, AFormTurnsMultipartPastTheValueLimitInCharacters) {
    struct Case {
        std::string name;
        std::string value;
        HttpBodyKind kind;
    };
    auto repeat = [](std::string_view piece, std::size_t n) {
        std::string out;
        for (std::size_t i = 0; i < n; ++i) out += piece;
        return out;
    };
    const std::vector<Case> cases{
        {"256 ASCII", repeat("a", 256), HttpBodyKind::UrlEncoded},
        {"257 ASCII", repeat("a", 257), HttpBodyKind::Multipart},
        {"256 two-byte characters", repeat("\xC3\xA9", 256), HttpBodyKind::UrlEncoded},
        {"257 two-byte characters", repeat("\xC3\xA9", 257), HttpBodyKind::Multipart},
    };
    for (const auto& c : cases) {
        auto form = HttpRequest::PostForm("https://game.test/" + std::to_string(&c - cases.data()));
        form->AddField("short", "s").AddField("long", c.value);
        ASSERT_TRUE(http().Send(form));
    }
    Step();
    ASSERT_EQ(fake.requests().size(), cases.size());
    for (std::size_t i = 0; i < cases.size(); ++i) EXPECT_EQ(fake.requests()[i].bodyKind, cases[i].kind) << cases[i].name;
}

TEST_F(ClientFixture, AnIdleClientNeverPumpsItsTransport) {
    // Ten frames without a request must leave the pump count at zero.
    Step(10);
    EXPECT_EQ(fake.pumpCount(), 0);
    fake.Script("https://game.test/x", FakeHttpAnswer::Reply(200, "ok").After(0.05));
    Send(HttpRequest::Get("https://game.test/x"));
    RunFor(0.2);
    ASSERT_EQ(done.size(), 1u);
    const int pumps = fake.pumpCount();
    EXPECT_GT(pumps, 0);
    // The count is taken after the request has ended, so thirty further frames show that the
    // client goes idle again and not only that it starts idle.
    Step(30);
    EXPECT_EQ(fake.pumpCount(), pumps);
    EXPECT_EQ(http().activeCount(), 0u);
}

TEST_F(ClientFixture, WhenTheClientGoesFirstItsRequestsEndAbortedWithoutCallbacks) {
    fake.Script("https://game.test/silent", FakeHttpAnswer::Silent());
    engine::Object keeper;  // an owner that outlives the context
    int called = 0;
    auto inFlight = HttpRequest::Get("https://game.test/silent");
    inFlight->OnDone(keeper, [&called](HttpRequest&) { ++called; });
    ASSERT_TRUE(http().Send(inFlight));
    Step();
    auto queued = HttpRequest::Get("https://game.test/silent");
    queued->OnDone(keeper, [&called](HttpRequest&) { ++called; });
    ASSERT_TRUE(http().Send(queued));
    // Makes sure that the two requests are at different stages, one in flight and one queued,
    // before the client goes.
    ASSERT_EQ(inFlight->state(), HttpRequestState::Processing);
    // This destroys the client. The local pointers keep the requests readable, and since keeper is
    // still alive, the silence of the callbacks comes from the client's end and not from a dead
    // owner.
    context.reset();
    EXPECT_EQ(inFlight->state(), HttpRequestState::Aborted);
    EXPECT_EQ(queued->state(), HttpRequestState::Aborted);
    EXPECT_EQ(called, 0);
    inFlight->Abort();  // no client to reach any more
    EXPECT_EQ(inFlight->state(), HttpRequestState::Aborted);
}

}  // namespace
}  // namespace net_test
