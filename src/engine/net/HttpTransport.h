#pragma once
// What moves the bytes of remote requests, behind the client. The client checks and prepares
// each request (URL rules, headers, the form's encoding), keeps the time-outs and the body limit,
// and turns what the transport reports into request states and callbacks. The engine's transport
// is libcurl's (CurlHttpTransport); tests of the code above install a scripted one.
//
// A transport reports only from inside its Pump, through the sink, and for each transfer in this
// order: Connected (at most once per connection), Response once (the final response's status line
// and headers; redirects it follows are its own business), Data any number of times, then exactly
// one of Completed or Failed. A sink call that returns false means "stop": the transport drops the
// transfer and reports nothing more about it. Nothing is reported about a cancelled transfer.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/net/HttpRequest.h"

namespace engine {

// A request as the client hands it over.
struct HttpTransfer {
    HttpTransferId id = 0;
    HttpMethod method = HttpMethod::Get;
    std::string url;
    // Everything to send, in order: the caller's, then Content-Type (not for multipart, whose
    // boundary the transport writes) and Range.
    std::vector<HttpHeader> headers;
    HttpBodyKind bodyKind = HttpBodyKind::None;
    std::string body;                // Raw: as given; UrlEncoded: the encoded fields
    std::vector<HttpField> fields;   // UrlEncoded and Multipart: the text fields
    std::vector<HttpFilePart> parts; // Multipart: the binary parts
    double connectTimeout = HttpRequest::kDefaultConnectTimeout;
    // The client's plain-HTTP rule, for redirects (see RefuseRemoteUrl).
    bool allowPlainHttp = false;

    // The first value of a header to send, by name in any case.
    std::optional<std::string> Header(std::string_view name) const;
};

class HttpTransportSink {
public:
    virtual ~HttpTransportSink() = default;
    virtual void Connected(HttpTransferId id) = 0;
    virtual bool Response(HttpTransferId id, int status, std::string reason, std::vector<HttpHeader> headers) = 0;
    virtual bool Data(HttpTransferId id, std::span<const std::uint8_t> bytes) = 0;
    virtual void Completed(HttpTransferId id) = 0;
    // `state` is Error, ConnectionTimedOut or TimedOut.
    virtual void Failed(HttpTransferId id, HttpRequestState state, std::string message) = 0;
};

class HttpTransport {
public:
    virtual ~HttpTransport() = default;
    // Seconds on the clock the client measures time-outs by (the transport's own: wall time for
    // curl, the loop's for a scripted one).
    virtual double Now() const = 0;
    // Takes a copy of what it needs; the transfer begins moving at the next Pump.
    virtual void Start(const HttpTransfer& transfer) = 0;
    virtual void Cancel(HttpTransferId id) = 0;
    // Called once per frame by the client while it has transfers in flight; never re-entered.
    virtual void Pump(HttpTransportSink& sink) = 0;
};

}  // namespace engine
