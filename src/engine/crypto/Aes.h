#pragma once
// AES-128-CBC with PKCS7 padding, the cipher of the game's protected requests and files.
#include <optional>

#include "engine/crypto/Bytes.h"

namespace engine {

inline constexpr std::size_t kAesKeySize = 16;
inline constexpr std::size_t kAesBlockSize = 16;

// nullopt (with a warning) when the key or IV is not 16 bytes. The result is the input padded
// to the next whole block, so always 1..16 bytes longer.
std::optional<Bytes> AesCbcEncrypt(ByteView plain, ByteView key, ByteView iv);

// nullopt (with a warning) for a key or IV that is not 16 bytes, a length that is not a
// positive multiple of the block, or bad padding (which is also what a wrong key usually
// gives).
std::optional<Bytes> AesCbcDecrypt(ByteView cipher, ByteView key, ByteView iv);

}  // namespace engine
