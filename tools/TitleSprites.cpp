// The menu's five page titles lettered in each interface language's own script, and the
// title bar's two points.
//
// The titles are set in Noto Serif CJK Bold (the face of each language's own glyph forms: the
// Simplified Chinese design for Chinese and English, the Traditional for Traditional Chinese,
// the Japanese and the Korean ones), in the folder where the engine's font module finds Noto
// Sans CJK; without the serif collection they fall back to the engine's own bold face. Each word
// is fitted into a 400 × 140 picture with a margin, lettered in a brown wood with a faint grain
// over a soft shadow, on transparency.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "Canvas.h"
#include "Generators.h"
#include "engine/font/Font.h"
#include "engine/font/FontLibrary.h"

namespace assetgen {

namespace {

constexpr int kTitleWidth = 400;
constexpr int kTitleHeight = 140;
constexpr int kMarginX = 24;
constexpr int kMarginY = 18;
constexpr int kPointSize = 40;

// Faces of the Noto CJK collections: JP, KR, SC, TC, HK.
enum Face { kJapanese = 0, kKorean = 1, kSimplified = 2, kTraditional = 3 };

struct Language {
    const char* name;  // as GameSettingData names it
    Face face;
    // Crafting, Exhibition, Challenge, Achievement, Settings.
    std::array<std::u32string, 5> titles;
};

// The sprite name of each title: the language name followed by these.
constexpr std::array<const char*, 5> kSuffixes{"_Craft", "_Collect", "_Challenge", "_Achievement", "_Setting"};

const std::array<Language, 5>& Languages() {
    static const std::array<Language, 5> languages{{
        {"Chinese", kSimplified, {U"制作", U"展览", U"挑战", U"成就", U"设置"}},
        {"ChineseTraditional", kTraditional, {U"製作", U"展覽", U"挑戰", U"成就", U"設定"}},
        {"English", kSimplified, {U"Crafting", U"Exhibition", U"Challenge", U"Achievements", U"Settings"}},
        {"Japanese", kJapanese, {U"クラフト", U"展示", U"チャレンジ", U"実績", U"設定"}},
        {"Korean", kKorean, {U"제작", U"전시", U"도전", U"업적", U"설정"}},
    }};
    return languages;
}

std::shared_ptr<engine::Font> TitleFont(Face face) {
    const std::filesystem::path folder = std::filesystem::path(engine::FontLibrary::DefaultBold().path).parent_path();
    const std::filesystem::path serif = folder / "NotoSerifCJK-Bold.ttc";
    std::error_code ec;
    if (std::filesystem::is_regular_file(serif, ec))
        if (auto font = engine::Font::Load(serif.string(), face)) return font;
    return engine::Font::Load(engine::FontLibrary::DefaultBold().path, face);
}

// A word's glyph coverage at one pixel size, with the box its ink covers.
struct Lettering {
    int width = 0, height = 0;  // of the ink box
    std::vector<float> coverage;
};

Lettering Letter(const engine::Font& font, const std::u32string& text, int pixelSize) {
    struct Placed {
        engine::GlyphBitmap glyph;
        int x, y;  // top left, the baseline at y = 0
    };
    std::vector<Placed> placed;
    // A CJK word of two or three characters reads better a little spaced; longer ones and
    // Latin keep the face's own fit.
    const bool latin = std::all_of(text.begin(), text.end(), [](char32_t c) { return c < 0x2000; });
    const std::int32_t tracking = !latin && text.size() <= 3 ? pixelSize * 64 / 8 : 0;
    std::int32_t pen = 0;
    int left = 1 << 20, right = -(1 << 20), top = 1 << 20, bottom = -(1 << 20);
    for (char32_t c : text) {
        auto glyph = font.RenderGlyph(c, pixelSize);
        if (!glyph) continue;
        const int x = pen / 64 + glyph->left, y = -glyph->top;
        if (glyph->width > 0 && glyph->height > 0) {
            left = std::min(left, x);
            right = std::max(right, x + glyph->width);
            top = std::min(top, y);
            bottom = std::max(bottom, y + glyph->height);
        }
        pen += glyph->advance + tracking;
        placed.push_back({std::move(*glyph), x, y});
    }
    Lettering out;
    if (right <= left) return out;
    out.width = right - left;
    out.height = bottom - top;
    out.coverage.assign(static_cast<std::size_t>(out.width) * static_cast<std::size_t>(out.height), 0.f);
    for (const Placed& p : placed)
        for (int row = 0; row < p.glyph.height; ++row)
            for (int col = 0; col < p.glyph.width; ++col) {
                const std::size_t at = static_cast<std::size_t>(p.y - top + row) * static_cast<std::size_t>(out.width) +
                                       static_cast<std::size_t>(p.x - left + col);
                const float c = p.glyph.pixels[static_cast<std::size_t>(row * p.glyph.width + col)] / 255.f;
                out.coverage[at] = std::max(out.coverage[at], c);
            }
    return out;
}

// The largest lettering of the word that fits inside the margins.
Lettering Fit(const engine::Font& font, const std::u32string& text) {
    const int maxWidth = kTitleWidth - 2 * kMarginX, maxHeight = kTitleHeight - 2 * kMarginY;
    const Lettering probe = Letter(font, text, 100);
    if (probe.width == 0) return probe;
    int size = static_cast<int>(100 * std::min(static_cast<float>(maxWidth) / static_cast<float>(probe.width),
                                               static_cast<float>(maxHeight) / static_cast<float>(probe.height)));
    for (;; size -= 2) {
        Lettering l = Letter(font, text, size);
        if ((l.width <= maxWidth && l.height <= maxHeight) || size <= 8) return l;
    }
}

const Rgba kWoodLight{0.62f, 0.40f, 0.21f, 1};
const Rgba kWoodDark{0.40f, 0.24f, 0.12f, 1};
const Rgba kShadow{0.16f, 0.09f, 0.04f, 1};

Rgba Wood(int x, int y, int height) {
    const float t = static_cast<float>(y) / static_cast<float>(height);
    // Grain lines running along the word, bent a little.
    const float grain = 1.f + 0.08f * std::sin(0.45f * static_cast<float>(y) + 2.4f * std::sin(0.021f * static_cast<float>(x)) +
                                               0.9f * std::sin(0.057f * static_cast<float>(x)));
    auto channel = [&](float a, float b) { return std::clamp((a + (b - a) * t) * grain, 0.f, 1.f); };
    return {channel(kWoodLight.r, kWoodDark.r), channel(kWoodLight.g, kWoodDark.g), channel(kWoodLight.b, kWoodDark.b), 1};
}

Canvas Title(const Lettering& l) {
    Canvas canvas(kTitleWidth, kTitleHeight);
    const int x0 = (kTitleWidth - l.width) / 2, y0 = (kTitleHeight - l.height) / 2;
    auto coverage = [&](int x, int y) {
        const int cx = x - x0, cy = y - y0;
        if (cx < 0 || cy < 0 || cx >= l.width || cy >= l.height) return 0.f;
        return l.coverage[static_cast<std::size_t>(cy) * static_cast<std::size_t>(l.width) + static_cast<std::size_t>(cx)];
    };
    constexpr int kShadowX = 3, kShadowY = 4;
    for (int y = 0; y < kTitleHeight; ++y)
        for (int x = 0; x < kTitleWidth; ++x) {
            Rgba pixel = Over({}, kShadow, 0.45f * coverage(x - kShadowX, y - kShadowY));
            pixel = Over(pixel, Wood(x, y, kTitleHeight), coverage(x, y));
            canvas.at(x, y) = pixel;
        }
    return canvas;
}

// A filled dot for the current page, a ring for the others.
Canvas Point(bool filled) {
    Canvas canvas(kPointSize, kPointSize);
    const float centre = kPointSize / 2.f;
    for (int y = 0; y < kPointSize; ++y)
        for (int x = 0; x < kPointSize; ++x) {
            const float d = std::hypot(static_cast<float>(x) + 0.5f - centre, static_cast<float>(y) + 0.5f - centre);
            const float sdf = filled ? d - 14.f : std::abs(d - 13.f) - 2.f;
            const float c = std::clamp(0.5f - sdf, 0.f, 1.f);
            if (c > 0) canvas.at(x, y) = Over({}, kWoodLight, c);
        }
    return canvas;
}

}  // namespace

bool GenerateTitleSprites(const std::filesystem::path& bundleDir, BundleListing& listing) {
    const nlohmann::ordered_json sprite = {{"ppu", 100}};
    for (const Language& language : Languages()) {
        auto font = TitleFont(language.face);
        if (!font) {
            std::fprintf(stderr, "joinery_assetgen: no Noto CJK face for %s\n", language.name);
            return false;
        }
        for (std::size_t i = 0; i < kSuffixes.size(); ++i) {
            const Lettering lettering = Fit(*font, language.titles[i]);
            if (lettering.width == 0) {
                std::fprintf(stderr, "joinery_assetgen: the %s title %zu has no ink\n", language.name, i);
                return false;
            }
            const std::string name = std::string(language.name) + kSuffixes[i];
            const std::string file = "titles/" + name + ".png";
            if (!Title(lettering).WritePng(bundleDir / file)) return false;
            listing.Add(name, "Sprite", file, sprite);
        }
    }
    for (const bool filled : {true, false}) {
        const std::string name = filled ? "pointSelect" : "pointNormal";
        const std::string file = "titles/" + name + ".png";
        if (!Point(filled).WritePng(bundleDir / file)) return false;
        listing.Add(name, "Sprite", file, sprite);
    }
    return true;
}

}  // namespace assetgen
