/*
 * Checks the QR code and Base64 picture helpers by round trips: a code is drawn and read back to
 * its text, and a picture is encoded and loaded again pixel for pixel. The failing inputs are
 * tested together with the warning they log, because the result alone does not say which step gave
 * up.
 */
#include "framework/util/UtilQr.h"

#include <gtest/gtest.h>

#include "engine/crypto/Base64.h"
#include "engine/qr/QrCode.h"
#include "support/LogCapture.h"

namespace {

using testing_support::ExpectLog;

const char* const kShareLink = "https://joinery.example/share?jntckey=Q7m2Xc91";

TEST(UtilQr, ShareCardImageIs256SquareAndReadsBack) {
    auto texture = game::Util::GeneQRCodeTex2d(kShareLink);
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(texture->width(), 256);
    EXPECT_EQ(texture->height(), 256);
    EXPECT_EQ(engine::QrDecode(*texture), kShareLink);
    // The corners lie in the quiet zone.
    for (auto [x, y] : {std::pair{0, 0}, {255, 0}, {0, 255}, {255, 255}})
        EXPECT_EQ(texture->GetPixel32(x, y), (engine::Color32{255, 255, 255, 255}));
}

TEST(UtilQr, PngBytesHoldTheSameImage) {
    auto png = game::Util::GeneQRCode(kShareLink, 200, 120);
    ASSERT_FALSE(png.empty());
    engine::Texture2D loaded;
    ASSERT_TRUE(loaded.LoadImage(png));
    EXPECT_EQ(loaded.width(), 200);
    EXPECT_EQ(loaded.height(), 120);
    auto direct = game::Util::GeneQRCodeTex2d(kShareLink, 200, 120);
    ASSERT_NE(direct, nullptr);
    // Counts mismatches instead of expecting inside the loop, so a bad image gives one number and
    // not up to 200 * 120 = 24000 failures.
    int differing = 0;
    for (int y = 0; y < 120; ++y)
        for (int x = 0; x < 200; ++x) differing += !(loaded.GetPixel32(x, y) == direct->GetPixel32(x, y));
    EXPECT_EQ(differing, 0);
}

TEST(UtilQr, TooSmallGivesNothing) {
    // Two warnings are expected because both calls below fail, the texture form and the PNG form.
    ExpectLog warn(engine::LogLevel::Warning, "[QrEncode]", 2);
    EXPECT_EQ(game::Util::GeneQRCodeTex2d(kShareLink, 20, 20), nullptr);
    EXPECT_TRUE(game::Util::GeneQRCode(kShareLink, 20, 20).empty());
}

TEST(UtilQr, Base64PictureLoadsAtItsOwnSize) {
    engine::Texture2D source(3, 2);
    source.SetPixel32(0, 0, {10, 20, 30, 255});
    // Marks the corner opposite (0, 0), so a flipped picture would show, with an alpha of 128 to
    // prove that transparency survives the PNG.
    source.SetPixel32(2, 1, {200, 100, 50, 128});
    const std::string text = engine::Base64Encode(source.EncodeToPNG());

    auto texture = game::Util::Base64ToTexture2d(text);
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(texture->width(), 3);
    EXPECT_EQ(texture->height(), 2);
    EXPECT_EQ(texture->GetPixel32(0, 0), (engine::Color32{10, 20, 30, 255}));
    EXPECT_EQ(texture->GetPixel32(2, 1), (engine::Color32{200, 100, 50, 128}));
}

TEST(UtilQr, Base64ThatIsNoPictureStaysOneByOne) {
    {
        // Valid Base64 of something that is no picture still gives a texture, so a caller cannot
        // detect this case by testing for null.
        ExpectLog warn(engine::LogLevel::Warning, "[Texture2D.LoadImage]");
        auto texture = game::Util::Base64ToTexture2d(engine::Base64Encode(std::string_view("plain words")));
        ASSERT_NE(texture, nullptr);
        EXPECT_EQ(texture->width(), 1);
        EXPECT_EQ(texture->height(), 1);
    }
    // Here decoding itself fails, before there are bytes to load, and the result is null.
    ExpectLog warn(engine::LogLevel::Warning, "[Base64Decode]");
    EXPECT_EQ(game::Util::Base64ToTexture2d("*not base64*"), nullptr);
}

}  // namespace
