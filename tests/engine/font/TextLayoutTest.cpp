/*
 * Checks line breaking, measuring, markup and placement in TextLayout against widths that FreeType
 * gives for the same strings. A test changes the fixture's settings, calls Layout, and reads back
 * lines, glyphs and preferred sizes; RefWidth supplies the expected widths from a face opened
 * separately from the engine's font. Both helpers read the settings at the moment of the call, so
 * size and letter spacing have to be set before either is used. Lines are compared as byte ranges
 * of the source text, which shows exactly where a break fell and which characters it kept.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/font/FontLibrary.h"
#include "engine/font/FreeTypeReference.h"
#include "engine/font/RichText.h"
#include "engine/font/TextLayout.h"
#include "support/LogCapture.h"

namespace {

using engine::Color;
using engine::FontLibrary;
using engine::HorizontalWrapMode;
using engine::TextAnchor;
using engine::TextLayout;
using engine::TextSettings;
using engine::VerticalWrapMode;
using font_test::FreeTypeReference;

// The pinned default face with a FreeType reference beside it, and helpers to read the lines.
class TextLayoutTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(settings.font);
        // MeasureText uses its face without testing it, so a font file that did not open has to
        // stop the test here.
        ASSERT_TRUE(noto.ok());
        settings.fontSize = 37;
        // Far larger than the short texts used here, so nothing wraps or gets cut until a test
        // narrows it.
        settings.extents = {10000, 10000};
    }
    // The width FreeType gives for `text` on one line, at the settings' size and spacing.
    float RefWidth(std::string_view text, int size = 0) const {
        // A size of 0 stands for the settings' font size. The sum stays in double and is narrowed
        // to float once at the end, which lets tests compare widths with exact equality.
        return static_cast<float>(noto.MeasureText(text, size ? size : settings.fontSize).Pixels(settings.letterSpacing));
    }
    TextLayout Layout(std::string_view text) const { return TextLayout::Generate(text, settings); }
    // Cuts the source into its laid-out lines. The text must be the one the layout was made from,
    // since lines hold byte offsets and not copies. Spaces hanging at a wrap are part of the
    // range, while the newline that ends a paragraph is not.
    static std::vector<std::string> LineTexts(std::string_view text, const TextLayout& layout) {
        std::vector<std::string> out;
        for (const auto& line : layout.lines) out.emplace_back(text.substr(line.startByte, line.endByte - line.startByte));
        return out;
    }

    TextSettings settings{.font = FontLibrary::Shared().Default()};
    FreeTypeReference noto{font_test::kNotoRegular, font_test::kNotoScFace};
};

TEST_F(TextLayoutTest, PreferredWidthIsTheExactSumOfAdvancesPlusLetterSpacing) {
    struct Case {
        const char* text;
        int size;
        float letterSpacing;
    };
    const Case cases[] = {
        {"Joinery AV To", 37, 0.f}, {"Joinery AV To", 37, 1.5f}, {"Joinery AV To", 13, -0.75f},
        {"榫卯结构", 37, 0.f},      {"榫卯结构", 24, 3.f},       {"Mixed 榫卯 text", 37, 0.25f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.text << " @" << c.size << " spacing " << c.letterSpacing);
        settings.fontSize = c.size;
        settings.letterSpacing = c.letterSpacing;
        const font_test::Measure ref = noto.MeasureText(c.text, c.size);
        const TextLayout layout = Layout(c.text);
        // Exact equality is intended: a layout that rounded glyph by glyph, or added up floats in
        // another way, could be off by a fraction that a tolerant comparison would hide.
        EXPECT_EQ(layout.preferredWidth, static_cast<float>(ref.Pixels(c.letterSpacing)));
        EXPECT_EQ(layout.lineCount, 1);
        // Spaces have glyphs too, so the count equals the number of code points, not of visible
        // letters.
        ASSERT_EQ(layout.glyphs.size(), static_cast<std::size_t>(ref.count));
        // The letter spacing lands after every character, the last one included.
        settings.letterSpacing = 0;
        // The layout was made before the spacing went to zero, so the difference is spacing alone:
        // 13 characters at 1.5 add 19.5 px.
        EXPECT_FLOAT_EQ(layout.preferredWidth - Layout(c.text).preferredWidth, ref.count * c.letterSpacing);
    }
    // At 37 px the face's advances have fractions; rounding per glyph would drift from the sum.
    EXPECT_TRUE(noto.MeasureText("Joinery AV To", 37).fractional);
}

TEST_F(TextLayoutTest, KerningPairsAreAddedWhereTheFaceHasThem) {
    // Replaces the engine's font, so the expected widths must come from a reference to this same
    // face; RefWidth would still measure with noto.
    settings.font = engine::Font::Load(font_test::kDejaVuSans);
    if (!settings.font) GTEST_SKIP() << "no DejaVu Sans on this machine";
    FreeTypeReference dejavu{font_test::kDejaVuSans, 0};
    for (float spacing : {0.f, 2.f}) {
        settings.letterSpacing = spacing;
        const font_test::Measure ref = dejavu.MeasureText("Joinery AV To", 37);
        ASSERT_LT(ref.kerning26, 0);  // "AV" and "To" kern in this face
        EXPECT_EQ(Layout("Joinery AV To").preferredWidth, static_cast<float>(ref.Pixels(spacing)));
        // Glyphs sit where the kerned pen is: 'V' is pulled toward 'A'.
        const TextLayout layout = Layout("AV");
        ASSERT_EQ(layout.glyphs.size(), 2u);
        const float aAdvance = static_cast<float>(settings.font->Advance(U'A', 37)) / 64.f;
        const float kern = static_cast<float>(settings.font->Kerning(U'A', U'V', 37)) / 64.f;
        // The kerning is negative, so V starts closer than A's full advance. Letter spacing is
        // added on top and does not switch kerning off.
        EXPECT_FLOAT_EQ(layout.glyphs[1].position.x - layout.glyphs[0].position.x, aAdvance + kern + spacing);
    }
}

TEST_F(TextLayoutTest, LineCountFlipsOnePixelBelowThePreferredWidth) {
    settings.lineSpacing = 1.25f;
    // Line spacing multiplies the font's own line height, so at 1.25 a 40 px line would take 50
    // px.
    const float lineHeight = settings.font->Metrics(settings.fontSize).lineHeight * settings.lineSpacing;
    struct Case {
        const char* text;
        std::vector<std::string> wrapped;  // at preferred width - 1
        const char* firstLineMeasured;     // the first wrapped line without hanging spaces
    };
    const Case cases[] = {
        {"Joinery AV To", {"Joinery AV ", "To"}, "Joinery AV"},
        {"榫卯结构", {"榫卯结", "构"}, "榫卯结"},
        {"Dovetail", {"Dovetai", "l"}, "Dovetai"},
    };
    for (float spacing : {0.f, 1.5f}) {
        settings.letterSpacing = spacing;
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << c.text << " spacing " << spacing);
            const float preferred = Layout(c.text).preferredWidth;
            // Extents equal to the text's width must still hold it on one line, so the fit test
            // has to include equality.
            settings.extents.x = preferred;
            TextLayout one = Layout(c.text);
            EXPECT_EQ(one.lineCount, 1);
            EXPECT_FLOAT_EQ(one.preferredHeight, lineHeight);
            // One pixel less and the end no longer fits. The first text gives up its last word,
            // the Chinese one its last character, and the single word, having no break inside, is
            // split before its last letter.
            settings.extents.x = preferred - 1.f;
            TextLayout two = Layout(c.text);
            EXPECT_EQ(two.lineCount, 2);
            EXPECT_EQ(LineTexts(c.text, two), c.wrapped);
            EXPECT_FLOAT_EQ(two.preferredHeight, 2 * lineHeight);
            // The measured width leaves out the space that the line's byte range keeps, yet it
            // still counts the letter spacing after the last letter: "Joinery AV" has 10
            // characters, so 1.5 adds 15 px.
            EXPECT_EQ(two.lines[0].width, RefWidth(c.firstLineMeasured));
            // Wrapping never changes the preferred width.
            EXPECT_EQ(two.preferredWidth, preferred);
        }
    }
}

TEST_F(TextLayoutTest, CjkWrapsBetweenAnyTwoCharacters) {
    const std::string text = "榫卯结构是木工";
    // Room for exactly two characters on a line.
    settings.extents.x = RefWidth("榫卯");
    // Seven characters at two to a line give 2, 2, 2 and 1, with no space needed for a break.
    EXPECT_EQ(LineTexts(text, Layout(text)), (std::vector<std::string>{"榫卯", "结构", "是木", "工"}));
    // Latin next to CJK breaks too, but a line never starts with closing punctuation.
    settings.extents.x = RefWidth("Oak榫");
    EXPECT_EQ(LineTexts("Oak榫卯", Layout("Oak榫卯")), (std::vector<std::string>{"Oak榫", "卯"}));
    settings.extents.x = RefWidth("榫卯");
    EXPECT_EQ(LineTexts("榫卯结。", Layout("榫卯结。")), (std::vector<std::string>{"榫卯", "结。"}));
}

TEST_F(TextLayoutTest, OverlongWordsBreakByCharactersAndLinesDropLeadingSpaces) {
    struct Case {
        const char* name;
        std::string text;
        float width;
        std::vector<std::string> lines;
    };
    // Half a pixel of slack keeps three Ws clear of the exact boundary while a fourth still cannot
    // fit, so seven split into 3, 3 and 1. After "a " the long word is first moved to a line of
    // its own and only then cut. With no width at all, a line still takes one character, which
    // guarantees progress, and a space hangs behind it as in "h ".
    const Case cases[] = {
        {"word wider than the line", "WWWWWWW", RefWidth("WWW") + 0.5f, {"WWW", "WWW", "W"}},
        {"long word after a short one", "a WWWWWWW", RefWidth("WWW") + 0.5f, {"a ", "WWW", "WWW", "W"}},
        {"spaces at the wrap hang", "Oak      Elm", RefWidth("Oak  "), {"Oak      ", "Elm"}},
        {"leading spaces of a paragraph stay", "  Oak Elm", RefWidth("  Oak"), {"  Oak ", "Elm"}},
        {"zero width: one character a line", "Ash 榫", 0.f, {"A", "s", "h ", "榫"}},
        {"negative width", "Yew", -5.f, {"Y", "e", "w"}},
        {"newline always breaks", "Oak\nElm\n\n", 10000.f, {"Oak", "Elm", "", ""}},
        {"CRLF breaks once", "Oak\r\nElm", 10000.f, {"Oak", "Elm"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        settings.extents.x = c.width;
        const TextLayout layout = Layout(c.text);
        EXPECT_EQ(LineTexts(c.text, layout), c.lines);
        EXPECT_EQ(layout.lineCount, static_cast<int>(c.lines.size()));
        for (const auto& line : layout.lines) {
            // Every line fits unless it holds a single character that cannot.
            const std::string lineText = c.text.substr(line.startByte, line.endByte - line.startByte);
            // A line must take at least one character even when that is too wide, so single
            // characters and widths of zero or less are exempt from the limit.
            if (engine::CodePointCount(lineText) > 1 && c.width > 0) {
                EXPECT_LE(line.width, c.width) << lineText;
            }
        }
    }
    // The line after hanging spaces is measured from its first letter.
    settings.extents.x = RefWidth("Oak  ");
    const TextLayout layout = Layout("Oak      Elm");
    ASSERT_EQ(layout.lines.size(), 2u);
    // The six spaces hang past the edge and add nothing to the width, although they belong to the
    // first line's byte range.
    EXPECT_EQ(layout.lines[0].width, RefWidth("Oak"));
    EXPECT_EQ(layout.lines[1].width, RefWidth("Elm"));
    ASSERT_FALSE(layout.glyphs.empty());
    EXPECT_EQ(layout.glyphs.back().codePoint, U'm');
    // Third from the end is the E of "Elm". It starts at the left edge, so the hanging spaces do
    // not push the next line in.
    EXPECT_EQ(layout.glyphs[layout.glyphs.size() - 3].position.x, 0.f);
}

TEST_F(TextLayoutTest, TagsAreMarkupWhenRichTextIsOnAndLettersWhenOff) {
    struct Case {
        std::string text;
        const char* visibleWhenOn;  // what is measured with rich text on
    };
    // A rejected opening tag also leaves its closing tag as text, because nothing is open for it
    // to close. Where two brackets stand in a row, the first is a letter and the tag begins at the
    // second.
    const Case cases[] = {
        {"<color=#FF0000>Joinery</color> To", "Joinery To"},
        {"<color=#00ff0080>榫卯</color>结构", "榫卯结构"},
        {"<color=red>A<color=blue>V</color></color>", "AV"},
        {"<b>Oak</b> <i>Elm</i>", "Oak Elm"},
        {"<color=\"yellow\">Ash</color>", "Ash"},
        // Not tags: malformed, unknown, or closing what is not open.
        {"<color=#zz0000>x</color>", "<color=#zz0000>x</color>"},
        {"<colour=red>x", "<colour=red>x"},
        {"a</b>b", "a</b>b"},
        {"1 < 2 > 0", "1 < 2 > 0"},
        {"<<b>x</b>", "<x"},
        {"<size=0>x", "<size=0>x"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        settings.richText = true;
        // Recognised markup has no width at all, so the result must equal the visible letters
        // measured alone.
        EXPECT_EQ(Layout(c.text).preferredWidth, RefWidth(c.visibleWhenOn));
        settings.richText = false;
        EXPECT_EQ(Layout(c.text).preferredWidth, RefWidth(c.text));
    }
}

TEST_F(TextLayoutTest, RichTextStylesReachTheGlyphs) {
    settings.color = Color(0.5f, 0.5f, 0.5f, 1.f);
    settings.boldFont = FontLibrary::Shared().Default(engine::FontStyle::Bold);
    ASSERT_TRUE(settings.boldFont);
    // Colours nest: c has the inner colour, d goes back to red when the inner tag closes, and e is
    // back at the settings' colour once the outer one closes.
    const std::string text = "a<color=red>b<color=#00FF0080>c</color>d</color><b>e</b><i>f</i><size=50>g</size>";
    const TextLayout layout = Layout(text);
    // One glyph for each of the letters a to g; the markup makes none.
    ASSERT_EQ(layout.glyphs.size(), 7u);
    const auto& g = layout.glyphs;
    EXPECT_EQ(g[0].color, settings.color);
    EXPECT_EQ(g[1].color, Color(1, 0, 0, 1));
    // The last two hex digits are alpha: 80 is 128, or about 0.5 after division by 255.
    EXPECT_EQ(g[2].color, engine::ToColor(engine::Color32{0, 255, 0, 128}));
    EXPECT_EQ(g[3].color, Color(1, 0, 0, 1));
    EXPECT_EQ(g[4].color, settings.color);
    EXPECT_TRUE(g[4].bold);
    EXPECT_EQ(g[4].font, settings.boldFont.get());
    EXPECT_EQ(g[3].font, settings.font.get());
    EXPECT_TRUE(g[5].italic);
    EXPECT_FALSE(g[5].bold);
    EXPECT_EQ(g[6].fontSize, 50);
    // Byte indexes count in the source with its markup, so they can be used on the original string
    // directly.
    EXPECT_EQ(g[6].byteIndex, text.find('g'));
    // Bold letters are measured with the bold face, sized ones at their size.
    FreeTypeReference bold{font_test::kNotoBold, font_test::kNotoScFace};
    // The four letters a to d are measured as one run because colour changes neither face nor
    // size. The italic f is expected at the regular face's width, since italic does not select
    // another font here.
    const double expected = noto.MeasureText("abcd", 37).Pixels(0) + bold.MeasureText("e", 37).Pixels(0) +
                            noto.MeasureText("f", 37).Pixels(0) + noto.MeasureText("g", 50).Pixels(0);
    EXPECT_FLOAT_EQ(layout.preferredWidth, static_cast<float>(expected));
    // The line is as tall as its largest letters.
    EXPECT_FLOAT_EQ(layout.preferredHeight, settings.font->Metrics(50).lineHeight);
}

TEST_F(TextLayoutTest, NineAnchorsPlaceTheBlock) {
    settings.extents = {400, 300};
    settings.lineSpacing = 1.5f;
    const std::string text = "Oak\nJoinery";
    const engine::FontMetrics fm = settings.font->Metrics(settings.fontSize);
    const float blockHeight = 2 * fm.lineHeight * settings.lineSpacing;
    const float widths[] = {RefWidth("Oak"), RefWidth("Joinery")};
    for (int a = 0; a < 9; ++a) {
        SCOPED_TRACE(a);
        settings.alignment = static_cast<TextAnchor>(a);
        const TextLayout layout = Layout(text);
        ASSERT_EQ(layout.lines.size(), 2u);
        // The anchors count left to right, then top to bottom. For a = 5, 5 % 3 = 2 gives fx = 1
        // and 5 / 3 = 1 gives fy = 0.5: right edge, middle height.
        const float fx = (a % 3) * 0.5f;
        const float fy = (a / 3) * 0.5f;
        // The share of the free height above the block. It is computed for both lines together,
        // while the horizontal share below is taken from each line's own width.
        const float top = (300 - blockHeight) * fy;
        for (int li = 0; li < 2; ++li) {
            // The newline has no glyph, so "Oak" takes indexes 0 to 2 and the J of the second line
            // is at 3.
            const engine::TextGlyph& first = li == 0 ? layout.glyphs.front() : layout.glyphs[3];
            EXPECT_FLOAT_EQ(first.position.x, (400 - widths[li]) * fx);
            // Glyph y points up from the top edge, so positions below it are negative, and it
            // marks the baseline. The ascender is not scaled by line spacing, so the extra room
            // falls below the letters.
            EXPECT_FLOAT_EQ(first.position.y, -(top + li * fm.lineHeight * settings.lineSpacing + fm.ascender));
            // A line's top is measured downward and is positive, the opposite sign to a glyph's y.
            EXPECT_FLOAT_EQ(layout.lines[li].top, top + li * fm.lineHeight * settings.lineSpacing);
        }
    }
}

TEST_F(TextLayoutTest, TruncationDrawsOnlyWholeLinesButCountsAll) {
    const float lineHeight = settings.font->Metrics(settings.fontSize).lineHeight;
    // Room for two and a half lines: the third would be cut through, so truncation has to drop it
    // whole.
    settings.extents = {1000, lineHeight * 2.5f};
    settings.alignment = TextAnchor::LowerLeft;
    const std::string text = "a\nb\nc";
    settings.verticalOverflow = VerticalWrapMode::Truncate;
    TextLayout truncated = Layout(text);
    // The line count and the preferred height describe the full text, so a caller can find out how
    // much room it needs; the visible count and the glyphs describe what is drawn.
    EXPECT_EQ(truncated.lineCount, 3);
    EXPECT_EQ(truncated.visibleLineCount, 2);
    ASSERT_EQ(truncated.glyphs.size(), 2u);
    EXPECT_EQ(truncated.glyphs.back().codePoint, U'b');
    EXPECT_FLOAT_EQ(truncated.preferredHeight, 3 * lineHeight);
    // What is drawn is what is aligned: the two lines sit on the bottom edge.
    EXPECT_FLOAT_EQ(truncated.lines[1].top + lineHeight, settings.extents.y);

    settings.verticalOverflow = VerticalWrapMode::Overflow;
    TextLayout overflowing = Layout(text);
    EXPECT_EQ(overflowing.visibleLineCount, 3);
    EXPECT_EQ(overflowing.glyphs.size(), 3u);
}

TEST_F(TextLayoutTest, OverflowModeKeepsParagraphsOnOneLine) {
    settings.horizontalOverflow = HorizontalWrapMode::Overflow;
    // Far narrower than the text, so any wrapping that still took place would show up as extra
    // lines.
    settings.extents.x = 10;
    const TextLayout layout = Layout("Joinery AV To\n榫卯");
    EXPECT_EQ(layout.lineCount, 2);
    EXPECT_EQ(layout.lines[0].width, RefWidth("Joinery AV To"));
    // The preferred width is that of the widest paragraph, not of the last one.
    EXPECT_EQ(layout.preferredWidth, RefWidth("Joinery AV To"));
}

TEST_F(TextLayoutTest, EmptyTextHasNoLinesAndNoFontIsAnError) {
    const TextLayout empty = Layout("");
    // Empty text is zero lines, not one blank line of normal height.
    EXPECT_EQ(empty.lineCount, 0);
    EXPECT_EQ(empty.preferredWidth, 0.f);
    EXPECT_EQ(empty.preferredHeight, 0.f);
    // Markup alone draws nothing either.
    EXPECT_EQ(Layout("<b></b>").lineCount, 0);

    settings.font = nullptr;
    // The guard has to exist before Layout runs, since the error is logged during that call. The
    // layout that comes back is empty.
    testing_support::ExpectLog guard(engine::LogLevel::Error, "no font");
    EXPECT_EQ(Layout("Oak").lineCount, 0);
}

TEST_F(TextLayoutTest, LongTextsWrapWithoutRunningAway) {
    std::string text;
    for (int i = 0; i < 400; ++i) text += i % 3 == 0 ? "榫卯结构 " : "Mortise and tenon ";
    settings.extents.x = 300;
    const TextLayout layout = Layout(text);
    ASSERT_GT(layout.lineCount, 50);
    std::size_t covered = 0;
    for (const auto& line : layout.lines) {
        // This holds because the text has no newlines, which would lie between two lines' ranges.
        // Spaces at a wrap stay with the line before, so its end is the next start.
        EXPECT_EQ(line.startByte, covered);  // lines tile the text with nothing lost
        // The words are short enough to fit in 300 px, so no line needs the single-character
        // exception, and hanging spaces are not counted.
        EXPECT_LE(line.width, 300.f);
        covered = line.endByte;
    }
    EXPECT_EQ(covered, text.size());
}

}  // namespace
