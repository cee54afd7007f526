/*
 * Answers the HTTP requests of the server: the game's enciphered endpoints, the publisher's
 * sign-in and services, the server info and the stored files. A game request passes the size,
 * session, cipher and player checks before its handler runs, and the reply is enciphered with the
 * key that read the request. Each kind of route has its own form of answer, and a failure is
 * turned into that form: a code in a header, a JSON status or a plain HTTP status. An Outcome
 * carries the result from the serving functions to the log line.
 */
#include "server/Wire.h"

#include <algorithm>
#include <charconv>
#include <chrono>
#include <initializer_list>
#include <optional>

#include <fmt/format.h>
#include <httplib.h>

#include "engine/json/JsonText.h"
#include "engine/log/Log.h"
#include "protocol/Endpoints.h"
#include "protocol/Messages.h"
#include "protocol/Wire.h"
#include "server/Database.h"
#include "server/Endpoints.h"
#include "server/ObjectStore.h"
#include "server/PublisherSignIn.h"
#include "server/PublisherStandIns.h"
#include "server/ServerConfig.h"
#include "server/Store.h"
#include "server/Tokens.h"

namespace server {
namespace {

namespace codes = protocol::codes;
using httplib::Request;
using httplib::Response;

constexpr std::string_view kFormMediaType = "application/x-www-form-urlencoded";
const std::string kSignInPath = "/" + std::string(protocol::paths::kPublisherSignIn);

// What one request came to. For a game endpoint the code goes into a header and the body is the
// enciphered reply. For the sign-in, the services and the store the client's answer is written
// separately, and the code serves the log and the test for a caught fault. The player is used by
// the log line alone.
struct Outcome {
    std::string code;
    std::string body;
    std::optional<std::int64_t> player;
    std::string refusal;  // why "success" is false, when it is
};

// The media type of a Content-Type header, lower case, without its parameters.
std::string MediaType(const Request& req) {
    std::string type = req.get_header_value("Content-Type");
    type = type.substr(0, type.find(';'));
    while (!type.empty() && (type.back() == ' ' || type.back() == '\t')) type.pop_back();
    for (char& c : type) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    return type;
}

std::optional<std::string> PercentDecode(std::string_view text) {
    auto hex = [](char c) -> int {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        return -1;
    };
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '+') {
            out.push_back(' ');
        } else if (text[i] == '%') {
            // Two digits must follow the sign: in "%4" i + 2 is 2 and so is the size, so it is
            // refused before text[i + 2] is read. "%41" passes and gives 4 << 4 | 1, the letter A.
            if (i + 2 >= text.size()) return std::nullopt;
            const int high = hex(text[i + 1]), low = hex(text[i + 2]);
            if (high < 0 || low < 0) return std::nullopt;
            out.push_back(static_cast<char>(high << 4 | low));
            i += 2;
        } else {
            out.push_back(text[i]);
        }
    }
    return out;
}

enum class Field { found, missing, malformed };

// The one form field `name` of a URL-encoded or multipart body. The field given twice is as
// malformed as a broken escape: which of the two was meant cannot be known.
Field FormField(const Request& req, std::string_view name, std::string& out) {
    // A body of any other media type counts as missing, not as malformed. Use `out` only with
    // Field::found: in the URL-encoded loop it already holds the first value when a second one
    // makes the field malformed.
    const std::string type = MediaType(req);
    if (type == "multipart/form-data") {
        const std::string key(name);
        const auto count = req.files.count(key);
        if (count == 0) return Field::missing;
        if (count > 1) return Field::malformed;
        out = req.files.find(key)->second.content;
        return Field::found;
    }
    if (type != kFormMediaType) return Field::missing;
    // The loop goes on after the field is found, because only a full pass shows that it is not
    // given twice. A pair without "=" is a name with an empty value. A broken escape in another
    // field's name makes the result malformed too.
    bool seen = false;
    std::string_view body = req.body;
    while (!body.empty()) {
        const auto amp = body.find('&');
        const std::string_view pair = body.substr(0, amp);
        body = amp == std::string_view::npos ? std::string_view() : body.substr(amp + 1);
        const auto eq = pair.find('=');
        auto key = PercentDecode(pair.substr(0, eq));
        if (!key) return Field::malformed;
        if (*key != name) continue;
        if (seen) return Field::malformed;
        auto value = PercentDecode(eq == std::string_view::npos ? std::string_view() : pair.substr(eq + 1));
        if (!value) return Field::malformed;
        out = std::move(*value);
        seen = true;
    }
    return seen ? Field::found : Field::missing;
}

