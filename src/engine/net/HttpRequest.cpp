/*
 * Builds HTTP requests and guards their set-up until a client takes them over. The factories fix
 * the method, the body kind and whether the URL is a local path; the setters test these before
 * storing a value and return the request even when they refuse, so a chain carries on past a
 * rejected call. Reply fields are only read here, being filled through HttpClient's friend access.
 * The one state change made here is an Abort while no client holds the request.
 */
#include "engine/net/HttpRequest.h"

#include <cmath>

#include "engine/log/Log.h"
#include "engine/net/HttpClient.h"
#include "engine/net/HttpTransport.h"

namespace engine {
namespace {

// Folds ASCII A to Z only, so the result does not depend on the locale and other bytes must match
// exactly. The length test comes first because the loop indexes b by a's length.
bool SameName(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
        if (lower(a[i]) != lower(b[i])) return false;
    }
    return true;
}

// The value is copied out, so it outlives the list. A header present with an empty value gives an
// empty string, not nullopt.
template <class Headers>
std::optional<std::string> FirstValue(const Headers& headers, std::string_view name) {
    for (const auto& h : headers)
        if (SameName(h.name, name)) return h.value;
    return std::nullopt;
}

}  // namespace

std::string_view HttpRequestStateName(HttpRequestState state) {
    switch (state) {
        case HttpRequestState::Initial: return "Initial";
        case HttpRequestState::Queued: return "Queued";
        case HttpRequestState::Processing: return "Processing";
        case HttpRequestState::Finished: return "Finished";
        case HttpRequestState::Error: return "Error";
        case HttpRequestState::Aborted: return "Aborted";
        case HttpRequestState::ConnectionTimedOut: return "ConnectionTimedOut";
        case HttpRequestState::TimedOut: return "TimedOut";
    }
    // Reached only by a value outside the enumerators, such as a cast integer. With no default
    // case, compilers can warn when a new state is missing from the switch.
    return "?";
}

// Lists the states that are not ends, so a state added to the enum counts as an end unless it is
// excluded here. Abort, progress and the callback setters depend on this through isDone.
bool IsEndState(HttpRequestState state) {
    return state != HttpRequestState::Initial && state != HttpRequestState::Queued &&
           state != HttpRequestState::Processing;
}

bool IsSuccessStatus(int status) { return (status >= 200 && status <= 299) || status == 304; }

std::string_view HttpMethodName(HttpMethod method) { return method == HttpMethod::Post ? "POST" : "GET"; }

std::optional<std::string> HttpTransfer::Header(std::string_view name) const { return FirstValue(headers, name); }

HttpRequestPtr HttpRequest::Get(std::string url) {
    return std::make_shared<HttpRequest>(Token{}, HttpMethod::Get, std::move(url), false);
}

HttpRequestPtr HttpRequest::PostForm(std::string url) {
    auto request = std::make_shared<HttpRequest>(Token{}, HttpMethod::Post, std::move(url), false);
    request->bodyKind_ = HttpBodyKind::UrlEncoded;  // or multipart, decided when sent
    return request;
}

HttpRequestPtr HttpRequest::PostRaw(std::string url, std::string body, std::string contentType) {
    auto request = std::make_shared<HttpRequest>(Token{}, HttpMethod::Post, std::move(url), false);
    request->bodyKind_ = HttpBodyKind::Raw;
    request->rawBody_ = std::move(body);
    // Stored like any other header, so a later SetHeader finds it in any case and overwrites it.
    // The request is still Initial here, so the set-up check passes.
    request->SetHeader("Content-Type", std::move(contentType));
    return request;
}

HttpRequestPtr HttpRequest::GetLocalFile(std::string absolutePath) {
    return std::make_shared<HttpRequest>(Token{}, HttpMethod::Get, std::move(absolutePath), true);
}

// Public because std::make_shared has to reach it; the unused Token, a type private to the class,
// steers callers to the factories, which hand out shared ownership as enable_shared_from_this
// needs.
HttpRequest::HttpRequest(Token, HttpMethod method, std::string url, bool localFile)
    : method_(method), url_(std::move(url)), localFile_(localFile), bodyKind_(HttpBodyKind::None) {}

// An Abort before sending also leaves Initial, so an aborted request refuses set-up as a sent one
// does.
bool HttpRequest::Configurable(std::string_view what) const {
    if (state_ == HttpRequestState::Initial) return true;
    Logf(LogLevel::Warning, "[HttpRequest.{}] the request was sent already; nothing changed", what);
    return false;
}

HttpRequest& HttpRequest::SetHeader(std::string name, std::string value) {
    if (!Configurable("SetHeader")) return *this;
    for (auto& h : requestHeaders_) {
        if (SameName(h.name, name)) {
            // The names are compared before this move, and the return keeps the emptied strings
            // from reaching push_back below. The entry keeps its place in the list but takes the
            // new spelling of the name.
            h = {std::move(name), std::move(value)};
            return *this;
        }
    }
    requestHeaders_.push_back({std::move(name), std::move(value)});
    return *this;
}

