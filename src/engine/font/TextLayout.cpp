/*
 * Generate works in stages over one vector of items, which the later stages address by index.
 * Parsed characters become items with font, size, advance and kerning; '\n' items split them into
 * paragraphs, and each paragraph becomes one or more index ranges, by WrapParagraph if wrapping is
 * on. The ranges then get heights and tops as lines, and the lines that remain visible get glyphs.
 * ranges[i] and layout.lines[i] describe the same line throughout. Measurer serves both wrapping
 * and glyph placement, so the two agree on widths.
 */
#include "engine/font/TextLayout.h"

#include <algorithm>
#include <map>
#include <utility>

#include "engine/font/RichText.h"
#include "engine/log/Log.h"

namespace engine {
namespace {

// Pixel comparisons of widths that came from the same sums must not flip on the last bit of a
// float rectangle size.
constexpr double kFitTolerance = 1e-3;

// The no-break space U+00A0 is not listed, so it neither allows a break nor hangs at a line's end.
bool IsBreakSpace(char32_t c) { return c == U' ' || c == U'\t' || c == U'\u3000'; }

bool IsCjk(char32_t c) {
    return (c >= 0x2E80 && c <= 0x2FDF) ||    // radicals
           (c >= 0x3000 && c <= 0x303F) ||    // CJK symbols and punctuation
           (c >= 0x3040 && c <= 0x30FF) ||    // hiragana, katakana
           (c >= 0x3100 && c <= 0x312F) ||    // bopomofo
           (c >= 0x31F0 && c <= 0x31FF) ||    // katakana extensions
           (c >= 0x3400 && c <= 0x4DBF) ||    // extension A
           (c >= 0x4E00 && c <= 0x9FFF) ||    // unified ideographs
           (c >= 0xF900 && c <= 0xFAFF) ||    // compatibility ideographs
           (c >= 0xFE30 && c <= 0xFE4F) ||    // compatibility forms
           (c >= 0xFF00 && c <= 0xFFEF) ||    // full-width forms
           (c >= 0x20000 && c <= 0x3FFFF);   // extensions B and later
}

// Characters a line may not start with, and ones it may not end with.
bool IsNoBreakBefore(char32_t c) {
    // CanBreakBefore asks this only when one of the two neighbours is CJK and the previous
    // character is no space, so after a space a line can still start with one of these.
    static constexpr std::u32string_view kClosing =
        U",.!?;:%)]}"
        U"，。！？；：、）」』》〉】〕〗〙〛〞”’…‥・ー々〜ぁぃぅぇぉっゃゅょゎゕゖァィゥェォッャュョヮヵヶ";
    return kClosing.find(c) != std::u32string_view::npos;
}
bool IsNoBreakAfter(char32_t c) {
    static constexpr std::u32string_view kOpening = U"([{（「『《〈【〔〖〘〚〝“‘";
    return kOpening.find(c) != std::u32string_view::npos;
}

// One character ready to be measured. Line breaks are items as well, with an advance of 0, because
// they mark where paragraphs end.
struct Item {
    char32_t codePoint = 0;
    std::uint32_t byteStart = 0;
    std::uint32_t byteEnd = 0;
    const Font* font = nullptr;
    int size = 0;
    bool bold = false;
    bool italic = false;
    Color color;
    std::int32_t advance = 0;  // 26.6
    std::int32_t kerning = 0;  // 26.6, toward the previous character (0 at a paragraph start)
};

// A half-open range of item indices. `emptyByte` is read only when begin equals end, since such a
// line has no item to take its bytes from.
struct LineRange {
    std::size_t begin = 0;  // items
    std::size_t end = 0;
    std::uint32_t emptyByte = 0;  // a line with no items sits at this byte
    float width = 0;
};

// Sums stay in whole 64ths of a pixel and are divided once at the end, so rounding errors do not
// pile up along a line. It keeps a reference to the items, which must outlive it.
class Measurer {
public:
    Measurer(const std::vector<Item>& items, float letterSpacing) : items_(items), letterSpacing_(letterSpacing) {}

