#include "framework/effects/VerticalText.h"

#include <cmath>

#include "engine/font/TextLayout.h"
#include "engine/ui/RectTransform.h"

namespace game {

namespace {
// One glyph's box once the text runs down, from three corners of its box laid out across: the
// centre mirrored about y = −x, the width and height kept. The vertex stream and the renderer's
// quads both go through here, so what is drawn is what the stream says.
struct GlyphBox {
    engine::Vector3 topLeft, topRight, bottomRight, bottomLeft;
};

GlyphBox Verticalised(const engine::Vector3& topLeft, const engine::Vector3& topRight, const engine::Vector3& bottomRight) {
    const engine::Vector3 centre = (topLeft + bottomRight) * 0.5f;
    const float w = std::fabs(topRight.x - topLeft.x) * 0.5f;
    const float h = std::fabs(topRight.y - bottomRight.y) * 0.5f;
    const float x = -centre.y, y = -centre.x, z = -centre.z;
    return {{x - w, y + h, z}, {x + w, y + h, z}, {x + w, y - h, z}, {x - w, y - h, z}};
}
}  // namespace

void VerticalText::Describe(engine::Properties<VerticalText>& p) {
    // Every row of the text widget's table reads and writes through the Text base.
    engine::Properties<engine::ui::Text> base;
    engine::ui::Text::Describe(base);
    for (auto& info : base.list()) p.list().push_back(std::move(info));
}

std::vector<VerticalText::Vertex> VerticalText::BuildHorizontalVertices() const {
    const engine::TextLayout& laid = layout();
    const engine::Rect r = rectTransform().rect();
    std::vector<Vertex> stream;
    stream.reserve(laid.glyphs.size() * kVerticesPerGlyph);
    for (const engine::TextGlyph& g : laid.glyphs) {
        float ascender = static_cast<float>(g.fontSize);
        float height = static_cast<float>(g.fontSize);
        if (g.line >= 0 && static_cast<std::size_t>(g.line) < laid.lines.size()) {
            ascender = laid.lines[static_cast<std::size_t>(g.line)].ascender;
            height = laid.lines[static_cast<std::size_t>(g.line)].height;
        }
        // Layout positions run from the rectangle's upper-left corner, y up.
        const float left = r.xMin() + g.position.x;
        const float right = left + g.advance;
        const float top = r.yMax() + g.position.y + ascender;
        const float bottom = top - height;
        const Vertex tl{{left, top, 0}, g.color, {0, 1}};
        const Vertex tr{{right, top, 0}, g.color, {1, 1}};
        const Vertex br{{right, bottom, 0}, g.color, {1, 0}};
        const Vertex bl{{left, bottom, 0}, g.color, {0, 0}};
        stream.insert(stream.end(), {tl, tr, br, br, bl, tl});
    }
    return stream;
}

std::vector<VerticalText::Vertex> VerticalText::BuildVertices() const {
    auto stream = BuildHorizontalVertices();
    ModifyMesh(stream);
    return stream;
}

void VerticalText::ModifyMesh(std::vector<Vertex>& stream) {
    for (std::size_t i = 0; i + kVerticesPerGlyph <= stream.size(); i += kVerticesPerGlyph) {
        Vertex* v = &stream[i];
        const GlyphBox b = Verticalised(v[0].position, v[1].position, v[2].position);
        v[0].position = b.topLeft;
        v[1].position = b.topRight;
        v[2].position = b.bottomRight;
        v[3].position = b.bottomRight;
        v[4].position = b.bottomLeft;
        v[5].position = b.topLeft;
    }
}

void VerticalText::ModifyGlyphQuads(std::span<engine::ui::GlyphQuad> quads) const {
    for (engine::ui::GlyphQuad& q : quads) {
        auto& c = q.corners;  // bottom-left, bottom-right, top-right, top-left
        const GlyphBox b = Verticalised({c[3], 0}, {c[2], 0}, {c[1], 0});
        c = {engine::Vector2(b.bottomLeft), engine::Vector2(b.bottomRight), engine::Vector2(b.topRight), engine::Vector2(b.topLeft)};
    }
}

}  // namespace game
