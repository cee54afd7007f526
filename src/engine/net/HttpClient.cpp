/*
 * Takes requests from Send through a queue and a transport to their callbacks, one step per Pump.
 * Pump starts what is queued, lets the transport report into Sink, applies the time limits and
 * then runs user callbacks in Deliver. Until that last step results are only recorded on the
 * request as pendingFragments_ and pendingEnd_, and List puts the request on delivering_. Refused
 * and aborted requests take the same way out, so their done callback also comes from a Pump and
 * never from inside Send or Abort. Local files skip the transport but share the size limit and the
 * delivery.
 */
#include "engine/net/HttpClient.h"

#include <algorithm>
#include <charconv>
#include <filesystem>
#include <fstream>

#include "engine/log/Log.h"
#include "engine/loop/PlayerLoop.h"
#include "engine/net/HttpUrl.h"

namespace engine {
namespace {

// Not owned; Current returns null until SetCurrent has been given a client.
HttpClient* gCurrent = nullptr;

// Compares ASCII letters without regard to case, so "content-type" equals "Content-Type"; other
// bytes must match exactly.
bool SameName(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
               return lower(x) == lower(y);
           });
}

// A line break would end the header and start another; a NUL would cut it short.
bool HasLineBreak(std::string_view text) {
    // The explicit length of 3 keeps the NUL in the set; built from the literal alone, the view
    // would end before it.
    return text.find_first_of(std::string_view("\r\n\0", 3)) != std::string_view::npos;
}

// Counts code points by skipping UTF-8 continuation bytes, those of the form 10xxxxxx. "é" is C3
// A9: C3 counts, A9 does not, so the result is 1.
std::size_t CountCharacters(std::string_view utf8) {
    return static_cast<std::size_t>(std::count_if(utf8.begin(), utf8.end(), [](char c) {
        return (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    }));
}

std::string TooLarge(std::size_t limit) {
    return fmt::format("the reply is larger than the limit of {} bytes; its body is discarded", limit);
}

// Writes the shortest form that reads back as the same number: 20.0 gives "20" and 2.5 gives
// "2.5". That form of a double fits in the buffer.
std::string Seconds(double seconds) {
    char buffer[32];
    auto result = std::to_chars(buffer, buffer + sizeof buffer, seconds);
    return std::string(buffer, result.ptr);
}

}  // namespace

// Turns the transport's reports into the state of the request they are about. It only records:
// user code runs later, in Deliver, when the transport is no longer on the stack.
class HttpClient::Sink final : public HttpTransportSink {
public:
    explicit Sink(HttpClient& client) : client_(client) {}

    void Connected(HttpTransferId id) override {
        // Only the first connection counts, so a redirect that connects again does not restart the
        // reply's time limit.
        if (auto* f = Live(id); f && !f->connectedAt) f->connectedAt = client_.transport_->Now();
    }

    bool Response(HttpTransferId id, int status, std::string reason, std::vector<HttpHeader> headers) override {
        auto* f = Live(id);
        if (!f) return false;
        // A response proves there is a connection, even if the transport did not report one.
        if (!f->connectedAt) f->connectedAt = client_.transport_->Now();
        HttpRequest& r = *f->request;
        r.status_ = status;
        r.statusMessage_ = std::move(reason);
        r.responseHeaders_ = std::move(headers);
        // -1 stands for an unknown length. It stays when the header is absent, negative or not
        // wholly a number: "12abc" parses as 12, but the end check rejects it.
        r.expected_ = -1;
        if (auto length = r.ResponseHeader("Content-Length")) {
            std::int64_t value = 0;
            auto [end, ec] = std::from_chars(length->data(), length->data() + length->size(), value);
            if (ec == std::errc() && end == length->data() + length->size() && value >= 0) r.expected_ = value;
        }
        // Ends the request before any of the body is read when the announced length is already
        // over the limit. Replies without a length are held to it in Accept.
        if (r.expected_ > 0 && static_cast<std::uint64_t>(r.expected_) > r.maxBodySize_) {
            client_.EndLater(r, HttpRequestState::Error, TooLarge(r.maxBodySize_));
            return false;
        }
        return true;
    }

