#pragma once
// Lays a UTF-8 text out in a rectangle: rich-text markup, wrapping, alignment, line spacing and
// letter spacing, with the measures a UI label reports (preferred width and height, line count).
//
// Widths are sums of 26.6 advances and kerning, turned into pixels once per line, plus
// letterSpacing after every character (so it adds n × letterSpacing to a line of n characters).
//
// Wrapping breaks after a run of spaces, and before or after a CJK character (but never before
// closing or after opening punctuation). A word wider than the line is broken between its
// characters; a line always takes at least one character, so layout ends for any width. Spaces
// at the end of a wrapped line hang there: they never push the line over, do not count toward
// its width, and the next line starts after them. '\n' always breaks; a paragraph's leading
// spaces stay.
//
// Coordinates: pixels, origin at the rectangle's upper-left corner, x to the right and y up (so
// lines go toward negative y), as the UI's rectangles are.
#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "engine/core/Math.h"
#include "engine/font/Font.h"
#include "engine/font/FontLibrary.h"
#include "engine/font/TextAnchor.h"

namespace engine {

enum class HorizontalWrapMode { Wrap, Overflow };
enum class VerticalWrapMode { Truncate, Overflow };

struct TextSettings {
    std::shared_ptr<Font> font;
    std::shared_ptr<Font> boldFont;  // null: bold text uses `font`
    int fontSize = 14;
    FontStyle fontStyle = FontStyle::Normal;
    Color color = Color::White();
    float lineSpacing = 1.f;    // multiplies the face's line height
    float letterSpacing = 0.f;  // pixels after every character
    bool richText = true;
    HorizontalWrapMode horizontalOverflow = HorizontalWrapMode::Wrap;
    VerticalWrapMode verticalOverflow = VerticalWrapMode::Truncate;
    TextAnchor alignment = TextAnchor::UpperLeft;
    Vector2 extents{0, 0};  // the rectangle's size; its width is the wrap width
};

struct TextLine {
    std::uint32_t startByte = 0;  // [startByte, endByte) of the source text, markup included
    std::uint32_t endByte = 0;
    float width = 0;      // with wrapping on, without the spaces hanging at its end
    float top = 0;        // distance below the rectangle's top (alignment applied)
    float height = 0;     // line height × lineSpacing at the line's largest size
    float ascender = 0;   // at the line's largest size
};

struct TextGlyph {
    char32_t codePoint = 0;
    std::uint32_t byteIndex = 0;
    int line = 0;
    Vector2 position{0, 0};  // the pen on the baseline
    float advance = 0;       // pixels, letter spacing included
    int fontSize = 0;
    bool bold = false;
    bool italic = false;
    const Font* font = nullptr;  // kept alive by the layout that holds this glyph
    Color color;
};

class TextLayout {
public:
    static TextLayout Generate(std::string_view text, const TextSettings& settings);

    std::vector<TextLine> lines;
    // Every character but line breaks, spaces included, on every line; under vertical
    // truncation only the lines that fit the rectangle's height entirely.
    std::vector<TextGlyph> glyphs;
    float preferredWidth = 0;   // the widest line with the text broken only at '\n'
    float preferredHeight = 0;  // the lines as wrapped at extents.x, with line spacing
    int lineCount = 0;          // lines as wrapped, whether or not they fit the height
    int visibleLineCount = 0;   // lines drawn: all of them unless truncated

private:
    std::shared_ptr<Font> font_;
    std::shared_ptr<Font> boldFont_;
};

}  // namespace engine
