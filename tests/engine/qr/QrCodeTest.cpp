#include "engine/qr/QrCode.h"

#include <gtest/gtest.h>

#include <ZXing/BarcodeFormat.h>
#include <ZXing/DecodeHints.h>
#include <ZXing/ImageView.h>
#include <ZXing/ReadBarcode.h>
#include <ZXing/Result.h>

#include <string>

#include "support/LogCapture.h"

namespace {

using engine::QrImage;
using testing_support::ExpectLog;

// Read with zxing-cpp itself, straight from the luminance plane, so the test does not lean on
// the module's own decoder.
std::string ReadWithZxing(const QrImage& image) {
    ZXing::DecodeHints hints;
    hints.setFormats(ZXing::BarcodeFormat::QRCode);
    hints.setIsPure(true);  // a generated symbol: no perspective, exact modules
    auto result = ZXing::ReadBarcode(
        ZXing::ImageView(image.luminance.data(), image.width, image.height, ZXing::ImageFormat::Lum), hints);
    EXPECT_TRUE(result.isValid());
    return result.text();
}

// Where the symbol sits in the picture, measured from its pixels: the top-left finder pattern
// starts at the first dark pixel and its top edge is a run of 7 dark modules.
struct Placement {
    int left = 0, top = 0, scale = 0, modules = 0, right = 0, bottom = 0;
};
Placement Measure(const QrImage& image) {
    Placement p;
    p.left = image.width;
    p.top = image.height;
    int maxX = -1, maxY = -1;
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x)
            if (image.IsDark(x, y)) {
                p.left = std::min(p.left, x);
                p.top = std::min(p.top, y);
                maxX = std::max(maxX, x);
                maxY = std::max(maxY, y);
            }
    int run = 0;
    while (p.left + run < image.width && image.IsDark(p.left + run, p.top)) ++run;
    p.scale = run / 7;
    p.modules = p.scale ? (maxX - p.left + 1) / p.scale : 0;
    p.right = image.width - 1 - maxX;
    p.bottom = image.height - 1 - maxY;
    return p;
}

struct TextCase {
    const char* name;
    std::string text;
};

class QrRoundTrip : public testing::TestWithParam<TextCase> {};

TEST_P(QrRoundTrip, EncodedMatrixDecodesBackToTheText) {
    const std::string& text = GetParam().text;
    auto image = engine::QrEncode(text, 256, 256, 1);
    ASSERT_TRUE(image);
    ASSERT_EQ(image->width, 256);
    ASSERT_EQ(image->height, 256);
    ASSERT_EQ(image->luminance.size(), 256u * 256u);
    EXPECT_EQ(ReadWithZxing(*image), text);

    auto texture = engine::QrEncodeTexture(text, 256, 256, 1);
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(engine::QrDecode(*texture), text);
}

INSTANTIATE_TEST_SUITE_P(
    Texts, QrRoundTrip,
    testing::Values(TextCase{"ShareLink", "https://joinery.example/share?jntckey=7Fq2xK9p"},
                    TextCase{"Chinese", "榫卯：燕尾榫与穿带 joinery"},
                    TextCase{"Digits", "0123456789"},
                    TextCase{"Long", std::string(600, 'k') + "末"}),
    [](const testing::TestParamInfo<TextCase>& info) { return std::string(info.param.name); });

TEST(QrEncode, QuietZoneIsOneModuleAndTheSymbolIsCentred) {
    struct Case {
        const char* text;
        int size;
    };
    const Case cases[] = {
        {"https://joinery.example/share?jntckey=7Fq2xK9p", 256},
        {"A", 256},
        {"A", 23},  // a 21-module symbol with exactly one module of quiet zone on each side
        {"A", 26},  // an odd remainder: one pixel more on the right and bottom
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.text << " @" << c.size);
        auto image = engine::QrEncode(c.text, c.size, c.size, 1);
        ASSERT_TRUE(image);
        Placement p = Measure(*image);
        ASSERT_GT(p.scale, 0);
        EXPECT_EQ(p.modules % 4, 1) << "a QR symbol is 17 + 4v modules wide";
        // The largest whole module size that leaves one module of quiet zone on both sides.
        EXPECT_EQ(p.scale, c.size / (p.modules + 2));
        EXPECT_EQ(p.left, (c.size - p.modules * p.scale) / 2);
        EXPECT_EQ(p.top, p.left);
        EXPECT_GE(p.left, p.scale);
        EXPECT_GE(p.right, p.scale);
        EXPECT_GE(p.bottom, p.scale);
        EXPECT_LE(p.right - p.left, 1);
    }
    // The smallest picture that holds a version-1 symbol with its quiet zone.
    auto exact = engine::QrEncode("A", 23, 23, 1);
    ASSERT_TRUE(exact);
    Placement p = Measure(*exact);
    EXPECT_EQ(p.modules, 21);
    EXPECT_EQ(p.left, 1);
    EXPECT_EQ(p.right, 1);
}