    bool Data(HttpTransferId id, std::span<const std::uint8_t> bytes) override {
        auto* f = Live(id);
        return f && client_.Accept(*f->request, bytes);
    }

    void Completed(HttpTransferId id) override {
        auto* f = Live(id);
        if (!f) return;
        // No status was ever read, so there is no reply to call finished.
        if (f->request->status_ == 0)
            client_.EndLater(*f->request, HttpRequestState::Error, "the transfer ended without a response");
        else
            client_.EndLater(*f->request, HttpRequestState::Finished, std::nullopt);
    }

    void Failed(HttpTransferId id, HttpRequestState state, std::string message) override {
        auto* f = Live(id);
        if (!f) return;
        // A transport may name the two time-outs; any other state it passes is treated as Error,
        // so it cannot end a request as Finished or Aborted this way.
        if (state != HttpRequestState::ConnectionTimedOut && state != HttpRequestState::TimedOut)
            state = HttpRequestState::Error;
        client_.EndLater(*f->request, state, message.empty() ? std::nullopt : std::optional(std::move(message)));
    }

private:
    // In flight and not ended: reports after an end (a transport that goes on) are ignored.
    InFlight* Live(HttpTransferId id) {
        auto* f = client_.FindInFlight(id);
        return f && !f->request->pendingEnd_ ? f : nullptr;
    }
    HttpClient& client_;
};

HttpClient* HttpClient::Current() { return gCurrent; }
void HttpClient::SetCurrent(HttpClient* client) { gCurrent = client; }

HttpClient::HttpClient(std::unique_ptr<HttpTransport> transport)
    : transport_(std::move(transport)), sink_(std::make_unique<Sink>(*this)) {}

// Ends without running user code: live requests become Aborted, their callbacks are dropped, and
// client_ is cleared so that a request someone still holds does not point to a dead client.
// Transfers are cancelled while the transport still exists.
HttpClient::~HttpClient() {
    auto forget = [](HttpRequest& r) {
        if (!r.isDone()) {
            r.state_ = HttpRequestState::Aborted;
            r.error_.reset();
        }
        r.client_ = nullptr;
        r.pendingFragments_.clear();
        r.onFragment_.Reset();
        r.onDone_.Reset();
    };
    for (auto& f : inFlight_) {
        transport_->Cancel(f.request->transfer_);
        forget(*f.request);
    }
    for (auto& r : queued_) forget(*r);
    for (auto& r : delivering_) forget(*r);
}

// Ids in flight belong to the present transport, so it can be replaced only when there are none.
// Queued requests do not block the change; they start on the new one.
bool HttpClient::SetTransport(std::unique_ptr<HttpTransport> transport) {
    if (!inFlight_.empty()) {
        LogWarning("[HttpClient.SetTransport] transfers are in flight; the transport stays");
        return false;
    }
    if (!transport) {
        LogError("[HttpClient.SetTransport] no transport given; the transport stays");
        return false;
    }
    transport_ = std::move(transport);
    return true;
}

void HttpClient::AttachTo(PlayerLoop& loop) { loop.AddSystem(LoopPhase::Update, LoopOwner(lifetime_), [this] { Pump(); }); }

// Checks a request and queues it; the transfer begins in the next Pump. False means it was not
// queued. A request refused for its address or headers still gets its done callback, while a null
// or already sent one does not get another.
bool HttpClient::Send(const HttpRequestPtr& request) {
    if (!request) {
        LogError("[HttpClient.Send] no request given");
        return false;
    }
    HttpRequest& r = *request;
    if (r.state_ != HttpRequestState::Initial) {
        Logf(LogLevel::Warning, "[HttpClient.Send] a request is sent once; this one is {}", HttpRequestStateName(r.state_));
        return false;
    }
    // Set before the checks, so a refused request also has its client until Deliver clears it.
    r.client_ = this;
    if (r.localFile_) {
        if (r.url_.empty() || !std::filesystem::path(r.url_).is_absolute()) {
            Refuse(request, "a local file is read by absolute path only");
            return false;
        }
    } else if (auto refused = RefuseRemoteUrl(r.url_, allowPlainHttp_)) {
        Refuse(request, *refused);
        return false;
    }
    // Headers are checked here because they go into the request as text: a colon in a name or a
    // line break in either part would change what the server reads.
    for (const auto& h : r.requestHeaders_) {
        if (h.name.empty() || h.name.find(':') != std::string::npos || HasLineBreak(h.name) || HasLineBreak(h.value)) {
            Refuse(request, "a header name is empty or holds a colon, or a header holds a line break");
            return false;
        }
    }
    r.state_ = HttpRequestState::Queued;
    queued_.push_back(request);
    return true;
}

