/*
 * Brings the server up in two steps and takes it down again. Open gathers what a server needs into
 * one State (data folder, error table, game tables, banned words, secret, database) and gives up
 * at the first piece that fails, with the reason in `why`. Start binds the port, builds the
 * Services the handlers share, installs the routes and runs the HTTP loop on its own thread. Stop
 * ends that loop and joins the thread. Services holds references into State, so State has to
 * outlive the running loop.
 */
#include "server/GameServer.h"

#include <atomic>
#include <fstream>
#include <memory>
#include <sstream>
#include <thread>

#include <fmt/format.h>
#include <httplib.h>

#include "engine/log/Log.h"
#include "protocol/ErrorTable.h"
#include "server/DataFolder.h"
#include "server/Database.h"
#include "server/Endpoints.h"
#include "server/ObjectStore.h"
#include "server/Seed.h"
#include "server/Tables.h"
#include "server/Tokens.h"
#include "server/Wire.h"
#include "server/Words.h"

namespace server {
namespace {

// Keep-alive connections serve this many requests before the server closes them: a game holds
// one connection for a whole session. An idle one is closed after a few seconds, which is also
// the longest a stop waits for a connected client.
constexpr std::size_t kKeepAliveRequests = 10000;
constexpr time_t kKeepAliveSeconds = 2;

// Reads the whole file, parses it, then checks it in three steps: some code has kind 0, the codes
// in kInTable are all present, and kSuccess itself has kind 0. The last check is not covered by
// the first, since the kind-0 code found there may be a different one. An unusable table thus
// stops Open, before a client could get a reply it cannot read.
std::optional<protocol::ErrorTable> LoadErrorTable(const std::string& path, std::string& why) {
    std::ifstream in(path);
    if (!in) {
        why = "cannot read the error table " + path;
        return std::nullopt;
    }
    std::stringstream text;
    text << in.rdbuf();
    std::string tableWhy;
    auto table = protocol::ErrorTable::ParseText(text.str(), tableWhy);
    if (!table) {
        why = fmt::format("the error table {} is not one: {}", path, tableWhy);
        return std::nullopt;
    }
    bool hasSuccess = false;
    for (const auto& [code, entry] : table->entries()) hasSuccess |= entry.kind == 0;
    if (!hasSuccess) {
        why = fmt::format("the error table {} has no code of kind 0, so no reply could succeed", path);
        return std::nullopt;
    }
    if (auto missing = table->Missing(protocol::codes::kInTable); !missing.empty()) {
        std::string list;
        // Joins the codes with commas: the separator is left out while the list is still empty, so
        // two missing codes read "a, b".
        for (const auto& code : missing) list += (list.empty() ? "" : ", ") + code;
        why = fmt::format("the error table {} lacks codes this server sends: {}", path, list);
        return std::nullopt;
    }
    if (!table->IsSuccess(protocol::codes::kSuccess)) {
        why = fmt::format("the error table {} does not give the success code {} kind 0", path,
                          protocol::codes::kSuccess);
        return std::nullopt;
    }
    return table;
}

}  // namespace

// The member order matters, because members are destroyed from the last to the first: `http` and
// `services` go before the database, tokens, tables and config that `services` refers to.
// `services` stays null and `port` stays -1 until Start.
struct GameServer::State {
    ServerConfig config;
    std::unique_ptr<DataFolder> folder;
    protocol::ErrorTable errors;
    GameTables tables;
    BannedWords words;
    std::unique_ptr<Database> db;
    std::unique_ptr<Tokens> tokens;
    std::unique_ptr<Services> services;
    httplib::Server http;
    std::thread listener;
    int port = -1;
};

GameServer::GameServer(std::unique_ptr<State> state) : state_(std::move(state)) {}

// Stop must come before the members go: destroying a std::thread that is still joinable ends the
// process.
GameServer::~GameServer() { Stop(); }

// The data folder is opened first, so a folder already in use is refused before its secret or
// database is touched. Each early return destroys the partly filled State, which gives back what
// was opened so far.
std::unique_ptr<GameServer> GameServer::Open(ServerConfig config, std::string& why) {
    if (!config.Check(why)) return nullptr;
    auto state = std::make_unique<State>();
    state->folder = DataFolder::Open(config.DataPath(), why);
    if (!state->folder) return nullptr;
    auto errors = LoadErrorTable(config.ErrorTablePath(), why);
    if (!errors) return nullptr;
    state->errors = std::move(*errors);
    auto tables = GameTables::Load(config.AssetsPath(), why);
    if (!tables) return nullptr;
    state->tables = std::move(*tables);
    auto words = BannedWords::Load(config.BannedWordsPath(), why);
    if (!words) return nullptr;
    state->words = std::move(*words);
    auto secret = state->folder->Secret(why);
    if (!secret) return nullptr;
    state->tokens = std::make_unique<Tokens>(std::move(*secret));
    state->db = Database::Open(state->folder->DatabasePath(), why);
    if (!state->db) return nullptr;
    // Seeding comes after the tables and the database because it needs both. A DbError is turned
    // into `why` here, so for the caller it is a failed Open like the others.
    if (config.seed) {
        try {
            const int added = SeedWorld(*state->db, state->tables, config.protocol.requestKey, config.Now());
            engine::Logf(engine::LogLevel::Info, "[GameServer] seeded world: {} new records", added);
        } catch (const DbError& e) {
            why = std::string("cannot seed the database: ") + e.what();
            return nullptr;
        }
    }
    // Moved last: the paths, the seed flag, the request key and the clock above are all read from
    // `config`, which must not be used after the move.
    state->config = std::move(config);
    return std::unique_ptr<GameServer>(new GameServer(std::move(state)));
}

bool GameServer::Start(std::string& why) {
    State& s = *state_;
    // A joinable listener means the server is running, so a second Start changes nothing and
    // reports success.
    if (s.listener.joinable()) return true;
    // The upload of a level is the largest body; every other is held to its own limit on arrival.
    s.http.set_payload_max_length(
        static_cast<std::size_t>(std::max(s.config.settings.maxBodyBytes, s.config.settings.maxUploadBytes)));
    s.http.set_keep_alive_max_count(kKeepAliveRequests);
    s.http.set_keep_alive_timeout(kKeepAliveSeconds);
    s.http.set_tcp_nodelay(true);
    // Port 0 lets the system choose, and the chosen number is kept in `port`. A fixed port that
    // cannot be bound becomes -1, so both ways of failing meet in the one test below.
    s.port = s.config.port == 0 ? s.http.bind_to_any_port(ServerConfig::kHost)
                                : (s.http.bind_to_port(ServerConfig::kHost, s.config.port) ? s.config.port : -1);
    if (s.port < 0) {
        why = fmt::format("cannot listen on {}:{}", ServerConfig::kHost, s.config.port);
        return false;
    }
    // Built only after binding: with a configured port of 0 the real number is not known earlier.
    const std::string address = fmt::format("http://{}:{}", ServerConfig::kHost, s.port);
    // The store is on this server's host; the game puts http:// before a loopback host.
    s.services.reset(new Services{*s.db, *s.tokens, s.config, s.tables, s.words, address,
                                  fmt::format("{}:{}{}", ServerConfig::kHost, s.port, kStorePrefix)});
    InstallRoutes(s.http, *s.services);
    // Set by the thread when the accept loop returns. Without it, a loop that fails at once would
    // leave the wait below spinning forever, as is_running would never become true.
    auto ended = std::make_shared<std::atomic<bool>>(false);
    s.listener = std::thread([&http = s.http, ended] {
        http.listen_after_bind();
        *ended = true;
    });
    // The socket listens already (connections wait in its queue); the accept loop is running
    // once the library says so, which is a few instructions into the thread.
    while (!s.http.is_running() && !*ended) std::this_thread::yield();
    if (!s.http.is_running()) {
        // The thread has to be joined on this path too, or the listener would stay joinable and a
        // later Start would take the server for running.
        s.listener.join();
        why = fmt::format("the server on {}:{} stopped at once", ServerConfig::kHost, s.port);
        return false;
    }
    return true;
}

// Does nothing when no listener runs: before Start, after a failed Start, or on a second call. The
// order is fixed: stop makes the accept loop return, and join would wait forever without it.
void GameServer::Stop() {
    State& s = *state_;
    if (!s.listener.joinable()) return;
    s.http.stop();
    s.listener.join();
}

int GameServer::port() const { return state_->port; }
// Ends in "/", unlike the address in Services. The port is the bound one, so the result is of use
// only after a successful Start.
std::string GameServer::BaseUrl() const { return fmt::format("http://{}:{}/", ServerConfig::kHost, state_->port); }
const ServerConfig& GameServer::config() const { return state_->config; }
Database& GameServer::database() { return *state_->db; }

}  // namespace server
