// A small fixed scene drawn by the OpenGL backend and compared with a committed picture: a lit
// wood cube with procedural grain, normal and roughness maps, its outline, a see-through box, a
// ground with the cube's projected shadow, and a caption in CJK glyphs drawn as 2D quads from a
// glyph atlas.
#include <gtest/gtest.h>

#include <cmath>

#include "GlFixture.h"
#include "GoldenImage.h"
#include "engine/core/GameObject.h"
#include "engine/font/FontLibrary.h"
#include "engine/font/GlyphAtlas.h"
#include "engine/render/Light.h"
#include "engine/render/LineRenderer.h"
#include "engine/render/ProjectedShadow.h"
#include "engine/text/Utf8.h"

namespace {

using engine::Color;
using engine::Color32;
using engine::GameObject;
using engine::Material;
using engine::Texture2D;
using engine::Vector3;

constexpr int kSize = 192;
constexpr int kWoodLayer = 8;

// Growth rings seen on a plank's face: bands bent by a slow wave, 0 (early wood) .. 1 (late).
float Ring(float u, float v) {
    float r = std::sqrt((u + 0.35f) * (u + 0.35f) + (v + 1.6f) * (v + 1.6f)) * 9.f + 0.6f * std::sin(v * 6.283f * 1.5f + u * 3.f);
    float band = r - std::floor(r);
    return band * band;
}

std::shared_ptr<Texture2D> Procedural(int size, const std::function<Color32(float, float)>& texel) {
    auto t = std::make_shared<Texture2D>(size, size);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x)
            t->SetPixel32(x, y, texel((static_cast<float>(x) + 0.5f) / static_cast<float>(size), (static_cast<float>(y) + 0.5f) / static_cast<float>(size)));
    t->Apply();
    return t;
}

unsigned char Byte(float v) { return static_cast<unsigned char>(std::lround(std::clamp(v, 0.f, 1.f) * 255.f)); }

std::shared_ptr<Material> WoodMaterial() {
    const Color early(0.80f, 0.62f, 0.40f), late(0.52f, 0.34f, 0.19f);
    auto albedo = Procedural(64, [&](float u, float v) {
        Color c = Color::Lerp(early, late, Ring(u, v));
        return Color32{Byte(c.r), Byte(c.g), Byte(c.b), 255};
    });
    // Late wood stands lower: the normal tilts down the height's slope.
    auto normal = Procedural(64, [](float u, float v) {
        const float e = 1.f / 64.f, depth = 0.06f;
        float dx = (Ring(u + e, v) - Ring(u - e, v)) * depth / (2 * e) * -1.f;
        float dy = (Ring(u, v + e) - Ring(u, v - e)) * depth / (2 * e) * -1.f;
        Vector3 n = glm::normalize(Vector3(-dx, -dy, 1));
        return Color32{Byte(n.x * 0.5f + 0.5f), Byte(n.y * 0.5f + 0.5f), Byte(n.z * 0.5f + 0.5f), 255};
    });
    auto rough = Procedural(32, [](float u, float v) {
        unsigned char r = Byte(0.55f + 0.4f * Ring(u, v));
        return Color32{r, r, r, 255};
    });
    auto m = std::make_shared<Material>("Wood");
    m->SetTexture("_MainTex", albedo);
    m->SetTexture("_BumpMap", normal);
    m->SetTexture("_RoughnessMap", rough);
    m->SetFloat("_Roughness", 0.8f);
    return m;
}

// The cube's twelve edges, in pairs.
std::vector<Vector3> CubeEdges() {
    std::vector<Vector3> pts;
    for (int axis = 0; axis < 3; ++axis)
        for (float a : {-0.5f, 0.5f})
            for (float b : {-0.5f, 0.5f}) {
                Vector3 p, q;
                p[axis] = -0.5f;
                q[axis] = 0.5f;
                p[(axis + 1) % 3] = q[(axis + 1) % 3] = a;
                p[(axis + 2) % 3] = q[(axis + 2) % 3] = b;
                pts.push_back(p);
                pts.push_back(q);
            }
    return pts;
}

// The glyphs of `text` from a glyph atlas, drawn as one quad each.
void DrawCaption(engine::RenderBackend& backend, const engine::RenderTexture& target, const std::string& text, int pixelSize,
                 engine::Vector2 pen, const Color& color) {
    auto font = engine::FontLibrary::Shared().Default();
    ASSERT_TRUE(font) << "the default CJK font is missing";
    engine::GlyphAtlas atlas(256);
    std::vector<const engine::GlyphEntry*> glyphs;
    for (std::size_t pos = 0; pos < text.size();) glyphs.push_back(&atlas.Get(*font, engine::DecodeUtf8(text, pos), pixelSize));
    atlas.ApplyChanges();
    backend.Begin2D(&target, target.width(), target.height());
    const auto handle = backend.Texture(atlas.page(0));
    for (const engine::GlyphEntry* g : glyphs) {
        const engine::Rect onScreen(pen.x + static_cast<float>(g->offset.x), pen.y + static_cast<float>(g->offset.y - g->size.y),
                                    static_cast<float>(g->size.x), static_cast<float>(g->size.y));
        if (g->page) backend.DrawQuad(engine::UiQuad::FromRect(onScreen, color, handle, g->uv));
        pen.x += g->advance;
    }
    backend.End2D();
}

