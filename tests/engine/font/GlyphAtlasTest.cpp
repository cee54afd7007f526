/*
 * Checks the glyph atlas against the font it draws from: a test builds its own small atlas, asks
 * for glyphs with Get, and compares the returned entries with what the font itself renders or
 * measures for the same code point and size. Entries are held by pointer or reference while more
 * glyphs are packed, so the tests also depend on those addresses staying valid as the atlas grows.
 * The fixture supplies the shared default font, and two helpers turn an entry's UV rectangle back
 * into page pixels so that contents and spacing can be compared.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/font/FontLibrary.h"
#include "engine/font/GlyphAtlas.h"
#include "engine/text/Utf8.h"
#include "support/LogCapture.h"

namespace {

using engine::Font;
using engine::FontLibrary;
using engine::GlyphAtlas;
using engine::GlyphEntry;

class GlyphAtlasTest : public ::testing::Test {
protected:
    void SetUp() override {
        font = FontLibrary::Shared().Default();
        // A fatal failure in SetUp keeps the test body from running, so the tests can dereference
        // font without checking it again.
        ASSERT_TRUE(font) << "the default CJK font is missing";
    }

    // The entry's pixels in its page, rows top first as FreeType gives them.
    static std::vector<std::uint8_t> PagePixels(const GlyphEntry& e) {
        // The width scales both axes, so this relies on square pages.
        const int size = e.page->width();
        // Rounding recovers the whole pixel when the float product lands just beside it;
        // truncation would turn 2.9999998 into 2 and shift the comparison by a column.
        const int x0 = static_cast<int>(std::lround(e.uv.x * static_cast<float>(size)));
        const int y0 = static_cast<int>(std::lround(e.uv.y * static_cast<float>(size)));
        std::vector<std::uint8_t> out;
        // Page rows count upward, so the top bitmap row has the highest y. A glyph 3 px tall at y0
        // = 5 is read from rows 7, 6 and 5.
        for (int row = 0; row < e.size.y; ++row)
            for (int col = 0; col < e.size.x; ++col) out.push_back(e.page->GetPixel32(x0 + col, y0 + e.size.y - 1 - row).a);
        return out;
    }
    // The entry's cell in page pixels, padding included.
    static engine::Rect PaddedCell(const GlyphEntry& e) {
        const float s = static_cast<float>(e.page->width());
        // One pixel of padding per side: on a 64 px page, a glyph 10 px wide at x = 5 gets a cell
        // from 4 to 16, where 16 is exclusive.
        return {e.uv.x * s - 1, e.uv.y * s - 1, e.uv.width * s + 2, e.uv.height * s + 2};
    }

    std::shared_ptr<Font> font;
};

TEST_F(GlyphAtlasTest, EntryHoldsTheRenderedBitmapWithAClearBorder) {
    GlyphAtlas atlas(256);
    for (char32_t c : {U'榫', U'J', U'g'}) {
        SCOPED_TRACE(static_cast<std::uint32_t>(c));
        auto bitmap = font->RenderGlyph(c, 30);
        ASSERT_TRUE(bitmap);
        const GlyphEntry& e = atlas.Get(*font, c, 30);
        ASSERT_NE(e.page, nullptr);
        EXPECT_EQ(e.page, &atlas.page(e.pageIndex));
        EXPECT_EQ(e.size, engine::Vector2Int(bitmap->width, bitmap->height));
        EXPECT_EQ(e.offset, engine::Vector2Int(bitmap->left, bitmap->top));
        // The bitmap's advance is in 26.6 fixed point, 64 units to the pixel, so 960 becomes 15.0.
        EXPECT_FLOAT_EQ(e.advance, static_cast<float>(bitmap->advance) / 64.f);
        EXPECT_EQ(PagePixels(e), bitmap->pixels);
        // The pixel ring around the glyph is empty, so bilinear sampling at its edge adds nothing.
        const engine::Rect cell = PaddedCell(e);
        // xMax and yMax are exclusive, so the last column or row of the cell is one less. The
        // inner loop takes the cell's lowest and highest row.
        for (int x = static_cast<int>(cell.x); x < static_cast<int>(cell.xMax()); ++x)
            for (int y : {static_cast<int>(cell.y), static_cast<int>(cell.yMax()) - 1}) EXPECT_EQ(e.page->GetPixel32(x, y).a, 0);
        // Coverage reads as white with alpha, so colour × texture gives the text's colour.
        EXPECT_EQ(e.page->GetPixel32(static_cast<int>(cell.x), static_cast<int>(cell.y)).r, 255);
        EXPECT_EQ(atlas.Find(*font, c, 30), &e);
    }
}

TEST_F(GlyphAtlasTest, KeysAreFontCodePointAndSize) {
    GlyphAtlas atlas(256);
    auto bold = FontLibrary::Shared().Default(engine::FontStyle::Bold);
    ASSERT_TRUE(bold);
    // Find looks up without rendering, so it answers null until Get has made the entry.
    EXPECT_EQ(atlas.Find(*font, U'A', 20), nullptr);
    const GlyphEntry* a20 = &atlas.Get(*font, U'A', 20);
    const GlyphEntry* a21 = &atlas.Get(*font, U'A', 21);
    const GlyphEntry* boldA = &atlas.Get(*bold, U'A', 20);
    EXPECT_NE(a20, a21);
    EXPECT_NE(a20, boldA);
    EXPECT_NE(a20->uv, a21->uv);
    EXPECT_EQ(atlas.glyphCount(), 3u);
    // Sizes below one pixel are one pixel, as the font measures them.
    EXPECT_EQ(&atlas.Get(*font, U'A', 0), &atlas.Get(*font, U'A', 1));
    // The Get calls above cached the size 1 entry, so this compares two real addresses and not two
    // nulls.
    EXPECT_EQ(atlas.Find(*font, U'A', -3), atlas.Find(*font, U'A', 1));
}

TEST_F(GlyphAtlasTest, BlankGlyphsTakeNoRoomButKeepTheirAdvance) {
    GlyphAtlas atlas(64);
    const GlyphEntry& space = atlas.Get(*font, U' ', 24);
    EXPECT_EQ(space.page, nullptr);
    EXPECT_EQ(space.size, engine::Vector2Int(0, 0));
    EXPECT_FLOAT_EQ(space.advance, static_cast<float>(font->Advance(U' ', 24)) / 64.f);
    // Pages are opened on demand: a new atlas has none, and a glyph without pixels does not cause
    // one.
    EXPECT_EQ(atlas.pageCount(), 0);
    EXPECT_FALSE(atlas.ApplyChanges());
}

TEST_F(GlyphAtlasTest, PagesAreAppliedOnceForEachBatchOfNewGlyphs) {
    GlyphAtlas atlas(256);
    atlas.Get(*font, U'木', 24);
    atlas.Get(*font, U'工', 24);
    const engine::Texture2D& page = atlas.page(0);
    // Taken after two glyphs were written. ApplyChanges must raise it by one for the pair, and the
    // third glyph later adds just one more, so Get itself leaves the version alone.
    const auto before = page.version();
    EXPECT_TRUE(atlas.ApplyChanges());
    EXPECT_EQ(page.version(), before + 1);
    // Cached glyphs write nothing, so there is nothing to upload.
    atlas.Get(*font, U'木', 24);
    EXPECT_FALSE(atlas.ApplyChanges());
    EXPECT_EQ(page.version(), before + 1);
    atlas.Get(*font, U'匠', 24);
    EXPECT_TRUE(atlas.ApplyChanges());
    EXPECT_EQ(page.version(), before + 2);
}

TEST_F(GlyphAtlasTest, FullPagesOpenNewOnesAndNoGlyphOverwritesAnother) {
    // A small page so that a sentence of mixed sizes spills over several pages.
    GlyphAtlas atlas(64);
    const std::string text = "榫卯结构的木工 Joinery joins wood without nails 一二三四五六七八九十";
    struct Asked {
        char32_t c;
        int size;
        const GlyphEntry* entry;
    };
    std::vector<Asked> asked;
    int size = 9;
    for (std::size_t pos = 0; pos < text.size();) {
        const char32_t c = engine::DecodeUtf8(text, pos);
        // Sizes run 12, 15, 18, 21, 24, 27, 9 and round again, so neighbouring requests differ in
        // height and the packer cannot rely on equal rows.
        size = size >= 27 ? 9 : size + 3;
        asked.push_back({c, size, &atlas.Get(*font, c, size)});
    }
    EXPECT_GT(atlas.pageCount(), 2);
    for (std::size_t i = 0; i < asked.size(); ++i) {
        const GlyphEntry& e = *asked[i].entry;
        if (!e.page) continue;
        SCOPED_TRACE(testing::Message() << "U+" << std::hex << static_cast<std::uint32_t>(asked[i].c) << std::dec << " at "
                                        << asked[i].size);
        const engine::Rect cell = PaddedCell(e);
        EXPECT_GE(cell.x, 0.f);
        EXPECT_GE(cell.y, 0.f);
        EXPECT_LE(cell.xMax(), 64.f);
        EXPECT_LE(cell.yMax(), 64.f);
        // Still the glyph it was when packed, after everything packed later.
        EXPECT_EQ(PagePixels(e), font->RenderGlyph(asked[i].c, asked[i].size)->pixels);
        // Comparing with earlier requests alone still covers each pair once.
        for (std::size_t j = 0; j < i; ++j) {
            const GlyphEntry& o = *asked[j].entry;
            // A character asked for twice at one size shares its entry, which would otherwise be
            // reported as overlapping itself.
            if (!o.page || o.page != e.page || &o == &e) continue;
            // At least the padding apart: this glyph's padded cell misses the other's pixels.
            const engine::Rect a = cell;
            const engine::Rect b(o.uv.x * 64.f, o.uv.y * 64.f, o.uv.width * 64.f, o.uv.height * 64.f);
            // Two rectangles are apart if a gap exists on either axis. Equal edges count as apart
            // because the maximum is exclusive.
            const bool apart = a.xMax() <= b.xMin() || b.xMax() <= a.xMin() || a.yMax() <= b.yMin() || b.yMax() <= a.yMin();
            EXPECT_TRUE(apart) << "touches the glyph asked for at " << j;
        }
    }
}

TEST_F(GlyphAtlasTest, AGlyphLargerThanAPageIsLoggedAndDrawnAsNothing) {
    GlyphAtlas atlas(16);
    const GlyphEntry* e = nullptr;
    {
        testing_support::ExpectLog warned(engine::LogLevel::Warning, "larger than a 16 px page");
        e = &atlas.Get(*font, U'榫', 40);
    }
    EXPECT_EQ(e->page, nullptr);
    EXPECT_EQ(e->size, engine::Vector2Int(0, 0));
    // The advance outlives the missing picture, so the text after the glyph keeps its place.
    EXPECT_GT(e->advance, 30.f);
    EXPECT_EQ(atlas.pageCount(), 0);
    // Asked again, it is the cached entry: no second line.
    EXPECT_EQ(&atlas.Get(*font, U'榫', 40), e);
}

}  // namespace
