#pragma once
// Text helpers of `Util`: display widths and cutting of player and level names, single-digit
// Chinese numerals, notification bodies, and word wrapping over a widget's measured width.
//
// Name limits (players 12, levels 16) were set for a count of UTF-16 units, so widths are taken
// per decoded code point with a character outside the Basic Multilingual Plane counting as two
// units of width 2 each (an emoji measures 4). Cuts always fall between characters: a cut never
// leaves half of a UTF-8 sequence behind.
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/mvc/Value.h"

namespace game {

// What the wrapping helpers need of a text widget: the width it would want for a text in its
// own font and size, and the text it finally shows. The UI text widget implements it.
class ITextMeasurer {
public:
    virtual ~ITextMeasurer() = default;
    virtual float PreferredWidth(std::string_view text) const = 0;
    virtual void SetText(const std::string& text) = 0;
};

namespace Util {

// 1 for an ASCII letter or a character of the Unicode number categories (any script's digits,
// letter numbers, other numbers), 2 for every other character of the BMP, 4 beyond the BMP.
int CharacterWidth(char32_t c);

// The sum of the character widths; 0 for the empty text.
int GetStringSize(std::string_view text);

// The longest prefix whose width stays within `limit`, stopping at the first character that
// does not fit. A byte that starts no well-formed UTF-8 sequence counts as one character and
// comes out as U+FFFD, so the result is always well-formed.
std::string CutString(std::string_view text, int limit);

// 零 to 九 for "0" to "9"; the empty text for anything else ("10", "07", "").
std::string NumberToChinese(std::string_view text);

// A notification body: the values in the order given; receivers read them by position.
template <class... Args>
std::vector<engine::Value> PackParams(Args&&... args) {
    std::vector<engine::Value> body;
    body.reserve(sizeof...(Args));
    (body.emplace_back(std::forward<Args>(args)), ...);
    return body;
}

// Word-wraps `text` at its spaces so that no line is measured wider than `maxWidth` (each word
// keeps its trailing space); a single word wider than the line gets a line of its own. The
// wrapped text is put into the widget and returned.
std::string SetText(ITextMeasurer& widget, std::string_view text, float maxWidth);

// A quotation "text——author": the text is word-wrapped and the author line "——author" is pushed
// to the right with spaces until it nearly reaches `maxWidth`. A text without an em dash is only
// wrapped; one whose author part is missing (a single dash) shows no author line.
void TextLeftAndRightAlignment(ITextMeasurer& widget, std::string_view text, float maxWidth);

}  // namespace Util
}  // namespace game
