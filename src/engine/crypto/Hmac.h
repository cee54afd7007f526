#pragma once
// HMAC-SHA256, for tokens that must be verified rather than believed (the local server signs the
// publisher sign-in tokens it issues with a secret of its own).
#include <array>
#include <cstdint>

#include "engine/crypto/Bytes.h"

namespace engine {

using Sha256Digest = std::array<std::uint8_t, 32>;

Sha256Digest HmacSha256(ByteView key, ByteView data);

// Compares in time that depends only on the lengths, so that a signature check does not tell an
// attacker how many leading bytes of a forgery were right.
bool ConstantTimeEqual(ByteView a, ByteView b);

}  // namespace engine
