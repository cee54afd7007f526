#pragma once
// One HTTP request and, once it has ended, its reply. Made by a factory below, set up, handed to
// an HttpClient, then polled or called back; everything about it changes on the main thread,
// while the client is pumped by the player loop (once per frame).
//
//   auto request = HttpRequest::PostForm("https://game.example/api/login");
//   request->AddField("name", name).SetHeader("X-Client", "1");
//   request->OnDone(*this, [](HttpRequest& r) {
//       if (r.state() == HttpRequestState::Finished && IsSuccessStatus(r.status())) Apply(r.text());
//   });
//   HttpClient::Current()->Send(request);
//
// States: Initial until sent; Queued once the client has it; Processing from the pump that
// starts its transfer; then one end state:
//   Finished            a response arrived, whatever its status: IsSuccessStatus(status()) says
//                       whether it is one the caller wanted
//   Error               no usable response: a refused request, a failed transfer (curl's message,
//                       "Couldn't connect to server" for a refused connection), a missing local file,
//                       a reply past the body limit; error() says which
//   Aborted             Abort() was called, or the client went away first
//   ConnectionTimedOut  no connection within connectTimeout() of the transfer's start
//   TimedOut            connected, but the reply had not ended timeout() seconds after connecting
//
// Callbacks run only in a pump of the client (never inside Send or Abort) and only while their
// owner lives: the fragments first, in order, then the done callback once, after the request has
// reached its end state. Once it has ended the request lets go of both, so a callback may keep the
// request itself without keeping it alive for ever.
//
// A request is sent once. Its set-up (headers, fields, range, limits) is read when it is sent;
// changing it afterwards logs a warning and changes nothing.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Object.h"
#include "engine/core/OwnedSlot.h"

namespace engine {

class HttpClient;
class HttpRequest;
using HttpRequestPtr = std::shared_ptr<HttpRequest>;
using HttpTransferId = std::uint64_t;

enum class HttpRequestState { Initial, Queued, Processing, Finished, Error, Aborted, ConnectionTimedOut, TimedOut };

// "Initial", "Queued", ... exactly as the enumerators are spelled.
std::string_view HttpRequestStateName(HttpRequestState state);
// Finished or one of the failures: nothing about the request changes any more.
bool IsEndState(HttpRequestState state);
// 200–299, or 304 (the cached copy is still good).
bool IsSuccessStatus(int status);

enum class HttpMethod { Get, Post };
std::string_view HttpMethodName(HttpMethod method);  // "GET", "POST"

struct HttpHeader {
    std::string name;
    std::string value;
};
struct HttpField {
    std::string name;
    std::string value;
};
// A binary part of a multipart form.
struct HttpFilePart {
    std::string field;
    std::string fileName;
    std::string contentType;
    std::vector<std::uint8_t> data;
};

// How a request's body travels.
enum class HttpBodyKind {
    None,        // GET
    Raw,         // PostRaw: the bytes as given, with their content type
    UrlEncoded,  // a form of short text fields: application/x-www-form-urlencoded
    Multipart,   // a form with a binary part or a value longer than kMultipartValueLength
};

class HttpRequest : public std::enable_shared_from_this<HttpRequest> {
    struct Token {};

public:
    // Long enough for DNS, TCP and TLS over a slow mobile link; a server that cannot be reached
    // should not keep a screen waiting much longer.
    static constexpr double kDefaultConnectTimeout = 20;
    // From the connection on; the replies the game waits for are small.
    static constexpr double kDefaultTimeout = 60;
    static constexpr std::size_t kDefaultMaxBodySize = std::size_t{32} << 20;
    // A form switches to multipart/form-data when any value has more characters (UTF-8 code
    // points) than this.
    static constexpr std::size_t kMultipartValueLength = 256;

    // A remote GET (http:// or https:// only).
    static HttpRequestPtr Get(std::string url);
    // A form POST: fields and binary parts are added to it.
    static HttpRequestPtr PostForm(std::string url);
    // A POST of `body` as it is, sent with `contentType` (a Content-Type header set on the
    // request replaces it).
    static HttpRequestPtr PostRaw(std::string url, std::string body, std::string contentType = "application/json");
    // A file of this machine, by absolute path. Never goes through the transport: it is read by
    // the client in the pump after it was sent and ends Finished with status 200 "OK", or Error
    // for a relative path (at once), a missing file or anything that is not a regular file.
    static HttpRequestPtr GetLocalFile(std::string absolutePath);

    HttpRequest(Token, HttpMethod method, std::string url, bool localFile);
    HttpRequest(const HttpRequest&) = delete;
    HttpRequest& operator=(const HttpRequest&) = delete;