// The body as sent: its declared length, or what arrived (a multipart form's parts are taken out
// of the body by the library; chunks declare no length).
std::size_t BodySize(const Request& req) {
    std::size_t size = req.body.size();
    for (const auto& [name, file] : req.files) size += file.content.size();
    const std::string declared = req.get_header_value("Content-Length");
    std::size_t length = 0;
    auto [end, error] = std::from_chars(declared.data(), declared.data() + declared.size(), length);
    // The larger count wins, so a short body that declares 5000 bytes is measured as 5000. A
    // header that is empty, overflows or has anything after its digits is ignored, and the bytes
    // received decide.
    if (!declared.empty() && error == std::errc() && end == declared.data() + declared.size()) size = std::max(size, length);
    return size;
}

Outcome Refuse(std::string_view code, std::optional<std::int64_t> player = std::nullopt) {
    return {std::string(code), {}, player, {}};
}

// The player is the session's; a body may name it, but never another.
std::optional<Outcome> UidRefusal(const Endpoint& endpoint, const engine::Json& object, std::int64_t player) {
    // Nullopt means the request may go on: the uid is absent, null or the session's own. A uid
    // that cannot be read as a player id is a bad request; another player's gets a code of its own
    // and a log line.
    auto uid = object.find("uid");
    if (uid == object.end() || uid->is_null()) return std::nullopt;
    auto named = protocol::PlayerIdOf(*uid);
    if (!named) return Refuse(codes::kBadRequest, player);
    if (*named == player) return std::nullopt;
    engine::Logf(engine::LogLevel::Warning, "[Wire] {}: the body names player {}, the session is player {}", endpoint.path,
                 *named, player);
    return Refuse(codes::kOtherPlayer, player);
}

