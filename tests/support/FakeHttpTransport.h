#pragma once
// A scripted stand-in for the HTTP client's transport, for tests of the code that sends
// requests: answers are scripted per URL, every request it is handed is recorded as the client
// prepared it (method, URL, headers, form fields, parts, raw body), and its clock is the player
// loop's unscaled time, so the client's time-outs run on the stepped clock and a test reaches
// them with RunFor instead of waiting.
//
//   auto& fake = testing_support::FakeHttpTransport::Install(context->http());
//   fake.Script("https://game.test/api/login", FakeHttpAnswer::Reply(200, R"({"ok":true})"));
//   fake.Script("https://game.test/api/slow", FakeHttpAnswer::Silent());  // TimedOut after 60 s
//   ... step the app ...
//   EXPECT_EQ(fake.Last()->Header("X-Token"), "abc");
//
// In each pump, for each transfer in the order started: it connects once `connectDelay` seconds of
// the loop's clock have passed since it started (never, for an answer that never connects), then,
// once `delay` seconds have passed since it connected,
// reports the status and headers and the body (all at once, or a fragment of `fragmentSize`
// bytes per pump) and completes; or fails with the scripted state (`delay` counted from the
// start: a failure has no connection). An unscripted URL is answered 404 "Not Found".
#include <algorithm>
#include <cstddef>
#include <deque>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/loop/Time.h"
#include "engine/net/HttpClient.h"
#include "engine/net/HttpTransport.h"

namespace testing_support {

struct FakeHttpAnswer {
    int status = 200;
    std::string reason = "OK";
    std::vector<engine::HttpHeader> headers;
    std::string body;
    double delay = 0;
    double connectDelay = 0;
    std::size_t fragmentSize = 0;  // 0: the whole body in one fragment
    std::optional<engine::HttpRequestState> failure;  // Error, ConnectionTimedOut or TimedOut
    std::string message;
    bool connects = true;
    bool answers = true;

    static FakeHttpAnswer Reply(int status, std::string body = {}, std::vector<engine::HttpHeader> headers = {}) {
        FakeHttpAnswer a;
        a.status = status;
        a.reason = ReasonOf(status);
        a.body = std::move(body);
        a.headers = std::move(headers);
        return a;
    }
    static FakeHttpAnswer Fail(engine::HttpRequestState state, std::string message) {
        FakeHttpAnswer a;
        a.failure = state;
        a.message = std::move(message);
        return a;
    }
    // Connects and never answers: the request's total time-out ends it.
    static FakeHttpAnswer Silent() {
        FakeHttpAnswer a;
        a.answers = false;
        return a;
    }
    // Never connects: the connect time-out ends it.
    static FakeHttpAnswer Unreachable() {
        FakeHttpAnswer a;
        a.connects = false;
        return a;
    }
    FakeHttpAnswer& After(double seconds) {
        delay = seconds;
        return *this;
    }
    FakeHttpAnswer& ConnectAfter(double seconds) {
        connectDelay = seconds;
        return *this;
    }
    FakeHttpAnswer& InFragments(std::size_t bytes) {
        fragmentSize = bytes;
        return *this;
    }

    static std::string ReasonOf(int status) {
        static const std::map<int, std::string> reasons{{200, "OK"},          {201, "Created"},
                                                        {204, "No Content"},  {206, "Partial Content"},
                                                        {304, "Not Modified"}, {400, "Bad Request"},
                                                        {401, "Unauthorized"}, {403, "Forbidden"},
                                                        {404, "Not Found"},   {500, "Internal Server Error"},
                                                        {503, "Service Unavailable"}};
        auto it = reasons.find(status);
        return it == reasons.end() ? std::string() : it->second;
    }
};

class FakeHttpTransport final : public engine::HttpTransport {
public:
    // Makes one the client's transport (there must be nothing in flight) and returns it.
    static FakeHttpTransport& Install(engine::HttpClient& client) {
        auto fake = std::make_unique<FakeHttpTransport>();
        FakeHttpTransport& ref = *fake;
        client.SetTransport(std::move(fake));
        return ref;
    }