    // Set-up. A header of the same name (case-insensitive) is replaced. The client writes a form's
    // Content-Type itself and replaces one set here.
    HttpRequest& SetHeader(std::string name, std::string value);
    // Form POSTs only.
    HttpRequest& AddField(std::string name, std::string value);
    HttpRequest& AddFile(std::string field, std::string fileName, std::string contentType,
                         std::vector<std::uint8_t> data);
    // Remote GETs only: "Range: bytes=from-" or "bytes=from-to" (to inclusive).
    HttpRequest& SetRange(std::uint64_t from, std::optional<std::uint64_t> to = std::nullopt);
    // Seconds, positive.
    HttpRequest& SetConnectTimeout(double seconds);
    HttpRequest& SetTimeout(double seconds);
    // A reply with more body bytes than this (by its Content-Length, or as it arrives) ends in
    // Error, its body discarded. It counts streamed fragments too.
    HttpRequest& SetMaxBodySize(std::size_t bytes);

    // Each received piece of the body, in order, while the owner lives. With a fragment callback
    // set, the body goes to it and body() stays empty. May be set until the request has ended.
    HttpRequest& OnFragment(OwnerToken owner, std::function<void(std::span<const std::uint8_t>)> fragment);
    HttpRequest& OnDone(OwnerToken owner, std::function<void(HttpRequest&)> done);

    // Ends the request in Aborted at once: its transfer is dropped, and so are fragments not yet
    // delivered and the body. The done callback still runs, from a pump (never inside Abort).
    // Before Send: Aborted, and nothing calls back. An ended request stays as it is.
    void Abort();

    HttpMethod method() const { return method_; }
    // The URL, or the path of a local file.
    const std::string& url() const { return url_; }
    bool isLocalFile() const { return localFile_; }
    double connectTimeout() const { return connectTimeout_; }
    double timeout() const { return timeout_; }
    std::size_t maxBodySize() const { return maxBodySize_; }

    HttpRequestState state() const { return state_; }
    bool isDone() const { return IsEndState(state_); }
    // Why the request did not finish (a refusal's reason, curl's message, the time-out), or none.
    const std::optional<std::string>& error() const { return error_; }

    // 0 until a response's headers arrived.
    int status() const { return status_; }
    // The reason phrase ("Not Found"); empty when the server sent none (HTTP/2).
    const std::string& statusMessage() const { return statusMessage_; }
    // The final response's headers in the order received (not those of redirects followed).
    const std::vector<HttpHeader>& responseHeaders() const { return responseHeaders_; }
    // The first value of a header, by name in any case.
    std::optional<std::string> ResponseHeader(std::string_view name) const;
    const std::vector<std::uint8_t>& body() const { return body_; }
    // The body as text (no check of its encoding); valid while the request lives.
    std::string_view text() const {
        return {reinterpret_cast<const char*>(body_.data()), body_.size()};
    }

    // Body bytes received so far (streamed ones included), and how many the response announced
    // (-1 when it did not say).
    std::uint64_t receivedBytes() const { return received_; }
    std::int64_t expectedBytes() const { return expected_; }
    // 0..1 by those two; 1 once ended, 0 while the size is unknown.
    float progress() const;

private:
    friend class HttpClient;
    bool Configurable(std::string_view what) const;

    struct End {
        HttpRequestState state;
        std::optional<std::string> error;
    };

    HttpMethod method_;
    std::string url_;
    bool localFile_;
    HttpBodyKind bodyKind_;
    std::vector<HttpHeader> requestHeaders_;
    std::string rawBody_;
    std::vector<HttpField> fields_;
    std::vector<HttpFilePart> parts_;
    std::optional<std::pair<std::uint64_t, std::optional<std::uint64_t>>> range_;
    double connectTimeout_ = kDefaultConnectTimeout;
    double timeout_ = kDefaultTimeout;
    std::size_t maxBodySize_ = kDefaultMaxBodySize;
    OwnedSlot<void(std::span<const std::uint8_t>)> onFragment_;
    OwnedSlot<void(HttpRequest&)> onDone_;

    HttpRequestState state_ = HttpRequestState::Initial;
    std::optional<std::string> error_;
    int status_ = 0;
    std::string statusMessage_;
    std::vector<HttpHeader> responseHeaders_;
    std::vector<std::uint8_t> body_;
    std::uint64_t received_ = 0;
    std::int64_t expected_ = -1;

    // Kept by the client while the request is its own.
    HttpClient* client_ = nullptr;
    HttpTransferId transfer_ = 0;
    std::vector<std::vector<std::uint8_t>> pendingFragments_;
    std::optional<End> pendingEnd_;  // reported by the transport, applied when delivered
    bool listed_ = false;  // waits in the client's delivery list
    bool doneCalled_ = false;
};

}  // namespace engine
