/*
 * Checks font lookup and glyph measuring. FontLibrary maps a name and style to a shared Font, and
 * the tests compare pointers to show that faces are reused and not opened again. Metrics, advances
 * and kerning are then compared with values read straight from FreeType for the same file and
 * face, so expected numbers are not written into the tests. Failures show up as null or as a
 * fallback font, together with a log entry.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "engine/font/Font.h"
#include "engine/font/FontLibrary.h"
#include "engine/font/FreeTypeReference.h"
#include "support/LogCapture.h"

namespace {

using engine::Font;
using engine::FontLibrary;
using engine::FontStyle;
using font_test::FreeTypeReference;

TEST(FontLibrary, DefaultIsThePinnedSimplifiedChineseFace) {
    auto regular = FontLibrary::Shared().Default();
    ASSERT_TRUE(regular);
    EXPECT_EQ(regular->path(), font_test::kNotoRegular);
    // One font file can hold several faces, so the path alone does not settle which one was
    // opened.
    EXPECT_EQ(regular->faceIndex(), font_test::kNotoScFace);
    EXPECT_EQ(regular->familyName(), FontLibrary::kDefaultFamily);
    EXPECT_EQ(regular->styleName(), "Regular");

    auto bold = FontLibrary::Shared().Default(FontStyle::Bold);
    ASSERT_TRUE(bold);
    EXPECT_EQ(bold->familyName(), FontLibrary::kDefaultFamily);
    EXPECT_EQ(bold->styleName(), "Bold");
    // Italic is slanted when drawn, so it shares the upright faces.
    EXPECT_EQ(FontLibrary::Shared().Default(FontStyle::Italic), regular);
    EXPECT_EQ(FontLibrary::Shared().Default(FontStyle::BoldAndItalic), bold);
    // Faces open once.
    EXPECT_EQ(FontLibrary::Shared().Get("Default"), regular);
}

TEST(FontLibrary, NamesAreRegisteredOnceAndUnknownOnesFallBack) {
    // A library of its own keeps the name "Latin" out of the shared one that other tests use.
    FontLibrary library;
    ASSERT_TRUE(library.Register("Latin", {font_test::kDejaVuSans, 0}));
    EXPECT_TRUE(library.Has("Latin"));
    {
        testing_support::ExpectLog guard(engine::LogLevel::Error, "already registered");
        // The second registration names another file; the family check below shows that the first
        // one stays in force.
        EXPECT_FALSE(library.Register("Latin", {font_test::kNotoRegular, 0}));
    }
    auto latin = library.Get("Latin");
    ASSERT_TRUE(latin);
    EXPECT_EQ(latin->familyName(), "DejaVu Sans");
    // Without a bold file the regular face answers bold too.
    EXPECT_EQ(library.Get("Latin", FontStyle::Bold), latin);
    {
        testing_support::ExpectLog guard(engine::LogLevel::Warning, "no font named \"Missing\"");
        // Callers get a usable font even for a misspelt name, so the warning is what reveals the
        // mistake.
        auto fallback = library.Get("Missing");
        ASSERT_TRUE(fallback);
        EXPECT_EQ(fallback->familyName(), FontLibrary::kDefaultFamily);
    }
}

TEST(Font, LoadFailuresAreValues) {
    testing_support::ExpectLog guard(engine::LogLevel::Error, "[Font.Load]", 2);
    EXPECT_EQ(Font::Load("/nonexistent/font.ttf"), nullptr);
    // The file is the same one the default font uses, so it is the face index that makes this
    // fail.
    EXPECT_EQ(Font::Load(font_test::kNotoRegular, 99), nullptr);
}

// Opens one face twice, through the engine and directly through FreeType, so both sides answer for
// the same glyphs.
class FontMetricsTest : public ::testing::Test {
protected:
    std::shared_ptr<Font> font = FontLibrary::Shared().Default();
    FreeTypeReference ref{font_test::kNotoRegular, font_test::kNotoScFace};
};

TEST_F(FontMetricsTest, AdvancesAndVerticalMetricsFollowTheFace) {
    ASSERT_TRUE(font && ref.ok());
    for (int size : {9, 24, 37, 100}) {
        SCOPED_TRACE(size);
        FT_Set_Pixel_Sizes(ref.face(), 0, static_cast<FT_UInt>(size));
        for (char32_t c : {U'J', U' ', U'榫', U'。', U'ゆ'}) {
            // Each load overwrites the face's single glyph slot, so the advance has to be read
            // before the next load. Advances are in 1/64 pixel, and hinting is off because it
            // could change them.
            ASSERT_EQ(FT_Load_Glyph(ref.face(), FT_Get_Char_Index(ref.face(), c), FT_LOAD_NO_HINTING), 0);
            EXPECT_EQ(font->Advance(c, size), ref.face()->glyph->advance.x) << static_cast<int>(c);
        }
        const engine::FontMetrics m = font->Metrics(size);
        // The face's vertical values are in font units; this factor turns them into pixels. With
        // 1000 units per em, size 24 gives 0.024.
        const float scale = static_cast<float>(size) / static_cast<float>(ref.face()->units_per_EM);
        EXPECT_FLOAT_EQ(m.ascender, ref.face()->ascender * scale);
        EXPECT_FLOAT_EQ(m.descender, ref.face()->descender * scale);
        EXPECT_FLOAT_EQ(m.lineHeight, ref.face()->height * scale);
        EXPECT_GT(m.ascender, 0.f);
        // Measured upwards from the baseline, so the part below it is negative.
        EXPECT_LT(m.descender, 0.f);
    }
    // The advance cache is per size: asking again at another size must not answer the first.
    EXPECT_NE(font->Advance(U'J', 24), font->Advance(U'J', 48));
}

TEST_F(FontMetricsTest, MissingGlyphsMeasureAndRenderAsNotdef) {
    ASSERT_TRUE(font && ref.ok());
    const char32_t missing = U'\U0010FFFD';  // private use, in no font
    EXPECT_FALSE(font->HasGlyph(missing));
    EXPECT_TRUE(font->HasGlyph(U'榫'));
    FT_Set_Pixel_Sizes(ref.face(), 0, 30);
    ASSERT_EQ(FT_Load_Glyph(ref.face(), 0, FT_LOAD_NO_HINTING), 0);
    EXPECT_EQ(font->Advance(missing, 30), ref.face()->glyph->advance.x);
    EXPECT_GT(font->Advance(missing, 30), 0);
    auto notdef = font->RenderGlyph(missing, 30);
    ASSERT_TRUE(notdef);
    // Layout measures with Advance while drawing uses the rendered glyph; if they differed, text
    // would shift.
    EXPECT_EQ(notdef->advance, font->Advance(missing, 30));
}

TEST_F(FontMetricsTest, CjkFaceHasNoKernTableSoPairsAreZero) {
    ASSERT_TRUE(font);
    EXPECT_FALSE(font->hasKerning());
    EXPECT_EQ(font->Kerning(U'A', U'V', 37), 0);
}

TEST(Font, KerningComesFromTheKernTable) {
    auto latin = Font::Load(font_test::kDejaVuSans);
    // The font comes from the machine, so its absence skips the test and does not fail it.
    if (!latin) GTEST_SKIP() << "no DejaVu Sans on this machine";
    FreeTypeReference ref{font_test::kDejaVuSans, 0};
    ASSERT_TRUE(latin->hasKerning());
    for (int size : {12, 37}) {
        SCOPED_TRACE(size);
        FT_Set_Pixel_Sizes(ref.face(), 0, static_cast<FT_UInt>(size));
        FT_Vector delta{};
        FT_Get_Kerning(ref.face(), FT_Get_Char_Index(ref.face(), 'A'), FT_Get_Char_Index(ref.face(), 'V'), FT_KERNING_UNFITTED, &delta);
        // Makes sure the reference really has kerning for this pair; otherwise two zeros would
        // agree and prove nothing.
        EXPECT_LT(delta.x, 0);
        EXPECT_EQ(latin->Kerning(U'A', U'V', size), delta.x);
        EXPECT_EQ(latin->Kerning(U'V', U'V', size), 0);
    }
}

TEST_F(FontMetricsTest, RenderedBitmapsAreEightBitCoverage) {
    ASSERT_TRUE(font);
    auto glyph = font->RenderGlyph(U'榫', 32);
    ASSERT_TRUE(glyph);
    // Loose bounds around the 32-pixel size, since the inked box is neither the em square nor the
    // advance.
    EXPECT_GT(glyph->width, 16);
    EXPECT_LE(glyph->width, 40);
    EXPECT_GT(glyph->height, 16);
    EXPECT_LE(glyph->height, 40);
    EXPECT_GT(glyph->top, 0);
    // One byte per pixel with no padding between rows, so a pixel sits at y * width + x.
    ASSERT_EQ(glyph->pixels.size(), static_cast<std::size_t>(glyph->width * glyph->height));
    EXPECT_EQ(*std::max_element(glyph->pixels.begin(), glyph->pixels.end()), 255);
    EXPECT_EQ(glyph->advance, font->Advance(U'榫', 32));

    // A glyph with no ink still has its advance.
    auto space = font->RenderGlyph(U' ', 32);
    ASSERT_TRUE(space);
    // The product is checked because one zero side is enough for an empty bitmap.
    EXPECT_EQ(space->width * space->height, 0);
    EXPECT_EQ(space->advance, font->Advance(U' ', 32));

    // 'g' descends below the baseline: its bitmap reaches lower than its top.
    auto g = font->RenderGlyph(U'g', 32);
    ASSERT_TRUE(g);
    // top counts the rows above the baseline, so a height beyond it means rows below.
    EXPECT_GT(g->height, g->top);
}

}  // namespace
