#pragma once
// One font face loaded with FreeType, measured at integer pixel sizes.
//
// Advances and kerning are answered in 26.6 fixed point (1/64 pixel) so that a line's width can
// be summed exactly and turned into pixels once, at the end. Glyphs are loaded unhinted: the
// advances keep their fractional part and the rendered bitmaps sit where the layout put them.
// Kerning comes from the font's 'kern' table only (FT_Get_Kerning); OpenType fonts that kern
// through GPOS alone (the Noto CJK faces among them) therefore answer 0 for every pair.
// A character the face has no glyph for measures and renders as the face's .notdef glyph.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace engine {

// Vertical metrics in pixels at one size; the descender is negative (below the baseline).
struct FontMetrics {
    float ascender = 0;
    float descender = 0;
    float lineHeight = 0;  // baseline-to-baseline distance the face asks for
};

// An 8-bit coverage bitmap of one glyph, rows top first, `width` bytes per row.
struct GlyphBitmap {
    int width = 0;
    int height = 0;
    int left = 0;  // from the pen position to the bitmap's left edge
    int top = 0;   // from the baseline up to the bitmap's top row
    std::int32_t advance = 0;  // 26.6
    std::vector<std::uint8_t> pixels;
};

class Font {
public:
    // Null (with a log line) when the file cannot be read or holds no face at that index.
    static std::shared_ptr<Font> Load(const std::string& path, int faceIndex = 0);
    ~Font();
    Font(const Font&) = delete;
    Font& operator=(const Font&) = delete;

    const std::string& path() const;
    int faceIndex() const;
    std::string familyName() const;
    std::string styleName() const;
    bool hasKerning() const;  // the face has a 'kern' table FreeType reads

    // Sizes below 1 pixel are measured as 1.
    bool HasGlyph(char32_t c) const;
    FontMetrics Metrics(int pixelSize) const;
    std::int32_t Advance(char32_t c, int pixelSize) const;
    std::int32_t Kerning(char32_t left, char32_t right, int pixelSize) const;
    // Empty only when FreeType fails; a blank glyph (a space) is a 0 × 0 bitmap with an advance.
    std::optional<GlyphBitmap> RenderGlyph(char32_t c, int pixelSize) const;

private:
    struct Impl;
    explicit Font(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> impl_;
};

}  // namespace engine
