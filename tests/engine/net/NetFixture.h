#pragma once
// The HTTP client's fixtures: an app context (its loop pumps the client), and for the tests
// that go over a socket a cpp-httplib server of the test's own on 127.0.0.1, on a port the system
// chose. The server runs on its own threads (the test's, not the game's): its handlers record
// what they were sent under a lock, and a handler that must not answer yet waits on a gate that
// the test opens, or that opens when the server goes.
#include <gtest/gtest.h>
#include <httplib.h>

#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <fmt/format.h>

#include "engine/net/HttpClient.h"
#include "engine/net/HttpRequest.h"
#include "support/AppFixture.h"

namespace net_test {

// What a handler saw of one request.
struct Received {
    std::string method;
    std::string path;
    std::multimap<std::string, std::string, httplib::detail::ci> headers;
    std::string body;
    std::multimap<std::string, std::string> params;  // URL-encoded form fields (and the query)
    httplib::MultipartFormDataMap files;             // multipart parts, text fields included

    std::string Header(const std::string& name) const {
        auto it = headers.find(name);
        return it == headers.end() ? std::string() : it->second;
    }
};

class LocalServer {
public:
    LocalServer() {
        server.set_keep_alive_timeout(1);
        port_ = server.bind_to_any_port("127.0.0.1");
        if (port_ < 0) ADD_FAILURE() << "the test server could not bind a port of 127.0.0.1";
        thread_ = std::thread([this] { server.listen_after_bind(); });
        // stop() does nothing to a server whose thread has not begun listening, which would then
        // listen for ever: the server is only handed to the test once it runs.
        const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!server.is_running() && std::chrono::steady_clock::now() < limit)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ~LocalServer() {
        OpenGate();
        server.stop();
        thread_.join();
    }
    LocalServer(const LocalServer&) = delete;
    LocalServer& operator=(const LocalServer&) = delete;

    int port() const { return port_; }
    std::string Url(std::string_view path) const { return fmt::format("http://127.0.0.1:{}{}", port_, path); }

    // For handlers: keeps what the request carried.
    void Record(const httplib::Request& req) {
        Received r;
        r.method = req.method;
        r.path = req.path;
        for (const auto& [k, v] : req.headers) r.headers.emplace(k, v);
        r.body = req.body;
        for (const auto& [k, v] : req.params) r.params.emplace(k, v);
        r.files = req.files;
        std::lock_guard lock(mutex_);
        received_.push_back(std::move(r));
        changed_.notify_all();
    }
    std::vector<Received> received() const {
        std::lock_guard lock(mutex_);
        return received_;
    }
    Received Last() const {
        std::lock_guard lock(mutex_);
        return received_.empty() ? Received{} : received_.back();
    }
    std::size_t count() const {
        std::lock_guard lock(mutex_);
        return received_.size();
    }

    // For handlers: waits until the gate opens, at most `limit` (a bound, so that a broken test
    // cannot hang the server).
    void WaitAtGate(std::chrono::milliseconds limit = std::chrono::seconds(10)) {
        std::unique_lock lock(mutex_);
        changed_.wait_for(lock, limit, [this] { return gateOpen_; });
    }
    void OpenGate() {
        std::lock_guard lock(mutex_);
        gateOpen_ = true;
        changed_.notify_all();
    }

    httplib::Server server;

private:
    int port_ = -1;
    std::thread thread_;
    mutable std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<Received> received_;
    bool gateOpen_ = false;
};

class HttpFixture : public testing_support::AppFixture {
protected:
    HttpFixture() : AppFixture(NetSetup()) {}

    static testing_support::AppSetup NetSetup() {
        testing_support::AppSetup s;
        s.bundles = testing_support::AppSetup::Bundles::Empty;
        s.folderPrefix = "joinery-net";
        s.scene = "Net";  // for the owners of callbacks
        return s;
    }

    engine::HttpClient& http() { return context->http(); }

    // Frames until the request has ended and its done callback has had its pump, at most
    // `seconds` of wall time.
    bool Wait(const engine::HttpRequestPtr& request, double seconds = 10) {
        if (!WaitFor([&] { return request->isDone() && http().activeCount() == 0; }, seconds)) return false;
        Step();  // the done callback of an abort runs in the pump after it
        return true;
    }
};

// A fixture with a local server that tests add their handlers to before they send.
class ServerFixture : public HttpFixture {
protected:
    // The client's connections close before the server stops, so no server thread waits out its
    // keep-alive time.
    void TearDown() override { context.reset(); }

    LocalServer server;
};

inline std::string Text(const std::vector<std::uint8_t>& bytes) { return {bytes.begin(), bytes.end()}; }

}  // namespace net_test