// The order of the steps matters: the size is checked before any database or cipher work, and the
// session before the body because it supplies the key. Each failed step returns a refusal, so the
// handler runs only when all of them passed.
Outcome ServeGame(Services& s, const Endpoint& endpoint, const Request& req) {
    // Bodies sent in chunks are not held to the library's length limit; they are held here.
    const auto limit = endpoint.body == Body::upload ? s.config.settings.maxUploadBytes : s.config.settings.maxBodyBytes;
    if (BodySize(req) > static_cast<std::size_t>(limit)) return Refuse(codes::kBodyTooLarge);
    const std::int64_t now = s.config.Now();
    // Endpoints without a session keep this key from the protocol settings; a session endpoint
    // replaces it with the session's own. The same variable enciphers the reply, so both
    // directions of one exchange use one key.
    std::string key = s.config.protocol.requestKey;
    std::optional<std::int64_t> player;
    std::string sessionId;
    if (endpoint.access == Access::session) {
        const std::string token = req.get_header_value(std::string(protocol::kTokenHeader));
        if (token.empty()) return Refuse(codes::kSessionExpired);
        // The header carries the token itself, while the database is searched by its keyed hash. A
        // missing token and a token without a session give the client the same code.
        sessionId = s.tokens.SessionTokenHash(token);
        auto session = s.db.Read([&](Connection& c) { return FindSession(c, sessionId, now); });
        if (!session) return Refuse(codes::kSessionExpired);
        key = session->key;
        player = session->player;
    }

    engine::Json body = engine::Json::object();
    std::vector<UploadPart> parts;
    if (endpoint.body != Body::none) {
        if (endpoint.body == Body::upload && MediaType(req) != "multipart/form-data") return Refuse(codes::kBadRequest, player);
        std::string field;
        if (FormField(req, protocol::kBodyField, field) != Field::found) return Refuse(codes::kBadRequest, player);
        const bool wantArray = endpoint.body == Body::array;
        protocol::DecipheredText text = protocol::Decipher(field, key);
        std::optional<engine::Json> parsed;
        std::string_view fault;  // none: the body is taken
        std::string why;
        // Each test runs only if those before it passed, and the parse happens inside the chain,
        // so `parsed` holds a value whenever `fault` stays empty. The log gets the kind of fault,
        // not the text of the body.
        if (!text.ok()) fault = protocol::WireFaultText(text.fault);
        else if (!(parsed = engine::ParseJsonText(text.text, why))) fault = "not JSON";
        else if (wantArray && !parsed->is_array()) fault = "not a JSON array";
        else if (!wantArray && !parsed->is_object()) fault = "not a JSON object";
        if (!fault.empty()) {
            engine::Logf(engine::LogLevel::Info, "[Wire] {}: the body is {}", endpoint.path, fault);
            return Refuse(codes::kBadRequest, player);
        }
        body = std::move(*parsed);
        // In an array each element must be an object and is checked by itself, so a single foreign
        // uid refuses the whole request. An empty array passes.
        if (player && endpoint.uid == Uid::session) {
            if (!wantArray) {
                if (auto refusal = UidRefusal(endpoint, body, *player)) return *refusal;
            } else {
                for (const engine::Json& element : body) {
                    if (!element.is_object()) return Refuse(codes::kBadRequest, player);
                    if (auto refusal = UidRefusal(endpoint, element, *player)) return *refusal;
                }
            }
        }
        // Each part the endpoint lists must arrive exactly once. Parts it does not list are
        // ignored here, though BodySize has counted them.
        for (std::string_view name : endpoint.parts) {
            const std::string partName(name);
            if (req.files.count(partName) != 1) return Refuse(codes::kBadRequest, player);
            const auto& file = req.files.find(partName)->second;
            parts.push_back({name, file.filename, file.content});
        }
    }

    const RequestContext context{body, now, player, std::move(sessionId), std::move(parts)};
    Reply reply = endpoint.handler(s, context);
    // An endpoint without a session learns the player only from the handler's reply; it is kept
    // for the log line.
    if (!player) player = reply.player;
    // A refusal under the level-gone code carries its reply like a success.
    if (reply.code != codes::kSuccess && reply.code != codes::kLevelGone) return Refuse(reply.code, player);
    auto sealed = protocol::EncipherJson(reply.body, key);
    if (!sealed) return Refuse(codes::kServerFault, player);
    return {reply.code, std::move(*sealed), player, std::move(reply.refusal)};
}

// What a handler throws ends here, as a code the client can act on.
template <class F>
Outcome Guarded(std::string_view path, F&& serve) {
    // A busy database gets its own code, apart from other faults. Something thrown that is not a
    // std::exception passes through to the exception handler set in InstallRoutes. Refusals made
    // here carry no player, since the outcome of `serve` was never returned.
    try {
        return serve();
    } catch (const DbError& e) {
        if (e.busy()) {
            engine::Logf(engine::LogLevel::Warning, "[Wire] {}: the database stayed busy", path);
            return Refuse(codes::kServerBusy);
        }
        engine::Logf(engine::LogLevel::Error, "[Wire] {}: database fault: {}", path, e.what());
    } catch (const std::exception& e) {
        engine::Logf(engine::LogLevel::Error, "[Wire] {}: fault: {}", path, e.what());
    }
    return Refuse(codes::kServerFault);
}

// The HTTP status is 200 for refusals too: the result is in the errcode header, and the client has
// to read it there.
void Answer(Response& res, const Outcome& outcome) {
    res.status = 200;
    res.set_header(std::string(protocol::kErrcodeHeader), outcome.code);
    res.set_content(outcome.body, "text/plain");
}

