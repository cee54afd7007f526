#include "engine/crypto/Hmac.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>

#include "engine/log/Log.h"

namespace engine {

Sha256Digest HmacSha256(ByteView key, ByteView data) {
    Sha256Digest digest{};
    unsigned int size = 0;
    // OpenSSL refuses a null key even of length 0, which is what an empty view holds.
    static const std::uint8_t kNothing = 0;
    const std::uint8_t* keyBytes = key.empty() ? &kNothing : key.data();
    const std::uint8_t* dataBytes = data.empty() ? &kNothing : data.data();
    // OpenSSL takes an int key length; our keys are a few dozen bytes.
    if (!HMAC(EVP_sha256(), keyBytes, static_cast<int>(key.size()), dataBytes, data.size(), digest.data(), &size))
        LogError("[HmacSha256] the digest failed");
    return digest;
}

bool ConstantTimeEqual(ByteView a, ByteView b) {
    if (a.size() != b.size()) return false;
    return a.empty() || CRYPTO_memcmp(a.data(), b.data(), a.size()) == 0;
}

}  // namespace engine
