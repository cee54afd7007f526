// A small UI panel drawn by the UI renderer through the OpenGL backend over a cleared camera and
// compared with a committed picture: a sliced rounded panel, an English and a Chinese title (one
// word coloured by a rich-text tag), a raw image, a round picture cut by a sprite mask, a strip
// clipped by a RectMask2D, and a button with its label.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "GlFixture.h"
#include "GoldenImage.h"
#include "engine/core/GameObject.h"
#include "engine/render/Sprite.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/Mask.h"
#include "engine/ui/RawImage.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Screen.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiRenderer.h"

namespace {

using engine::Color;
using engine::Color32;
using engine::GameObject;
using engine::Rect;
using engine::Texture2D;
using engine::Vector2;

constexpr int kWidth = 360;
constexpr int kHeight = 480;
const Color kBackground{0.25f, 0.32f, 0.38f, 1};
const Color kPanel{0.97f, 0.94f, 0.87f, 1};
const Color kButton{0.55f, 0.33f, 0.16f, 1};

unsigned char Byte(float v) { return static_cast<unsigned char>(std::lround(std::clamp(v, 0.f, 1.f) * 255.f)); }

std::shared_ptr<Texture2D> Picture(int w, int h, const std::function<Color(float, float)>& texel) {
    auto t = std::make_shared<Texture2D>(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const Color c = texel((static_cast<float>(x) + 0.5f) / static_cast<float>(w), (static_cast<float>(y) + 0.5f) / static_cast<float>(h));
            t->SetPixel32(x, y, Color32{Byte(c.r), Byte(c.g), Byte(c.b), Byte(c.a)});
        }
    t->Apply();
    return t;
}

// White inside a rounded square of `size` pixels with corners of `radius`, edges anti-aliased.
std::shared_ptr<Texture2D> RoundedSquare(int size, float radius) {
    const float half = static_cast<float>(size) * 0.5f;
    return Picture(size, size, [&](float u, float v) {
        const Vector2 p(u * static_cast<float>(size) - half, v * static_cast<float>(size) - half);
        const Vector2 q = glm::abs(p) - Vector2(half - radius);
        const float dist = glm::length(glm::max(q, Vector2(0))) + std::min(std::max(q.x, q.y), 0.f) - radius;
        return Color{1, 1, 1, std::clamp(0.5f - dist, 0.f, 1.f)};
    });
}

float Luma(const Color& c) { return 0.3f * c.r + 0.59f * c.g + 0.11f * c.b; }
float Distance(const Color& a, const Color& b) {
    return std::max({std::abs(a.r - b.r), std::abs(a.g - b.g), std::abs(a.b - b.b)});
}

class UiPanelGolden : public render_test::GlFixture {
protected:
    void SetUp() override {
        GlFixture::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        engine::ui::Screen::SetSize(kWidth, kHeight);
        pipeline->SetScreenSize(kWidth, kHeight);
        auto canvasGo = GameObject::Create("Canvas");
        canvasGo->AddComponent<engine::ui::Canvas>();
        canvas = &engine::ui::EnsureRectTransform(*canvasGo);
    }
    void TearDown() override {
        engine::ui::Screen::Reset();
        GlFixture::TearDown();
    }

    // An object under `parent` placed by its bottom-left corner in the parent's rectangle.
    engine::Ref<GameObject> Place(const std::string& name, engine::ui::RectTransform& parent, Rect r) {
        auto go = GameObject::Create(name, &parent);
        auto& rt = engine::ui::EnsureRectTransform(*go);
        rt.SetAnchors({0, 0}, {0, 0});
        rt.SetPivot({0, 0});
        rt.SetSizeDelta(r.size());
        rt.SetAnchoredPosition(r.position());
        return go;
    }
    engine::Ref<engine::ui::Text> Label(engine::ui::RectTransform& parent, Rect r, std::string text, int size, Color color) {
        auto label = Place("Text", parent, r)->AddComponent<engine::ui::Text>();
        label->text = std::move(text);
        label->fontSize = size;
        label->color = color;
        label->alignment = engine::TextAnchor::MiddleCenter;
        return label;
    }