class GoldenScene : public render_test::GlFixture {};

TEST_F(GoldenScene, LitWoodOutlineGlassShadowAndCaption) {
    engine::RenderSettings::SetAmbientLight({0.42f, 0.42f, 0.45f, 1});
    auto sun = GameObject::Create("Sun")->AddComponent<engine::Light>();
    sun->color = {1.f, 0.96f, 0.88f, 1};
    sun->intensity = 0.95f;
    sun->transform().SetRotation(engine::math::LookRotation(glm::normalize(Vector3(0.7f, -1.f, 0.35f))));

    auto cam = MakeCamera("Shot", {2.1f, 1.7f, -2.9f});
    cam->transform().LookAt({0, -0.1f, 0});
    cam->fieldOfView = 42;
    cam->backgroundColor = {0.86f, 0.89f, 0.93f, 1};
    cam->targetTexture = std::make_shared<engine::RenderTexture>(kSize, kSize, 24);

    auto wood = MakeCube("Wood", {0, 0, 0}, kWoodLayer, WoodMaterial());
    auto outline = wood->gameObject().AddComponent<engine::LineRenderer>();
    outline->SetPoints(CubeEdges());
    outline->width = 2;
    outline->color = {0.12f, 0.07f, 0.03f, 1};
    outline->smoothWidth = true;
    outline->drawTransform = engine::Ref<engine::Transform>(wood->transform());

    auto glassMat = std::make_shared<Material>("Unlit");
    glassMat->SetColor("_Color", {0.25f, 0.55f, 1.f, 0.45f});
    SetupMaterialWithBlendMode(*glassMat, engine::RenderingMode::Fade);
    auto glass = MakeCube("Glass", {0.55f, 0.1f, -0.75f}, 0, glassMat);
    glass->transform().SetLocalScale({0.45f, 1.2f, 0.45f});

    auto ground = MakeMesh("Ground", engine::Mesh::CreatePlane(6, 6), nullptr, {0, -0.5f, 0});
    auto groundMat = std::make_shared<Material>("Unlit");
    groundMat->SetColor("_Color", {0.74f, 0.72f, 0.69f, 1});
    ground->SetSharedMaterial(groundMat);
    auto shadow = ground->gameObject().AddComponent<engine::ProjectedShadow>();
    shadow->casterMask = engine::LayerMask(kWoodLayer);
    shadow->shadowColor = {0.1f, 0.05f, 0.0f, 0.4f};

    ASSERT_TRUE(cam->Render());
    DrawCaption(*gl, *cam->targetTexture, "榫卯 Joinery", 18, {8, kSize - 26.f}, {0.25f, 0.12f, 0.05f, 1});
    Texture2D shot;
    ASSERT_TRUE(cam->targetTexture->ReadPixels(shot));

    // What must hold whatever the baseline: the three visible faces are shaded apart (the light
    // comes from above, left and in front, so the top is brightest and the right face gets only
    // the ambient), the outline is dark, the glass tints what is behind it, the shadow darkens
    // the ground to the cube's right, the caption is drawn.
    auto luma = [&](Vector3 world) {
        Vector3 s = cam->WorldToScreenPoint(world);
        Color c = shot.GetPixel(static_cast<int>(s.x), static_cast<int>(s.y));
        return 0.3f * c.r + 0.59f * c.g + 0.11f * c.b;
    };
    float top = luma({-0.2f, 0.5f, 0.2f}), front = luma({-0.25f, -0.2f, -0.5f}), side = luma({0.5f, 0.25f, 0.3f});
    EXPECT_GT(top, front + 0.03f);
    EXPECT_GT(front, side + 0.03f);
    EXPECT_LT(luma({0.5f, 0.5f, -0.5f}), 0.3f);  // the corner where three outline edges meet
    Color glassOverGround = shot.GetPixel(static_cast<int>(cam->WorldToScreenPoint({0.55f, -0.45f, -0.75f}).x),
                                          static_cast<int>(cam->WorldToScreenPoint({0.55f, -0.45f, -0.75f}).y));
    EXPECT_GT(glassOverGround.b, glassOverGround.r + 0.1f);
    EXPECT_LT(luma({0.85f, -0.5f, 0.2f}), luma({1.8f, -0.5f, -1.5f}) - 0.05f);  // shadow vs open ground
    int inked = 0;
    for (int y = kSize - 30; y < kSize - 4; ++y)
        for (int x = 8; x < 40; ++x) inked += shot.GetPixel(x, y).r < 0.5f;
    EXPECT_GT(inked, 30);

    EXPECT_TRUE(render_test::MatchesGolden(shot, "wood_scene"));
}

}  // namespace