HttpRequest& HttpRequest::AddField(std::string name, std::string value) {
    if (!Configurable("AddField")) return *this;
    if (localFile_ || method_ != HttpMethod::Post || bodyKind_ == HttpBodyKind::Raw) {
        LogWarning("[HttpRequest.AddField] only a form POST has fields; nothing added");
        return *this;
    }
    // Duplicates are kept: adding "tag" twice stores two fields, in call order.
    fields_.push_back({std::move(name), std::move(value)});
    return *this;
}

HttpRequest& HttpRequest::AddFile(std::string field, std::string fileName, std::string contentType,
                                  std::vector<std::uint8_t> data) {
    if (!Configurable("AddFile")) return *this;
    if (localFile_ || method_ != HttpMethod::Post || bodyKind_ == HttpBodyKind::Raw) {
        LogWarning("[HttpRequest.AddFile] only a form POST has parts; nothing added");
        return *this;
    }
    parts_.push_back({std::move(field), std::move(fileName), std::move(contentType), std::move(data)});
    return *this;
}

HttpRequest& HttpRequest::SetRange(std::uint64_t from, std::optional<std::uint64_t> to) {
    if (!Configurable("SetRange")) return *this;
    if (localFile_ || method_ != HttpMethod::Get) {
        LogWarning("[HttpRequest.SetRange] only a remote GET takes a range; nothing set");
        return *this;
    }
    // Equal ends pass because the end is inclusive: 5 to 5 asks for one byte. A second valid call
    // replaces the earlier range.
    if (to && *to < from) {
        LogWarning("[HttpRequest.SetRange] the range ends before it begins; nothing set");
        return *this;
    }
    range_.emplace(from, to);
    return *this;
}

HttpRequest& HttpRequest::SetConnectTimeout(double seconds) {
    if (!Configurable("SetConnectTimeout")) return *this;
    // The negated comparison also refuses NaN, for which seconds > 0 is false; isfinite then rules
    // out infinity.
    if (!(seconds > 0) || !std::isfinite(seconds)) {
        LogWarning("[HttpRequest.SetConnectTimeout] a time-out must be positive; nothing set");
        return *this;
    }
    connectTimeout_ = seconds;
    return *this;
}

HttpRequest& HttpRequest::SetTimeout(double seconds) {
    if (!Configurable("SetTimeout")) return *this;
    if (!(seconds > 0) || !std::isfinite(seconds)) {
        LogWarning("[HttpRequest.SetTimeout] a time-out must be positive; nothing set");
        return *this;
    }
    timeout_ = seconds;
    return *this;
}

HttpRequest& HttpRequest::SetMaxBodySize(std::size_t bytes) {
    if (Configurable("SetMaxBodySize")) maxBodySize_ = bytes;
    return *this;
}

HttpRequest& HttpRequest::OnFragment(OwnerToken owner, std::function<void(std::span<const std::uint8_t>)> fragment) {
    // Tests for an end rather than for Initial, so a callback can still be set or replaced while
    // the request is queued or in flight.
    if (isDone()) {
        LogWarning("[HttpRequest.OnFragment] the request has ended; the callback is dropped");
        return *this;
    }
    onFragment_ = {std::move(owner), std::move(fragment)};
    return *this;
}

HttpRequest& HttpRequest::OnDone(OwnerToken owner, std::function<void(HttpRequest&)> done) {
    if (isDone()) {
        LogWarning("[HttpRequest.OnDone] the request has ended; the callback is dropped");
        return *this;
    }
    onDone_ = {std::move(owner), std::move(done)};
    return *this;
}

void HttpRequest::Abort() {
    if (isDone()) return;
    // A client that holds the request has its own lists to keep in step, so it must do the ending.
    // Without one, the state is set here and both callbacks are released, which also breaks the
    // ownership cycle when a callback captured its own request.
    if (client_) {
        client_->Abort(*this);
        return;
    }
    state_ = HttpRequestState::Aborted;
    onFragment_.Reset();
    onDone_.Reset();
}

std::optional<std::string> HttpRequest::ResponseHeader(std::string_view name) const {
    return FirstValue(responseHeaders_, name);
}

float HttpRequest::progress() const {
    if (isDone()) return 1;
    // Covers both the unknown size, -1, and an announced size of 0, which would otherwise divide
    // by zero.
    if (expected_ <= 0) return 0;
    const double p = static_cast<double>(received_) / static_cast<double>(expected_);
    // 512 of 2048 bytes gives 0.25; if more arrives than was announced, the result stays at 1.
    return static_cast<float>(p > 1 ? 1 : p);
}

}  // namespace engine
