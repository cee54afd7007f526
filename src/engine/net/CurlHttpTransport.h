#pragma once
// The transport of the app: libcurl's multi interface, stepped without blocking from the client's
// pump, so every curl callback runs on the main thread (curl may resolve names on a thread of its
// own; nothing of ours runs there). Made cheaply: curl is set up when the first transfer starts.
//
// Every transfer: http and https only, redirects too (at most 5, each held to RefuseRemoteUrl
// with the client's plain-HTTP rule), certificates and host names always verified, no proxy for
// this machine's own addresses, no "Expect: 100-continue" wait on POSTs. A refused connection is
// reported as Error with curl's message; curl's own time-out before the connection was made as
// ConnectionTimedOut (the client's clock usually ends it first).
#include <memory>

#include "engine/net/HttpTransport.h"

namespace engine {

class CurlHttpTransport final : public HttpTransport {
public:
    CurlHttpTransport();
    ~CurlHttpTransport() override;

    double Now() const override;  // a steady clock, in seconds
    void Start(const HttpTransfer& transfer) override;
    void Cancel(HttpTransferId id) override;
    void Pump(HttpTransportSink& sink) override;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace engine
