#pragma once
// Standard Base64 (RFC 4648 alphabet, '=' padding).
#include <optional>
#include <string>
#include <string_view>

#include "engine/crypto/Bytes.h"

namespace engine {

std::string Base64Encode(ByteView data);
std::string Base64Encode(std::string_view text);

// Strict: only the alphabet and correct '=' padding; line breaks (CR, LF) are skipped because
// some writers wrap long output, any other character (spaces included) or leftover bits that
// are not zero give nullopt with a warning.
std::optional<Bytes> Base64Decode(std::string_view text);

}  // namespace engine
