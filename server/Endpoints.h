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
#include <vector>

#include "engine/json/Json.h"
#include "protocol/ErrorTable.h"

namespace server {

class BannedWords;
class Database;
class Tokens;
struct GameTables;
struct ServerConfig;

// What every handler may use; shared by the worker threads (the database guards itself, the rest
// does not change while the server runs).
struct Services {
    Database& db;
    const Tokens& tokens;
    const ServerConfig& config;
    const GameTables& tables;
    const BannedWords& words;
    std::string address;      // "http://127.0.0.1:PORT", no final "/"
    std::string storageHost;  // the login reply's "oss": where level files and pictures are served
};

// A file part of an upload, as the library received it.
struct UploadPart {
    std::string_view name;
    std::string_view filename;
    std::string_view bytes;
};

struct RequestContext {
    const engine::Json& body;  // the deciphered JSON object; empty for an endpoint without a body
    std::int64_t now;          // the server's clock, read once per request
    // The session's, for an endpoint that needs one; never from the body.
    std::optional<std::int64_t> player;
    std::string sessionId;  // the session's token hash, to end it
    std::vector<UploadPart> parts{};  // the file parts of an upload, each name once
};

struct Reply {
    std::string code;
    engine::Json body;                   // sent (enciphered) with a success code only
    std::optional<std::int64_t> player;  // for the log line, when the handler found one
    std::string refusal;                 // for the log line: why "success" is false

    static Reply Ok(engine::Json body, std::optional<std::int64_t> player = std::nullopt) {
        return {std::string(protocol::codes::kSuccess), std::move(body), player, {}};
    }
    static Reply Refuse(std::string_view code) { return {std::string(code), nullptr, std::nullopt, {}}; }
    // A refusal of the game's rules: the screen that asked shows its own message.
    static Reply No(std::string_view reason, std::optional<std::int64_t> player = std::nullopt);
    // The same refusal under the level-gone code, for an action on a level that is missing or
    // removed.
    static Reply Gone(std::string_view reason, std::optional<std::int64_t> player = std::nullopt);
};

enum class Access {
    open,     // the fixed request key; the "token" header is not read
    session,  // the "token" header names a live session; its key ciphers body and reply
};
enum class Body {
    json,    // a JSON object
    array,   // a JSON array (of objects); each one's "uid" must be the session's
    upload,  // a multipart form: the object in "json" and the file parts
    none,
};
// Whose the body's "uid" is: the session's player (anything else is refused), or the player a
// request is about ("player/info").
enum class Uid { session, subject };

using Handler = Reply (*)(Services& services, const RequestContext& request);

struct Endpoint {
    std::string_view path;
    Access access;
    Body body;
    Handler handler;
    Uid uid = Uid::session;
    // The file parts an upload must have, each exactly once.
    std::span<const std::string_view> parts{};
};

std::span<const Endpoint> GameEndpoints();
const Endpoint* FindEndpoint(std::string_view path);

}  // namespace server
