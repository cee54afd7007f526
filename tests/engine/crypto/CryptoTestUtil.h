/*
 * Turns hex text into bytes for the crypto tests, two digits at a time; a last unpaired digit is
 * dropped.
 */
#pragma once
#include <string_view>

#include "engine/crypto/Bytes.h"

namespace crypto_test {

inline engine::Bytes FromHex(std::string_view hex) {
    // Setting bit 0x20 turns 'A' into 'a', so both cases work.
    auto nibble = [](char c) { return c <= '9' ? c - '0' : (c | 0x20) - 'a' + 10; };
    engine::Bytes out;
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2)
        out.push_back(static_cast<std::uint8_t>(nibble(hex[i]) << 4 | nibble(hex[i + 1])));
    return out;
}

}  // namespace crypto_test
