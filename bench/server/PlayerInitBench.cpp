// The local server under load: "player/init" (session lookup, the player, the switches, the
// reply enciphered) over keep-alive connections from several client threads at once, against the
// seeded database. Each client enciphers its request and deciphers the reply, as the game does;
// latency is the whole exchange as the client sees it.
#include <benchmark/benchmark.h>

#include <httplib.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "engine/json/JsonText.h"
#include "engine/log/Log.h"
#include "protocol/Endpoints.h"
#include "protocol/ErrorTable.h"
#include "protocol/Messages.h"
#include "protocol/ProtocolSettings.h"
#include "protocol/Wire.h"
#include "server/GameServer.h"
#include "support/TempDir.h"

namespace {

// BenchServer starts one server on first use and keeps a list of sessions, one per client number,
// which later runs reuse. BM_PlayerInit signs in all the clients it needs, then in each iteration
// starts one thread per client, lets each send its requests one after another, and joins them.
// Threads write to slots of their own, which are merged after the join; the merged latencies are
// sorted at the end for the percentiles.
struct Session {
    std::string token, key;
    std::int64_t player = 0;
};

// One seeded server for the whole run, and a signed-in player for each client thread.
class BenchServer {
public:
    // Built on the first call, so the cost of starting and seeding falls outside the timed loop.
    static BenchServer& Get() {
        static BenchServer server;
        return server;
    }

    int port() const { return server_->port(); }

    // Signs in clients until the number asked for exists: with one session stored, asking for 3
    // adds clients 1, 2 and 3. Adding may move the vector's elements, which invalidates references
    // returned earlier, and nothing here locks. Sessions must therefore be created before the
    // threads start.
    const Session& SessionFor(int client) {
        while (static_cast<int>(sessions_.size()) <= client) sessions_.push_back(SignIn(static_cast<int>(sessions_.size())));
        return sessions_[static_cast<std::size_t>(client)];
    }

private:
    BenchServer() {
        // One information line per request would measure the terminal.
        engine::Logger::Instance().SetEnabled(false);
        server::ServerConfig config;
        // Port 0 lets the system choose a free port, so clients ask port() for the real number
        // once the server has started.
        config.port = 0;
        config.dataDir = dir_ / "data";
        config.seed = true;
        std::string why;
        server_ = server::GameServer::Open(std::move(config), why);
        if (!server_ || !server_->Start(why)) {
            std::fprintf(stderr, "the benchmark's server did not start: %s\n", why.c_str());
            // No run can go on without the server, and a constructor has no benchmark state to
            // report the failure to.
            std::abort();
        }
    }

    // Takes two steps: the publisher sign-in yields a user id and token, and the login exchanges
    // those for the session's own token, key and player id. The client number in the install name
    // gives each client a different one.
    Session SignIn(int client) {
        httplib::Client http("127.0.0.1", server_->port());
        protocol::PublisherSignInRequest request{"", std::string(protocol::age::kGuest), "desktop", "joinery",
                                                 "bench-install-" + std::to_string(client)};
        auto answer = http.Post("/" + std::string(protocol::paths::kPublisherSignIn),
                                engine::WriteJson(engine::ToJson(request)), "application/json");
        auto signIn = engine::ParseJson(answer ? answer->body : "", "bench");
        protocol::LoginRequest login;
        login.userId = (*signIn)["userId"];
        login.game = "joinery";
        login.token = (*signIn)["token"];
        // The session key only arrives in the login reply, so both directions of this exchange use
        // the default key; later requests use the session's.
        const std::string fixedKey(protocol::ProtocolSettings::kDefaultRequestKey);
        auto reply = http.Post("/" + std::string(protocol::paths::kLogin),
                               httplib::Params{{std::string(protocol::kBodyField), *protocol::EncipherJson(login.ToJson(), fixedKey)}});
        auto opened = protocol::DecipherJson(reply->body, fixedKey);
        return {opened.json["data"]["token"], opened.json["data"]["key"], opened.json["user"]["id"]};
    }

