// Texture scaling, cropping, white clipping and the filters on small pictures whose every pixel
// is known, and the transparent capture over the null render backend.
#include "framework/util/UtilImage.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "framework/EffectFixture.h"
#include "engine/render/Camera.h"
#include "support/LogCapture.h"

namespace {

using engine::Color32;
using engine::Texture2D;
using testing_support::ExpectLog;
namespace tu = game::TextureUtility;

// Transparent black, the value expected for pixels that were cleared or not written by a filter.
constexpr Color32 kBlank{0, 0, 0, 0};

// A picture with pixel (x, y) = f(x, y).
template <class F>
std::shared_ptr<Texture2D> Picture(int w, int h, F&& f, engine::TextureFormat format = engine::TextureFormat::RGBA32) {
    // Pixels are set but not applied, so a test that checks the version can tell whether the
    // function under test applied its result.
    auto t = std::make_shared<Texture2D>(w, h, format);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) t->SetPixel32(x, y, f(x, y));
    return t;
}

// Red and green name the pixel, so a pixel moved by one place reads wrong.
Color32 Coordinates(int x, int y) {
    // Steps of 8 fit a byte up to coordinate 31, so pictures using this must not be larger than 32
    // on a side. Alpha is 255 to keep even pixel (0, 0) distinct from a blank one.
    return {static_cast<unsigned char>(x * 8), static_cast<unsigned char>(y * 8), 100, 255};
}

void ExpectPixel(const Texture2D& t, int x, int y, Color32 expected) {
    const Color32 p = t.GetPixel32(x, y);
    // The channels are cast to int because a stream would print unsigned char as a character.
    EXPECT_EQ(p, expected) << "pixel (" << x << ", " << y << ") is (" << int(p.r) << ", " << int(p.g) << ", "
                           << int(p.b) << ", " << int(p.a) << ")";
}

// ScaleTextureBilinear ----------------------------------------------------------------------------

TEST(TextureUtility, ScaleSizesRoundUpAndCornersSampleExactPixels) {
    auto source = Picture(3, 3, Coordinates);
    // 3 * 0.5 = 1.5 is rounded up, giving 2 pixels a side.
    auto half = tu::ScaleTextureBilinear(*source, 0.5f);
    ASSERT_NE(half, nullptr);
    EXPECT_EQ(half->width(), 2);
    EXPECT_EQ(half->height(), 2);
    EXPECT_EQ(half->format(), engine::TextureFormat::RGBA32);
    // Target (x, y) samples (2x, 2y): whole source pixels, no blending.
    ExpectPixel(*half, 0, 0, Coordinates(0, 0));
    ExpectPixel(*half, 1, 0, Coordinates(2, 0));
    ExpectPixel(*half, 0, 1, Coordinates(0, 2));
    ExpectPixel(*half, 1, 1, Coordinates(2, 2));
    // The version stays at zero until a texture is applied, so this fails if the scaler starts
    // uploading its result.
    EXPECT_EQ(half->version(), 0u) << "set, not applied: the caller encodes it directly";

    // A single pixel has no right or upper neighbour to blend with. Clamping makes all four
    // samples the same pixel, so the colour and the partial alpha come through unchanged.
    auto single = Picture(1, 1, [](int, int) { return Color32{10, 20, 30, 40}; });
    auto doubled = tu::ScaleTextureBilinear(*single, 2.f);
    ASSERT_NE(doubled, nullptr);
    ASSERT_EQ(doubled->width(), 2);
    ASSERT_EQ(doubled->height(), 2);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 2; ++x) ExpectPixel(*doubled, x, y, {10, 20, 30, 40});
}

