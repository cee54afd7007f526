/*
 * Rasterises anti-aliased shapes into a window of a canvas. Shape coordinates are relative to the
 * window: loops are clipped to its width and height, and its ox and oy are added only when a pixel
 * is touched. Lines become polygons, and the cell block is drawn as polygons with lines around
 * them. Apart from the plain fill, shapes are composited over what is already there, so the order
 * of calls decides what ends up on top.
 */
#include "Drawing.h"

#include <algorithm>
#include <cmath>

namespace assetgen {

namespace {

using glm::vec2;

// Nine samples per pixel, so polygon coverage moves in steps of 1/9.
constexpr int kSamples = 3;  // per axis, for the edges' anti-aliasing

// Fraction of the pixel's samples inside the convex polygon.
float Coverage(int px, int py, const std::vector<vec2>& poly) {
    int inside = 0;
    for (int sy = 0; sy < kSamples; ++sy)
        for (int sx = 0; sx < kSamples; ++sx) {
            // Samples sit at the centres of a 3 by 3 grid, at offsets 1/6, 1/2 and 5/6 of the
            // pixel on each axis.
            const vec2 p(static_cast<float>(px) + (static_cast<float>(sx) + 0.5f) / kSamples,
                         static_cast<float>(py) + (static_cast<float>(sy) + 0.5f) / kSamples);
            // The sample is inside when its non-zero cross products with the edges all share one
            // sign, so either winding works, but the polygon has to be convex. A zero means the
            // sample lies on the edge's line and decides nothing, which lets samples on the border
            // count as inside.
            int sign = 0;
            bool in = true;
            for (std::size_t i = 0; i < poly.size() && in; ++i) {
                const vec2 a = poly[i], b = poly[(i + 1) % poly.size()];
                const float c = (b.x - a.x) * (p.y - a.y) - (b.y - a.y) * (p.x - a.x);
                const int s = c > 0 ? 1 : c < 0 ? -1 : 0;
                if (s != 0 && sign != 0 && s != sign) in = false;
                if (s != 0) sign = s;
            }
            inside += in;
        }
    return static_cast<float>(inside) / (kSamples * kSamples);
}

}  // namespace

void FillPolygon(Canvas& canvas, const Window& w, const std::vector<vec2>& poly, const Rgba& color) {
    // An empty polygon leaves lo above hi, so the loops below do not run.
    vec2 lo(1e9f), hi(-1e9f);
    for (const vec2& p : poly) lo = glm::min(lo, p), hi = glm::max(hi, p);
    // The upper bound is exclusive, hence the + 1: a polygon reaching down to y = 7.2 still has
    // row 7 tested.
    for (int y = std::max(0, static_cast<int>(lo.y)); y < std::min(w.height, static_cast<int>(hi.y) + 1); ++y)
        for (int x = std::max(0, static_cast<int>(lo.x)); x < std::min(w.width, static_cast<int>(hi.x) + 1); ++x)
            if (const float c = Coverage(x, y, poly); c > 0)
                canvas.at(w.ox + x, w.oy + y) = Over(canvas.at(w.ox + x, w.oy + y), color, c);
}

void Line(Canvas& canvas, const Window& w, vec2 a, vec2 b, float width, const Rgba& color) {
    const vec2 d = b - a;
    const float length = glm::length(d);
    // A shorter segment has no usable direction, and a zero length would divide by zero below.
    if (length < 1e-3f) return;
    // Half the width, at right angles to the segment. From (0,0) to (10,0) with width 2, n is
    // (0,1) and the quad spans y -1 to 1; the ends stop flush at a and b.
    const vec2 n = vec2(-d.y, d.x) / length * (width / 2);
    FillPolygon(canvas, w, {a + n, b + n, b - n, a - n}, color);
}

// Coverage comes from the distance between pixel centre and disc centre, not from samples. With
// radius 5 it is 1 at distance 4.5, 0.5 at 5 and 0 at 5.5. A positive inner cuts a hole with the
// same one-pixel ramp, leaving a ring.
void Disc(Canvas& canvas, const Window& w, vec2 centre, float radius, const Rgba& color, float inner) {
    // The box is a little wider than the radius because the soft edge reaches half a pixel past
    // it.
    const int x0 = std::max(0, static_cast<int>(centre.x - radius) - 1);
    const int x1 = std::min(w.width, static_cast<int>(centre.x + radius) + 2);
    const int y0 = std::max(0, static_cast<int>(centre.y - radius) - 1);
    const int y1 = std::min(w.height, static_cast<int>(centre.y + radius) + 2);
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) {
            const float d = glm::length(vec2(static_cast<float>(x) + 0.5f, static_cast<float>(y) + 0.5f) - centre);
            float c = std::clamp(radius + 0.5f - d, 0.f, 1.f);
            if (inner > 0) c = std::min(c, std::clamp(d - inner + 0.5f, 0.f, 1.f));
            if (c > 0) canvas.at(w.ox + x, w.oy + y) = Over(canvas.at(w.ox + x, w.oy + y), color, c);
        }
}

