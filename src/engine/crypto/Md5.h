#pragma once
// MD5 for fingerprints and request signatures (not for secrecy).
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "engine/crypto/Bytes.h"

namespace engine {

using Md5Digest = std::array<std::uint8_t, 16>;

Md5Digest Md5(ByteView data);
Md5Digest Md5(std::string_view text);

// 32 lower-case hex digits.
std::string Md5Hex(ByteView data);
std::string Md5Hex(std::string_view text);

std::string ToHex(ByteView bytes);

}  // namespace engine
