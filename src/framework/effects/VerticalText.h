#pragma once
// A label whose lines run top to bottom, later lines further to the right: the text is laid out
// as usual, then every glyph's quad is moved to its place mirrored about the line y = −x, each
// glyph staying upright and keeping its size.
//
// The quads are the label's vertex stream, six vertices (two triangles) per glyph in glyph order:
// top-left, top-right, bottom-right, bottom-right, bottom-left, top-left, in the rectangle's
// local coordinates. The UI renderer's glyph quads are moved by the same rule before they are
// drawn, so the label shows what its stream says (italic glyphs stand upright too).
#include <span>
#include <string_view>
#include <vector>

#include "engine/core/Math.h"
#include "engine/core/Properties.h"
#include "engine/ui/Text.h"

namespace game {

class VerticalText : public engine::ui::Text {
public:
    static constexpr std::string_view kTypeName = "VerticalText";
    static constexpr int kVerticesPerGlyph = 6;

    struct Vertex {
        engine::Vector3 position{0, 0, 0};
        engine::Color color = engine::Color::White();
        engine::Vector2 uv{0, 0};
    };

    // The label's stream as a horizontal text draws it.
    std::vector<Vertex> BuildHorizontalVertices() const;
    // The stream as this label draws it: BuildHorizontalVertices rewritten by ModifyMesh.
    std::vector<Vertex> BuildVertices() const;
    // Rewrites the positions (colours and texture coordinates stay): each glyph's centre
    // (x, y, z) goes to (−y, −x, −z). A trailing partial glyph is left as it is.
    static void ModifyMesh(std::vector<Vertex>& stream);
    // The renderer's glyph quads moved as ModifyMesh moves the stream's glyphs.
    void ModifyGlyphQuads(std::span<engine::ui::GlyphQuad> quads) const override;

    static void Describe(engine::Properties<VerticalText>& p);
};

}  // namespace game
