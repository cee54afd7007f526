// Vertical text: the glyph quads mirrored about y = −x, each glyph upright and its size kept.
#include "framework/VerticalText.h"

#include <gtest/gtest.h>

#include <vector>

#include "ManagerFixture.h"
#include "engine/ui/RectTransform.h"

namespace {

using game::VerticalText;
using Vertex = VerticalText::Vertex;

// Six vertices as two triangles, tl-tr-br and br-bl-tl, the order by which the tests index a
// glyph: 0 and 1 are the ends of its top edge, 0 and 2 are opposite corners. Depth is 2 rather
// than 0 so that a change of its sign shows.
std::vector<Vertex> Quad(float left, float top, float right, float bottom) {
    const engine::Color c{0.1f, 0.2f, 0.3f, 1};
    const Vertex tl{{left, top, 2}, c, {0, 1}}, tr{{right, top, 2}, c, {1, 1}};
    const Vertex br{{right, bottom, 2}, c, {1, 0}}, bl{{left, bottom, 2}, c, {0, 0}};
    return {tl, tr, br, br, bl, tl};
}

// The mean of vertices 0 and 2, which lie on one diagonal of the quad. It holds for mirrored
// streams too, since the vertex order is kept.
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
    // Seven vertices make one whole glyph and one left over. The leftover keeps even its depth of
    // 2, where a mirrored vertex would have -2.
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
        // Vertices 0 and 1 span the top edge. Mirroring the corners alone would turn that edge
        // vertical and make this difference 0, so equality with the flat width shows that only the
        // centre moved.
        const float flatWidth = flat[g * 6 + 1].position.x - flat[g * 6].position.x;
        EXPECT_NEAR(stream[g * 6 + 1].position.x - stream[g * 6].position.x, flatWidth, 1e-3f) << "upright";
    }
}

}  // namespace