TEST(QrEncode, WiderMarginShrinksTheModules) {
    auto narrow = engine::QrEncode("A", 100, 100, 1);
    auto wide = engine::QrEncode("A", 100, 100, 4);
    ASSERT_TRUE(narrow && wide);
    EXPECT_EQ(Measure(*narrow).scale, 100 / 23);
    EXPECT_EQ(Measure(*wide).scale, 100 / 29);
}

TEST(QrEncode, TextureIsUprightPixelForPixel) {
    auto image = engine::QrEncode("upright", 64, 64, 1);
    auto texture = engine::QrEncodeTexture("upright", 64, 64, 1);
    ASSERT_TRUE(image);
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(texture->format(), engine::TextureFormat::RGBA32);
    int mismatches = 0;
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x) {
            // Texture row 0 is the bottom row; the image's row 0 is its top row.
            const engine::Color32 c = texture->GetPixel32(x, 63 - y);
            const std::uint8_t v = image->luminance[static_cast<std::size_t>(y) * 64 + x];
            if (!(c == engine::Color32{v, v, v, 255})) ++mismatches;
        }
    EXPECT_EQ(mismatches, 0);
    // The finder patterns sit top-left, top-right and bottom-left, so the picture is not
    // mirrored: each shows a 7 x 7 ring of dark modules, which bottom-right never does.
    Placement p = Measure(*image);
    auto ringDark = [&](int mx0, int my0) {
        int dark = 0;
        for (int i = 0; i < 7; ++i)
            for (int j = 0; j < 7; ++j)
                if (i == 0 || i == 6 || j == 0 || j == 6)
                    dark += image->IsDark(p.left + (mx0 + i) * p.scale, p.top + (my0 + j) * p.scale);
        return dark;
    };
    const int far = p.modules - 7;
    EXPECT_EQ(ringDark(0, 0), 24);
    EXPECT_EQ(ringDark(far, 0), 24);
    EXPECT_EQ(ringDark(0, far), 24);
    EXPECT_LT(ringDark(far, far), 24);
}

TEST(QrEncode, RefusesWhatCannotBeDrawn) {
    {
        ExpectLog warn(engine::LogLevel::Warning, "[QrEncode] 22 x 22 cannot hold a symbol of 21 modules");
        EXPECT_FALSE(engine::QrEncode("A", 22, 22, 1));
        EXPECT_EQ(engine::QrEncodeTexture("A", 22, 22, 1), nullptr);
    }
    {
        ExpectLog warn(engine::LogLevel::Warning, "[QrEncode] cannot encode a text of 8000 bytes");
        EXPECT_FALSE(engine::QrEncode(std::string(8000, 'x'), 256, 256, 1));
    }
    {
        ExpectLog warn(engine::LogLevel::Warning, "[QrEncode] bad size", 3);
        EXPECT_FALSE(engine::QrEncode("A", 0, 256, 1));
        EXPECT_FALSE(engine::QrEncode("A", 256, -1, 1));
        EXPECT_FALSE(engine::QrEncode("A", 256, 256, -1));
    }
}

TEST(QrDecode, ReadsRawBuffersInEitherRowOrder) {
    auto image = engine::QrEncode("rows", 120, 120, 1);
    ASSERT_TRUE(image);
    std::vector<std::uint8_t> topFirst, bottomFirst;
    for (int y = 0; y < 120; ++y)
        for (int x = 0; x < 120; ++x) {
            const std::uint8_t v = image->luminance[static_cast<std::size_t>(y) * 120 + x];
            topFirst.insert(topFirst.end(), {v, v, v, 255});
        }
    for (int y = 119; y >= 0; --y)
        bottomFirst.insert(bottomFirst.end(), topFirst.begin() + y * 480, topFirst.begin() + (y + 1) * 480);
    EXPECT_EQ(engine::QrDecodeRgba(topFirst, 120, 120, engine::PixelRowOrder::TopFirst), "rows");
    EXPECT_EQ(engine::QrDecodeRgba(bottomFirst, 120, 120, engine::PixelRowOrder::BottomFirst), "rows");
}

TEST(QrDecode, NoCodeIsQuietAndBadBuffersAreRefused) {
    engine::Texture2D blank(64, 64);
    EXPECT_FALSE(engine::QrDecode(blank));
    EXPECT_FALSE(engine::QrDecode(engine::Texture2D()));
    ExpectLog warn(engine::LogLevel::Warning, "[QrDecodeRgba] 100 bytes do not make a 8 x 8 RGBA picture");
    std::vector<std::uint8_t> shortBuffer(100, 255);
    EXPECT_FALSE(engine::QrDecodeRgba(shortBuffer, 8, 8));
}

}  // namespace
