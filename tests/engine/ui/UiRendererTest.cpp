// What the UI renderer hands the backend for a widget tree, read back from the null backend's
// record of quads.
#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "LabelChanges.h"
#include "UiFixture.h"
#include "engine/font/FontLibrary.h"
#include "engine/render/NullRenderBackend.h"
#include "engine/render/RenderPipeline.h"
#include "engine/render/Sprite.h"
#include "engine/loop/Time.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Mask.h"
#include "engine/ui/RawImage.h"
#include "engine/ui/Raycast.h"
#include "engine/ui/ShineSweep.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiRenderer.h"

namespace ui_test {
namespace {

using engine::Color;
using engine::Rect;
using engine::Texture2D;
using engine::UiQuad;
using engine::Vector2;
using engine::Vector4;
using engine::ui::Image;

constexpr float kEps = 1e-3f;

std::array<Vector2, 4> CornersOf(const Rect& r) {
    return {Vector2(r.xMin(), r.yMin()), Vector2(r.xMax(), r.yMin()), Vector2(r.xMax(), r.yMax()), Vector2(r.xMin(), r.yMax())};
}

void ExpectNear(const std::array<Vector2, 4>& got, const std::array<Vector2, 4>& want, float eps = kEps) {
    for (std::size_t i = 0; i < 4; ++i) {
        EXPECT_NEAR(got[i].x, want[i].x, eps) << "corner " << i;
        EXPECT_NEAR(got[i].y, want[i].y, eps) << "corner " << i;
    }
}

void ExpectColor(const Color& got, const Color& want) {
    EXPECT_NEAR(got.r, want.r, 1e-5f);
    EXPECT_NEAR(got.g, want.g, 1e-5f);
    EXPECT_NEAR(got.b, want.b, 1e-5f);
    EXPECT_NEAR(got.a, want.a, 1e-5f);
}

// The area of a quad's outline (a triangle when two corners meet).
float Area(const UiQuad& q) {
    float a = 0;
    for (std::size_t i = 0; i < 4; ++i) {
        const Vector2& p = q.corners[i];
        const Vector2& n = q.corners[(i + 1) % 4];
        a += p.x * n.y - n.x * p.y;
    }
    return std::abs(a) * 0.5f;
}

Rect BoundsOf(const UiQuad& q) {
    float x0 = 1e9f, y0 = 1e9f, x1 = -1e9f, y1 = -1e9f;
    for (const Vector2& p : q.corners) {
        x0 = std::min(x0, p.x), y0 = std::min(y0, p.y);
        x1 = std::max(x1, p.x), y1 = std::max(y1, p.y);
    }
    return {x0, y0, x1 - x0, y1 - y0};
}

class UiRendererTest : public UiFixture {
protected:
    // One frame's UI on a 1080 × 1920 target (or another size), as the pipeline's overlay pass runs it.
    const std::vector<UiQuad>& Draw(int width = 1080, int height = 1920) {
        null.BeginFrame(width, height);
        null.Begin2D(nullptr, width, height);
        renderer.Draw(world, null, width, height);
        null.End2D();
        EXPECT_EQ(renderer.lastQuadCount(), null.quads().size());
        return null.quads();
    }

    // A texture of that size whose every pixel is opaque white.
    std::shared_ptr<Texture2D> MakeTexture(int w, int h) {
        auto t = std::make_shared<Texture2D>(w, h);
        std::vector<engine::Color32> px(static_cast<std::size_t>(w * h), engine::Color32{255, 255, 255, 255});
        t->SetPixels32(px);
        t->Apply();
        return t;
    }
    std::shared_ptr<engine::Sprite> MakeSprite(std::shared_ptr<Texture2D> t, Rect r, Vector4 border = {0, 0, 0, 0}, float ppu = 100) {
        return engine::Sprite::Create(std::move(t), r, {0.5f, 0.5f}, ppu, border);
    }

    Ref<Image> MakeImage(const std::string& name, RectTransform& parent, Rect r, Color c = Color::White()) {
        auto image = MakeRect(name, parent, r)->AddComponent<Image>();
        image->color = c;
        return image;
    }
    Ref<Image> MakeImage(const std::string& name, Rect r, Color c = Color::White()) { return MakeImage(name, CanvasRect(), r, c); }

    Ref<engine::ui::Text> MakeText(const std::string& name, Rect r, std::string text, int size = 24) {
        auto label = MakeRect(name, r)->AddComponent<engine::ui::Text>();
        label->text = std::move(text);
        label->fontSize = size;
        return label;
    }

    // A second root canvas, at one canvas unit per pixel.
    Ref<engine::GameObject> MakeRootCanvas(const std::string& name, int sortingOrder) {
        auto go = engine::GameObject::Create(name);
        go->AddComponent<engine::ui::Canvas>()->sortingOrder = sortingOrder;
        return go;
    }

    engine::NullRenderBackend null;
    engine::ui::UiRenderer renderer;
};

// Images ------------------------------------------------------------------------------------------

TEST_F(UiRendererTest, SimpleImageFillsItsRectangleWithTheSpritesPartOfTheTexture) {
    auto texture = MakeTexture(64, 64);
    auto image = MakeImage("img", Rect(100, 200, 300, 150), {1, 0.5f, 0.25f, 0.8f});
    image->sprite = MakeSprite(texture, Rect(16, 8, 32, 48));
    auto plain = MakeImage("plain", Rect(0, 0, 10, 20), {0, 1, 0, 1});

    const auto& quads = Draw();
    ASSERT_EQ(quads.size(), 2u);
    ExpectNear(quads[0].corners, CornersOf(Rect(100, 200, 300, 150)));
    ExpectNear(quads[0].uv, CornersOf(Rect(0.25f, 0.125f, 0.5f, 0.75f)));
    for (const Color& c : quads[0].colors) ExpectColor(c, {1, 0.5f, 0.25f, 0.8f});
    EXPECT_EQ(quads[0].texture, null.Texture(*texture));
    EXPECT_FALSE(quads[0].clip);
    EXPECT_FALSE(quads[0].mask);
    // Without a sprite the rectangle is plain colour.
    ExpectNear(quads[1].corners, CornersOf(Rect(0, 0, 10, 20)));
    EXPECT_FALSE(quads[1].texture);

    // With preserveAspect the 32 × 48 picture keeps its shape, placed by the pivot: at the
    // left for the pivot at the bottom-left corner, centred for one in the middle.
    image->preserveAspect = true;
    ExpectNear(Draw()[0].corners, CornersOf(Rect(100, 200, 100, 150)));
    RectOf(image->gameObject()).SetPivot({0.5f, 0.5f});
    const Rect moved = RectOf(image->gameObject()).screenRect();
    ExpectNear(Draw()[0].corners, CornersOf(Rect(moved.x + 100, moved.y, 100, 150)));
}

TEST_F(UiRendererTest, SlicedImageKeepsTheSpriteBorderAndStretchesTheMiddle) {
    auto texture = MakeTexture(64, 32);
    // Border left 8, bottom 4, right 16, top 12 of a 64 × 32 picture.
    const Vector4 border(8, 4, 16, 12);
    struct Case {
        const char* name;
        Rect rect;
        float ppu;
        bool fillCenter;
        std::array<float, 4> xs, ys;  // the expected cell edges
    };
    const std::vector<Case> cases = {
        {"one sprite pixel per unit", Rect(100, 100, 200, 100), 100, true, {100, 108, 284, 300}, {100, 104, 188, 200}},
        {"no centre", Rect(100, 100, 200, 100), 100, false, {100, 108, 284, 300}, {100, 104, 188, 200}},
        {"two sprite pixels per unit", Rect(0, 0, 60, 40), 200, true, {0, 4, 52, 60}, {0, 2, 34, 40}},
        // Borders wider than the rectangle shrink in proportion and leave no middle.
        {"narrower than its borders", Rect(0, 0, 12, 100), 100, true, {0, 4, 4, 12}, {0, 4, 88, 100}},
    };
    const std::array<float, 4> us{0, 8.f / 64, 48.f / 64, 1}, vs{0, 4.f / 32, 20.f / 32, 1};
    auto image = MakeImage("sliced", Rect(0, 0, 1, 1), {0.2f, 0.4f, 0.6f, 1});
    image->type = Image::Type::Sliced;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        image->sprite = MakeSprite(texture, Rect(0, 0, 64, 32), border, c.ppu);
        image->fillCenter = c.fillCenter;
        RectOf(image->gameObject()).SetAnchoredPosition(c.rect.position());
        RectOf(image->gameObject()).SetSizeDelta(c.rect.size());
        std::vector<std::pair<Rect, Rect>> want;  // rectangle, uv
        for (std::size_t y = 0; y < 3; ++y)
            for (std::size_t x = 0; x < 3; ++x) {
                if (x == 1 && y == 1 && !c.fillCenter) continue;
                if (c.xs[x + 1] <= c.xs[x] || c.ys[y + 1] <= c.ys[y]) continue;
                want.push_back({Rect(c.xs[x], c.ys[y], c.xs[x + 1] - c.xs[x], c.ys[y + 1] - c.ys[y]),
                                Rect(us[x], vs[y], us[x + 1] - us[x], vs[y + 1] - vs[y])});
            }
        const auto& quads = Draw();
        ASSERT_EQ(quads.size(), want.size());
        for (std::size_t i = 0; i < want.size(); ++i) {
            SCOPED_TRACE(i);
            ExpectNear(quads[i].corners, CornersOf(want[i].first));
            ExpectNear(quads[i].uv, CornersOf(want[i].second), 1e-5f);
            EXPECT_EQ(quads[i].texture, null.Texture(*texture));
            ExpectColor(quads[i].colors[2], {0.2f, 0.4f, 0.6f, 1});
        }
    }
    // The first case is the full nine.
    image->fillCenter = true;
    image->sprite = MakeSprite(texture, Rect(0, 0, 64, 32), border, 100);
    RectOf(image->gameObject()).SetSizeDelta({200, 100});
    EXPECT_EQ(Draw().size(), 9u);
    // A sprite without a border is drawn whole.
    image->sprite = MakeSprite(texture, Rect(0, 0, 64, 32));
    EXPECT_EQ(Draw().size(), 1u);
}

TEST_F(UiRendererTest, FilledImageShowsItsFillAmountFromTheOrigin) {
    using Method = Image::FillMethod;
    const Rect r(100, 100, 400, 200);
    // Fractions of the rectangle: x, y in 0..1.
    using Side = std::function<bool(Vector2)>;
    struct Case {
        const char* name;
        Method method;
        int origin;
        bool clockwise;
        float amount;
        float area;  // fraction of the rectangle shown
        Side inside;
    };
    const std::vector<Case> cases = {
        {"horizontal from the left", Method::Horizontal, 0, true, 0.25f, 0.25f, [](Vector2 p) { return p.x <= 0.25f; }},
        {"horizontal from the right", Method::Horizontal, 1, true, 0.25f, 0.25f, [](Vector2 p) { return p.x >= 0.75f; }},
        {"vertical from the top", Method::Vertical, 1, true, 0.5f, 0.5f, [](Vector2 p) { return p.y >= 0.5f; }},
        {"radial 360 from the bottom, clockwise", Method::Radial360, 0, true, 0.5f, 0.5f, [](Vector2 p) { return p.x <= 0.5f; }},
        {"radial 360 from the bottom, anticlockwise", Method::Radial360, 0, false, 0.5f, 0.5f,
         [](Vector2 p) { return p.x >= 0.5f; }},
        // An eighth of a turn clockwise from the top ends at the top-right corner.
        {"radial 360 from the top, an eighth", Method::Radial360, 2, true, 0.125f, 0.125f,
         [](Vector2 p) { return p.x >= 0.5f && p.y >= 0.5f && p.y >= p.x; }},
        {"radial 180 from the bottom, a quarter", Method::Radial180, 0, true, 0.25f, 0.25f,
         [](Vector2 p) { return p.x <= 0.5f && p.y <= 1 - 2 * p.x + 1e-4f; }},
        // Clockwise about the bottom-left corner starts along the left edge.
        {"radial 90 from the bottom left, half", Method::Radial90, 0, true, 0.5f, 0.5f, [](Vector2 p) { return p.y >= p.x - 1e-4f; }},
        {"radial 90 from the bottom left, anticlockwise", Method::Radial90, 0, false, 0.5f, 0.5f,
         [](Vector2 p) { return p.y <= p.x + 1e-4f; }},
        {"full", Method::Radial360, 3, true, 1.f, 1.f, [](Vector2) { return true; }},
        {"empty", Method::Radial360, 0, true, 0.f, 0.f, [](Vector2) { return true; }},
    };
    auto image = MakeImage("filled", r);
    image->sprite = MakeSprite(MakeTexture(8, 8), Rect(0, 0, 8, 8));
    image->type = Image::Type::Filled;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        image->fillMethod = c.method;
        image->fillOrigin = c.origin;
        image->fillClockwise = c.clockwise;
        image->fillAmount = c.amount;
        const auto& quads = Draw();
        float area = 0;
        for (const UiQuad& q : quads) {
            area += Area(q);
            for (std::size_t i = 0; i < 4; ++i) {
                const Vector2 f((q.corners[i].x - r.x) / r.width, (q.corners[i].y - r.y) / r.height);
                EXPECT_TRUE(c.inside(f)) << "corner " << f.x << ", " << f.y;
                // The picture is cut where the rectangle is: texture coordinates follow the corners.
                EXPECT_NEAR(q.uv[i].x, f.x, 1e-4f);
                EXPECT_NEAR(q.uv[i].y, f.y, 1e-4f);
            }
        }
        EXPECT_NEAR(area / (r.width * r.height), c.area, 1e-4f);
        if (c.amount == 0) {
            EXPECT_TRUE(quads.empty());
        }
    }
}

TEST_F(UiRendererTest, RawImageShowsItsUvRectOfTheTexture) {
    auto texture = MakeTexture(16, 16);
    auto raw = MakeRect("raw", Rect(10, 20, 30, 40))->AddComponent<engine::ui::RawImage>();
    raw->texture = texture;
    raw->uvRect = Rect(0.5f, 0.25f, 0.5f, 0.5f);
    raw->color = {1, 1, 1, 0.5f};
    const auto& quads = Draw();
    ASSERT_EQ(quads.size(), 1u);
    ExpectNear(quads[0].corners, CornersOf(Rect(10, 20, 30, 40)));
    ExpectNear(quads[0].uv, CornersOf(Rect(0.5f, 0.25f, 0.5f, 0.5f)));
    EXPECT_EQ(quads[0].texture, null.Texture(*texture));
    ExpectColor(quads[0].colors[0], {1, 1, 1, 0.5f});
    raw->texture = nullptr;
    EXPECT_FALSE(Draw()[0].texture);
}

// Where things land ------------------------------------------------------------------------------

TEST_F(UiRendererTest, QuadsAreTheRectanglesWorldCornersScaledToTheTarget) {
    auto parent = MakeRect("parent", Rect(300, 400, 200, 200));
    RectOf(parent).SetLocalScale({1.5f, 1.5f, 1});
    RectOf(parent).SetLocalRotation(engine::math::Euler({0, 0, 30}));
    auto image = MakeImage("turned", RectOf(parent), Rect(20, 30, 100, 50));
    Frame();
    const auto world = RectOf(image->gameObject()).GetWorldCorners();  // BL, TL, TR, BR
    for (auto [w, h] : {std::pair{1080, 1920}, std::pair{540, 960}}) {
        SCOPED_TRACE(w);
        const float s = static_cast<float>(w) / 1080.f;
        const auto& quads = Draw(w, h);
        ASSERT_EQ(quads.size(), 1u);
        ExpectNear(quads[0].corners, {Vector2(world[0]) * s, Vector2(world[3]) * s, Vector2(world[2]) * s, Vector2(world[1]) * s});
    }
    // What is drawn is what is clicked: the quad's middle hits the image.
    const auto& q = Draw()[0];
    const Vector2 middle = (q.corners[0] + q.corners[2]) * 0.5f;
    const auto hits = engine::ui::RaycastAll(middle);
    ASSERT_FALSE(hits.empty());
    EXPECT_EQ(hits[0].graphic, engine::Ref<engine::ui::Graphic>(image.get()));
}

TEST_F(UiRendererTest, CanvasesDrawBySortingOrderThenHierarchyChildrenOverParents) {
    const Color parentC{1, 0, 0, 1}, child1C{0, 1, 0, 1}, grandC{0, 0, 1, 1}, child2C{1, 1, 0, 1};
    const Color backC{0.1f, 0.1f, 0.1f, 1}, topC{0.2f, 0.2f, 0.2f, 1}, nestedC{0.3f, 0.3f, 0.3f, 1};
    auto parent = MakeImage("parent", Rect(0, 0, 500, 500), parentC);
    auto child1 = MakeImage("child1", RectOf(parent->gameObject()), Rect(0, 0, 100, 100), child1C);
    MakeImage("grandchild", RectOf(child1->gameObject()), Rect(0, 0, 50, 50), grandC);
    MakeImage("child2", RectOf(parent->gameObject()), Rect(0, 0, 100, 100), child2C);

    // Created later at the same order: above. At a lower order: below, though created last.
    auto top = MakeRootCanvas("Top", 0);
    MakeImage("top", RectOf(top), Rect(0, 0, 10, 10), topC);
    auto back = MakeRootCanvas("Back", -1);
    MakeImage("back", RectOf(back), Rect(0, 0, 10, 10), backC);
    // A nested canvas overriding the sort draws at its own order, over the later canvas.
    auto nested = MakeRect("nested", RectOf(back), Rect(0, 0, 20, 20));
    auto nestedCanvas = nested->AddComponent<engine::ui::Canvas>();
    nestedCanvas->overrideSorting = true;
    nestedCanvas->sortingOrder = 5;
    MakeImage("nestedImage", RectOf(nested), Rect(0, 0, 10, 10), nestedC);

    auto sequence = [&] {
        std::vector<Color> out;
        for (const UiQuad& q : Draw()) out.push_back(q.colors[0]);
        return out;
    };
    EXPECT_EQ(sequence(), (std::vector<Color>{backC, parentC, child1C, grandC, child2C, topC, nestedC}));
    // Without the override it belongs to its canvas's place.
    nestedCanvas->overrideSorting = false;
    EXPECT_EQ(sequence(), (std::vector<Color>{backC, nestedC, parentC, child1C, grandC, child2C, topC}));
    // Raising a root's order moves its whole tree.
    back->GetComponent<engine::ui::Canvas>()->sortingOrder = 1;
    EXPECT_EQ(sequence(), (std::vector<Color>{parentC, child1C, grandC, child2C, topC, backC, nestedC}));
}

// Masks --------------------------------------------------------------------------------------------

TEST_F(UiRendererTest, MasksClipTheirSubtreeAndNestedMasksIntersect) {
    auto outer = MakeRect("outer", Rect(100, 100, 400, 300));
    outer->AddComponent<engine::ui::RectMask2D>();
    auto inOuter = MakeImage("inOuter", RectOf(outer), Rect(-50, -50, 600, 600), {1, 0, 0, 1});
    auto inner = MakeRect("inner", RectOf(outer), Rect(300, 200, 200, 200));
    auto innerMask = inner->AddComponent<engine::ui::Mask>();
    auto innerGraphic = inner->AddComponent<Image>();
    innerGraphic->color = {0, 1, 0, 1};
    auto inInner = MakeImage("inInner", RectOf(inner), Rect(0, 0, 300, 300), {0, 0, 1, 1});
    // Entirely outside the outer mask: not sent at all.
    MakeImage("away", RectOf(outer), Rect(1000, 1000, 20, 20), {1, 1, 0, 1});
    MakeImage("unclipped", Rect(0, 0, 10, 10), {1, 1, 1, 1});

    const auto& quads = Draw();
    ASSERT_EQ(quads.size(), 4u);
    ASSERT_TRUE(quads[0].clip);
    EXPECT_EQ(*quads[0].clip, Rect(100, 100, 400, 300));
    // The mask's own graphic is clipped by the masks above it only.
    ASSERT_TRUE(quads[1].clip);
    EXPECT_EQ(*quads[1].clip, Rect(100, 100, 400, 300));
    ASSERT_TRUE(quads[2].clip);
    EXPECT_EQ(*quads[2].clip, Rect(400, 300, 100, 100));
    EXPECT_FALSE(quads[3].clip);

    // Hiding the mask graphic keeps the clip; a Mask without an enabled graphic clips nothing,
    // as pointer hits also go through it.
    innerMask->showMaskGraphic = false;
    {
        const auto& hidden = Draw();
        ASSERT_EQ(hidden.size(), 3u);
        ExpectColor(hidden[1].colors[0], {0, 0, 1, 1});
        EXPECT_EQ(*hidden[1].clip, Rect(400, 300, 100, 100));
    }
    innerGraphic->SetEnabled(false);
    {
        const auto& unmasked = Draw();
        ASSERT_EQ(unmasked.size(), 3u);
        EXPECT_EQ(*unmasked[1].clip, Rect(100, 100, 400, 300));
    }
    (void)inOuter;
    (void)inInner;
}

TEST_F(UiRendererTest, AMaskWithASimpleSpriteMasksItsSubtreeByThePicture) {
    auto picture = MakeTexture(32, 32);
    auto maskGo = MakeRect("mask", Rect(100, 100, 200, 100));
    maskGo->AddComponent<engine::ui::Mask>();
    auto maskImage = maskGo->AddComponent<Image>();
    maskImage->sprite = MakeSprite(picture, Rect(0, 0, 32, 16));
    // Half of the child lies left of the mask.
    MakeImage("child", RectOf(maskGo), Rect(-100, 0, 200, 100));
    const auto& quads = Draw();
    ASSERT_EQ(quads.size(), 2u);
    EXPECT_FALSE(quads[0].mask);
    EXPECT_EQ(quads[1].mask, null.Texture(*picture));
    // The sprite covers the lower half of its texture, stretched over the mask's rectangle.
    ExpectNear(quads[1].maskUv, {Vector2(-0.5f, 0), Vector2(0.5f, 0), Vector2(0.5f, 0.5f), Vector2(-0.5f, 0.5f)});
    EXPECT_EQ(*quads[1].clip, Rect(100, 100, 200, 100));
    // A sliced mask picture cannot be mapped so: the rectangle alone clips.
    maskImage->type = Image::Type::Sliced;
    EXPECT_FALSE(Draw()[1].mask);
}

// What shows -------------------------------------------------------------------------------------

