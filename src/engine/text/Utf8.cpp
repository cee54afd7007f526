/*
 * Decodes, encodes, measures and cuts UTF-8 text. DecodeUtf8 is the one place that judges whether
 * bytes are well formed; counting, conversion and truncation all step through it, so they agree on
 * where each code point ends and count a malformed byte as one U+FFFD. AppendUtf8 is its
 * counterpart for writing and replaces values that have no valid encoding.
 */
#include "engine/text/Utf8.h"

#include <cassert>

namespace engine {
namespace {

bool IsContinuation(unsigned char b) { return (b & 0xC0) == 0x80; }

bool IsSurrogate(char32_t c) { return c >= 0xD800 && c <= 0xDFFF; }

}  // namespace

char32_t DecodeUtf8(std::string_view text, std::size_t& pos) {
    assert(pos < text.size());
    const auto* s = reinterpret_cast<const unsigned char*>(text.data());
    const std::size_t n = text.size();
    const unsigned char b0 = s[pos];
    if (b0 < 0x80) {
        ++pos;
        return b0;
    }
    // Length 0 stands for a byte that cannot lead: continuation bytes, 0xC0 and 0xC1 (overlong
    // only) and 0xF5 and up.
    std::size_t length = 0;
    char32_t cp = 0;
    char32_t minimum = 0;
    if (b0 >= 0xC2 && b0 <= 0xDF) {
        length = 2, cp = b0 & 0x1F, minimum = 0x80;
    } else if (b0 >= 0xE0 && b0 <= 0xEF) {
        length = 3, cp = b0 & 0x0F, minimum = 0x800;
    } else if (b0 >= 0xF0 && b0 <= 0xF4) {
        length = 4, cp = b0 & 0x07, minimum = 0x10000;
    }
    // The remaining length is checked before the loop reads the following bytes.
    if (length == 0 || n - pos < length) {
        ++pos;
        return kReplacementChar;
    }
    for (std::size_t i = 1; i < length; ++i) {
        if (!IsContinuation(s[pos + i])) {
            // Just the lead byte is given up, so the byte that broke the sequence is decoded on
            // its own: C3 41 yields U+FFFD and then 'A'.
            ++pos;
            return kReplacementChar;
        }
        cp = (cp << 6) | (s[pos + i] & 0x3F);
    }
    // Catches what the lead byte alone cannot: E0 80 80 is overlong (0 < 0x800), ED A0 80 is a
    // surrogate, F4 90 80 80 is 0x110000.
    if (cp < minimum || cp > 0x10FFFF || IsSurrogate(cp)) {
        ++pos;
        return kReplacementChar;
    }
    pos += length;
    return cp;
}

void AppendUtf8(std::string& out, char32_t c) {
    if (c > 0x10FFFF || IsSurrogate(c)) c = kReplacementChar;
    if (c < 0x80) {
        out.push_back(static_cast<char>(c));
    } else if (c < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (c >> 6)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else if (c < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (c >> 12)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (c >> 18)));
        out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
}

std::string EncodeUtf8(char32_t codePoint) {
    std::string out;
    AppendUtf8(out, codePoint);
    return out;
}

std::u16string Utf8ToUtf16(std::string_view text) {
    std::u16string out;
    // Enough for any input: no sequence yields more units than it has bytes.
    out.reserve(text.size());
    for (char32_t c : Utf8CodePoints(text)) {
        if (c < 0x10000) {
            out.push_back(static_cast<char16_t>(c));
        } else {
            // U+1F600 less 0x10000 is 0xF600; its upper bits 0x3D give D83D and its lower ten bits
            // 0x200 give DE00.
            c -= 0x10000;
            out.push_back(static_cast<char16_t>(0xD800 + (c >> 10)));
            out.push_back(static_cast<char16_t>(0xDC00 + (c & 0x3FF)));
        }
    }
    return out;
}

std::string Utf16ToUtf8(std::u16string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        char32_t c = text[i];
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
            c = 0x10000 + ((c - 0xD800) << 10) + (text[i + 1] - 0xDC00);
            // The low half was used up with the high one and must not be written again.
            ++i;
        }
        AppendUtf8(out, c);  // a lone surrogate is written as U+FFFD
    }
    return out;
}

std::size_t CodePointCount(std::string_view text) {
    std::size_t count = 0;
    for ([[maybe_unused]] char32_t c : Utf8CodePoints(text)) ++count;
    return count;
}

std::size_t Utf16Length(std::string_view text) {
    std::size_t units = 0;
    for (char32_t c : Utf8CodePoints(text)) units += c >= 0x10000 ? 2 : 1;
    return units;
}

std::string_view TruncateUtf8Bytes(std::string_view text, std::size_t maxBytes) {
    if (text.size() <= maxBytes) return text;
    std::size_t pos = 0;
    while (pos < text.size()) {
        std::size_t next = pos;
        DecodeUtf8(text, next);
        // A code point that would cross the limit is left out whole, so a two-byte character with
        // a limit of 1 gives an empty view.
        if (next > maxBytes) break;
        pos = next;
    }
    return text.substr(0, pos);
}

std::string_view TruncateUtf16Units(std::string_view text, std::size_t maxUnits) {
    std::size_t pos = 0;
    std::size_t units = 0;
    while (pos < text.size()) {
        std::size_t next = pos;
        // A surrogate pair is counted as a whole, so the cut cannot fall between its halves.
        units += DecodeUtf8(text, next) >= 0x10000 ? 2 : 1;
        if (units > maxUnits) break;
        pos = next;
    }
    return text.substr(0, pos);
}

}  // namespace engine