// Replaces the pixels without blending, so whatever was drawn in the window before is lost.
void Fill(Canvas& canvas, const Window& w, const Rgba& color) {
    for (int y = 0; y < w.height; ++y)
        for (int x = 0; x < w.width; ++x) canvas.at(w.ox + x, w.oy + y) = color;
}

// The upper bounds are exclusive and the box is clipped to the block. x runs fastest, then y, then
// z: with nx 4 and ny 3, cell (1,2,1) is at index 1 + 4 * (2 + 3 * 1) = 21.
void Cells::Box(int x0, int y0, int z0, int x1, int y1, int z1, int value) {
    for (int z = std::max(0, z0); z < std::min(nz, z1); ++z)
        for (int y = std::max(0, y0); y < std::min(ny, y1); ++y)
            for (int x = std::max(0, x0); x < std::min(nx, x1); ++x) kept[static_cast<std::size_t>(x + nx * (y + ny * z))] = value;
}

// Draws the block in a slanted parallel projection where +x goes right and down, +z left and down,
// and +y up. The margin has to leave room for half the ink width, since outlines are centred on
// the face edges.
void DrawCells(Canvas& canvas, const Window& w, const Cells& b, const CellLook& look, float margin) {
    // Fit the projected box of the whole block into the window.
    auto flat = [](float x, float y, float z) { return vec2((x - z) * 0.87f, (x + z) * 0.5f - y); };
    vec2 lo(1e9f), hi(-1e9f);
    // The bits of c pick the corner: c = 5 is x = nx, y = 0, z = nz.
    for (int c = 0; c < 8; ++c) {
        const vec2 p = flat(c & 1 ? static_cast<float>(b.nx) : 0.f, c & 2 ? static_cast<float>(b.ny) : 0.f,
                            c & 4 ? static_cast<float>(b.nz) : 0.f);
        lo = glm::min(lo, p), hi = glm::max(hi, p);
    }
    // The smaller ratio makes both directions fit. A 2 by 2 by 2 block projects to 3.48 by 4, so a
    // 100 by 100 window with margin 10 gives min(22.99, 20) = 20 pixels per unit.
    const float unit = std::min((static_cast<float>(w.width) - 2 * margin) / (hi.x - lo.x),
                                (static_cast<float>(w.height) - 2 * margin) / (hi.y - lo.y));
    // Puts the middle of the projected box on the middle of the window.
    const vec2 origin = vec2(static_cast<float>(w.width), static_cast<float>(w.height)) / 2.f - (lo + hi) / 2.f * unit;
    auto project = [&](float x, float y, float z) { return origin + flat(x, y, z) * unit; };
    auto face = [&](const std::vector<vec2>& quad, const Rgba& colour, float alpha) {
        // Only the fill is scaled by alpha; the outline keeps the ink's own opacity, so faint
        // cells still have full outlines.
        FillPolygon(canvas, w, quad, {colour.r, colour.g, colour.b, colour.a * alpha});
        for (std::size_t i = 0; i < quad.size(); ++i) Line(canvas, w, quad[i], quad[(i + 1) % quad.size()], look.inkWidth, look.ink);
    };
    // Back to front: far cells first, lower cells first.
    for (int z = 0; z < b.nz; ++z)
        for (int x = 0; x < b.nx; ++x)
            for (int y = 0; y < b.ny; ++y) {
                const int k = b.At(x, y, z);
                if (!k) continue;
                // Cells with value 2 keep the full face colour; other non-zero cells are faded by
                // cutAlpha.
                const float alpha = k == 2 ? 1.f : look.cutAlpha;
                const float fx = static_cast<float>(x), fy = static_cast<float>(y), fz = static_cast<float>(z);
                // Only the +y, +z and +x sides face the viewer, and each is drawn just where the
                // neighbour is empty. A faded neighbour hides the face too. For cells on the
                // block's far edge, At is asked for an index one past the end.
                if (!b.At(x, y + 1, z))
                    face({project(fx, fy + 1, fz), project(fx + 1, fy + 1, fz), project(fx + 1, fy + 1, fz + 1), project(fx, fy + 1, fz + 1)},
                         look.top, alpha);
                if (!b.At(x, y, z + 1))
                    face({project(fx, fy, fz + 1), project(fx + 1, fy, fz + 1), project(fx + 1, fy + 1, fz + 1), project(fx, fy + 1, fz + 1)},
                         look.left, alpha);
                if (!b.At(x + 1, y, z))
                    face({project(fx + 1, fy, fz), project(fx + 1, fy, fz + 1), project(fx + 1, fy + 1, fz + 1), project(fx + 1, fy + 1, fz)},
                         look.right, alpha);
            }
}

}  // namespace assetgen
