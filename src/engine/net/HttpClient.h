#pragma once
// The engine's HTTP client: it takes requests (HttpRequest.h), hands remote ones to its transport
// (libcurl's multi interface in the app), reads local files itself, and delivers states, progress
// and callbacks from Pump, which the player loop runs once per frame (AttachTo), so everything
// arrives on the main thread and the client keeps no thread of its own. The app context makes one
// and installs it as current.
//
// Each pump, in order: queued requests start (Processing; a local file is read and ends), the
// transport moves bytes, transfers past their time-outs are cancelled, then fragments and done
// callbacks are delivered. A request sent during delivery starts in the next pump. With no request
// queued, in flight or waiting for its callbacks, a pump does nothing at all (the transport is
// not called).
//
// Send refuses, returning false and logging one warning, a request that is not Initial (nothing
// about it changes). It also refuses, putting the request in Error at once with the reason (its
// done callback runs in the next pump), a remote URL that RefuseRemoteUrl refuses (another scheme;
// plain http:// to a host other than this machine while allowPlainHttp() is off), a local path
// that is not absolute, and a header whose name is empty or holds a colon, or that holds a line
// break.
#include <cstddef>
#include <memory>
#include <optional>
#include <vector>

#include "engine/core/Object.h"
#include "engine/core/ScopedCurrent.h"
#include "engine/net/HttpRequest.h"
#include "engine/net/HttpTransport.h"

namespace engine {

class PlayerLoop;

class HttpClient {
public:
    explicit HttpClient(std::unique_ptr<HttpTransport> transport);
    // Requests still queued or in flight end Aborted, without callbacks.
    ~HttpClient();
    HttpClient(const HttpClient&) = delete;
    HttpClient& operator=(const HttpClient&) = delete;

    static HttpClient* Current();
    static void SetCurrent(HttpClient* client);

    // Queues the request (Queued); false when refused (see above).
    bool Send(const HttpRequestPtr& request);
    // Pumps in the loop's Update phase, every frame, while both live.
    void AttachTo(PlayerLoop& loop);
    void Pump();

    // Whether plain http:// may go to hosts other than this machine. Off by default; the game
    // turns it on in debug builds only. Read when a request is sent and for its redirects.
    void SetAllowPlainHttp(bool allow) { allowPlainHttp_ = allow; }
    bool allowPlainHttp() const { return allowPlainHttp_; }

    // Replaces the transport (tests install a scripted one); refused, with a warning, while a
    // transfer is in flight.
    bool SetTransport(std::unique_ptr<HttpTransport> transport);
    HttpTransport& transport() { return *transport_; }

    // Requests queued or in flight.
    std::size_t activeCount() const { return queued_.size() + inFlight_.size(); }

private:
    friend class HttpRequest;
    class Sink;
    struct InFlight {
        HttpRequestPtr request;
        double startedAt;
        std::optional<double> connectedAt;
    };

    void Refuse(const HttpRequestPtr& request, std::string reason);
    void Abort(HttpRequest& request);
    void Start(const HttpRequestPtr& request);
    void ReadLocalFile(HttpRequest& request);
    void CheckTimeouts();
    void Deliver();
    InFlight* FindInFlight(HttpTransferId id);
    // The body bytes a request may still take; false (and the request's end set) past its limit.
    bool Accept(HttpRequest& request, std::span<const std::uint8_t> bytes);
    void EndLater(HttpRequest& request, HttpRequestState state, std::optional<std::string> error);
    // Into the delivery list, once.
    void List(HttpRequest& request);

    std::unique_ptr<HttpTransport> transport_;
    std::unique_ptr<Sink> sink_;
    std::vector<HttpRequestPtr> queued_;
    std::vector<InFlight> inFlight_;
    std::vector<HttpRequestPtr> delivering_;  // with fragments or an end to deliver
    HttpTransferId nextTransfer_ = 1;
    bool allowPlainHttp_ = false;
    bool pumping_ = false;
    Object lifetime_;  // owns the loop system added by AttachTo
};

}  // namespace engine
