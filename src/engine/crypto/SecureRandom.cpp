/*
 * Fills a buffer from OpenSSL's RAND_bytes and returns it only if the whole request succeeded.
 */
#include "engine/crypto/SecureRandom.h"

#include <climits>

#include <openssl/rand.h>

#include "engine/log/Log.h"

namespace engine {

std::optional<Bytes> SecureRandomBytes(std::size_t count) {
    Bytes out(count);
    // RAND_bytes takes an int, so larger counts are refused before the cast; a count of 0 succeeds
    // without calling it.
    if (count > static_cast<std::size_t>(INT_MAX) || (count > 0 && RAND_bytes(out.data(), static_cast<int>(count)) != 1)) {
        Logf(LogLevel::Error, "[SecureRandomBytes] the random source failed for {} bytes", count);
        return std::nullopt;
    }
    return out;
}

}  // namespace engine