void LogRequest(std::string_view method, std::string_view path, const Outcome& outcome,
                std::chrono::steady_clock::time_point start) {
    const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    const std::string refused = outcome.refusal.empty() ? "" : " refused: " + outcome.refusal;
    if (outcome.player)
        engine::Logf(engine::LogLevel::Info, "[Wire] {} {} {} player {}{} {:.2f} ms", method, path, outcome.code,
                     *outcome.player, refused, ms);
    else
        engine::Logf(engine::LogLevel::Info, "[Wire] {} {} {}{} {:.2f} ms", method, path, outcome.code, refused, ms);
}

constexpr std::string_view kServicePaths[] = {protocol::paths::kWallowLoginReport, protocol::paths::kWallowLogoutReport,
                                              protocol::paths::kNicknameCheck, protocol::paths::kTextCheck};

bool IsServicePath(std::string_view path) {
    return std::find(std::begin(kServicePaths), std::end(kServicePaths), path) != std::end(kServicePaths);
}

// The character after the prefix must be a slash: with a prefix P, P/a is under the store, while P
// alone and Pa are not. The length is tested first, which keeps the index in range.
bool UnderStore(const Request& req) {
    std::string_view path = req.path;
    return path.starts_with(kStorePrefix) && path.size() > kStorePrefix.size() && path[kStorePrefix.size()] == '/';
}

// The store's path of a request under kStorePrefix; empty for any other.
std::string_view StorePathOf(const Request& req) {
    return UnderStore(req) ? std::string_view(req.path).substr(kStorePrefix.size() + 1) : std::string_view();
}

// A path a client sent is only logged when it is one of ours: it may hold anything.
std::string_view LoggedPath(const Request& req) {
    std::string_view path = req.path;
    // Endpoints are looked up without the leading slash. The error handler calls this too, for
    // requests that matched no route, so the slash is tested for and not assumed.
    if (!path.empty() && path.front() == '/') path.remove_prefix(1);
    if (const Endpoint* e = FindEndpoint(path)) return e->path;
    if (req.path == kSignInPath) return protocol::paths::kPublisherSignIn;
    if (req.path == protocol::paths::kServerInfo) return protocol::paths::kServerInfo;
    if (IsServicePath(req.path)) return req.path;
    if (IsStorePath(StorePathOf(req))) return req.path;
    return "(unknown path)";
}

// The sign-in's own answer, whatever went wrong: the SDK reads a JSON answer, never a code.
void AnswerSignIn(Response& res, const protocol::PublisherSignInAnswer& answer) {
    res.status = 200;
    res.set_content(engine::WriteJson(answer.ToJson()), "application/json");
}

// The log line's result for a sign-in: its status, as the SDK reads it.
Outcome SignInOutcome(const protocol::PublisherSignInAnswer& answer) {
    return {"status " + answer.status, {}, std::nullopt, {}};
}

Outcome ServeSignIn(Services& s, const Request& req, Response& res) {
    protocol::PublisherSignInAnswer answer;
    // Each branch builds on the one before: the body is parsed only if its size is within the
    // limit, and the request is read from the parsed JSON. The outcome returned is for the log;
    // the client's answer is written to `res` here.
    std::string why;
    if (BodySize(req) > static_cast<std::size_t>(s.config.settings.maxBodyBytes)) {
        answer = protocol::PublisherSignInAnswer::Refusal("The sign-in request is too large.");
    } else if (auto json = engine::ParseJsonText(req.body, why); !json) {
        answer = protocol::PublisherSignInAnswer::Refusal("The sign-in request is not JSON.");
    } else if (auto request = protocol::ReadStrict<protocol::PublisherSignInRequest>(*json, why); !request) {
        engine::Log("[PublisherSignIn] bad request: " + why);
        answer = protocol::PublisherSignInAnswer::Refusal("The sign-in request is not understood.");
    } else {
        answer = SignIn(s, *request, s.config.Now());
    }
    AnswerSignIn(res, answer);
    return SignInOutcome(answer);
}

// The publisher's services answer JSON with their own status, whatever went wrong.
void AnswerService(Response& res, const engine::Json& answer) {
    res.status = 200;
    res.set_content(engine::WriteJson(answer), "application/json");
}

