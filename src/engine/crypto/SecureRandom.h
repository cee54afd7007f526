#pragma once
// Random bytes from the operating system's cryptographic source, for secrets, session keys and
// tokens (engine::Random is seedable game randomness and must never make one of those).
#include <cstddef>
#include <optional>

#include "engine/crypto/Bytes.h"

namespace engine {

// nullopt (with an error line) only when the source fails, which a caller must not paper over
// with weaker bytes.
std::optional<Bytes> SecureRandomBytes(std::size_t count);

}  // namespace engine