void HttpClient::Refuse(const HttpRequestPtr& request, std::string reason) {
    Logf(LogLevel::Warning, "[HttpClient.Send] refused {}: {}", UrlForLog(request->url_), reason);
    // The end is set at once, not through pendingEnd_, so the caller sees Error right after Send.
    // Deliver then only has the callback left to run.
    request->state_ = HttpRequestState::Error;
    request->error_ = "refused: " + reason;
    List(*request);
}

// Ends the request at once and throws away whatever was received but not yet delivered. The done
// callback still follows from Deliver.
void HttpClient::Abort(HttpRequest& request) {
    if (request.state_ == HttpRequestState::Processing && !request.localFile_) {
        auto it = std::find_if(inFlight_.begin(), inFlight_.end(),
                               [&](const InFlight& f) { return f.request.get() == &request; });
        if (it != inFlight_.end()) {
            // With a pending end the transport has already finished or dropped the transfer, so
            // there is nothing left to cancel.
            if (!request.pendingEnd_) transport_->Cancel(request.transfer_);
            inFlight_.erase(it);
        }
    } else {
        std::erase_if(queued_, [&](const HttpRequestPtr& q) { return q.get() == &request; });
    }
    request.state_ = HttpRequestState::Aborted;
    request.error_.reset();
    // Without this, Deliver would have an older result at hand for a request that is now Aborted.
    request.pendingEnd_.reset();
    request.pendingFragments_.clear();
    request.body_.clear();
    List(request);
}

void HttpClient::Pump() {
    if (queued_.empty() && inFlight_.empty() && delivering_.empty()) return;
    // The flag stays set during Deliver too, so a callback that calls Pump is turned away instead
    // of changing the lists in use.
    if (pumping_) {
        LogError("[HttpClient.Pump] called from inside a pump; ignored");
        return;
    }
    pumping_ = true;
    // The queue is emptied before anything starts; requests sent from callbacks later in this pump
    // wait for the next one.
    auto starting = std::move(queued_);
    queued_.clear();
    for (auto& request : starting) Start(request);
    if (!inFlight_.empty()) transport_->Pump(*sink_);
    // After the transport's turn, so a reply that completed in this pump is kept even if its time
    // has just run out.
    CheckTimeouts();
    // Ended transfers leave before user code runs. The requests stay alive through delivering_,
    // where EndLater listed them.
    std::erase_if(inFlight_, [](const InFlight& f) { return f.request->pendingEnd_.has_value(); });
    Deliver();
    pumping_ = false;
}