TEST(TextureUtility, ScaleBlendsBetweenNeighboursAndClampsAtTheLastColumn) {
    auto ramp = Picture(2, 1, [](int x, int) { return Color32{static_cast<unsigned char>(x * 255), 0, 0, 255}; });
    // The one-pixel height doubles as well; its second row samples past the only source row and is
    // clamped to it, so both rows read alike.
    auto wide = tu::ScaleTextureBilinear(*ramp, 2.f);
    ASSERT_NE(wide, nullptr);
    ASSERT_EQ(wide->width(), 4);
    ASSERT_EQ(wide->height(), 2);
    // Halfway between 0 and 255 is 127.5, which is rounded to 128 and not cut to 127.
    const unsigned char expected[] = {0, 128, 255, 255};  // u = 0, 0.5, 1, 1.5 (clamped)
    for (int x = 0; x < 4; ++x) {
        SCOPED_TRACE(x);
        EXPECT_EQ(wide->GetPixel32(x, 0).r, expected[x]);
        EXPECT_EQ(wide->GetPixel32(x, 1).r, expected[x]);
    }

    // The table is indexed by row first: 0 and 100 lie on row 0, 200 and 255 on row 1.
    auto square = Picture(2, 2, [](int x, int y) {
        const unsigned char v[2][2] = {{0, 100}, {200, 255}};
        return Color32{v[y][x], 0, 0, 255};
    });
    auto blended = tu::ScaleTextureBilinear(*square, 2.f);
    ASSERT_NE(blended, nullptr);
    // Target (1, 1) samples (0.5, 0.5), so each source pixel weighs a quarter: (0 + 100 + 200 +
    // 255) / 4.
    EXPECT_EQ(blended->GetPixel32(1, 1).r, 139) << "the mean of all four: 138.75";
    // Moving along one axis blends just two pixels: 0 with 100 here, and 0 with 200 on the line
    // below.
    EXPECT_EQ(blended->GetPixel32(1, 0).r, 50);
    EXPECT_EQ(blended->GetPixel32(0, 1).r, 100);
}

TEST(TextureUtility, ScaleSizesAreComputedInFloat) {
    // 10 × 0.1f is exactly 1 in float arithmetic, so the result is one pixel wide, not two.
    auto strip = Picture(10, 1, Coordinates);
    // The float nearest to 0.1 is slightly above it, so a product kept in double would be just
    // over 1 and round up to 2.
    auto scaled = tu::ScaleTextureBilinear(*strip, 0.1f);
    ASSERT_NE(scaled, nullptr);
    EXPECT_EQ(scaled->width(), 1);
    EXPECT_EQ(scaled->height(), 1);
}

TEST(TextureUtility, ScaleRefusesFactorsThatAreNotPositive) {
    auto source = Picture(2, 2, Coordinates);
    // NaN compares false with everything, so a check written as factor <= 0 would let it through.
    // Infinity is positive and still refused, because no size can be computed from it.
    for (float factor : {0.f, -1.f, std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity()}) {
        SCOPED_TRACE(factor);
        ExpectLog guard(engine::LogLevel::Error, "[TextureUtility.ScaleTextureBilinear]");
        EXPECT_EQ(tu::ScaleTextureBilinear(*source, factor), nullptr);
    }
    // 10000 is a valid factor by itself; it is the resulting 20000 pixels a side that is refused.
    ExpectLog guard(engine::LogLevel::Error, "too large");
    EXPECT_EQ(tu::ScaleTextureBilinear(*source, 10000.f), nullptr);
}

// ClipAlphaEdge -----------------------------------------------------------------------------------

TEST(TextureUtility, ClipKeepsTheBoundingBoxOfTheVisiblePixels) {
    // Alpha 4 is barely visible but counts: the smallest possible box is the pixel itself.
    auto lone = Picture(10, 10, [](int x, int y) { return x == 5 && y == 7 ? Color32{1, 2, 3, 4} : kBlank; });
    auto one = tu::ClipAlphaEdge(*lone);
    ASSERT_EQ(one->width(), 1);
    ASSERT_EQ(one->height(), 1);
    ExpectPixel(*one, 0, 0, {1, 2, 3, 4});
    EXPECT_GT(one->version(), 0u) << "applied";

    // Visibility is decided by alpha alone. Alpha 1 is enough to stretch the box, while white with
    // alpha 0 does not count.
    auto pair = Picture(8, 6, [](int x, int y) {
        if (x == 2 && y == 1) return Color32{10, 0, 0, 255};
        if (x == 6 && y == 4) return Color32{0, 10, 0, 1};
        return Color32{255, 255, 255, 0};  // invisible, whatever its colour
    });
    // Both ends belong to the box: x 2 to 6 gives a width of 5 and y 1 to 4 a height of 4.
    auto box = tu::ClipAlphaEdge(*pair);
    ASSERT_EQ(box->width(), 5);
    ASSERT_EQ(box->height(), 4);
    ExpectPixel(*box, 0, 0, {10, 0, 0, 255});
    // Source (6, 4) moves by the box corner (2, 1) to (4, 3).
    ExpectPixel(*box, 4, 3, {0, 10, 0, 1});
    // This came from source (3, 1): invisible pixels inside the box keep their hidden colour and
    // are not cleared.
    ExpectPixel(*box, 1, 0, {255, 255, 255, 0});
}

