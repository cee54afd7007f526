/*
 * Checks what Sprite::Create stores and which arguments it turns down. Accepted sprites are read
 * back through their getters, both with explicit values and with the defaults. Refused ones must
 * return null and log an error, which a table of bad inputs checks case by case.
 */
#include "engine/render/Sprite.h"

#include <gtest/gtest.h>

#include <limits>

#include "support/LogCapture.h"

namespace {

using engine::Rect;
using engine::Sprite;
using engine::Texture2D;
using testing_support::ExpectLog;

TEST(SpriteTest, CreateKeepsWhatItWasGiven) {
    auto tex = std::make_shared<Texture2D>(64, 32);
    // The rect ends exactly on the texture's edge, 16 + 48 = 64, which is still allowed.
    auto sprite = Sprite::Create(tex, Rect(16, 0, 48, 32), {0.f, 1.f}, 50.f, {4, 5, 6, 7});
    ASSERT_NE(sprite, nullptr);
    EXPECT_EQ(sprite->texture(), tex);
    EXPECT_EQ(sprite->rect(), Rect(16, 0, 48, 32));
    EXPECT_EQ(sprite->pivot(), engine::Vector2(0.f, 1.f));
    EXPECT_EQ(sprite->border(), engine::Vector4(4, 5, 6, 7));
    EXPECT_EQ(sprite->pixelsPerUnit(), 50.f);

    auto whole = Sprite::Create(tex, Rect(0, 0, 64, 32));
    ASSERT_NE(whole, nullptr);
    EXPECT_EQ(whole->pivot(), engine::Vector2(0.5f, 0.5f));
    EXPECT_EQ(whole->pixelsPerUnit(), 100.f);
}

TEST(SpriteTest, ImpossibleSpritesAreRefused) {
    auto tex = std::make_shared<Texture2D>(64, 32);
    // NaN makes every ordered comparison false, so a test such as "less than zero" alone would let
    // it through.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        const char* name;
        std::shared_ptr<Texture2D> texture;
        Rect rect;
        float ppu;
    };
    // The edge cases miss by one pixel: 32 + 33 = 65 against a width of 64, and 1 + 32 = 33
    // against a height of 32.
    const Case cases[] = {
        {"no texture", nullptr, Rect(0, 0, 1, 1), 100},
        {"past the right edge", tex, Rect(32, 0, 33, 32), 100},
        {"past the top", tex, Rect(0, 1, 64, 32), 100},
        {"negative origin", tex, Rect(-1, 0, 8, 8), 100},
        {"negative size", tex, Rect(8, 8, -4, 4), 100},
        {"nan rect", tex, Rect(nan, 0, 8, 8), 100},
        {"zero scale", tex, Rect(0, 0, 8, 8), 0},
        {"nan scale", tex, Rect(0, 0, 8, 8), nan},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The guard lives for one iteration, so each case has to log its own error.
        ExpectLog guard(engine::LogLevel::Error, "[Sprite.Create]");
        EXPECT_EQ(Sprite::Create(c.texture, c.rect, {0.5f, 0.5f}, c.ppu), nullptr);
    }
}

}  // namespace