template <class Report>
std::optional<Report> FormReport(const Request& req, std::initializer_list<std::pair<const char*, std::string Report::*>> fields) {
    Report report;
    // The list pairs a form name with a pointer to a member, so both reports share this loop. Each
    // FormField call goes through the body again, and one field given twice or badly escaped drops
    // the whole report.
    for (const auto& [name, field] : fields) {
        std::string value;
        // Every field once; a missing one stays empty and fails the token.
        if (FormField(req, name, value) == Field::malformed) return std::nullopt;
        report.*field = std::move(value);
    }
    return report;
}

Outcome ServeService(Services& s, const Request& req, Response& res) {
    namespace st = protocol::service_status;
    using protocol::WallowLoginReport;
    using protocol::WallowLogoutReport;
    engine::Json answer;
    const std::int64_t now = s.config.Now();
    const auto malformed = engine::Json{{"status", st::kBadRequest}, {"message", "The request is not understood."}};
    if (BodySize(req) > static_cast<std::size_t>(s.config.settings.maxBodyBytes)) {
        answer = {{"status", st::kBadRequest}, {"message", "The request is too large."}};
    } else if (req.path == protocol::paths::kWallowLoginReport) {
        auto report = FormReport<WallowLoginReport>(
            req, {{"idCard", &WallowLoginReport::idCard}, {"game", &WallowLoginReport::game}, {"age", &WallowLoginReport::age},
                  {"isFast", &WallowLoginReport::isFast}, {"gid", &WallowLoginReport::gid},
                  {"notifyUrl", &WallowLoginReport::notifyUrl}, {"company", &WallowLoginReport::company},
                  {"token", &WallowLoginReport::token}});
        answer = report ? WallowLogin(s, *report, now) : malformed;
    } else if (req.path == protocol::paths::kWallowLogoutReport) {
        auto report = FormReport<WallowLogoutReport>(
            req, {{"idCard", &WallowLogoutReport::idCard}, {"game", &WallowLogoutReport::game},
                  {"gid", &WallowLogoutReport::gid}, {"company", &WallowLogoutReport::company},
                  {"token", &WallowLogoutReport::token}});
        answer = report ? WallowLogout(s, *report, now) : malformed;
    } else {
        // What remains of kServicePaths is the nickname check and the text check, which get the
        // raw body instead of form fields. A path added to that list without a branch of its own
        // would land here too.
        answer = SafetyCheck(s, req.body);
    }
    AnswerService(res, answer);
    return {"status " + std::to_string(answer.value("status", -1)), {}, std::nullopt, {}};
}

}  // namespace

