#pragma once
// The local game server as a whole: its data folder (locked against a second server), the error
// table it answers with, its database and secret, and the HTTP server on 127.0.0.1 whose worker
// threads run the handlers. main.cpp runs one until a signal; tests run one in-process on port 0.
#include <memory>
#include <string>

#include "server/ServerConfig.h"

namespace server {

class Database;

class GameServer {
public:
    // Everything up to listening: nullptr with `why` when the data folder is another server's,
    // the error table cannot be read or lacks the codes this server sends (a kind-0 code first of
    // all), the secret or the database cannot be made, or the configuration does not hold.
    static std::unique_ptr<GameServer> Open(ServerConfig config, std::string& why);
    ~GameServer();  // stops first

    // Binds 127.0.0.1 at the configured port (0: any free one) and serves on worker threads;
    // true once requests are being accepted.
    bool Start(std::string& why);
    // Returns once no handler runs any more. Safe to call twice.
    void Stop();

    int port() const;
    // "http://127.0.0.1:PORT/", what the game's base URL is.
    std::string BaseUrl() const;
    const ServerConfig& config() const;
    Database& database();

private:
    struct State;
    explicit GameServer(std::unique_ptr<State> state);
    std::unique_ptr<State> state_;
};

}  // namespace server
