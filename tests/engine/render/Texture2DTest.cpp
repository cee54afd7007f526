/*
 * Exercises Texture2D as a store of pixels on the CPU: single and bulk access, formats, filtering,
 * encoding and decoding, resizing and the version counter. Most tests write known pixels, send
 * them through one operation and compare what comes back. Row 0 is the bottom of the picture in
 * memory while image files begin with the top row, so several tests look at orientation. Others
 * check that refused input logs a message and leaves the texture as it was.
 */
#include "engine/render/Texture2D.h"

#include <gtest/gtest.h>
#include <stb/stb_image.h>

#include <climits>
#include <cstdlib>

#include "support/LogCapture.h"

namespace {

using engine::Color;
using engine::Color32;
using engine::LogLevel;
using engine::Texture2D;
using engine::TextureFormat;
using engine::TextureWrapMode;
using testing_support::ExpectLog;

// A 3 x 2 picture with every pixel different, so a flip or a transpose shows.
class PictureTest : public ::testing::Test {
protected:
    static constexpr int kW = 3, kH = 2;
    // Alpha varies too, so a lost or swapped channel shows as well. Pixel (2, 1), for example, is
    // {90, 120, 44, 135}, and no value leaves the byte range.
    static Color32 PixelAt(int x, int y) {
        return {static_cast<unsigned char>(40 * x + 10), static_cast<unsigned char>(100 * y + 20),
                static_cast<unsigned char>(7 * x + 30 * y), static_cast<unsigned char>(255 - 50 * x - 20 * y)};
    }
    void SetUp() override {
        for (int y = 0; y < kH; ++y)
            for (int x = 0; x < kW; ++x) tex.SetPixel32(x, y, PixelAt(x, y));
    }
    Texture2D tex{kW, kH, TextureFormat::RGBA32};
};

TEST_F(PictureTest, PixelsAreRowMajorFromTheBottomRow) {
    // Pixel (x, y) sits at y * 3 + x, so (1, 1) is element 4.
    auto pixels = tex.GetPixels32();
    ASSERT_EQ(pixels.size(), 6u);
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x) EXPECT_EQ(pixels[y * kW + x], PixelAt(x, y)) << x << "," << y;

    Texture2D copy(kW, kH);
    ASSERT_TRUE(copy.SetPixels32(pixels));
    EXPECT_EQ(copy.GetPixels32(), pixels);
}

TEST_F(PictureTest, PngRoundTripKeepsPixelsAndOrientation) {
    auto png = tex.EncodeToPNG();
    // A PNG starts with an eight-byte signature whose second to fourth bytes spell "PNG".
    ASSERT_GT(png.size(), 8u);
    EXPECT_EQ(png[1], 'P');

    // The file itself, read by an independent decoder: the top row comes first.
    int w = 0, h = 0, n = 0;
    // The last argument asks for four channels whatever the file holds, so raw can be read as
    // RGBA; n receives the file's own count.
    stbi_uc* raw = stbi_load_from_memory(png.data(), static_cast<int>(png.size()), &w, &h, &n, 4);
    ASSERT_NE(raw, nullptr);
    ASSERT_EQ(w, kW);
    ASSERT_EQ(h, kH);
    // The pixel is copied out before the decoder's buffer is freed.
    Color32 fileFirst{raw[0], raw[1], raw[2], raw[3]};
    stbi_image_free(raw);
    // The file's first pixel is its top left, which is y = kH - 1 here.
    EXPECT_EQ(fileFirst, PixelAt(0, kH - 1));

    Texture2D back;
    ASSERT_TRUE(back.LoadImage(png));
    EXPECT_EQ(back.width(), kW);
    EXPECT_EQ(back.height(), kH);
    EXPECT_EQ(back.format(), TextureFormat::RGBA32);
    EXPECT_EQ(back.GetPixels32(), tex.GetPixels32());
    EXPECT_EQ(back.GetPixel32(0, 0), PixelAt(0, 0));  // bottom-left stays bottom-left
}

// RGB24 has no alpha, so the varied alphas of the source come back as 255. The loading texture is
// not told a format: it takes RGB24 from the file.
TEST_F(PictureTest, OpaqueFormatRoundTripsAsRgb24) {
    Texture2D rgb(kW, kH, TextureFormat::RGB24);
    ASSERT_TRUE(rgb.SetPixels32(tex.GetPixels32()));
    Texture2D back;
    ASSERT_TRUE(back.LoadImage(rgb.EncodeToPNG()));
    EXPECT_EQ(back.format(), TextureFormat::RGB24);
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x) {
            Color32 want = PixelAt(x, y);
            want.a = 255;
            EXPECT_EQ(back.GetPixel32(x, y), want) << x << "," << y;
        }
}