void HttpClient::Start(const HttpRequestPtr& request) {
    HttpRequest& r = *request;
    r.state_ = HttpRequestState::Processing;
    if (r.localFile_) {
        ReadLocalFile(r);
        return;
    }
    HttpTransfer t;
    // Each transfer gets a new number, so a late report for an ended one finds no match in
    // FindInFlight.
    t.id = nextTransfer_++;
    t.method = r.method_;
    t.url = r.url_;
    t.bodyKind = r.bodyKind_;
    t.connectTimeout = r.connectTimeout_;
    t.allowPlainHttp = allowPlainHttp_;
    // A form goes out URL-encoded unless it has file parts or a value with more characters than
    // kMultipartValueLength; one such value turns the whole form into multipart. A value of
    // exactly that length does not.
    if (r.bodyKind_ == HttpBodyKind::UrlEncoded) {
        const bool multipart = !r.parts_.empty() || std::any_of(r.fields_.begin(), r.fields_.end(), [](const HttpField& f) {
            return CountCharacters(f.value) > HttpRequest::kMultipartValueLength;
        });
        t.bodyKind = multipart ? HttpBodyKind::Multipart : HttpBodyKind::UrlEncoded;
    }
    const bool form = t.bodyKind == HttpBodyKind::UrlEncoded || t.bodyKind == HttpBodyKind::Multipart;
    for (const auto& h : r.requestHeaders_) {
        // The encoding chosen above decides the type of a form, and multipart needs the boundary
        // the transport makes, so the caller's own Content-Type is left out. With a raw body it is
        // kept.
        if (form && SameName(h.name, "Content-Type")) continue;
        t.headers.push_back(h);
    }
    if (t.bodyKind == HttpBodyKind::UrlEncoded) t.headers.push_back({"Content-Type", "application/x-www-form-urlencoded"});
    if (r.range_) {
        // Both ends are inclusive: 100 and 199 give "bytes=100-199", which is 100 bytes. Without a
        // second value "bytes=100-" asks for everything from there on.
        t.headers.push_back({"Range", r.range_->second ? fmt::format("bytes={}-{}", r.range_->first, *r.range_->second)
                                                       : fmt::format("bytes={}-", r.range_->first)});
    }
    switch (t.bodyKind) {
        case HttpBodyKind::Raw: t.body = r.rawBody_; break;
        case HttpBodyKind::UrlEncoded:
            t.body = UrlEncodeForm(r.fields_);
            t.fields = r.fields_;
            break;
        case HttpBodyKind::Multipart:
            t.fields = r.fields_;
            t.parts = r.parts_;
            break;
        case HttpBodyKind::None: break;
    }
    r.transfer_ = t.id;
    // The clock is read before the transport starts, so its set-up time counts against the connect
    // limit.
    inFlight_.push_back({request, transport_->Now(), std::nullopt});
    transport_->Start(t);
}

// Reads the whole file during Pump and leaves the request as a successful reply would: status 200,
// a known length and a pending end. It never enters inFlight_, so neither time limit applies.
void HttpClient::ReadLocalFile(HttpRequest& r) {
    namespace fs = std::filesystem;
    std::error_code ec;
    const fs::path path(r.url_);
    const auto status = fs::status(path, ec);
    if (ec || !fs::exists(status)) {
        EndLater(r, HttpRequestState::Error, "no such file: " + r.url_);
        return;
    }
    if (!fs::is_regular_file(status)) {
        EndLater(r, HttpRequestState::Error, "not a regular file: " + r.url_);
        return;
    }
    const auto size = fs::file_size(path, ec);
    if (ec) {
        EndLater(r, HttpRequestState::Error, "could not read " + r.url_);
        return;
    }
    // Checked before the buffer is allocated, so an oversized file costs no memory.
    if (size > r.maxBodySize_) {
        EndLater(r, HttpRequestState::Error, TooLarge(r.maxBodySize_));
        return;
    }
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(size));
    std::ifstream in(path, std::ios::binary);
    // A file that shrank since its size was taken gives a short read, which counts as a failure.
    // An empty file reads zero bytes and succeeds.
    if (!in || !in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()))) {
        EndLater(r, HttpRequestState::Error, "could not read " + r.url_);
        return;
    }
    r.status_ = 200;
    r.statusMessage_ = "OK";
    r.expected_ = static_cast<std::int64_t>(bytes.size());
    if (Accept(r, bytes)) EndLater(r, HttpRequestState::Finished, std::nullopt);
}

