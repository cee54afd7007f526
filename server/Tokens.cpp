/*
 * Makes and checks the text credentials of the server, with one secret for the keyed hashes and
 * the random source for the rest. A publisher token is a signed body, checked by computing the
 * signature again, so nothing has to be stored for it. Session tokens and keys are plain random
 * text; only the hash of a session token depends on the secret.
 */
#include "server/Tokens.h"

#include "engine/crypto/Base64.h"
#include "engine/crypto/Hmac.h"
#include "engine/crypto/Md5.h"
#include "engine/crypto/SecureRandom.h"
#include "engine/json/JsonText.h"

namespace server {
namespace {

// The purposes are signed in, so a value signed for one can never pass for the other.
constexpr std::string_view kPublisherPurpose = "publisher-sign-in\n";
constexpr std::string_view kSessionPurpose = "session-token\n";
constexpr std::size_t kSignatureHexLength = 64;
constexpr std::size_t kMaxTokenLength = 1024;
constexpr std::string_view kKeyAlphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";

}  // namespace

std::string_view TokenFaultText(TokenFault fault) {
    switch (fault) {
        case TokenFault::none: return "valid";
        case TokenFault::malformed: return "malformed";
        case TokenFault::badSignature: return "signature does not verify";
        case TokenFault::expired: return "expired";
        case TokenFault::otherGame: return "issued for another game";
    }
    return "unknown";
}

// The purpose stands in front of the text and ends in a newline, which fixes where it stops.
// Changing a purpose makes the publisher tokens or stored session hashes made under it stop
// matching.
std::string Tokens::Sign(std::string_view purpose, std::string_view text) const {
    std::string message(purpose);
    message += text;
    return engine::ToHex(engine::HmacSha256(secret_, engine::AsBytes(message)));
}

std::string Tokens::IssuePublisherToken(const PublisherClaims& claims) const {
    // A random nonce makes every token unique, even two of the same account in one second.
    auto nonce = engine::SecureRandomBytes(8);
    // If the random source fails, the token is still issued with an empty nonce; the verification
    // does not read the nonce.
    engine::Json payload = {{"account", claims.account},
                            {"game", claims.game},
                            {"expires", claims.expires},
                            {"nonce", nonce ? engine::ToHex(*nonce) : std::string()}};
    std::string body = engine::Base64Encode(engine::WriteJson(payload));
    // The signature covers the Base64 text, not the JSON, so it can be checked before anything is
    // decoded.
    return body + "." + Sign(kPublisherPurpose, body);
}

std::optional<PublisherClaims> Tokens::VerifyPublisherToken(std::string_view token, std::int64_t now,
                                                            std::string_view game, TokenFault& fault) const {
    // Set first, so each early return below reports a malformed token unless it names another
    // fault.
    fault = TokenFault::malformed;
    if (token.size() > kMaxTokenLength) return std::nullopt;
    const auto dot = token.rfind('.');
    if (dot == std::string_view::npos || dot == 0) return std::nullopt;
    const std::string_view body = token.substr(0, dot);
    const std::string_view signature = token.substr(dot + 1);
    if (signature.size() != kSignatureHexLength) return std::nullopt;
    const std::string expected = Sign(kPublisherPurpose, body);
    if (!engine::ConstantTimeEqual(engine::AsBytes(expected), engine::AsBytes(signature))) {
        fault = TokenFault::badSignature;
        return std::nullopt;
    }
    // Signed by us, so the payload is ours; still read it as carefully as anything else.
    auto bytes = engine::Base64Decode(body);
    if (!bytes) return std::nullopt;
    std::string why;
    auto payload = engine::ParseJsonText(engine::ToText(*bytes), why);
    if (!payload || !payload->is_object()) return std::nullopt;
    auto account = payload->find("account");
    auto tokenGame = payload->find("game");
    auto expires = payload->find("expires");
    if (account == payload->end() || !account->is_string() || tokenGame == payload->end() ||
        !tokenGame->is_string() || expires == payload->end() || !expires->is_number_integer())
        return std::nullopt;
    PublisherClaims claims{account->get<std::string>(), tokenGame->get<std::string>(), expires->get<std::int64_t>()};
    // A token is expired in the very second it names: with expires 1000 it passes at 999 and fails
    // at 1000. A token that is also for another game is reported as expired.
    if (claims.expires <= now) {
        fault = TokenFault::expired;
        return std::nullopt;
    }
    if (claims.game != game) {
        fault = TokenFault::otherGame;
        return std::nullopt;
    }
    fault = TokenFault::none;
    return claims;
}

std::optional<std::string> Tokens::NewSessionToken() {
    auto bytes = engine::SecureRandomBytes(16);
    if (!bytes) return std::nullopt;
    return engine::ToHex(*bytes);
}

std::optional<std::string> Tokens::NewSessionKey() {
    std::string key;
    // With 62 letters the limit is 256 - 8 = 248: byte 247 gives 247 % 62 = 61, the last letter,
    // and 248 to 255 are dropped. Another 32 bytes are drawn if too few remain.
    while (key.size() < 16) {
        auto bytes = engine::SecureRandomBytes(32);
        if (!bytes) return std::nullopt;
        // Only bytes below the largest multiple of the alphabet's size, so every letter is
        // equally likely.
        const unsigned limit = 256 - 256 % kKeyAlphabet.size();
        for (std::uint8_t b : *bytes)
            if (b < limit && key.size() < 16) key.push_back(kKeyAlphabet[b % kKeyAlphabet.size()]);
    }
    return key;
}

std::string Tokens::SessionTokenHash(std::string_view token) const { return Sign(kSessionPurpose, token); }

}  // namespace server