TEST(TextureUtility, ClipOfAnInvisiblePictureIsAFullCopy) {
    auto clear = Picture(4, 3, [](int x, int y) { return Color32{static_cast<unsigned char>(x), static_cast<unsigned char>(y), 0, 0}; });
    // With no visible pixel there is no box to cut to, so the whole picture is kept instead of an
    // empty or zero-sized texture.
    auto copy = tu::ClipAlphaEdge(*clear);
    ASSERT_EQ(copy->width(), 4);
    ASSERT_EQ(copy->height(), 3);
    ExpectPixel(*copy, 3, 2, {3, 2, 0, 0});
}

// ClipWhite ---------------------------------------------------------------------------------------

TEST(TextureUtility, ClipWhiteClearsOnlyOpaqueWhite) {
    // One pixel matches exactly; the next two each miss by a single channel, alpha 128 and green
    // 254, so a looser test for white would fail here.
    auto t = Picture(4, 1, [](int x, int) {
        const Color32 row[] = {{255, 255, 255, 255}, {255, 255, 255, 128}, {255, 254, 255, 255}, {0, 0, 0, 255}};
        return row[x];
    });
    // Read beforehand because ClipWhite edits the texture in place, leaving no untouched original
    // to compare with.
    const auto version = t->version();
    Texture2D& same = tu::ClipWhite(*t);
    // The returned reference is the argument itself, so no new texture has to be owned by the
    // caller.
    EXPECT_EQ(&same, t.get());
    EXPECT_GT(t->version(), version);
    ExpectPixel(*t, 0, 0, kBlank);
    ExpectPixel(*t, 1, 0, {255, 255, 255, 128});
    ExpectPixel(*t, 2, 0, {255, 254, 255, 255});
    ExpectPixel(*t, 3, 0, {0, 0, 0, 255});
}

// Copy and the per-pixel filters ------------------------------------------------------------------

TEST(TextureUtility, CopyIsBlankWithTheSameSizeAndFormat) {
    // RGB24 differs from the default format, so a copy that ignored the source format would be
    // caught.
    auto source = Picture(3, 2, Coordinates, engine::TextureFormat::RGB24);
    auto copy = tu::Copy(*source);
    EXPECT_EQ(copy->width(), 3);
    EXPECT_EQ(copy->height(), 2);
    EXPECT_EQ(copy->format(), engine::TextureFormat::RGB24);
    // The source has (8, 8, 100) here, so black proves that the pixels are not carried over. The
    // format stores no alpha, hence the 255.
    ExpectPixel(*copy, 1, 1, {0, 0, 0, 255});  // blank as RGB24 reads it
}

TEST(TextureUtility, ColourFiltersFollowTheirRulePerPixel) {
    struct Case {
        const char* name;
        std::shared_ptr<Texture2D> (*filter)(const Texture2D&);
        Color32 in, out;
    };
    // Sepia keeps the input alpha, while the other two write 255. Grayscale is the plain mean,
    // (255 + 0 + 51) / 3 = 102, where a brightness-weighted one would give about 82. Negative
    // subtracts each channel from 255, so 51 becomes 204.
    const Case cases[] = {
        // grey 0.299: (76.2, 72.4, 62.5), alpha kept
        {"sepia", tu::SetSepia, {255, 0, 0, 128}, {76, 72, 63, 128}},
        {"grayscale", tu::SetGrayscale, {255, 0, 51, 10}, {102, 102, 102, 255}},
        {"negative", tu::SetNegative, {255, 0, 51, 10}, {0, 255, 204, 255}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Just pixel (1, 0) carries the test colour; on a square picture, swapped coordinates
        // would read black there.
        auto source = Picture(2, 2, [&](int x, int y) { return x == 1 && y == 0 ? c.in : Color32{0, 0, 0, 255}; });
        auto result = c.filter(*source);
        ASSERT_NE(result, nullptr);
        EXPECT_GT(result->version(), 0u);
        ExpectPixel(*result, 1, 0, c.out);
        EXPECT_EQ(source->GetPixel32(1, 0), c.in) << "the input is left as it was";
    }
}

TEST(TextureUtility, PixelateFillsBlocksFromTheirCentreCutAtTheEdge) {
    auto ramp = Picture(10, 3, [](int x, int y) {
        return Color32{static_cast<unsigned char>(x * 20), static_cast<unsigned char>(y * 50), 0, 255};
    });
    auto blocks = tu::SetPixelate(*ramp, 4);
    ASSERT_NE(blocks, nullptr);
    // Blocks at x 0..3, 4..7 and 8..9, sampled at x 2, 6 and min(10, 9) = 9; one block row,
    // sampled at y = min(2, 2).
    const int sampleX[] = {2, 2, 2, 2, 6, 6, 6, 6, 9, 9};
    // All three rows expect green 100, the value of y = 2, since the single block row is cut to
    // the picture's height.
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 10; ++x) {
            SCOPED_TRACE(testing::Message() << x << ", " << y);
            ExpectPixel(*blocks, x, y, {static_cast<unsigned char>(sampleX[x] * 20), 100, 0, 255});
        }

    // With size 1 each pixel is its own block and 1 / 2 is 0 in integers, so it samples itself and
    // the picture is unchanged.
    auto same = tu::SetPixelate(*ramp, 1);
    ExpectPixel(*same, 7, 1, ramp->GetPixel32(7, 1));

    // Size 0 describes no block to step by, so it is refused with an error and a null result.
    ExpectLog guard(engine::LogLevel::Error, "[TextureUtility.SetPixelate]");
    EXPECT_EQ(tu::SetPixelate(*ramp, 0), nullptr);
}