void InstallRoutes(httplib::Server& http, Services& services) {
    // The handlers copy this pointer and run after this function has returned, so the Services
    // object must live as long as the server takes requests.
    Services* s = &services;
    http.Post(R"(/.*)", [s](const Request& req, Response& res) {
        const auto start = std::chrono::steady_clock::now();
        if (req.path == kSignInPath) {
            Outcome outcome = Guarded(protocol::paths::kPublisherSignIn, [&] { return ServeSignIn(*s, req, res); });
            // ServeSignIn itself returns a "status ..." text, so these two codes mean that Guarded
            // caught an exception. The answer is then written here in the form the SDK reads, and
            // the log gets the status that was sent.
            if (outcome.code == codes::kServerFault || outcome.code == codes::kServerBusy) {
                const auto failed = protocol::PublisherSignInAnswer::Refusal("The sign-in service failed; try again.");
                AnswerSignIn(res, failed);
                outcome = SignInOutcome(failed);
            }
            LogRequest("POST", protocol::paths::kPublisherSignIn, outcome, start);
            return;
        }
        if (IsServicePath(req.path)) {
            Outcome outcome = Guarded(req.path, [&] { return ServeService(*s, req, res); });
            if (outcome.code == codes::kServerFault || outcome.code == codes::kServerBusy) {
                AnswerService(res, {{"status", 3}, {"message", "The service failed; try again."}});
                // Replaces the internal code, so the log shows the status the caller received.
                outcome.code = "status 3";
            }
            LogRequest("POST", req.path, outcome, start);
            return;
        }
        std::string_view path = req.path;
        path.remove_prefix(1);
        const Endpoint* endpoint = FindEndpoint(path);
        Outcome outcome = endpoint ? Guarded(endpoint->path, [&] { return ServeGame(*s, *endpoint, req); })
                                   : Refuse(codes::kUnknownEndpoint);
        Answer(res, outcome);
        LogRequest("POST", LoggedPath(req), outcome, start);
    });

    http.Get(std::string(protocol::paths::kServerInfo), [s](const Request&, Response& res) {
        const auto start = std::chrono::steady_clock::now();
        engine::Json info = {{std::string(protocol::paths::kServerInfoDefault), s->address}};
        res.status = 200;
        res.set_content(engine::WriteJson(info), "application/json");
        LogRequest("GET", protocol::paths::kServerInfo, {std::string(codes::kSuccess), {}, std::nullopt, {}}, start);
    });

    // The object store: the files as stored, for the paths the server makes; a plain 404 else.
    http.Get(std::string(kStorePrefix) + "/.*", [s](const Request& req, Response& res) {
        const auto start = std::chrono::steady_clock::now();
        const std::string_view path = StorePathOf(req);
        // Stays empty when the path has not the form of a store path, when no file is found and
        // when the read throws. In the first case the database is not asked at all.
        std::optional<StoredFile> file;
        Outcome outcome = Guarded("store", [&] {
            if (IsStorePath(path)) file = s->db.Read([&](Connection& c) { return GetFile(c, path); });
            return Outcome{file ? "200" : "404", {}, std::nullopt, {}};
        });
        if (file) {
            res.status = 200;
            res.set_content(file->bytes, file->type);
        } else {
            // The code "404" comes only from the lambda above; another code here means Guarded
            // caught an exception. That is answered with 503, so a database failure does not look
            // like a missing file.
            res.status = outcome.code == "404" ? 404 : 503;
            outcome.code = std::to_string(res.status);
        }
        LogRequest("GET", LoggedPath(req), outcome, start);
    });

    // What the library refuses itself, before or instead of a route.
    http.set_error_handler(httplib::Server::HandlerWithResponse([](const Request& req, Response& res) {
        // The store and the publisher's services answer as plain HTTP services do.
        if (UnderStore(req) || IsServicePath(req.path)) return httplib::Server::HandlerResponse::Unhandled;
        const auto start = std::chrono::steady_clock::now();
        // The status must be read before Answer sets it to 200. A GET of an unknown path, for
        // example, arrives here with 404 and leaves as 200 with the unknown-endpoint code in the
        // header.
        const Outcome outcome = Refuse(res.status == 413   ? codes::kBodyTooLarge
                                       : res.status == 404 ? codes::kUnknownEndpoint
                                                           : codes::kBadRequest);
        Answer(res, outcome);
        // Replaces the empty text body that Answer set with the JSON the SDK reads; in the other
        // order the sign-in would get an empty answer.
        if (req.path == kSignInPath) AnswerSignIn(res, protocol::PublisherSignInAnswer::Refusal("The sign-in request was refused."));
        // A request line the library refused may hold anything as its method.
        const bool known = req.method == "GET" || req.method == "POST" || req.method == "HEAD" || req.method == "PUT" ||
                           req.method == "DELETE" || req.method == "OPTIONS" || req.method == "PATCH";
        LogRequest(known ? std::string_view(req.method) : "?", LoggedPath(req), outcome, start);
        return httplib::Server::HandlerResponse::Handled;
    }));
    // Takes what Guarded does not: exceptions from steps outside it, such as the server info
    // route, and thrown values that are not a std::exception. The client gets the server fault
    // code under status 200, and the log names only the path.
    http.set_exception_handler([](const Request& req, Response& res, std::exception_ptr) {
        const Outcome outcome = Refuse(codes::kServerFault);
        Answer(res, outcome);
        engine::Logf(engine::LogLevel::Error, "[Wire] {}: a handler threw", LoggedPath(req));
    });
}

}  // namespace server
