// Vertical text: the glyph quads mirrored about y = −x, each glyph upright and its size kept.
#include "framework/effects/VerticalText.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "framework/ManagerFixture.h"
#include "engine/render/NullRenderBackend.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Screen.h"
#include "engine/ui/UiRenderer.h"

namespace {

using game::VerticalText;
using Vertex = VerticalText::Vertex;

std::vector<Vertex> Quad(float left, float top, float right, float bottom) {
    const engine::Color c{0.1f, 0.2f, 0.3f, 1};
    const Vertex tl{{left, top, 2}, c, {0, 1}}, tr{{right, top, 2}, c, {1, 1}};
    const Vertex br{{right, bottom, 2}, c, {1, 0}}, bl{{left, bottom, 2}, c, {0, 0}};
    return {tl, tr, br, br, bl, tl};
}

engine::Vector3 Centre(const std::vector<Vertex>& s, std::size_t glyph) {
    return (s[glyph * 6].position + s[glyph * 6 + 2].position) * 0.5f;
}

TEST(VerticalText, GlyphsAreMirroredAboutTheDiagonalAndKeepTheirShape) {
    auto stream = Quad(0, 20, 10, 0);  // centre (5, 10), 10 wide, 20 tall
    const auto second = Quad(10, 20, 20, 0);
    stream.insert(stream.end(), second.begin(), second.end());
    VerticalText::ModifyMesh(stream);
    ASSERT_EQ(stream.size(), 12u);
    // Centre (5, 10) goes to (-10, -5); half width 5 and half height 10 are kept.
    const engine::Vector3 expected[6] = {{-15, 5, -2}, {-5, 5, -2}, {-5, -15, -2}, {-5, -15, -2}, {-15, -15, -2}, {-15, 5, -2}};
    for (int i = 0; i < 6; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(stream[i].position, expected[i]);
        EXPECT_EQ(stream[i].color, engine::Color(0.1f, 0.2f, 0.3f, 1));
    }
    EXPECT_EQ(stream[1].uv, engine::Vector2(1, 1)) << "texture coordinates stay";
    EXPECT_EQ(Centre(stream, 1), engine::Vector3(-10, -15, -2)) << "the next glyph stands below";
}

TEST(VerticalText, APartialGlyphAtTheEndIsLeftAlone) {
    auto stream = Quad(0, 20, 10, 0);
    stream.push_back(stream[0]);
    VerticalText::ModifyMesh(stream);
    EXPECT_EQ(stream.back().position, engine::Vector3(0, 20, 2));
}

class VerticalLabelTest : public manager_test::ManagerFixture {};

TEST_F(VerticalLabelTest, ASingleLinePutsEachGlyphBelowTheOneBefore) {
    auto go = engine::GameObject::Create("Label");
    auto label = go->AddComponent<VerticalText>();
    label->rectTransform().SetSizeDelta({400, 100});
    label->fontSize = 30;
    label->text = "木工";
    const auto flat = label->BuildHorizontalVertices();
    const auto stream = label->BuildVertices();
    ASSERT_EQ(stream.size(), 12u);
    EXPECT_LT(Centre(stream, 1).y, Centre(stream, 0).y);
    EXPECT_NEAR(Centre(stream, 1).x, Centre(stream, 0).x, 1e-3f);
    for (std::size_t g = 0; g < 2; ++g) {
        SCOPED_TRACE(g);
        const float flatWidth = flat[g * 6 + 1].position.x - flat[g * 6].position.x;
        EXPECT_NEAR(stream[g * 6 + 1].position.x - stream[g * 6].position.x, flatWidth, 1e-3f) << "upright";
    }
}

// What the UI renderer draws for the label: the glyphs it rendered, each moved as the vertex
// stream moves it. Compared with a plain Text of the same settings at the same place.
TEST_F(VerticalLabelTest, TheRendererDrawsTheGlyphsWhereTheStreamPutsThem) {
    using engine::Vector2;
    auto canvas = engine::GameObject::Create("Canvas");
    canvas->AddComponent<engine::ui::Canvas>();
    auto setUp = [&](engine::ui::Text& label) {
        label.rectTransform().SetSizeDelta({400, 300});
        label.fontSize = 30;
        label.text = "木工\n榫卯";  // two lines of two
    };
    auto vertical = engine::GameObject::Create("Vertical", &canvas->transform())->AddComponent<VerticalText>();
    auto flat = engine::GameObject::Create("Flat", &canvas->transform())->AddComponent<engine::ui::Text>();
    setUp(*vertical);
    setUp(*flat);

    engine::NullRenderBackend null;
    engine::ui::UiRenderer renderer;
    const int w = engine::ui::Screen::width(), h = engine::ui::Screen::height();
    null.BeginFrame(w, h);
    null.Begin2D(nullptr, w, h);
    renderer.Draw(world(), null, w, h);
    null.End2D();
    const auto& quads = null.quads();
    ASSERT_EQ(quads.size(), 8u);  // the vertical label's four glyphs, then the flat one's

    auto centre = [](const engine::UiQuad& q) { return (q.corners[0] + q.corners[2]) * 0.5f; };
    auto size = [](const engine::UiQuad& q) { return q.corners[2] - q.corners[0]; };
    const auto stream = vertical->BuildVertices();
    ASSERT_EQ(stream.size(), 4u * VerticalText::kVerticesPerGlyph);
    const engine::Matrix4x4 toWorld = vertical->transform().localToWorldMatrix();
    for (std::size_t i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        const engine::UiQuad& q = quads[i];
        // Upright, the size the glyph has in the flat label.
        EXPECT_NEAR(size(q).x, size(quads[i + 4]).x, 1e-3f);
        EXPECT_NEAR(size(q).y, size(quads[i + 4]).y, 1e-3f);
        EXPECT_NEAR(q.corners[3].x, q.corners[0].x, 1e-3f);
        // Inside the glyph's box of the stream (the stream's boxes are whole cells, the drawn
        // quads the glyphs' ink).
        const Vector2 a(toWorld * engine::Vector4(stream[i * 6].position, 1.f));
        const Vector2 b(toWorld * engine::Vector4(stream[i * 6 + 2].position, 1.f));
        const Vector2 c = centre(q);
        EXPECT_GE(c.x, std::min(a.x, b.x));
        EXPECT_LE(c.x, std::max(a.x, b.x));
        EXPECT_GE(c.y, std::min(a.y, b.y));
        EXPECT_LE(c.y, std::max(a.y, b.y));
    }
    // Down a line, then the next line to the right, its first glyph at the top again.
    const float column = 0.25f * 30;
    EXPECT_LT(centre(quads[1]).y, centre(quads[0]).y - 20);
    EXPECT_NEAR(centre(quads[1]).x, centre(quads[0]).x, column);
    EXPECT_GT(centre(quads[2]).x, centre(quads[0]).x + 20);
    EXPECT_NEAR(centre(quads[2]).y, centre(quads[0]).y, column);
    EXPECT_LT(centre(quads[3]).y, centre(quads[2]).y - 20);
    EXPECT_NEAR(centre(quads[3]).x, centre(quads[2]).x, column);
}

}  // namespace