// The neighbourhood filters: each result sits at its own pixel ----------------------------------

TEST(TextureUtility, SoftWritesEachBlurredPixelAtItsOwnPlace) {
    // One white pixel in the middle of black: its blur is 4/16 at the centre, 2/16 beside it and
    // 1/16 diagonally, centred on (2, 2), not on (1, 1).
    auto dot = Picture(5, 5, [](int x, int y) { return x == 2 && y == 2 ? Color32{255, 255, 255, 255} : Color32{0, 0, 0, 255}; });
    auto soft = tu::SetSoft(*dot);
    ASSERT_NE(soft, nullptr);
    // 255 * 4 / 16 = 63.75 rounds to 64, and likewise 31.875 to 32 and 15.94 to 16. The nine
    // weights 4, four times 2 and four times 1 add up to 16, which keeps overall brightness.
    ExpectPixel(*soft, 2, 2, {64, 64, 64, 255});
    ExpectPixel(*soft, 1, 2, {32, 32, 32, 255});
    ExpectPixel(*soft, 3, 2, {32, 32, 32, 255});
    ExpectPixel(*soft, 2, 3, {32, 32, 32, 255});
    ExpectPixel(*soft, 1, 1, {16, 16, 16, 255});
    ExpectPixel(*soft, 3, 3, {16, 16, 16, 255});
    // The outermost rows and columns have no whole neighbourhood: left blank.
    for (int i = 0; i < 5; ++i) {
        // The source border is opaque black, so finding it transparent shows that the border was
        // skipped rather than copied or blurred with missing neighbours.
        SCOPED_TRACE(i);
        ExpectPixel(*soft, 0, i, kBlank);
        ExpectPixel(*soft, 4, i, kBlank);
        ExpectPixel(*soft, i, 0, kBlank);
        ExpectPixel(*soft, i, 4, kBlank);
    }
}

TEST(TextureUtility, SharpWritesEachSharpenedPixelAtItsOwnPlace) {
    // The surround is 102 / 255 = 0.4, above black, so that the darkening beside the bright pixel
    // has something to subtract from.
    auto dot = Picture(5, 5, [](int x, int y) { return x == 2 && y == 2 ? Color32{255, 255, 255, 255} : Color32{102, 102, 102, 255}; });
    auto sharp = tu::SetSharp(*dot);
    ASSERT_NE(sharp, nullptr);
    ExpectPixel(*sharp, 2, 2, {255, 255, 255, 255});  // 9 - 8 × 0.4, clamped
    for (auto [x, y] : {std::pair{1, 1}, {1, 2}, {3, 3}, {2, 1}, {3, 1}}) {
        SCOPED_TRACE(testing::Message() << x << ", " << y);
        // The full sum here is 9 * 0.4 - 7 * 0.4 - 1 = -0.6. Without clamping, the conversion to a
        // byte could wrap and show a bright pixel instead of black.
        ExpectPixel(*sharp, x, y, {0, 0, 0, 255});  // 0.4 - 1 beside the bright pixel, clamped
    }
    ExpectPixel(*sharp, 0, 0, kBlank);
    ExpectPixel(*sharp, 4, 2, kBlank);

    // A flat picture stays flat inside.
    auto flat = tu::SetSharp(*Picture(4, 4, [](int, int) { return Color32{102, 51, 204, 7}; }));
    // On equal neighbours 9c - 8c leaves c. The source alpha of 7 is not carried along; the filter
    // writes 255.
    ExpectPixel(*flat, 1, 2, {102, 51, 204, 255});
}