    // Declared before the server so that the directory outlives it.
    testing_support::TempDir dir_{"joinery-server-bench"};
    std::unique_ptr<server::GameServer> server_;
    std::vector<Session> sessions_;
};

// Takes the nearest sample without interpolating, and needs ascending input. For 1200 samples and
// p = 0.99, 0.99 * 1199 + 0.5 is 1187.51, so index 1187 is returned. An empty list gives 0.
double Percentile(const std::vector<double>& sorted, double p) {
    if (sorted.empty()) return 0;
    const auto index = static_cast<std::size_t>(p * static_cast<double>(sorted.size() - 1) + 0.5);
    return sorted[std::min(index, sorted.size() - 1)];
}

void BM_PlayerInit(benchmark::State& state) {
    const int clients = static_cast<int>(state.range(0));
    constexpr int kRequestsPerClient = 400;
    BenchServer& bench = BenchServer::Get();
    // With every session in place, the threads' own calls to SessionFor only read the list.
    for (int c = 0; c < clients; ++c) bench.SessionFor(c);

    std::vector<double> latencies;  // microseconds
    double seconds = 0;
    std::int64_t failures = 0;
    for (auto _ : state) {
        // One slot per client, sized before the threads start, so no thread touches another's
        // element and no lock is needed.
        std::vector<std::vector<double>> perClient(static_cast<std::size_t>(clients));
        std::vector<std::int64_t> failed(static_cast<std::size_t>(clients), 0);
        const auto start = std::chrono::steady_clock::now();
        std::vector<std::thread> threads;
        for (int c = 0; c < clients; ++c)
            threads.emplace_back([&, c] {
                const Session& s = bench.SessionFor(c);
                httplib::Client http("127.0.0.1", bench.port());
                http.set_keep_alive(true);
                http.set_tcp_nodelay(true);
                const httplib::Headers headers = {{std::string(protocol::kTokenHeader), s.token}};
                auto& mine = perClient[static_cast<std::size_t>(c)];
                // Keeps the vector from growing in the middle of a run, which would add
                // allocations between requests.
                mine.reserve(kRequestsPerClient);
                for (int r = 0; r < kRequestsPerClient; ++r) {
                    // The clock starts before the request is enciphered and is read again after
                    // the reply has been deciphered.
                    const auto begin = std::chrono::steady_clock::now();
                    auto field = protocol::EncipherJson({{"uid", s.player}}, s.key);
                    auto result = http.Post("/" + std::string(protocol::paths::kPlayerInit), headers,
                                            httplib::Params{{std::string(protocol::kBodyField), *field}});
                    // The checks stop at the first that fails, so a reply is deciphered only when
                    // one came back with the success code.
                    const bool ok = result && result->get_header_value(std::string(protocol::kErrcodeHeader)) ==
                                                  protocol::codes::kSuccess &&
                                    protocol::DecipherJson(result->body, s.key).ok();
                    // Failed exchanges are recorded too, so the sample count stays at clients
                    // times 400 per iteration: 4 clients over 3 iterations give 4800.
                    mine.push_back(std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - begin).count());
                    if (!ok) ++failed[static_cast<std::size_t>(c)];
                }
            });
        for (auto& t : threads) t.join();
        // Taken before the merging below, so req_per_s leaves that out, while the benchmark's own
        // time includes it. Starting the threads and opening their connections count in both.
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        for (auto& l : perClient) latencies.insert(latencies.end(), l.begin(), l.end());
        for (auto f : failed) failures += f;
    }
    std::sort(latencies.begin(), latencies.end());
    state.SetItemsProcessed(static_cast<std::int64_t>(latencies.size()));
    state.counters["req_per_s"] = seconds > 0 ? static_cast<double>(latencies.size()) / seconds : 0;
    state.counters["p50_us"] = Percentile(latencies, 0.50);
    state.counters["p95_us"] = Percentile(latencies, 0.95);
    state.counters["p99_us"] = Percentile(latencies, 0.99);
    state.counters["failed"] = static_cast<double>(failures);
}
// Wall-clock time is used because the requests run on other threads while this one waits in join,
// so its CPU time would say little.
BENCHMARK(BM_PlayerInit)->Arg(1)->Arg(4)->Arg(8)->Iterations(3)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace
