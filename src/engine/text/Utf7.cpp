/*
 * Converts between UTF-16 and UTF-7, with UTF-8 wrappers that go through UTF-16. Both directions
 * walk the input once and keep a small bit buffer while inside a Base64 run: the encoder feeds in
 * 16 bits and takes out 6, the decoder the reverse. Two lookup tables built at compile time decide
 * which characters are written directly and what each Base64 character is worth.
 */
#include "engine/text/Utf7.h"

#include <array>
#include <cstdint>

#include "engine/text/Utf8.h"

namespace engine {
namespace {

constexpr std::string_view kBase64Chars = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

constexpr std::array<bool, 128> MakeDirectSet() {
    std::array<bool, 128> set{};
    for (char c = 'A'; c <= 'Z'; ++c) set[static_cast<unsigned char>(c)] = true;
    for (char c = 'a'; c <= 'z'; ++c) set[static_cast<unsigned char>(c)] = true;
    for (char c = '0'; c <= '9'; ++c) set[static_cast<unsigned char>(c)] = true;
    for (char c : std::string_view("'(),-./:? \t\r\n")) set[static_cast<unsigned char>(c)] = true;
    return set;
}
constexpr std::array<bool, 128> kDirect = MakeDirectSet();

constexpr std::array<std::int8_t, 128> MakeBase64Values() {
    std::array<std::int8_t, 128> values{};
    // -1 marks bytes outside the Base64 alphabet, as 0 is the value of 'A'.
    for (auto& v : values) v = -1;
    for (std::size_t i = 0; i < kBase64Chars.size(); ++i)
        values[static_cast<unsigned char>(kBase64Chars[i])] = static_cast<std::int8_t>(i);
    return values;
}
constexpr std::array<std::int8_t, 128> kBase64Values = MakeBase64Values();

}  // namespace

std::string Utf7Encode(std::u16string_view text) {
    std::string out;
    out.reserve(text.size());
    bool inRun = false;
    std::uint32_t bits = 0;  // pending bits, the low `bitCount` of them
    int bitCount = 0;
    auto closeRun = [&] {
        // Leftover bits are padded with zeros on the right to a full sextet. U+00E9 gives "AO"
        // with 1001 left, which becomes 100100 or 'k', so the run reads "+AOk-".
        if (bitCount > 0) out.push_back(kBase64Chars[(bits << (6 - bitCount)) & 0x3F]);
        out.push_back('-');
        inRun = false;
        bits = 0;
        bitCount = 0;
    };
    for (char16_t c : text) {
        if (c < 0x80 && kDirect[c]) {
            if (inRun) closeRun();
            out.push_back(static_cast<char>(c));
        } else if (!inRun && c == u'+') {
            out += "+-";
        } else {
            if (!inRun) {
                out.push_back('+');
                inRun = true;
            }
            // At most 4 bits are pending here, so 20 bits at most are held. A '+' inside a run
            // also comes this way and is encoded like other characters.
            bits = (bits << 16) | c;
            bitCount += 16;
            while (bitCount >= 6) {
                bitCount -= 6;
                out.push_back(kBase64Chars[(bits >> bitCount) & 0x3F]);
            }
            bits &= (1u << bitCount) - 1;
        }
    }
    if (inRun) closeRun();
    return out;
}

std::string Utf7EncodeUtf8(std::string_view utf8) { return Utf7Encode(Utf8ToUtf16(utf8)); }

std::u16string Utf7Decode(std::string_view utf7) {
    std::u16string out;
    out.reserve(utf7.size());
    bool inRun = false;
    bool runStart = false;  // just after '+': "+-" means '+'
    std::uint32_t bits = 0;
    int bitCount = 0;
    for (char ch : utf7) {
        const auto b = static_cast<unsigned char>(ch);
        if (inRun) {
            // The alphabet is tested before anything else, since '+' inside a run is a Base64
            // digit and starts no new run.
            if (b < 0x80 && kBase64Values[b] >= 0) {
                runStart = false;
                bits = (bits << 6) | static_cast<std::uint32_t>(kBase64Values[b]);
                bitCount += 6;
                if (bitCount >= 16) {
                    bitCount -= 16;
                    out.push_back(static_cast<char16_t>((bits >> bitCount) & 0xFFFF));
                    bits &= (1u << bitCount) - 1;
                }
                continue;
            }
            // Padding bits are thrown away here, so the next run starts on a clean boundary.
            inRun = false;
            bits = 0;
            bitCount = 0;
            if (b == '-') {
                if (runStart) out.push_back(u'+');
                continue;
            }
            // Any other byte ends the run and stands for itself.
        } else if (b == '+') {
            inRun = true;
            runStart = true;
            continue;
        }
        out.push_back(static_cast<char16_t>(b));
    }
    return out;
}

std::string Utf7DecodeToUtf8(std::string_view utf7) { return Utf16ToUtf8(Utf7Decode(utf7)); }

}  // namespace engine