TEST(TextureUtility, NeighbourhoodFiltersOnPicturesTooSmallWriteNothing) {
    // Two columns leave no pixel with a neighbour on both sides, although five rows would be
    // enough. The filters must still return a texture, not null or an access outside the picture.
    auto thin = Picture(2, 5, Coordinates);
    for (auto filter : {tu::SetSoft, tu::SetSharp}) {
        auto result = filter(*thin);
        for (int y = 0; y < 5; ++y) ExpectPixel(*result, 1, y, kBlank);
    }
}

TEST(TextureUtility, ReliefComparesEachPixelWithItsUpperRightNeighbour) {
    // Pixels (0, 0) and (1, 1) lie on one diagonal, so the first is compared with the second, and
    // the second with black at (2, 2).
    auto t = Picture(3, 3, [](int x, int y) {
        if (x == 0 && y == 0) return Color32{255, 0, 0, 255};
        if (x == 1 && y == 1) return Color32{0, 0, 255, 9};
        return Color32{0, 0, 0, 255};
    });
    auto relief = tu::SetRelief(*t);
    ASSERT_NE(relief, nullptr);
    // Blue shows why the absolute value matters: 0 - 1 + 0.5 is -0.5, which would clamp to 0 but
    // counts as 0.5, and 127.5 rounds to 128.
    ExpectPixel(*relief, 0, 0, {255, 128, 128, 255});  // |1 - 0 + .5| → 1, |0 - 0 + .5|, |0 - 1 + .5|
    // Blue is 1 - 0 + 0.5, clamped to 255. The source alpha was 9 and the result is opaque.
    ExpectPixel(*relief, 1, 1, {128, 128, 255, 255});
    // Two equal pixels give the neutral 0.5 in each channel, so flat areas turn mid-grey.
    ExpectPixel(*relief, 1, 0, {128, 128, 128, 255});
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        // The last column and the last row have no upper-right neighbour and stay blank.
        ExpectPixel(*relief, 2, i, kBlank);
        ExpectPixel(*relief, i, 2, kBlank);
    }
}

TEST(TextureUtility, FoggyTakesEachInnerPixelFromOneDiagonalStepUpToEighteen) {
    // The largest coordinates encode as 29 * 8 = 232 and 23 * 8 = 184, so the colours do not wrap.
    // Both sides exceed the longest step of 18, leaving room for unclamped moves.
    const int w = 30, h = 24;
    auto source = Picture(w, h, Coordinates);
    // A fixed seed makes the random steps, and so a failure, repeatable.
    engine::Random random(7);
    auto fog = tu::SetFoggy(*source, random);
    ASSERT_NE(fog, nullptr);
    bool moved = false;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const Color32 p = fog->GetPixel32(x, y);
            if (x == 0 || y == 0 || x == w - 1 || y == h - 1) {
                EXPECT_EQ(p, kBlank) << x << ", " << y;
                continue;
            }
            // Dividing by 8 undoes Coordinates and tells which source pixel was taken.
            const int sx = p.r / 8, sy = p.g / 8;
            bool found = false;
            // One k serves both axes, so a source reached by different steps in x and y is
            // rejected. Near the far edges each axis is clamped on its own: from (28, 5), k = 3
            // leads to (29, 8).
            for (int k = 0; k < 19 && !found; ++k)
                found = sx == std::min(x + k, w - 1) && sy == std::min(y + k, h - 1);
            EXPECT_TRUE(found) << "(" << x << ", " << y << ") took (" << sx << ", " << sy << ")";
            moved = moved || sx != x;
        }
    // Step 0 is allowed, so a filter that merely copied its input would pass the loop; at least
    // one pixel has to have moved sideways.
    EXPECT_TRUE(moved);
}

// TransparencyCapture -----------------------------------------------------------------------------

