/*
 * Computes MD5 digests through OpenSSL and writes bytes as hex; the text overloads view their
 * argument as bytes and forward to the byte versions.
 */
#include "engine/crypto/Md5.h"

#include <openssl/evp.h>

namespace engine {

Md5Digest Md5(ByteView data) {
    Md5Digest digest{};
    unsigned int size = 0;
    // One-shot EVP digest; MD5 from the default provider cannot fail on in-memory input.
    EVP_Digest(data.data(), data.size(), digest.data(), &size, EVP_md5(), nullptr);
    return digest;
}

Md5Digest Md5(std::string_view text) { return Md5(AsBytes(text)); }

std::string Md5Hex(ByteView data) {
    auto digest = Md5(data);
    return ToHex(digest);
}

std::string Md5Hex(std::string_view text) { return Md5Hex(AsBytes(text)); }

// Works for input of any length, high half of each byte first: 0xAF becomes "af", and an empty
// view gives an empty string.
std::string ToHex(ByteView bytes) {
    constexpr char kDigits[] = "0123456789abcdef";
    std::string out;
    out.reserve(bytes.size() * 2);
    for (std::uint8_t b : bytes) {
        out.push_back(kDigits[b >> 4]);
        out.push_back(kDigits[b & 0x0F]);
    }
    return out;
}

}  // namespace engine