    // The pen after items [begin, end) laid on one line.
    double Width(std::size_t begin, std::size_t end) const {
        std::int64_t sum = 0;
        // With advances 640 and 320 and a kerning of -64 on the second item, the sum is 896, which
        // is 14 pixels, plus twice the letter spacing.
        for (std::size_t i = begin; i < end; ++i) sum += Step(i, begin);
        return Pixels(sum, end - begin);
    }
    double WidthWithoutTrailingSpaces(std::size_t begin, std::size_t end) const {
        while (end > begin && IsBreakSpace(items_[end - 1].codePoint)) --end;
        return Width(begin, end);
    }
    std::int64_t Step(std::size_t i, std::size_t lineBegin) const {
        // The first item's kerning is left out because the character it refers to stands on the
        // line before.
        return static_cast<std::int64_t>(items_[i].advance) + (i > lineBegin ? items_[i].kerning : 0);
    }
    double Pixels(std::int64_t sum26, std::size_t count) const {
        return static_cast<double>(sum26) / 64.0 + static_cast<double>(count) * static_cast<double>(letterSpacing_);
    }

private:
    const std::vector<Item>& items_;
    float letterSpacing_;
};

// Needs k >= 1, as it looks at the item before; WrapParagraph asks only for k > start.
bool CanBreakBefore(const std::vector<Item>& items, std::size_t k) {
    const char32_t prev = items[k - 1].codePoint;
    const char32_t cur = items[k].codePoint;
    // This comes first so that a space allows a break whatever follows, even between two Latin
    // words, which the next test would refuse.
    if (IsBreakSpace(prev)) return true;
    if (!IsCjk(prev) && !IsCjk(cur)) return false;
    return !IsNoBreakBefore(cur) && !IsNoBreakAfter(prev);
}

// Splits one paragraph (no '\n' inside) into lines no wider than `wrapWidth`.
void WrapParagraph(const std::vector<Item>& items, std::size_t p0, std::size_t p1, double wrapWidth,
                   const Measurer& m, std::vector<LineRange>& out) {
    std::size_t start = p0;
    while (start < p1) {
        std::int64_t sum = 0;
        std::size_t bestBreak = start;  // a break before this item; `start` means none yet
        std::size_t end = p1;
        for (std::size_t k = start; k < p1; ++k) {
            const std::int64_t next = sum + m.Step(k, start);
            // Spaces never push a line over: they hang at its end if it wraps there.
            if (k > start && !IsBreakSpace(items[k].codePoint)) {
                if (CanBreakBefore(items, k)) bestBreak = k;
                // With 10 pixels per character and a width of 35, "ab cd" reaches 20 at b, skips
                // the test at the space and reaches 40 at c. The break noted before c is taken, so
                // the line is "ab " with a width of 20.
                if (m.Pixels(next, k - start + 1) > wrapWidth + kFitTolerance) {
                    // With no break noted the line ends before item k. As k > start here, each
                    // line holds at least one item and the outer loop ends even for a width of
                    // zero or less.
                    end = bestBreak > start ? bestBreak : k;
                    break;
                }
            }
            sum = next;
        }
        // The range keeps its trailing spaces, so they still get glyphs and bytes; only the width,
        // which alignment uses, leaves them out.
        out.push_back({start, end, 0, static_cast<float>(m.WidthWithoutTrailingSpaces(start, end))});
        start = end;
    }
}

}  // namespace

TextLayout TextLayout::Generate(std::string_view text, const TextSettings& s) {
    TextLayout layout;
    if (!s.font) {
        if (!text.empty()) LogError("[TextLayout.Generate] no font to lay the text out with");
        return layout;
    }
    // Glyphs hold plain font pointers, so the layout takes its own share of both fonts to keep
    // them valid after the settings are gone.
    layout.font_ = s.font;
    layout.boldFont_ = s.boldFont;
    const Font* regular = s.font.get();
    const Font* bold = s.boldFont ? s.boldFont.get() : regular;

    std::vector<Item> items;
    {
        const std::vector<StyledChar> chars = ParseRichText(text, s.richText);
        items.reserve(chars.size());
        for (std::size_t i = 0; i < chars.size(); ++i) {
            const StyledChar& c = chars[i];
            // "\r\n" breaks once.
            if (c.codePoint == U'\r' && i + 1 < chars.size() && chars[i + 1].codePoint == U'\n') continue;
            Item item;
            item.codePoint = c.codePoint;
            item.byteStart = c.byteStart;
            item.byteEnd = c.byteEnd;
            // Tags can only add to the style of the settings: with a bold fontStyle, nothing in
            // the markup makes a character regular.
            item.bold = c.bold || IsBold(s.fontStyle);
            item.italic = c.italic || IsItalic(s.fontStyle);
            item.font = item.bold ? bold : regular;
            item.size = c.size > 0 ? c.size : s.fontSize;
            item.color = c.color.value_or(s.color);
            if (item.codePoint != U'\n') {
                item.advance = item.font->Advance(item.codePoint, item.size);
                if (!items.empty()) {
                    const Item& prev = items.back();
                    // A pair is kerned only within one font and size; across a change of either,
                    // the kerning stays 0.
                    if (prev.codePoint != U'\n' && prev.font == item.font && prev.size == item.size)
                        item.kerning = item.font->Kerning(prev.codePoint, item.codePoint, item.size);
                }
            }
            items.push_back(item);
        }
    }
    // Text of nothing but tags, such as "<b></b>", also ends here with no lines and zero sizes.
    if (items.empty()) return layout;

    const Measurer m(items, s.letterSpacing);
    const bool wrap = s.horizontalOverflow == HorizontalWrapMode::Wrap;
    std::vector<LineRange> ranges;
    double preferredWidth = 0;
    std::size_t p0 = 0;
    // Runs one step past the last item to close the last paragraph. For "a\n" it gives two ranges:
    // "a", then an empty line placed at the end of the text.
    for (std::size_t i = 0; i <= items.size(); ++i) {
        if (i < items.size() && items[i].codePoint != U'\n') continue;
        // This measures the whole paragraph, trailing spaces included, whether or not it gets
        // wrapped below.
        const double full = m.Width(p0, i);
        preferredWidth = std::max(preferredWidth, full);
        if (p0 == i) {
            const std::uint32_t at = i < items.size() ? items[i].byteStart : static_cast<std::uint32_t>(text.size());
            ranges.push_back({i, i, at, 0});
        } else if (wrap) {
            WrapParagraph(items, p0, i, s.extents.x, m, ranges);
        } else {
            ranges.push_back({p0, i, 0, static_cast<float>(full)});
        }
        p0 = i + 1;
    }
    layout.preferredWidth = static_cast<float>(preferredWidth);

    // Vertical measures: each line is as tall as its largest character asks.
    std::map<std::pair<const Font*, int>, FontMetrics> metricsCache;
    // The returned reference stays valid while more sizes are added, because std::map does not
    // move its entries.
    auto metrics = [&](const Font* f, int size) -> const FontMetrics& {
        auto key = std::make_pair(f, size);
        auto it = metricsCache.find(key);
        if (it == metricsCache.end()) it = metricsCache.emplace(key, f->Metrics(size)).first;
        return it->second;
    };
    float totalHeight = 0;
    for (const LineRange& r : ranges) {
        TextLine line;
        if (r.begin == r.end) {
            line.startByte = line.endByte = r.emptyByte;
            // An empty line has no character to ask, so it takes the regular font at the size of
            // the settings, whatever tags are open around it.
            const FontMetrics& fm = metrics(regular, s.fontSize);
            line.height = fm.lineHeight * s.lineSpacing;
            line.ascender = fm.ascender;
        } else {
            line.startByte = items[r.begin].byteStart;
            line.endByte = items[r.end - 1].byteEnd;
            for (std::size_t i = r.begin; i < r.end; ++i) {
                const FontMetrics& fm = metrics(items[i].font, items[i].size);
                // Height and ascender are separate maxima and may come from different characters
                // of the line.
                line.height = std::max(line.height, fm.lineHeight * s.lineSpacing);
                line.ascender = std::max(line.ascender, fm.ascender);
            }
        }
        line.width = r.width;
        line.top = totalHeight;
        totalHeight += line.height;
        layout.lines.push_back(line);
    }
    layout.lineCount = static_cast<int>(layout.lines.size());
    layout.preferredHeight = totalHeight;

    // Truncation keeps the lines that fit whole; alignment then places what is drawn.
    std::size_t visible = layout.lines.size();
    float drawnHeight = totalHeight;
    // With three lines of 20 in a height of 50 the lines end at 20, 40 and 60, so two are visible
    // and drawnHeight is 40. Tops must still be unshifted here, which is why alignment comes
    // later.
    if (s.verticalOverflow == VerticalWrapMode::Truncate) {
        visible = 0;
        while (visible < layout.lines.size() &&
               layout.lines[visible].top + layout.lines[visible].height <= s.extents.y + kFitTolerance)
            ++visible;
        drawnHeight = visible > 0 ? layout.lines[visible - 1].top + layout.lines[visible - 1].height : 0.f;
    }
    layout.visibleLineCount = static_cast<int>(visible);

    const int anchor = static_cast<int>(s.alignment);
    // This relies on TextAnchor listing its values row by row from 0: MiddleRight is 5, which
    // gives column 2 and row 1.
    const int column = anchor % 3;  // left, centre, right
    const int row = anchor / 3;     // upper, middle, lower
    const float offsetY = row == 0 ? 0.f : row == 1 ? (s.extents.y - drawnHeight) * 0.5f : s.extents.y - drawnHeight;
    // Lines cut off by truncation are shifted too, so the tops of all lines stay consistent.
    for (TextLine& line : layout.lines) line.top += offsetY;

    for (std::size_t li = 0; li < visible; ++li) {
        const LineRange& r = ranges[li];
        const TextLine& line = layout.lines[li];
        // A line wider than the rectangle gets a negative offset here: centred it sticks out on
        // both sides, right-aligned only on the left.
        const float offsetX = column == 0 ? 0.f : column == 1 ? (s.extents.x - line.width) * 0.5f : s.extents.x - line.width;
        const float baseline = -(line.top + line.ascender);
        std::int64_t sum = 0;
        for (std::size_t i = r.begin; i < r.end; ++i) {
            const Item& item = items[i];
            const std::size_t n = i - r.begin;
            // Kerning goes in before the glyph is placed and the advance after it, in the same
            // order as Measurer::Step. Glyph n thus has n letter spacings before it, and the first
            // glyph sits exactly at offsetX.
            if (i > r.begin) sum += item.kerning;
            TextGlyph g;
            g.codePoint = item.codePoint;
            g.byteIndex = item.byteStart;
            g.line = static_cast<int>(li);
            g.position = {offsetX + static_cast<float>(m.Pixels(sum, n)), baseline};
            g.advance = static_cast<float>(item.advance) / 64.f + s.letterSpacing;
            g.fontSize = item.size;
            g.bold = item.bold;
            g.italic = item.italic;
            g.font = item.font;
            g.color = item.color;
            layout.glyphs.push_back(g);
            sum += item.advance;
        }
    }
    return layout;
}

}  // namespace engine