TEST(TransparencyCapture, AlphaIsWhatBlackAndWhiteRendersTellApart) {
    struct Case {
        engine::Color black, white, expected;
    };
    const Case cases[] = {
        {{0.2f, 0.3f, 0.4f, 1}, {0.2f, 0.3f, 0.4f, 1}, {0.2f, 0.3f, 0.4f, 1}},  // opaque: the same on both
        {{0.1f, 0, 0, 1}, {0.6f, 0.5f, 0.5f, 1}, {0.1f, 0, 0, 0.5f}},            // half covered
        {{0, 0, 0, 1}, {1, 1, 1, 1}, {0, 0, 0, 0}},                              // nothing there
        {{0, 0, 0, 1}, {0.995f, 1, 1, 1}, {0, 0, 0, 0}},                         // below 0.01: none
    };
    for (const Case& c : cases) {
        // Alpha is 1 - (white - black). In the second case red gives 1 - (0.6 - 0.1) = 0.5, while
        // the colour is taken from the black render as it stands: 0.1 is not divided by the alpha.
        const engine::Color got = game::TransparencyCapture::GetColor(c.black, c.white);
        EXPECT_NEAR(got.r, c.expected.r, 1e-5f);
        EXPECT_NEAR(got.g, c.expected.g, 1e-5f);
        EXPECT_NEAR(got.b, c.expected.b, 1e-5f);
        EXPECT_NEAR(got.a, c.expected.a, 1e-5f);
    }
    // 1 - 0.995 = 0.005 comes back unrounded; the cut to zero below 0.01 belongs to GetColor.
    EXPECT_NEAR(game::TransparencyCapture::GetAlpha(0, 0.995f), 0.005f, 1e-6f) << "no threshold here";
}

class CaptureTest : public effect_test::EffectFixture {};

TEST_F(CaptureTest, CaptureRendersTwiceAndPutsTheCameraBack) {
    pipeline.SetScreenSize(64, 32);
    auto go = engine::GameObject::Create("Shot Camera");
    auto camera = go->AddComponent<engine::Camera>();
    // Depth clearing and a translucent blue background are neither of the plain black and white
    // setups that the capture needs, so a camera that is not put back is noticed.
    camera->clearFlags = engine::CameraClearFlags::Depth;
    camera->backgroundColor = {0.2f, 0.4f, 0.6f, 0.8f};
    pipeline.RenderFrame(world());

    // The fractional width 10.9 and height 6.5 are cut to 10 and 6, not rounded, so the texture
    // has no partly covered edge.
    auto shot = game::TransparencyCapture::Capture(engine::Rect(3, 2, 10.9f, 6.5f), *camera);
    ASSERT_NE(shot, nullptr);
    EXPECT_EQ(shot->width(), 10);
    EXPECT_EQ(shot->height(), 6);
    // The null backend shows only the background: nothing in front, so nothing opaque.
    ExpectPixel(*shot, 4, 3, kBlank);
    // The capture changes the caller's camera for its two renders. Both the clear flags and the
    // background must return, or the next ordinary frame would be drawn with the capture's
    // settings.
    EXPECT_EQ(camera->clearFlags, engine::CameraClearFlags::Depth);
    EXPECT_EQ(camera->backgroundColor, engine::Color(0.2f, 0.4f, 0.6f, 0.8f));
}

TEST_F(CaptureTest, CaptureViewReadsTheScreenAsLastDrawn) {
    pipeline.SetScreenSize(16, 16);
    auto camera = engine::GameObject::Create("Main")->AddComponent<engine::Camera>();
    camera->clearFlags = engine::CameraClearFlags::SolidColor;
    camera->backgroundColor = {1, 0, 0, 1};
    // CaptureView takes no camera and draws nothing itself, so a frame has to be rendered first to
    // put the red background on the screen.
    pipeline.RenderFrame(world());
    auto view = game::TransparencyCapture::CaptureView(engine::Rect(0, 0, 4, 4));
    ASSERT_NE(view, nullptr);
    // (3, 3) is the last pixel of the 4 by 4 area, so the whole rectangle has been filled.
    ExpectPixel(*view, 3, 3, {255, 0, 0, 255});
}

// A plain TEST without the fixture, so no pipeline exists. The capture reports that and returns
// null, which callers have to check.
TEST(TransparencyCaptureNoPipeline, IsReportedAsAFailure) {
    ExpectLog guard(engine::LogLevel::Error, "no render pipeline");
    EXPECT_EQ(game::TransparencyCapture::CaptureView(engine::Rect(0, 0, 4, 4)), nullptr);
}

}  // namespace