TEST_F(UiRendererTest, NothingIsDrawnForHiddenDisabledOrTransparentWidgets) {
    using engine::GameObject;
    struct Case {
        const char* name;
        std::function<void(GameObject& holder, GameObject& go, Image& img)> hide;
    };
    const std::vector<Case> cases = {
        {"inactive object", [](GameObject&, GameObject& go, Image&) { go.SetActive(false); }},
        {"inactive parent", [](GameObject& holder, GameObject&, Image&) { holder.SetActive(false); }},
        {"disabled image", [](GameObject&, GameObject&, Image& img) { img.SetEnabled(false); }},
        {"transparent colour", [](GameObject&, GameObject&, Image& img) { img.color.a = 0; }},
        {"faded out by a cross-fade", [](GameObject&, GameObject&, Image& img) { img.CrossFadeAlpha(0); }},
        {"canvas group at alpha 0", [](GameObject& holder, GameObject&, Image&) { holder.AddComponent<engine::ui::CanvasGroup>()->alpha = 0; }},
        {"disabled nested canvas", [](GameObject& holder, GameObject&, Image&) { holder.AddComponent<engine::ui::Canvas>()->SetEnabled(false); }},
        {"destroyed", [](GameObject&, GameObject& go, Image&) { engine::Destroy(&go); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto holder = MakeRect("holder", Rect(0, 0, 500, 500));
        auto image = MakeImage("img", RectOf(holder), Rect(0, 0, 100, 100));
        ASSERT_EQ(Draw().size(), 1u);
        c.hide(*holder, image->gameObject(), *image);
        EXPECT_TRUE(Draw().empty());
        engine::Destroy(holder.get());
        Frame();
    }
}

TEST_F(UiRendererTest, AlphaIsTheGraphicsTimesTheCanvasGroupsAbove) {
    auto outer = MakeRect("outer", Rect(0, 0, 500, 500));
    auto outerGroup = outer->AddComponent<engine::ui::CanvasGroup>();
    outerGroup->alpha = 0.5f;
    auto inner = MakeRect("inner", RectOf(outer), Rect(0, 0, 100, 100));
    auto innerGroup = inner->AddComponent<engine::ui::CanvasGroup>();
    innerGroup->alpha = 0.4f;
    auto image = MakeImage("img", RectOf(inner), Rect(0, 0, 10, 10), {1, 0.5f, 1, 0.5f});
    image->CrossFadeColor({0.5f, 1, 1, 1});
    struct Case {
        const char* name;
        bool innerIgnoresParents;
        float outerAlpha;
        float alpha;
    };
    for (const Case& c : std::vector<Case>{{"both", false, 0.5f, 0.1f},
                                           {"the inner one stands alone", true, 0.5f, 0.2f},
                                           {"shown again under a hidden group that it ignores", true, 0.f, 0.2f}}) {
        SCOPED_TRACE(c.name);
        innerGroup->ignoreParentGroups = c.innerIgnoresParents;
        outerGroup->alpha = c.outerAlpha;
        const auto& quads = Draw();
        ASSERT_EQ(quads.size(), 1u);
        ExpectColor(quads[0].colors[0], {0.5f, 0.5f, 1, c.alpha});
        // The same as the graphic reports.
        ExpectColor(quads[0].colors[0], image->EffectiveColor());
    }
}

// Text ---------------------------------------------------------------------------------------------

TEST_F(UiRendererTest, TextDrawsOneAtlasQuadPerVisibleGlyphColouredByItsTags) {
    auto font = engine::FontLibrary::Shared().Default();
    ASSERT_TRUE(font);
    auto label = MakeText("label", Rect(100, 1000, 600, 100), "<color=#ff0000>A</color>b 榫<color=#00ff0080>卯</color>", 30);
    label->color = {0, 0, 1, 1};
    const auto& quads = Draw();
    ASSERT_EQ(quads.size(), 4u);  // the space has no pixels
    const std::vector<Color> colours{{1, 0, 0, 1}, {0, 0, 1, 1}, {0, 0, 1, 1}, {0, 1, 0, 128.f / 255.f}};
    const std::u32string chars = U"Ab榫卯";
    const auto& layout = label->layout();
    std::vector<const engine::TextGlyph*> drawn;
    for (const auto& g : layout.glyphs)
        if (g.codePoint != U' ') drawn.push_back(&g);
    ASSERT_EQ(drawn.size(), 4u);
    for (std::size_t i = 0; i < quads.size(); ++i) {
        SCOPED_TRACE(i);
        const UiQuad& q = quads[i];
        ExpectColor(q.colors[0], colours[i]);
        EXPECT_EQ(q.texture.kind, engine::TextureHandle::Kind::Texture2D);
        EXPECT_EQ(q.texture, quads[0].texture);  // one page: one batch
        // At one pixel per unit a quad is the glyph's bitmap, whole pixels, at the pen the layout gave.
        auto bitmap = font->RenderGlyph(chars[i], 30);
        ASSERT_TRUE(bitmap);
        const Rect box = BoundsOf(q);
        EXPECT_FLOAT_EQ(box.width, static_cast<float>(bitmap->width));
        EXPECT_FLOAT_EQ(box.height, static_cast<float>(bitmap->height));
        EXPECT_FLOAT_EQ(box.x, std::round(box.x));
        EXPECT_FLOAT_EQ(box.y, std::round(box.y));
        EXPECT_NEAR(box.x, 100 + drawn[i]->position.x + static_cast<float>(bitmap->left), 0.5f + kEps);
        EXPECT_NEAR(box.yMax(), 1100 + drawn[i]->position.y + static_cast<float>(bitmap->top), 0.5f + kEps);
        // Texture coordinates span exactly the bitmap in a 1024 px page.
        EXPECT_NEAR((q.uv[1].x - q.uv[0].x) * 1024.f, static_cast<float>(bitmap->width), 1e-2f);
        EXPECT_NEAR((q.uv[2].y - q.uv[1].y) * 1024.f, static_cast<float>(bitmap->height), 1e-2f);
    }
}

TEST_F(UiRendererTest, TextFollowsChangesToItsFieldsAndRectangle) {
    auto label = MakeText("label", Rect(100, 1000, 600, 100), "Joinery", 30);
    const auto first = Draw();
    ASSERT_EQ(first.size(), 7u);
    // A frame with nothing changed draws the same quads.
    const auto& again = Draw();
    ASSERT_EQ(again.size(), first.size());
    for (std::size_t i = 0; i < first.size(); ++i) ExpectNear(again[i].corners, first[i].corners);

    label->text = "Wood";  // written directly, not through SetText
    EXPECT_EQ(Draw().size(), 4u);
    label->alignment = engine::TextAnchor::UpperRight;
    EXPECT_NEAR(BoundsOf(Draw().back()).xMax(), 700, 4.f);
    label->color = {1, 0, 0, 1};
    ExpectColor(Draw()[0].colors[0], {1, 0, 0, 1});
    // Moving the rectangle moves the glyphs; making it narrower wraps them.
    RectOf(label->gameObject()).SetAnchoredPosition({100, 500});
    EXPECT_LT(BoundsOf(Draw()[0]).y, 600.f);
    label->text = "Joinery joins wood";
    RectOf(label->gameObject()).SetSizeDelta({150, 400});
    const auto& wrapped = Draw();
    EXPECT_LT(BoundsOf(wrapped.back()).y, BoundsOf(wrapped.front()).y - 30);
}

TEST_F(UiRendererTest, TextIsRenderedAtTheCanvasScaleAndItalicsLean) {
    auto font = engine::FontLibrary::Shared().Default();
    ASSERT_TRUE(font);
    scaler->uiScaleMode = engine::ui::CanvasScaler::ScaleMode::ConstantPixelSize;
    scaler->scaleFactor = 2;
    auto label = MakeText("label", Rect(10, 10, 400, 100), "H<i>H</i>", 20);
    const auto& quads = Draw();
    ASSERT_EQ(quads.size(), 2u);
    // Glyphs are rendered at the size they show, 40 px, not stretched from 20.
    auto big = font->RenderGlyph(U'H', 40);
    const Rect upright = BoundsOf(quads[0]);
    EXPECT_FLOAT_EQ(upright.width, static_cast<float>(big->width));
    EXPECT_FLOAT_EQ(upright.height, static_cast<float>(big->height));
    // The italic glyph's top edge stands to the right of its bottom edge.
    const UiQuad& italic = quads[1];
    EXPECT_GT(italic.corners[3].x, italic.corners[0].x + 2);
    EXPECT_NEAR(italic.corners[2].x - italic.corners[3].x, italic.corners[1].x - italic.corners[0].x, kEps);
    (void)label;
}

TEST_F(UiRendererTest, TextUnderAMaskIsClippedLikeAnyGraphic) {
    auto holder = MakeRect("holder", Rect(100, 100, 60, 60));
    holder->AddComponent<engine::ui::RectMask2D>();
    auto label = MakeRect("label", RectOf(holder), Rect(0, 0, 600, 60))->AddComponent<engine::ui::Text>();
    label->text = "Joinery joins wood";
    label->fontSize = 30;
    const auto& quads = Draw();
    ASSERT_FALSE(quads.empty());
    // Glyphs wholly right of the mask are not sent; the rest carry its clip.
    EXPECT_LT(quads.size(), 8u);
    for (const UiQuad& q : quads) EXPECT_EQ(*q.clip, Rect(100, 100, 60, 60));
}

// The renderer keeps each label's glyph quads until something they are built from changes: after
// any one change it draws what a renderer seeing the label for the first time draws.
TEST_F(UiRendererTest, TextDrawnFromItsCacheIsWhatAFreshRendererDraws) {
    static const bool registered = engine::FontLibrary::Shared().Has("UiRendererTestBold") ||
                                   engine::FontLibrary::Shared().Register("UiRendererTestBold", engine::FontLibrary::DefaultBold());
    ASSERT_TRUE(registered);
    using engine::ui::Text;
    std::vector<LabelChange> cases = LabelInputChanges("UiRendererTestBold");
    const std::vector<LabelChange> placement = {
        {"rectangle's size", [](Text& t) { engine::ui::EnsureRectTransform(t.gameObject()).SetSizeDelta({260, 130}); }},
        {"rectangle's place", [](Text& t) { engine::ui::EnsureRectTransform(t.gameObject()).SetAnchoredPosition({150, 420}); }},
        {"canvas scale", [this](Text&) {
             scaler->uiScaleMode = engine::ui::CanvasScaler::ScaleMode::ConstantPixelSize;
             scaler->scaleFactor = 1.5f;
         }},
    };
    cases.insert(cases.end(), placement.begin(), placement.end());
    auto label = MakeText("label", Rect(100, 400, 220, 100), "", 30);
    auto same = [](const std::vector<UiQuad>& a, const std::vector<UiQuad>& b) {
        if (a.size() != b.size()) return false;
        for (std::size_t i = 0; i < a.size(); ++i)
            // Not the texture coordinates: each renderer packs its own glyph atlas.
            if (a[i].corners != b[i].corners || a[i].colors != b[i].colors) return false;
        return true;
    };
    for (const LabelChange& c : cases) {
        SCOPED_TRACE(c.name);
        ResetLabelInputs(*label, "Joinery joins <b>wood</b>\nOak and elm\nAsh", 30);
        RectOf(label->gameObject()).SetSizeDelta({220, 100});  // wraps the first line, cuts the last two
        RectOf(label->gameObject()).SetAnchoredPosition({100, 400});
        scaler->uiScaleMode = engine::ui::CanvasScaler::ScaleMode::ScaleWithScreenSize;
        const std::vector<UiQuad> before = Draw();
        ASSERT_FALSE(before.empty());
        c.change(*label);
        const std::vector<UiQuad> cached = Draw();
        engine::NullRenderBackend freshBackend;
        engine::ui::UiRenderer fresh;
        freshBackend.BeginFrame(1080, 1920);
        freshBackend.Begin2D(nullptr, 1080, 1920);
        fresh.Draw(world, freshBackend, 1080, 1920);
        freshBackend.End2D();
        EXPECT_FALSE(same(cached, before));
        EXPECT_TRUE(same(cached, freshBackend.quads()));
    }
}

// A label whose glyphs all lie outside its clip is passed over whole, and only such a one: swept
// across a mask's edges in steps that are no fraction of a pixel, it sends exactly the glyphs of
// it unclipped that overlap the mask, though its glyphs overflow its rectangle, are moved by the
// label itself, or snap half a pixel towards the mask.
TEST_F(UiRendererTest, ALabelIsPassedOverOnlyWhenNoGlyphCanShowInsideItsClip) {
    // Moves its glyphs by `shift` after they are laid out, as a vertical label moves its own.
    class ShiftedText : public engine::ui::Text {
    public:
        Vector2 shift{0, 0};
        void ModifyGlyphQuads(std::span<engine::ui::GlyphQuad> quads) const override {
            for (auto& q : quads)
                for (Vector2& p : q.corners) p += shift;
        }
    };
    struct Case {
        const char* name;
        Vector2 axis;  // the label moves along it
        Vector2 size;
        std::function<void(ShiftedText&)> setUp;
    };
    const std::vector<Case> cases = {
        {"glyphs beyond the rectangle's right edge", {1, 0}, {20, 100},
         [](ShiftedText& t) { t.horizontalOverflow = engine::HorizontalWrapMode::Overflow; }},
        {"lines below the rectangle's bottom edge", {0, 1}, {200, 10},
         [](ShiftedText& t) { t.verticalOverflow = engine::VerticalWrapMode::Overflow; }},
        {"glyphs the label moves itself", {1, 0}, {160, 100}, [](ShiftedText& t) { t.shift = {-230, 0}; }},
    };
    // Off the pixel grid, so that a glyph just outside may snap into it.
    const Rect clip(399.8f, 799.8f, 200, 100);
    auto holder = MakeRect("holder", clip);
    auto mask = holder->AddComponent<engine::ui::RectMask2D>();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto go = MakeRect("label", RectOf(holder), Rect(0, 0, c.size.x, c.size.y));
        auto label = go->AddComponent<ShiftedText>();
        label->text = "Joinery\nOak";
        label->fontSize = 30;
        c.setUp(*label);
        int none = 0, some = 0;
        for (float at = -320.f; at < 320.f; at += 0.35f) {
            RectOf(go).SetAnchoredPosition(c.axis * at);
            mask->SetEnabled(false);
            std::vector<UiQuad> want;
            for (const UiQuad& q : Draw()) {
                const Rect b = BoundsOf(q);
                if (b.xMin() < clip.xMax() && clip.xMin() < b.xMax() && b.yMin() < clip.yMax() && clip.yMin() < b.yMax()) want.push_back(q);
            }
            mask->SetEnabled(true);
            const auto& got = Draw();
            ASSERT_EQ(got.size(), want.size()) << "at " << at;
            for (std::size_t i = 0; i < got.size(); ++i) EXPECT_EQ(got[i].corners, want[i].corners) << "at " << at;
            (want.empty() ? none : some)++;
        }
        // The sweep went from wholly outside, through, to wholly outside again.
        EXPECT_GT(none, 0);
        EXPECT_GT(some, 0);
        engine::Destroy(go.get());
        Frame();
    }
}

// Debug labels and the pipeline -----------------------------------------------------------------

TEST_F(UiRendererTest, DebugLabelsDrawAsWhiteTextInTheirRectangle) {
    const std::vector<engine::DebugGui::LabelRecord> labels{{Rect(10, 20, 300, 40), "FPS 60"}, {Rect(10, 100, 300, 40), "榫卯"}};
    null.BeginFrame(1080, 1920);
    null.Begin2D(nullptr, 1080, 1920);
    renderer.DrawLabels(null, labels, 1080, 1920);
    null.End2D();
    const auto& quads = null.quads();
    ASSERT_EQ(quads.size(), 7u);  // F P S 6 0, 榫 卯
    for (std::size_t i = 0; i < quads.size(); ++i) {
        SCOPED_TRACE(i);
        ExpectColor(quads[i].colors[0], Color::White());
        EXPECT_TRUE(quads[i].texture);
        // GUI rectangles hang from the top of the screen.
        const Rect box = BoundsOf(quads[i]);
        const Rect screen = engine::DebugGui::ToScreen(labels[i < 5 ? 0 : 1].rect, 1920);
        EXPECT_GE(box.x, screen.x - 1);
        EXPECT_LE(box.yMax(), screen.yMax() + 1);
        EXPECT_GE(box.y, screen.y - 6);  // descenders may hang below a tight rectangle
    }
    EXPECT_EQ(renderer.lastQuadCount(), 7u);
}

TEST_F(UiRendererTest, TheInstalledPassDrawsTheCurrentWorldsCanvasesThenTheLabels) {
    engine::RenderPipeline pipeline(null);
    pipeline.SetScreenSize(1080, 1920);
    engine::ui::InstallUiPass(pipeline);
    MakeImage("img", Rect(0, 0, 100, 100), {1, 0, 0, 1});
    engine::DebugGui::Label(Rect(0, 0, 200, 30), "hi");
    pipeline.RenderFrame(world);
    const auto& quads = null.quads();
    ASSERT_EQ(quads.size(), 3u);  // the image, h, i: no placeholder box
    ExpectColor(quads[0].colors[0], {1, 0, 0, 1});
    ExpectColor(quads[1].colors[0], Color::White());
    ExpectColor(quads[2].colors[0], Color::White());
    // Another world's canvases are not drawn.
    engine::World other;
    null.BeginFrame(1080, 1920);
    renderer.Draw(other, null, 1080, 1920);
    EXPECT_TRUE(null.quads().empty());
}


// Image effects -----------------------------------------------------------------------------------

// The blur factor asks the backend for a blur of factor × blurSize texture pixels on every quad
// of the image, clamped to 0..1, and on no other graphic's quads.
TEST_F(UiRendererTest, AnImagesBlurFactorBlursEachOfItsQuadsAndNoOthers) {
    auto texture = MakeTexture(64, 32);
    auto image = MakeImage("title", Rect(100, 200, 400, 140));
    image->sprite = MakeSprite(texture, Rect(0, 0, 64, 32), {8, 8, 8, 8});
    auto after = MakeImage("after", Rect(0, 0, 10, 10));
    struct Case {
        float factor, size, pixels;
    };
    const Case cases[] = {{0, 10, 0},  {0.5f, 10, 5},  {1, 10, 10}, {2, 10, 10}, {-1, 10, 0},
                          {0.5f, 4, 2}, {1, -3, 0}, {std::nanf(""), 10, 0}, {1, std::nanf(""), 0}};
    for (const Image::Type type : {Image::Type::Simple, Image::Type::Sliced})
        for (const Case& c : cases) {
            SCOPED_TRACE(std::to_string(c.factor) + " of " + std::to_string(c.size) + (type == Image::Type::Sliced ? ", sliced" : ""));
            image->type = type;
            image->blurFactor = c.factor;
            image->blurSize = c.size;
            const auto& quads = Draw();
            ASSERT_EQ(quads.size(), type == Image::Type::Sliced ? 10u : 2u);
            for (std::size_t i = 0; i + 1 < quads.size(); ++i) EXPECT_FLOAT_EQ(quads[i].blurSize, c.pixels) << i;
            EXPECT_EQ(quads.back().blurSize, 0.f) << "the next image is sharp";
        }
    EXPECT_EQ(after->blurFactor, 0.f) << "sharp unless asked";
}

// A played sweep lays a band that fades in from its left side and out to its right over the
// image, cut to the image's rectangle and masked by its picture; it ends by itself.
TEST_F(UiRendererTest, AShineSweepsABandAcrossTheImageOnceWhenPlayed) {
    auto texture = MakeTexture(64, 32);
    auto image = MakeImage("btn_right", Rect(100, 200, 400, 100), {1, 1, 1, 0.5f});
    image->sprite = MakeSprite(texture, Rect(0, 16, 64, 16));  // the upper half of the texture
    auto shine = image->gameObject().AddComponent<engine::ui::ShineSweep>();
    shine->duration = 1.f;
    shine->width = 0.25f;
    shine->color = {1, 0.9f, 0.8f, 0.6f};
    EXPECT_EQ(Draw().size(), 1u) << "nothing until played";

    shine->Play();
    EXPECT_EQ(Draw().size(), 1u) << "the band starts just left of the picture";
    for (int i = 0; i < 5; ++i) Frame(0.1f);
    ASSERT_NEAR(shine->progress(), 0.5f, 1e-4f);
    {
        // The band's centre is at -0.125 + 0.5 × 1.25 = 0.5 of the width: 0.375..0.625.
        const auto& quads = Draw();
        ASSERT_EQ(quads.size(), 3u);
        EXPECT_EQ(quads[0].texture, null.Texture(*texture));
        const float lit = 0.6f * 0.5f;
        ExpectNear(quads[1].corners, CornersOf(Rect(250, 200, 50, 100)), 0.05f);
        ExpectNear(quads[2].corners, CornersOf(Rect(300, 200, 50, 100)), 0.05f);
        ExpectColor(quads[1].colors[0], {1, 0.9f, 0.8f, 0});
        ExpectColor(quads[1].colors[1], {1, 0.9f, 0.8f, lit});
        ExpectColor(quads[1].colors[2], {1, 0.9f, 0.8f, lit});
        ExpectColor(quads[1].colors[3], {1, 0.9f, 0.8f, 0});
        ExpectColor(quads[2].colors[0], {1, 0.9f, 0.8f, lit});
        ExpectColor(quads[2].colors[1], {1, 0.9f, 0.8f, 0});
        for (std::size_t i = 1; i < 3; ++i) {
            EXPECT_FALSE(quads[i].texture);
            EXPECT_EQ(quads[i].mask, null.Texture(*texture));
            EXPECT_EQ(quads[i].dissolve, 0.f);
        }
        ExpectNear(quads[1].maskUv, {Vector2(0.375f, 0.5f), Vector2(0.5f, 0.5f), Vector2(0.5f, 1), Vector2(0.375f, 1)}, 1e-4f);
    }
    for (int i = 0; i < 4; ++i) Frame(0.1f);
    Frame(0.05f);
    {
        // At 0.95 the band is 0.9375..1.1875: its right half is past the picture, its left half
        // cut at the right edge, half-way to its middle's brightness.
        const auto& quads = Draw();
        ASSERT_EQ(quads.size(), 2u);
        ExpectNear(quads[1].corners, CornersOf(Rect(475, 200, 25, 100)), 0.05f);
        EXPECT_NEAR(quads[1].colors[1].a, 0.6f * 0.5f * 0.5f, 1e-3f);
        EXPECT_NEAR(quads[1].colors[0].a, 0.f, 1e-5f);
    }
    Frame(0.1f);
    EXPECT_FALSE(shine->isPlaying());
    EXPECT_EQ(Draw().size(), 1u);

    // Disabling the sweep stops it; a replay starts from the left again.
    shine->Play();
    Frame(0.3f);
    shine->SetEnabled(false);
    EXPECT_FALSE(shine->isPlaying());
    EXPECT_EQ(Draw().size(), 1u);
    shine->SetEnabled(true);
    shine->Play();
    Frame(0.3f);
    shine->Play();
    EXPECT_EQ(shine->progress(), 0.f);
}

TEST_F(UiRendererTest, AShineRunsOnUnscaledTimeAndIsDimmedByTheGroupsAbove) {
    auto group = MakeRect("group", Rect(0, 0, 1080, 1920));
    group->AddComponent<engine::ui::CanvasGroup>()->alpha = 0.5f;
    auto image = MakeImage("btn", RectOf(group), Rect(0, 0, 200, 100));
    auto shine = image->gameObject().AddComponent<engine::ui::ShineSweep>();
    shine->duration = 1.f;
    shine->width = 0.5f;
    engine::Time::SetTimeScale(0);
    shine->Play();
    for (int i = 0; i < 4; ++i) Frame(0.1f);
    engine::Time::SetTimeScale(1);
    EXPECT_NEAR(shine->progress(), 0.4f, 1e-4f);
    const auto& quads = Draw();
    ASSERT_EQ(quads.size(), 3u);
    // The band's middle: -0.25 + 0.4 × 1.5 = 0.35 of the width, 70 pixels in.
    EXPECT_NEAR(quads[1].corners[1].x, 70.f, 0.05f);
    EXPECT_NEAR(quads[1].colors[1].a, 0.6f * 0.5f, 1e-5f);
    EXPECT_FALSE(quads[1].mask) << "a plain image has no picture to mask by";
}
}  // namespace
}  // namespace ui_test