TEST(Texture2DTest, JpegRoundTripIsCloseAndUpright) {
    // Smooth colour fields (JPEG's strength) with a red top half and a blue bottom half.
    const int w = 32, h = 32;
    Texture2D tex(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            bool top = y >= h / 2;
            // Alpha is 128 so that the check for 255 after loading proves JPEG dropped it. Green
            // climbs slowly from 0 to 124 across the row.
            tex.SetPixel32(x, y, {static_cast<unsigned char>(top ? 220 : 20), static_cast<unsigned char>(4 * x),
                                  static_cast<unsigned char>(top ? 20 : 220), 128});
        }
    auto jpg = tex.EncodeToJPG();
    ASSERT_GT(jpg.size(), 2u);
    EXPECT_EQ(jpg[0], 0xFF);
    EXPECT_EQ(jpg[1], 0xD8);

    Texture2D back;
    ASSERT_TRUE(back.LoadImage(jpg));
    EXPECT_EQ(back.format(), TextureFormat::RGB24);
    ASSERT_EQ(back.width(), w);
    ASSERT_EQ(back.height(), h);
    int worst = 0;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // Rows next to the colour edge ring; the rest must be close.
            if (std::abs(y - h / 2) <= 2) continue;
            Color32 a = tex.GetPixel32(x, y), b = back.GetPixel32(x, y);
            // Keeps the largest difference in any colour channel over the compared rows. Rows 14
            // to 18 are skipped, as the colour edge lies at 16.
            worst = std::max({worst, std::abs(a.r - b.r), std::abs(a.g - b.g), std::abs(a.b - b.b)});
            ASSERT_EQ(b.a, 255);
        }
    EXPECT_LE(worst, 12);
    // An upside-down result would have about 20 here instead of 220, so 180 tells the two apart
    // despite JPEG loss.
    EXPECT_GT(back.GetPixel32(0, 0).b, 180);  // bottom stays blue
    EXPECT_GT(back.GetPixel32(0, h - 1).r, 180);
}

TEST_F(PictureTest, OutOfRangeWritesAreIgnoredAndReadsClamp) {
    const auto before = tex.GetPixels32();
    // The first four miss by one on each side. The extreme values would overflow an int index if
    // it were computed before the range check.
    const std::pair<int, int> outside[] = {{-1, 0}, {0, -1}, {kW, 0}, {0, kH}, {INT_MIN, INT_MAX}, {INT_MAX, 0}};
    for (auto [x, y] : outside) {
        tex.SetPixel32(x, y, {1, 2, 3, 4});
        tex.SetPixel(x, y, Color::White());
    }
    EXPECT_EQ(tex.GetPixels32(), before);

    // Each coordinate clamps on its own: (-5, 1) reads (0, 1), and (99, 99) reads the last pixel
    // (2, 1).
    EXPECT_EQ(tex.GetPixel32(-5, 1), PixelAt(0, 1));
    EXPECT_EQ(tex.GetPixel32(99, 99), PixelAt(kW - 1, kH - 1));
    EXPECT_EQ(tex.GetPixel32(INT_MIN, INT_MIN), PixelAt(0, 0));
    EXPECT_EQ(tex.GetPixel(1, 7), engine::ToColor(PixelAt(1, kH - 1)));
}

TEST(Texture2DTest, EachFormatReadsBackWhatItKeeps) {
    const Color32 written{10, 20, 30, 40};
    // A channel that the format does not store reads as 255: alpha for RGB24, the colours for
    // Alpha8.
    const std::pair<TextureFormat, Color32> cases[] = {
        {TextureFormat::RGBA32, {10, 20, 30, 40}},
        {TextureFormat::ARGB32, {10, 20, 30, 40}},
        {TextureFormat::RGB24, {10, 20, 30, 255}},
        {TextureFormat::Alpha8, {255, 255, 255, 40}},
    };
    for (const auto& [format, expected] : cases) {
        SCOPED_TRACE(static_cast<int>(format));
        Texture2D tex(2, 2, format);
        tex.SetPixel32(1, 1, written);
        EXPECT_EQ(tex.GetPixel32(1, 1), expected);
        EXPECT_EQ(tex.GetPixel32(0, 1), tex.GetPixel32(0, 0));  // neighbours untouched
        Texture2D back;
        // The PNG round trip must give the same reading as the texture itself, also for the
        // formats that drop channels.
        ASSERT_TRUE(back.LoadImage(tex.EncodeToPNG()));
        EXPECT_EQ(back.GetPixel32(1, 1), expected);
    }
}

