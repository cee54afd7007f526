// The endpoints that open and end a session, and the version request.
#include <fmt/format.h>

#include "engine/json/Record.h"
#include "engine/log/Log.h"
#include "protocol/Messages.h"
#include "server/Database.h"
#include "server/Handlers.h"
#include "server/Replies.h"
#include "server/ServerConfig.h"
#include "server/Store.h"
#include "server/Tokens.h"

namespace server::handlers {
namespace {

namespace codes = protocol::codes;

// The reason goes to the log alone; the client gets the same code whichever check refused it.
Reply Refused(std::string_view why) {
    engine::Log("[Login] refused: " + std::string(why));
    return Reply::Refuse(codes::kLoginRefused);
}

}  // namespace

// Checks run from the cheapest outward: the body's shape, the publisher's token, the body's
// agreement with that token, and only then the database. The player is found through the account
// in the verified claims, never through the uid the device sends.
Reply Login(Services& s, const RequestContext& r) {
    std::string why;
    auto body = protocol::ReadStrict<protocol::LoginRequest>(r.body, why);
    if (!body) {
        engine::Log("[Login] bad body: " + why);
        return Reply::Refuse(codes::kBadRequest);
    }
    // The account is the one the sign-in token names; the body only has to agree with it.
    TokenFault fault = TokenFault::none;
    auto claims = s.tokens.VerifyPublisherToken(body->token, r.now, s.config.settings.game, fault);
    if (!claims) return Refused(fmt::format("the sign-in token is {}", TokenFaultText(fault)));
    if (body->userId != claims->account) return Refused("userId is not the account the sign-in token names");
    if (body->game != claims->game) return Refused("game is not the game the sign-in token names");
    // Made before the Write, so that a failure here ends the login with nothing stored.
    auto token = Tokens::NewSessionToken();
    auto key = Tokens::NewSessionKey();
    if (!token || !key) return Reply::Refuse(codes::kServerFault);

    return s.db.Write([&](Connection& c) -> Reply {
        // A login can create a player but not an account, so a valid token for an unknown account
        // is refused before anything is written.
        if (!FindAccount(c, claims->account)) return Refused("the sign-in token names no account of this server");
        auto player = FindPlayerOfAccount(c, claims->account);
        if (!player) player = CreatePlayer(c, claims->account, r.now);
        // The device's save may have been left by another account: its uid is a hint only.
        if (body->uid) {
            // A hint that is unreadable or names another player is logged and otherwise ignored;
            // it cannot fail the login.
            auto hinted = protocol::PlayerIdOf(engine::Json(*body->uid));
            if (!hinted)
                engine::Logf(engine::LogLevel::Info, "[Login] the device's uid hint is no player id; player {} signs in",
                             player->id);
            else if (*hinted != player->id)
                engine::Logf(engine::LogLevel::Info,
                             "[Login] the device's uid hint {} is not the account's player {}; the account's is used",
                             *hinted, player->id);
        }
        // The player is read again because RecordLogin changes the row, not this copy. Without the
        // second read, the reply would be built from the login times before this login.
        RecordLogin(c, player->id, r.now);
        player = FindPlayer(c, player->id);
        DropExpiredSessions(c, r.now);
        // The row holds the token's hash, while the token itself goes out in the reply below, so
        // the table alone cannot give it back. With the default of 604800 seconds, a login at 1000
        // expires at 605800. The player's other live sessions are left alone.
        InsertSession(c, {s.tokens.SessionTokenHash(*token), *key, player->id, r.now + s.config.settings.sessionSeconds});
        engine::Json data = {{"token", *token}, {"key", *key}, {"idCard", ""}};
        engine::Json reply = PlayerReply(c, *player, std::move(data));
        reply["oss"] = s.storageHost;
        return Reply::Ok(std::move(reply), player->id);
    });
}

// Refuses without reading the body, with the same code as a failed Login.
Reply DeviceLogin(Services&, const RequestContext&) {
    engine::Log("[Login] refused: the device-account login is not offered");
    return Reply::Refuse(codes::kLoginRefused);
}

// The body is checked for shape only; the session that ends is the one the request came in on.
// RevokeSession's result is not used, so the reply reports success even if the row was already
// gone.
Reply Logout(Services& s, const RequestContext& r) {
    std::string why;
    if (!protocol::ReadStrict<protocol::LogoutRequest>(r.body, why)) {
        engine::Log("[Logout] bad body: " + why);
        return Reply::Refuse(codes::kBadRequest);
    }
    s.db.Write([&](Connection& c) { RevokeSession(c, r.sessionId); });
    return Reply::Ok({{"success", true}}, r.player);
}

// Needs neither the database nor a session; the number comes straight from the configuration.
Reply Version(Services& s, const RequestContext&) {
    protocol::VersionReply reply;
    reply.version = s.config.settings.clientVersion;
    return Reply::Ok(engine::ToJson(reply));
}

}  // namespace server::handlers
