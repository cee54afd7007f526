#pragma once
// Rich-text markup as UI labels use it: <color=#RRGGBB>, <color=#RRGGBBAA> or <color=name>,
// <b>, <i> and <size=n> (pixels), each closed by its </tag>; tags nest. Anything that is not a
// well-formed tag, and a closing tag with nothing open of its kind, stays literal text. With
// rich text off every '<' is literal.
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "engine/core/Math.h"

namespace engine {

// One character of the text with the markup state it is drawn in.
struct StyledChar {
    char32_t codePoint = 0;
    std::uint32_t byteStart = 0;  // byte range in the source text
    std::uint32_t byteEnd = 0;
    int size = 0;  // 0: the text's own size
    bool bold = false;
    bool italic = false;
    std::optional<Color> color;  // empty: the text's own colour
};

std::vector<StyledChar> ParseRichText(std::string_view text, bool richText);

// The colours <color=name> knows (lower case), as the web names them.
std::optional<Color> NamedTagColor(std::string_view name);

}  // namespace engine