    engine::ui::RectTransform* canvas = nullptr;
};

TEST_F(UiPanelGolden, SlicedPanelTitlesButtonRawImageAndMaskedChildren) {
    auto cam = MakeCamera("Shot");
    cam->backgroundColor = kBackground;
    cam->targetTexture = std::make_shared<engine::RenderTexture>(kWidth, kHeight, 24);

    auto rounded = engine::Sprite::Create(RoundedSquare(32, 12), Rect(0, 0, 32, 32), {0.5f, 0.5f}, 100, {12, 12, 12, 12});
    auto disc = engine::Sprite::Create(RoundedSquare(64, 32), Rect(0, 0, 64, 64));
    auto gradient = Picture(64, 64, [](float u, float v) { return Color{0.2f + 0.7f * u, 0.35f + 0.5f * v, 0.75f - 0.4f * u, 1}; });
    auto rings = Picture(64, 64, [](float u, float v) {
        const float r = std::sqrt((u - 0.5f) * (u - 0.5f) + (v - 0.5f) * (v - 0.5f)) * 14.f;
        const float band = r - std::floor(r);
        return Color::Lerp({0.85f, 0.66f, 0.42f, 1}, {0.5f, 0.31f, 0.16f, 1}, band * band);
    });
    auto stripes = Picture(16, 16, [](float u, float v) {
        const bool dark = static_cast<int>(std::floor((u + v) * 4.f)) % 2 == 0;
        return dark ? Color{0.36f, 0.22f, 0.12f, 1} : Color{0.80f, 0.62f, 0.38f, 1};
    });
    stripes->filterMode = engine::FilterMode::Point;

    auto panelGo = Place("Panel", *canvas, Rect(20, 20, 320, 440));
    auto panel = panelGo->AddComponent<engine::ui::Image>();
    panel->sprite = rounded;
    panel->type = engine::ui::Image::Type::Sliced;
    panel->color = kPanel;
    auto& panelRect = engine::ui::EnsureRectTransform(*panelGo);

    Label(panelRect, Rect(20, 380, 280, 40), "Joinery Workshop", 26, {0.30f, 0.18f, 0.08f, 1});
    Label(panelRect, Rect(20, 340, 280, 36), "<color=#b04a1a>榫卯</color>工坊 · 木作", 24, {0.30f, 0.18f, 0.08f, 1});

    auto raw = Place("Raw", panelRect, Rect(20, 210, 120, 120))->AddComponent<engine::ui::RawImage>();
    raw->texture = gradient;

    // A round picture: the mask's disc hides its own graphic and cuts the picture below it.
    auto avatar = Place("Avatar", panelRect, Rect(180, 210, 120, 120));
    avatar->AddComponent<engine::ui::Mask>()->showMaskGraphic = false;
    avatar->AddComponent<engine::ui::Image>()->sprite = disc;
    Place("Picture", engine::ui::EnsureRectTransform(*avatar), Rect(0, 0, 120, 120))->AddComponent<engine::ui::RawImage>()->texture = rings;

    // A strip wider than its viewport, and a line longer than it: both cut at the viewport's edges.
    auto viewport = Place("Viewport", panelRect, Rect(20, 130, 280, 60));
    viewport->AddComponent<engine::ui::RectMask2D>();
    auto& viewportRect = engine::ui::EnsureRectTransform(*viewport);
    auto strip = Place("Strip", viewportRect, Rect(-40, 0, 360, 28))->AddComponent<engine::ui::RawImage>();
    strip->texture = stripes;
    strip->uvRect = Rect(0, 0, 360.f / 32.f, 28.f / 32.f);  // two pixels a texel, repeated
    auto line = Label(viewportRect, Rect(-20, 30, 400, 30), "Oak, walnut, cherry, maple and ash", 20, {0.2f, 0.12f, 0.05f, 1});
    line->horizontalOverflow = engine::HorizontalWrapMode::Overflow;
    line->alignment = engine::TextAnchor::MiddleLeft;

    auto buttonGo = Place("Button", panelRect, Rect(70, 30, 180, 60));
    auto buttonImage = buttonGo->AddComponent<engine::ui::Image>();
    buttonImage->sprite = rounded;
    buttonImage->type = engine::ui::Image::Type::Sliced;
    buttonImage->color = kButton;
    buttonGo->AddComponent<engine::ui::Button>();
    auto buttonLabel = Label(engine::ui::EnsureRectTransform(*buttonGo), Rect(0, 0, 180, 60), "Start 开始", 24, Color::White());

    ASSERT_TRUE(cam->Render());
    engine::ui::UiRenderer renderer;
    gl->Begin2D(cam->targetTexture.get(), kWidth, kHeight);
    renderer.Draw(*world, *gl, kWidth, kHeight);
    gl->End2D();
    Texture2D shot;
    ASSERT_TRUE(cam->targetTexture->ReadPixels(shot));

    // What must hold whatever the baseline.
    auto at = [&](int x, int y) { return shot.GetPixel(x, y); };
    auto inked = [&](Rect r, const std::function<bool(Color)>& test) {
        int n = 0;
        for (int y = static_cast<int>(r.y); y < static_cast<int>(r.yMax()); ++y)
            for (int x = static_cast<int>(r.x); x < static_cast<int>(r.xMax()); ++x) n += test(at(x, y));
        return n;
    };
    const auto dark = [](Color c) { return Luma(c) < 0.45f; };
    EXPECT_LT(Distance(at(5, 5), kBackground), 0.02f);
    EXPECT_LT(Distance(at(21, 21), kBackground), 0.02f);  // outside the panel's rounded corner
    EXPECT_LT(Distance(at(30, 240), kPanel), 0.02f);
    EXPECT_LT(Distance(at(100, 290), gradient->GetPixelBilinear(0.5f, 0.5f)), 0.03f);
    EXPECT_LT(Distance(at(260, 290), rings->GetPixelBilinear(0.5f, 0.5f)), 0.06f);
    EXPECT_LT(Distance(at(203, 233), kPanel), 0.02f);  // the round picture's cut-away corner
    // The strip and the line stop at the viewport: the panel shows beside it.
    EXPECT_LT(Distance(at(30, 162), kPanel), 0.02f);
    EXPECT_LT(Distance(at(330, 162), kPanel), 0.02f);
    EXPECT_EQ(inked(Rect(24, 182, 14, 26), dark), 0);  // where the line's first letters would be
    EXPECT_GT(Distance(at(100, 162), kPanel), 0.1f);
    EXPECT_GT(inked(Rect(40, 400, 280, 40), dark), 150);  // the English title
    EXPECT_GT(inked(Rect(40, 360, 280, 36), dark), 150);  // the Chinese title
    EXPECT_GT(inked(Rect(40, 360, 280, 36), [](Color c) { return c.r > c.g + 0.2f && c.r > 0.5f; }), 20);  // its red word
    EXPECT_GT(inked(Rect(90, 50, 180, 60), [](Color c) { return Luma(c) > 0.9f; }), 150);  // the button's label
    EXPECT_LT(Distance(at(95, 80), kButton), 0.02f);
    EXPECT_GT(renderer.lastQuadCount(), 40u);
    (void)buttonLabel;

    EXPECT_TRUE(render_test::MatchesGolden(shot, "ui_panel"));
}

}  // namespace