TEST(Texture2DTest, ColourAccessRoundsToBytes) {
    Texture2D tex(1, 1);
    // 0.5 * 255 = 127.5 rounds up to 128, and 2 is clamped to 255. Reading back therefore gives
    // 128 / 255, about 0.502, rather than 0.5.
    tex.SetPixel(0, 0, Color(1.f, 0.5f, 0.f, 2.f));
    EXPECT_EQ(tex.GetPixel32(0, 0), (Color32{255, 128, 0, 255}));
    EXPECT_FLOAT_EQ(tex.GetPixel(0, 0).g, 128.f / 255.f);
}

// With two pixels the centres lie at u = 0.25 and 0.75, and the sample position is u * 2 - 0.5. At
// u = 0 that is -0.5: Clamp sees only the black pixel, while Repeat blends it equally with the
// white one from the other end. Mirror folds 1.25 back to 0.75, which is white. The 1e30 case is
// far beyond the int range, so the coordinate has to be limited before it becomes an index.
TEST(Texture2DTest, BilinearSamplesBetweenPixelCentres) {
    Texture2D tex(2, 1);
    tex.SetPixel(0, 0, Color::Black());
    tex.SetPixel(1, 0, Color::White());
    struct Case {
        TextureWrapMode wrap;
        float u;
        float expected;
    };
    const Case cases[] = {
        {TextureWrapMode::Clamp, 0.25f, 0.f},  {TextureWrapMode::Clamp, 0.5f, 0.5f},
        {TextureWrapMode::Clamp, 0.75f, 1.f},  {TextureWrapMode::Clamp, 0.f, 0.f},
        {TextureWrapMode::Clamp, 5.f, 1.f},    {TextureWrapMode::Repeat, 0.f, 0.5f},
        {TextureWrapMode::Repeat, 1.25f, 0.f}, {TextureWrapMode::Repeat, -0.75f, 0.f},
        {TextureWrapMode::Mirror, 1.25f, 1.f}, {TextureWrapMode::MirrorOnce, -0.25f, 0.f},
        {TextureWrapMode::Clamp, 1e30f, 1.f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "wrap " << static_cast<int>(c.wrap) << " u " << c.u);
        tex.wrapMode = c.wrap;
        EXPECT_NEAR(tex.GetPixelBilinear(c.u, 0.5f).r, c.expected, 1e-5f);
    }
    tex.wrapMode = TextureWrapMode::Clamp;
    // 0.375 * 2 - 0.5 = 0.25, a quarter of the way from black to white. With a single row, v = 0
    // changes nothing.
    EXPECT_NEAR(tex.GetPixelBilinear(0.375f, 0.f).r, 0.25f, 1e-5f);
}

// A default-constructed texture has no pixels, so reads give transparent black and writes are
// dropped. The expected count of 2 is one warning for each encoder.
TEST(Texture2DTest, EmptyPictureIsSafe) {
    Texture2D tex;
    EXPECT_EQ(tex.GetPixel32(0, 0), (Color32{0, 0, 0, 0}));
    EXPECT_EQ(tex.GetPixelBilinear(0.5f, 0.5f), Color::Clear());
    tex.SetPixel(0, 0, Color::White());
    EXPECT_TRUE(tex.GetPixels32().empty());
    ExpectLog guard(LogLevel::Warning, "is empty", 2);
    EXPECT_TRUE(tex.EncodeToPNG().empty());
    EXPECT_TRUE(tex.EncodeToJPG().empty());
}

TEST(Texture2DTest, BadInputChangesNothing) {
    Texture2D tex(2, 2);
    // One marked pixel makes a cleared or partly overwritten buffer visible in the later
    // comparison.
    tex.SetPixel32(1, 0, {9, 9, 9, 9});
    const auto before = tex.GetPixels32();
    const auto version = tex.version();

    auto png = tex.EncodeToPNG();
    // Half the file still holds the PNG signature, so this input gets further than the plain text
    // before it fails.
    std::vector<std::uint8_t> truncated(png.begin(), png.begin() + static_cast<long>(png.size() / 2));
    const std::pair<const char*, std::vector<std::uint8_t>> inputs[] = {
        {"empty", {}},
        {"text", {'h', 'e', 'l', 'l', 'o'}},
        {"truncated png", truncated},
    };
    for (const auto& [name, bytes] : inputs) {
        SCOPED_TRACE(name);
        ExpectLog guard(LogLevel::Warning, "[Texture2D.LoadImage]");
        EXPECT_FALSE(tex.LoadImage(bytes));
    }
    EXPECT_EQ(tex.width(), 2);
    EXPECT_EQ(tex.GetPixels32(), before);
    // A failed load must not raise the version either, since nothing new is there to upload.
    EXPECT_EQ(tex.version(), version);

    {
        ExpectLog guard(LogLevel::Error, "pixels given");
        // A 2 x 2 texture needs four pixels; three are refused as a whole rather than copied in
        // part.
        EXPECT_FALSE(tex.SetPixels32(std::vector<Color32>(3)));
    }
    EXPECT_EQ(tex.GetPixels32(), before);
}

