#pragma once
// Shapes drawn into a window of a canvas (an atlas cell, a picture of its own), anti-aliased by
// sampling, and the isometric drawing of a block of unit cells that the level pictures, the
// blueprints and the chapters' pieces share.
#include <cstddef>
#include <vector>

#include <glm/glm.hpp>

#include "Canvas.h"

namespace assetgen {

// A window of a canvas: shapes are given in its own pixels (from its top-left) and drawn only
// inside it.
struct Window {
    int ox = 0, oy = 0, width = 0, height = 0;
    static Window Whole(const Canvas& canvas) { return {0, 0, canvas.width(), canvas.height()}; }
};

// A convex polygon, either winding.
void FillPolygon(Canvas& canvas, const Window& w, const std::vector<glm::vec2>& poly, const Rgba& color);
// A line of the given width, as a thin quad.
void Line(Canvas& canvas, const Window& w, glm::vec2 a, glm::vec2 b, float width, const Rgba& color);
// A disc, or a ring when `inner` > 0, edges smoothed over a pixel.
void Disc(Canvas& canvas, const Window& w, glm::vec2 centre, float radius, const Rgba& color, float inner = 0);
// The whole window one colour.
void Fill(Canvas& canvas, const Window& w, const Rgba& color);

struct Cells {
    int nx = 0, ny = 0, nz = 0;
    // Per cell (x fastest, then y, then z): 0 none, 1 cut (a piece of it stays), 2 whole.
    std::vector<int> kept;
    Cells() = default;
    Cells(int x, int y, int z) : nx(x), ny(y), nz(z), kept(static_cast<std::size_t>(x * y * z), 0) {}
    int At(int x, int y, int z) const {
        if (x < 0 || y < 0 || z < 0 || x >= nx || y >= ny || z >= nz) return 0;
        return kept[static_cast<std::size_t>(x + nx * (y + ny * z))];
    }
    // Sets the box [x0, x1) × [y0, y1) × [z0, z1), clipped to the block.
    void Box(int x0, int y0, int z0, int x1, int y1, int z1, int value = 2);
};

// How the faces of a block are coloured: each face kind's colour (a cut cell's at `cutAlpha` of
// its alpha) and the ink of its edges.
struct CellLook {
    Rgba top, left, right, ink;
    float inkWidth = 1.5f;
    float cutAlpha = 0.55f;
};

// The block seen from above at an angle (x to the right and down, z to the left and down, y up),
// fitted into the window with `margin` pixels on every side.
void DrawCells(Canvas& canvas, const Window& w, const Cells& cells, const CellLook& look, float margin);

}  // namespace assetgen