    // The answers for `url`: the exact URL, else the URL without its query string. Answers
    // scripted for one URL are used in turn; the last stays for every request after it.
    void Script(std::string url, FakeHttpAnswer answer) { scripts_[std::move(url)].push_back(std::move(answer)); }
    // For URLs nothing was scripted for.
    void SetDefault(FakeHttpAnswer answer) { default_ = std::move(answer); }

    // Every request started, in order, as the client handed it over.
    const std::vector<engine::HttpTransfer>& requests() const { return requests_; }
    const engine::HttpTransfer* Last() const { return requests_.empty() ? nullptr : &requests_.back(); }
    std::vector<engine::HttpTransfer> RequestsTo(const std::string& url) const {
        std::vector<engine::HttpTransfer> out;
        for (const auto& r : requests_)
            if (r.url == url) out.push_back(r);
        return out;
    }
    // Transfers the client cancelled (abort, time-out, body limit), by id.
    const std::vector<engine::HttpTransferId>& cancelled() const { return cancelled_; }
    std::size_t inFlight() const { return active_.size(); }
    // How often the client pumped it (it should not while nothing is in flight).
    int pumpCount() const { return pumps_; }

    double Now() const override { return engine::Time::unscaledTime(); }

    void Start(const engine::HttpTransfer& transfer) override {
        requests_.push_back(transfer);
        active_.push_back({transfer.id, Pick(transfer.url), Now(), std::nullopt, 0, false});
    }

    void Cancel(engine::HttpTransferId id) override {
        cancelled_.push_back(id);
        std::erase_if(active_, [id](const Active& a) { return a.id == id; });
    }

    void Pump(engine::HttpTransportSink& sink) override {
        ++pumps_;
        const double now = Now();
        std::vector<engine::HttpTransferId> ended;
        for (auto& a : active_) {
            const FakeHttpAnswer& answer = a.answer;
            if (answer.failure) {
                if (now + 1e-9 >= a.startedAt + answer.delay) {
                    sink.Failed(a.id, *answer.failure, answer.message);
                    ended.push_back(a.id);
                }
                continue;
            }
            if (!answer.connects) continue;
            if (!a.connectedAt) {
                if (now + 1e-9 < a.startedAt + answer.connectDelay) continue;
                a.connectedAt = now;
                sink.Connected(a.id);
            }
            if (!answer.answers || now + 1e-9 < *a.connectedAt + answer.delay) continue;
            if (!a.responded) {
                a.responded = true;
                if (!sink.Response(a.id, answer.status, answer.reason, answer.headers)) {
                    ended.push_back(a.id);
                    continue;
                }
            }
            const std::size_t left = answer.body.size() - a.sent;
            const std::size_t n = answer.fragmentSize ? std::min(answer.fragmentSize, left) : left;
            if (n > 0) {
                const auto* bytes = reinterpret_cast<const std::uint8_t*>(answer.body.data()) + a.sent;
                if (!sink.Data(a.id, std::span(bytes, n))) {
                    ended.push_back(a.id);
                    continue;
                }
                a.sent += n;
            }
            if (a.sent == answer.body.size()) {
                sink.Completed(a.id);
                ended.push_back(a.id);
            }
        }
        std::erase_if(active_, [&](const Active& a) {
            return std::find(ended.begin(), ended.end(), a.id) != ended.end();
        });
    }

private:
    struct Active {
        engine::HttpTransferId id;
        FakeHttpAnswer answer;
        double startedAt;
        std::optional<double> connectedAt;
        std::size_t sent;
        bool responded;
    };

    FakeHttpAnswer Pick(const std::string& url) {
        auto it = scripts_.find(url);
        if (it == scripts_.end()) it = scripts_.find(url.substr(0, url.find('?')));
        if (it == scripts_.end()) return default_;
        auto& queue = it->second;
        FakeHttpAnswer answer = queue.front();
        if (queue.size() > 1) queue.pop_front();
        return answer;
    }

    std::map<std::string, std::deque<FakeHttpAnswer>> scripts_;
    FakeHttpAnswer default_ = FakeHttpAnswer::Reply(404, "not scripted");
    std::vector<engine::HttpTransfer> requests_;
    std::vector<engine::HttpTransferId> cancelled_;
    std::vector<Active> active_;
    int pumps_ = 0;
};

}  // namespace testing_support
