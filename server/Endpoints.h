#pragma once
// The game endpoints, one entry each: the path, whether it needs a session, whether it takes a
// body, and the handler. A handler gets the request already taken apart by the wire layer (the
// session's player, the deciphered body) and returns a reply record; deciphering, the session,
// the player check, the "errcode" header and enciphering the reply happen once, around every
// handler (Wire.cpp). A new endpoint is one line of the table and its handler.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "engine/json/Json.h"
#include "protocol/ErrorTable.h"

namespace server {

class Database;
class Tokens;
struct ServerConfig;

// What every handler may use; shared by the worker threads (the database guards itself, the rest
// does not change while the server runs).
struct Services {
    Database& db;
    const Tokens& tokens;
    const ServerConfig& config;
    std::string address;      // "http://127.0.0.1:PORT", no final "/"
    std::string storageHost;  // the login reply's "oss": where level files and pictures are served
};

struct RequestContext {
    const engine::Json& body;  // the deciphered JSON object; empty for an endpoint without a body
    std::int64_t now;          // the server's clock, read once per request
    // The session's, for an endpoint that needs one; never from the body.
    std::optional<std::int64_t> player;
    std::string sessionId;  // the session's token hash, to end it
};

struct Reply {
    std::string code;
    engine::Json body;                   // sent (enciphered) with a success code only
    std::optional<std::int64_t> player;  // for the log line, when the handler found one

    static Reply Ok(engine::Json body, std::optional<std::int64_t> player = std::nullopt) {
        return {std::string(protocol::codes::kSuccess), std::move(body), player};
    }
    static Reply Refuse(std::string_view code) { return {std::string(code), nullptr, std::nullopt}; }
};

enum class Access {
    open,     // the fixed request key; the "token" header is not read
    session,  // the "token" header names a live session; its key ciphers body and reply
};
enum class Body { json, none };

using Handler = Reply (*)(Services& services, const RequestContext& request);

struct Endpoint {
    std::string_view path;
    Access access;
    Body body;
    Handler handler;
};

std::span<const Endpoint> GameEndpoints();
const Endpoint* FindEndpoint(std::string_view path);

}  // namespace server