// Two limits follow each other: connectTimeout_ runs from the start until a connection, then
// timeout_ from that connection to the end of the reply. Started at 100 with a connect limit of
// 20, a request still unconnected ends at 120.
void HttpClient::CheckTimeouts() {
    const double now = transport_->Now();
    for (auto& f : inFlight_) {
        HttpRequest& r = *f.request;
        if (r.pendingEnd_) continue;
        if (!f.connectedAt && now - f.startedAt >= r.connectTimeout_) {
            transport_->Cancel(r.transfer_);
            EndLater(r, HttpRequestState::ConnectionTimedOut, "no connection within " + Seconds(r.connectTimeout_) + " s");
        } else if (f.connectedAt && now - *f.connectedAt >= r.timeout_) {
            transport_->Cancel(r.transfer_);
            EndLater(r, HttpRequestState::TimedOut, "no complete reply within " + Seconds(r.timeout_) + " s of connecting");
        }
    }
}

// The pointer is good only until inFlight_ changes.
HttpClient::InFlight* HttpClient::FindInFlight(HttpTransferId id) {
    for (auto& f : inFlight_)
        if (f.request->transfer_ == id) return &f;
    return nullptr;
}

// Takes one piece of body and returns false when the transfer should stop. The limit covers the
// total, delivered fragments included: with a limit of 10 and 8 received, 2 more bytes pass and 3
// end the request.
bool HttpClient::Accept(HttpRequest& r, std::span<const std::uint8_t> bytes) {
    if (r.received_ + bytes.size() > r.maxBodySize_) {
        EndLater(r, HttpRequestState::Error, TooLarge(r.maxBodySize_));
        return false;
    }
    r.received_ += bytes.size();
    if (bytes.empty()) return true;
    // With a fragment handler the bytes go to it alone and body_ stays empty. They are copied in
    // both cases because the span is the transport's buffer.
    if (r.onFragment_) {
        r.pendingFragments_.emplace_back(bytes.begin(), bytes.end());
        List(r);
    } else {
        r.body_.insert(r.body_.end(), bytes.begin(), bytes.end());
    }
    return true;
}

void HttpClient::EndLater(HttpRequest& r, HttpRequestState state, std::optional<std::string> error) {
    // A failed request keeps no partial body, and fragments not yet delivered are dropped. A
    // finished one keeps them, and Deliver hands them out before the done callback.
    if (state != HttpRequestState::Finished) {
        r.body_.clear();
        r.pendingFragments_.clear();
    }
    r.pendingEnd_ = HttpRequest::End{state, std::move(error)};
    List(r);
}

void HttpClient::List(HttpRequest& r) {
    // Several fragments and an end in one pump still make one entry, so Deliver handles them
    // together and in order.
    if (r.listed_) return;
    r.listed_ = true;
    delivering_.push_back(r.shared_from_this());
}

void HttpClient::Deliver() {
    // Taken out of the member first, because callbacks may list requests again; those wait for the
    // next pump. The batch's shared pointers keep each request alive while its callbacks run.
    auto batch = std::move(delivering_);
    delivering_.clear();
    for (auto& request : batch) {
        HttpRequest& r = *request;
        // Cleared before the callbacks, so that new results or an abort from inside one can list
        // the request again.
        r.listed_ = false;
        auto fragments = std::move(r.pendingFragments_);
        r.pendingFragments_.clear();
        for (auto& fragment : fragments) {
            if (r.isDone()) break;  // aborted by an earlier fragment's callback
            r.onFragment_.Invoke(std::span<const std::uint8_t>(fragment));
        }
        // Only now does the public state change, after the last fragment. An abort by a fragment's
        // callback has already set the state and wins.
        if (r.pendingEnd_ && !r.isDone()) {
            r.state_ = r.pendingEnd_->state;
            r.error_ = std::move(r.pendingEnd_->error);
            r.pendingEnd_.reset();
        }
        if (r.isDone() && !r.doneCalled_) {
            // Set before the callback runs, so a request that was listed a second time does not
            // get it twice.
            r.doneCalled_ = true;
            r.client_ = nullptr;
            r.onFragment_.Reset();
            // The handler is moved to a local and leaves the request before it runs, so anything
            // it captured, perhaps the request itself, is not kept alive by the request
            // afterwards.
            auto done = std::move(r.onDone_);
            r.onDone_.Reset();
            done.Invoke(r);
        }
    }
}

}  // namespace engine
