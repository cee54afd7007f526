/*
 * Converts bytes to Base64 text and back, moving three bytes at a time through a 24-bit group of
 * four 6-bit values. Both directions rest on one alphabet: encoding indexes it directly, and
 * decoding uses a reverse table built from it at compile time. Decoding strips line breaks first,
 * since the length and padding checks count only the remaining characters, and each failure goes
 * through one helper that logs the reason and returns nullopt.
 */
#include "engine/crypto/Base64.h"

#include <array>

#include "engine/log/Log.h"

namespace engine {
namespace {

constexpr std::string_view kAlphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// Inverts the alphabet: 'A' maps to 0 and '/' to 63, while bytes outside it, '=' included, stay at
// -1.
constexpr std::array<std::int8_t, 256> MakeValues() {
    std::array<std::int8_t, 256> values{};
    for (auto& v : values) v = -1;
    for (std::size_t i = 0; i < kAlphabet.size(); ++i) values[static_cast<unsigned char>(kAlphabet[i])] = static_cast<std::int8_t>(i);
    return values;
}
constexpr std::array<std::int8_t, 256> kValues = MakeValues();

std::optional<Bytes> Refuse(std::string_view why) {
    Logf(LogLevel::Warning, "[Base64Decode] {}", why);
    return std::nullopt;
}

}  // namespace

std::string Base64Encode(ByteView data) {
    std::string out;
    // Rounds up to whole groups: 4 bytes give (4 + 2) / 3 * 4 = 8 characters.
    out.reserve((data.size() + 2) / 3 * 4);
    std::size_t i = 0;
    for (; i + 3 <= data.size(); i += 3) {
        const std::uint32_t n = (std::uint32_t{data[i]} << 16) | (std::uint32_t{data[i + 1]} << 8) | data[i + 2];
        out.push_back(kAlphabet[(n >> 18) & 63]);
        out.push_back(kAlphabet[(n >> 12) & 63]);
        out.push_back(kAlphabet[(n >> 6) & 63]);
        out.push_back(kAlphabet[n & 63]);
    }
    // One leftover byte fills two characters and two leftover bytes fill three; '=' completes the
    // group of four.
    if (const std::size_t rest = data.size() - i; rest > 0) {
        std::uint32_t n = std::uint32_t{data[i]} << 16;
        if (rest == 2) n |= std::uint32_t{data[i + 1]} << 8;
        out.push_back(kAlphabet[(n >> 18) & 63]);
        out.push_back(kAlphabet[(n >> 12) & 63]);
        out.push_back(rest == 2 ? kAlphabet[(n >> 6) & 63] : '=');
        out.push_back('=');
    }
    return out;
}

std::string Base64Encode(std::string_view text) { return Base64Encode(AsBytes(text)); }

std::optional<Bytes> Base64Decode(std::string_view text) {
    std::string clean;
    clean.reserve(text.size());
    for (char c : text)
        if (c != '\r' && c != '\n') clean.push_back(c);
    if (clean.size() % 4 != 0) return Refuse("length is not a multiple of 4");
    std::size_t padding = 0;
    // A non-empty string has at least 4 characters here, so looking at the second last is in
    // range.
    if (!clean.empty() && clean.back() == '=') padding = clean[clean.size() - 2] == '=' ? 2 : 1;
    Bytes out;
    out.reserve(clean.size() / 4 * 3);
    std::uint32_t bits = 0;
    int count = 0;
    // Only the trailing padding is left out, so an '=' anywhere earlier is looked up as -1 and
    // refused.
    for (std::size_t i = 0; i < clean.size() - padding; ++i) {
        const auto v = kValues[static_cast<unsigned char>(clean[i])];
        if (v < 0) return Refuse("character outside the alphabet");
        bits = (bits << 6) | static_cast<std::uint32_t>(v);
        if (++count == 4) {
            out.push_back(static_cast<std::uint8_t>(bits >> 16));
            out.push_back(static_cast<std::uint8_t>(bits >> 8));
            out.push_back(static_cast<std::uint8_t>(bits));
            bits = 0;
            count = 0;
        }
    }
    // Padding leaves 2 or 3 characters in the last group, carrying 1 or 2 bytes.
    if (count == 2) {
        // Two characters hold 12 bits, of which 8 are data: "TQ==" gives 19 * 64 + 16 = 1232,
        // whose low 4 bits are zero, and 1232 >> 4 is 77, 'M'.
        if (bits & 0x0F) return Refuse("non-zero bits after the last byte");
        out.push_back(static_cast<std::uint8_t>(bits >> 4));
    } else if (count == 3) {
        if (bits & 0x03) return Refuse("non-zero bits after the last byte");
        out.push_back(static_cast<std::uint8_t>(bits >> 10));
        out.push_back(static_cast<std::uint8_t>(bits >> 2));
    }
    return out;
}

}  // namespace engine
