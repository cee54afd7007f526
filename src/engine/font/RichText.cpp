/*
 * Turns marked-up text into a flat list of characters, each carrying the style in force where it
 * stands. ParseRichText scans once from left to right, hands what stands between '<' and '>' to
 * ParseTag and applies the answer to counters and stacks that live only for the call. A refused
 * tag falls through to the character path, so its '<' comes out like any other character. Colour
 * values reach ParseHexColor either directly or through the name table of NamedTagColor.
 */
#include "engine/font/RichText.h"

#include <array>
#include <charconv>
#include <utility>

#include "engine/text/Utf8.h"

namespace engine {
namespace {

enum class TagKind { Bold, Italic, Color, Size };

// `color` counts only for an opening Color tag and `size` only for an opening Size tag; a closing
// tag leaves both at their defaults.
struct Tag {
    TagKind kind = TagKind::Bold;
    bool closing = false;
    Color color;
    int size = 0;
};

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

std::optional<Color> ParseHexColor(std::string_view hex) {
    if (hex.size() != 6 && hex.size() != 8) return std::nullopt;
    // Alpha starts at 255, so six digits give an opaque colour: "ff8000" fills 255, 128, 0 and
    // leaves the fourth byte alone.
    std::array<int, 4> bytes{0, 0, 0, 255};
    for (std::size_t i = 0; i < hex.size() / 2; ++i) {
        const int hi = HexDigit(hex[2 * i]);
        const int lo = HexDigit(hex[2 * i + 1]);
        if (hi < 0 || lo < 0) return std::nullopt;
        bytes[i] = hi * 16 + lo;
    }
    return ToColor(Color32{static_cast<unsigned char>(bytes[0]), static_cast<unsigned char>(bytes[1]),
                           static_cast<unsigned char>(bytes[2]), static_cast<unsigned char>(bytes[3])});
}

std::string_view Unquote(std::string_view v) {
    // The length test keeps a lone quote from counting as both its ends. Quotes that do not match
    // stay in the value, which then fails to parse.
    if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front()) return v.substr(1, v.size() - 2);
    return v;
}

// `body` is what stands between '<' and '>'.
std::optional<Tag> ParseTag(std::string_view body) {
    Tag tag;
    if (!body.empty() && body.front() == '/') {
        tag.closing = true;
        body.remove_prefix(1);
        // The whole name must match, so "/color=red" is refused and stays text.
        if (body == "b") tag.kind = TagKind::Bold;
        else if (body == "i") tag.kind = TagKind::Italic;
        else if (body == "color") tag.kind = TagKind::Color;
        else if (body == "size") tag.kind = TagKind::Size;
        else return std::nullopt;
        return tag;
    }
    if (body == "b") {
        tag.kind = TagKind::Bold;
        return tag;
    }
    if (body == "i") {
        tag.kind = TagKind::Italic;
        return tag;
    }
    const std::size_t eq = body.find('=');
    if (eq == std::string_view::npos) return std::nullopt;
    const std::string_view name = body.substr(0, eq);
    const std::string_view value = Unquote(body.substr(eq + 1));
    if (name == "color") {
        // An empty value goes to the name table too, finds no entry there and makes the tag
        // literal.
        std::optional<Color> c = !value.empty() && value.front() == '#' ? ParseHexColor(value.substr(1)) : NamedTagColor(value);
        if (!c) return std::nullopt;
        tag.kind = TagKind::Color;
        tag.color = *c;
        return tag;
    }
    if (name == "size") {
        int size = 0;
        auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), size);
        // from_chars stops quietly at the first character that is no digit, so the end test is
        // what refuses "12px"; a number too big for int shows up in `ec`. Zero must be refused
        // because StyledChar uses it for "no size given".
        if (ec != std::errc() || end != value.data() + value.size() || size <= 0) return std::nullopt;
        tag.kind = TagKind::Size;
        tag.size = size;
        return tag;
    }
    return std::nullopt;
}

}  // namespace

std::optional<Color> NamedTagColor(std::string_view name) {
    static constexpr std::pair<std::string_view, std::string_view> kNames[] = {
        {"aqua", "00ffff"},   {"black", "000000"},  {"blue", "0000ff"},      {"brown", "a52a2a"},
        {"cyan", "00ffff"},   {"darkblue", "0000a0"}, {"fuchsia", "ff00ff"}, {"green", "008000"},
        {"grey", "808080"},   {"gray", "808080"},   {"lightblue", "add8e6"}, {"lime", "00ff00"},
        {"magenta", "ff00ff"}, {"maroon", "800000"}, {"navy", "000080"},     {"olive", "808000"},
        {"orange", "ffa500"}, {"purple", "800080"}, {"red", "ff0000"},       {"silver", "c0c0c0"},
        {"teal", "008080"},   {"white", "ffffff"},  {"yellow", "ffff00"},
    };
    // Names are compared exactly, so "Red" is not found.
    for (const auto& [n, hex] : kNames)
        if (n == name) return ParseHexColor(hex);
    return std::nullopt;
}

std::vector<StyledChar> ParseRichText(std::string_view text, bool richText) {
    std::vector<StyledChar> out;
    out.reserve(text.size());
    // Bold and italic carry no value, so a depth is enough; colour and size need stacks to bring
    // back the enclosing value on closing. The four are independent, so tags may overlap: in
    // "<b><i></b>x" the x is italic only.
    int bold = 0;
    int italic = 0;
    std::vector<Color> colors;
    std::vector<int> sizes;
    std::size_t pos = 0;
    while (pos < text.size()) {
        if (richText && text[pos] == '<') {
            // Stopping at either bracket keeps a stray '<' from swallowing a later tag: in "a < b
            // <i>" the first search ends at the second '<', so the first is literal and "<i>"
            // still works.
            const std::size_t close = text.find_first_of("<>", pos + 1);
            if (close != std::string_view::npos && text[close] == '>') {
                if (auto tag = ParseTag(text.substr(pos + 1, close - pos - 1))) {
                    bool applied = true;
                    switch (tag->kind) {
                        case TagKind::Bold:
                            // The comma expression lowers the depth only if something is open and
                            // then yields true; otherwise `applied` turns false and the tag is
                            // shown as text.
                            if (tag->closing) applied = bold > 0 && (--bold, true);
                            else ++bold;
                            break;
                        case TagKind::Italic:
                            if (tag->closing) applied = italic > 0 && (--italic, true);
                            else ++italic;
                            break;
                        case TagKind::Color:
                            if (tag->closing) applied = !colors.empty() && (colors.pop_back(), true);
                            else colors.push_back(tag->color);
                            break;
                        case TagKind::Size:
                            if (tag->closing) applied = !sizes.empty() && (sizes.pop_back(), true);
                            else sizes.push_back(tag->size);
                            break;
                    }
                    if (applied) {
                        pos = close + 1;
                        continue;
                    }
                }
            }
        }
        StyledChar c;
        c.byteStart = static_cast<std::uint32_t>(pos);
        // DecodeUtf8 moves `pos` past what it reads, so byteStart has to be taken before this call
        // and byteEnd after it.
        c.codePoint = DecodeUtf8(text, pos);
        c.byteEnd = static_cast<std::uint32_t>(pos);
        c.size = sizes.empty() ? 0 : sizes.back();
        c.bold = bold > 0;
        c.italic = italic > 0;
        if (!colors.empty()) c.color = colors.back();
        out.push_back(c);
    }
    return out;
}

}  // namespace engine