// The header tells a picture's size before anything is decoded, also the size a damaged or
// hostile file claims.
TEST(Texture2DTest, TheHeaderGivesTheDeclaredSizeWithoutDecoding) {
    Texture2D rgba(5, 3);
    auto png = rgba.EncodeToPNG();
    auto header = Texture2D::ReadImageHeader(png);
    ASSERT_TRUE(header);
    EXPECT_EQ(header->width, 5);
    EXPECT_EQ(header->height, 3);
    EXPECT_EQ(header->channels, 4);
    Texture2D rgb(2, 7, TextureFormat::RGB24);
    header = Texture2D::ReadImageHeader(rgb.EncodeToJPG());
    ASSERT_TRUE(header);
    EXPECT_EQ(header->width, 2);
    EXPECT_EQ(header->height, 7);

    // IHDR's width and height (big-endian, bytes 16 to 23) say 20000 x 12000; no pixel data
    // of that size exists.
    auto claimed = png;
    const std::uint32_t w = 20000, h = 12000;
    for (int i = 0; i < 4; ++i) {
        // The shifts run 24, 16, 8, 0, most significant byte first: 20000 is 0x4E20 and becomes 00
        // 00 4E 20. The chunk's checksum is left stale, so the header must be readable without it
        // matching.
        claimed[16 + i] = static_cast<std::uint8_t>(w >> (24 - 8 * i));
        claimed[20 + i] = static_cast<std::uint8_t>(h >> (24 - 8 * i));
    }
    header = Texture2D::ReadImageHeader(claimed);
    ASSERT_TRUE(header);
    EXPECT_EQ(header->width, 20000);
    EXPECT_EQ(header->height, 12000);

    EXPECT_FALSE(Texture2D::ReadImageHeader({}));
    const std::vector<std::uint8_t> text{'n', 'o', 'p', 'e'};
    EXPECT_FALSE(Texture2D::ReadImageHeader(text));
}

TEST(Texture2DTest, ReinitializeClearsAndRefusesImpossibleSizes) {
    Texture2D tex(2, 2);
    tex.SetPixel32(0, 0, {1, 2, 3, 4});
    ASSERT_TRUE(tex.Reinitialize(4, 1, TextureFormat::RGB24));
    EXPECT_EQ(tex.width(), 4);
    EXPECT_EQ(tex.height(), 1);
    EXPECT_EQ(tex.format(), TextureFormat::RGB24);
    // The old pixel is gone: colours are zero, and alpha reads 255 only because RGB24 does not
    // store it.
    EXPECT_EQ(tex.GetPixel32(0, 0), (Color32{0, 0, 0, 255}));
    {
        // Three refusals, three errors: a negative width, a width one above the limit, and the
        // constructor. The constructor cannot return false, so it leaves an empty texture, which
        // the width of 0 shows.
        ExpectLog guard(LogLevel::Error, "out of range", 3);
        EXPECT_FALSE(tex.Resize(-1, 4));
        EXPECT_FALSE(tex.Resize(Texture2D::kMaxSize + 1, 1));
        Texture2D huge(INT_MAX, INT_MAX);
        EXPECT_EQ(huge.width(), 0);
    }
    EXPECT_EQ(tex.width(), 4);
}

// The version counts changes that are ready for upload: Apply adds exactly one however many pixels
// were written before it. A successful LoadImage leaves it above zero without a separate Apply.
TEST(Texture2DTest, ApplyAndLoadBumpTheVersion) {
    Texture2D tex(1, 1);
    const auto v0 = tex.version();
    tex.SetPixel(0, 0, Color::White());
    EXPECT_EQ(tex.version(), v0);  // writes alone do not upload
    tex.Apply();
    EXPECT_EQ(tex.version(), v0 + 1);
    Texture2D other;
    ASSERT_TRUE(other.LoadImage(tex.EncodeToPNG()));
    EXPECT_GT(other.version(), 0u);
}

}  // namespace
