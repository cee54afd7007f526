#pragma once
// The tokens the server hands out, all made with its secret (DataFolder::Secret):
// - a publisher sign-in token names an account and a game and expires; it is the Base64 text of
//   its claims, a dot, and the hex HMAC-SHA256 of that text, so the login can verify it rather
//   than believe it;
// - a session token is 32 random hex digits; the database keeps only its keyed hash, so a copy of
//   the database opens no session.
// Immutable once made: the worker threads share one.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "engine/crypto/Bytes.h"

namespace server {

struct PublisherClaims {
    std::string account;
    std::string game;
    std::int64_t expires = 0;  // seconds since the epoch
};

enum class TokenFault { none, malformed, badSignature, expired, otherGame };
std::string_view TokenFaultText(TokenFault fault);

class Tokens {
public:
    explicit Tokens(engine::Bytes secret) : secret_(std::move(secret)) {}

    std::string IssuePublisherToken(const PublisherClaims& claims) const;
    // The claims of a token that verifies, is not expired at `now` and names `game`; otherwise
    // nullopt and `fault` says which check failed.
    std::optional<PublisherClaims> VerifyPublisherToken(std::string_view token, std::int64_t now,
                                                        std::string_view game, TokenFault& fault) const;

    // A new session token and a new session key (16 printable characters); nullopt only when the
    // random source fails.
    static std::optional<std::string> NewSessionToken();
    static std::optional<std::string> NewSessionKey();
    // What the database keeps of a session token.
    std::string SessionTokenHash(std::string_view token) const;

private:
    std::string Sign(std::string_view purpose, std::string_view text) const;
    engine::Bytes secret_;
};

}  // namespace server
