/*
 * Turns the active canvases and the debug labels into quads for a render backend. Draw brings
 * layout up to date, sorts the root canvases and walks each tree; Group and Visit adjust a
 * WalkState that the subtree inherits, and the drawing functions turn each graphic into quads.
 * Submit drops what lies out of sight and queues the rest; Flush then applies the glyph atlas's
 * changes and issues the queue in sort order. DrawLabels uses the same atlas, queue and Flush. The
 * backend pointer is held only while one of these calls runs.
 */
#include "engine/ui/UiRenderer.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <string>
#include <typeindex>
#include <typeinfo>
#include <unordered_map>

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/font/FontLibrary.h"
#include "engine/font/GlyphAtlas.h"
#include "engine/font/TextLayout.h"
#include "engine/render/RenderPipeline.h"
#include "engine/render/Sprite.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/CanvasUpdate.h"
#include "engine/ui/CanvasWalk.h"
#include "engine/ui/Image.h"
#include "engine/ui/RawImage.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Screen.h"
#include "engine/ui/ShineSweep.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiKinds.h"

namespace engine::ui {
namespace {

// How far an italic glyph leans: x shift per unit of height above the baseline.
constexpr float kItalicSlant = 0.2f;
constexpr int kLabelFontSize = 14;
// Text caches not drawn for this many draws are dropped (a panel hidden for good); checked
// every kPruneEvery draws.
constexpr std::uint64_t kCacheKeepDraws = 300;
constexpr std::uint64_t kPruneEvery = 64;
constexpr float kHalfPi = 1.5707963267948966f;
// A glyph snapped to whole target pixels moves by up to half a pixel; the rest allows for rounding.
constexpr float kSnapSlack = 1.f;

using Corners = std::array<Vector2, 4>;  // bottom-left, bottom-right, top-right, top-left

// The point goes in with w = 1 so that the matrix's translation applies. The result's z and w are
// dropped without a perspective divide, so the matrix must be affine.
Vector2 ToTarget(const Matrix4x4& m, const Vector2& p) {
    const Vector4 v = m * Vector4(p.x, p.y, 0.f, 1.f);
    return {v.x, v.y};
}

Rect BoundsOf(const Corners& c) {
    // Starting from the first corner rather than from zero keeps the origin out of the bounds.
    float x0 = c[0].x, x1 = c[0].x, y0 = c[0].y, y1 = c[0].y;
    for (const Vector2& p : c) {
        x0 = std::min(x0, p.x), x1 = std::max(x1, p.x);
        y0 = std::min(y0, p.y), y1 = std::max(y1, p.y);
    }
    return {x0, y0, x1 - x0, y1 - y0};
}

bool Overlaps(const Rect& a, const Rect& b) {
    // The comparisons are strict, so rectangles that only share an edge do not overlap.
    return a.xMin() < b.xMax() && b.xMin() < a.xMax() && a.yMin() < b.yMax() && b.yMin() < a.yMax();
}

Rect Intersect(const Rect& a, const Rect& b) {
    const float x0 = std::max(a.xMin(), b.xMin()), y0 = std::max(a.yMin(), b.yMin());
    const float x1 = std::min(a.xMax(), b.xMax()), y1 = std::min(a.yMax(), b.yMax());
    // Disjoint rectangles give a zero size instead of a negative one: x ranges 0 to 10 and 20 to
    // 30 give x0 = 20, x1 = 10 and width 0.
    return {x0, y0, std::max(x1 - x0, 0.f), std::max(y1 - y0, 0.f)};
}

Corners CornersOf(const Rect& r) {
    return {Vector2(r.xMin(), r.yMin()), Vector2(r.xMax(), r.yMin()), Vector2(r.xMax(), r.yMax()), Vector2(r.xMin(), r.yMax())};
}

// The largest rectangle of the sprite's aspect inside `r`, placed by the pivot along the axis
// it does not fill.
Rect FitAspect(const Rect& r, float aspect, const Vector2& pivot) {
    // An unknown aspect (0) or an empty rectangle comes back unchanged, which also keeps the
    // divisions below from dividing by zero.
    if (aspect <= 0 || r.width <= 0 || r.height <= 0) return r;
    if (aspect > r.width / r.height) {
        const float h = r.width / aspect;
        return {r.x, r.y + (r.height - h) * pivot.y, r.width, h};
    }
    // The rectangle is wider than the sprite, so the height is filled. A square sprite in 200 by
    // 100 gets w = 100, and a pivot x of 0.5 moves it 50 to the right, centring it.
    const float w = r.height * aspect;
    return {r.x + (r.width - w) * pivot.x, r.y, w, r.height};
}

Rect GlyphBounds(const std::vector<GlyphQuad>& glyphs) {
    if (glyphs.empty()) return {};
    float x0 = glyphs[0].corners[0].x, x1 = x0, y0 = glyphs[0].corners[0].y, y1 = y0;
    for (const GlyphQuad& g : glyphs)
        for (const Vector2& p : g.corners) {
            x0 = std::min(x0, p.x), x1 = std::max(x1, p.x);
            y0 = std::min(y0, p.y), y1 = std::max(y1, p.y);
        }
    return {x0, y0, x1 - x0, y1 - y0};
}

enum class DrawKind { None, Image, RawImage, Text };

// What a subtree inherits on the way down (its order and pixels per unit as the walk gives them).
struct WalkState {
    int order = 0;
    float alpha = 1.f;
    float referencePixelsPerUnit = 100.f;
    // While this is false `clip` has no meaning, and Submit tests against the target alone.
    bool clipped = false;
    Rect clip;  // target pixels
    // The innermost sprite mask: its texture coordinate at target pixel p is
    // maskOrigin + p.x * maskX + p.y * maskY.
    bool masked = false;
    TextureHandle mask;
    Vector2 maskOrigin{0, 0}, maskX{0, 0}, maskY{0, 0};
};

// A label's glyph quads and what they were built from.
struct TextCache {
    Text::LayoutInputs inputs;
    Rect rect;
    // Part of the key because glyph bitmaps are made at the font size times this scale; a resized
    // canvas needs other bitmaps even if the text stays the same.
    float pixelScale = 0;
    // False until the first Take, so a fresh entry cannot match a label whose settings happen to
    // equal the defaults.
    bool built = false;
    std::vector<GlyphQuad> glyphs;
    Rect glyphBounds;  // of every quad, in the rectangle's local plane
    std::uint64_t lastDraw = 0;

    bool Matches(const Text& t, const Rect& r, float scale) const {
        return built && r == rect && scale == pixelScale && inputs.Matches(t);
    }
    void Take(const Text& t, const Rect& r, float scale) {
        inputs.Take(t);
        rect = r;
        pixelScale = scale;
        built = true;
    }
};

struct LabelCache {
    std::string text;
    Vector2 size{0, 0};
    std::vector<GlyphQuad> glyphs;
    std::uint64_t lastDraw = 0;
};

struct Pending {
    UiQuad quad;
    int order = 0;
    // Submission number within a draw. It breaks ties between equal orders in Flush, because
    // std::sort does not keep the order of equal elements.
    std::uint32_t seq = 0;
    int atlasPage = -1;  // the quad's texture is this atlas page, taken once the pages are applied
};

struct RootCanvas {
    Canvas* canvas = nullptr;
    int order = 0;
    // The canvas's place in the world's visiting order, used as the last tie-breaker between
    // roots.
    std::size_t enabledIndex = 0;
    std::vector<int> path;  // scene, then sibling indices from the root down
};

}  // namespace

struct UiRenderer::Impl {
    GlyphAtlas atlas;
    std::size_t quadCount = 0;
    std::uint64_t draws = 0;
    std::uint64_t labelDraws = 0;

    // Per draw.
    RenderBackend* backend = nullptr;
    float blur = 0;  // what the quads of the image being drawn ask the backend for
    Rect target;
    std::uint32_t seq = 0;

    // Scratch kept from frame to frame.
    std::vector<Pending> pending;
    std::vector<std::uint32_t> order;
    std::vector<TextureHandle> pageHandles;
    std::vector<RootCanvas> roots;
    std::unordered_map<std::uint64_t, TextCache> texts;
    std::vector<LabelCache> labels;
    std::unordered_map<std::type_index, DrawKind> drawKinds;
    CanvasWalk walk;

    // The casts run once per concrete class. A class derived from Image, Text or RawImage is drawn
    // as that base, and a graphic of another class stays None and draws nothing.
    DrawKind KindOf(const Graphic& g) {
        auto [it, fresh] = drawKinds.try_emplace(std::type_index(typeid(g)), DrawKind::None);
        if (fresh) {
            if (dynamic_cast<const Image*>(&g)) it->second = DrawKind::Image;
            else if (dynamic_cast<const Text*>(&g)) it->second = DrawKind::Text;
            else if (dynamic_cast<const RawImage*>(&g)) it->second = DrawKind::RawImage;
        }
        return it->second;
    }

    // Quads -------------------------------------------------------------------------------------
    void Submit(UiQuad& q, const WalkState& s, int atlasPage) {
        const Rect box = BoundsOf(q.corners);
        // The test uses the bounding box, so a rotated quad near a corner may be kept though none
        // of it shows, but a visible one is not dropped.
        if (!Overlaps(box, target)) return;
        if (s.clipped) {
            if (!Overlaps(box, s.clip)) return;
            // A quad partly inside the clip is kept whole; the rectangle travels with it for the
            // backend to cut by.
            q.clip = s.clip;
        }
        if (s.masked) {
            q.mask = s.mask;
            // The mask coordinate follows the target position, not the quad's own texture. With
            // maskOrigin (0, 0), maskX (0.01, 0) and maskY (0, 0.02), a corner at (50, 25) reads
            // the mask at (0.5, 0.5).
            for (std::size_t i = 0; i < 4; ++i) q.maskUv[i] = s.maskOrigin + q.corners[i].x * s.maskX + q.corners[i].y * s.maskY;
        }
        // Only accepted quads use up a sequence number. The quad is copied, so the caller's one
        // may go out of scope before Flush.
        pending.push_back({q, s.order, seq++, atlasPage});
    }

    void EmitLocal(const Matrix4x4& m, const Corners& local, const Corners& uv, const Color& c, TextureHandle tex, const WalkState& s) {
        UiQuad q;
        for (std::size_t i = 0; i < 4; ++i) q.corners[i] = ToTarget(m, local[i]);
        q.uv = uv;
        q.SetColor(c);
        q.texture = tex;
        // Taken from the member that DrawImage sets for its own duration, so the functions in
        // between need no blur parameter.
        q.blurSize = blur;
        Submit(q, s, -1);
    }

    void EmitRect(const Matrix4x4& m, const Rect& r, const Rect& uv, const Color& c, TextureHandle tex, const WalkState& s) {
        if (r.width <= 0 || r.height <= 0) return;
        EmitLocal(m, CornersOf(r), CornersOf(uv), c, tex, s);
    }

    // Points given as fractions of `r`; the texture coordinates are the same fractions of `uv`.
    void EmitFractions(const Matrix4x4& m, const Rect& r, const Rect& uv, const Corners& f, const Color& c, TextureHandle tex,
                       const WalkState& s) {
        Corners local, tc;
        for (std::size_t i = 0; i < 4; ++i) {
            local[i] = {r.x + f[i].x * r.width, r.y + f[i].y * r.height};
            tc[i] = {uv.x + f[i].x * uv.width, uv.y + f[i].y * uv.height};
        }
        EmitLocal(m, local, tc, c, tex, s);
    }

    void EmitGlyph(const Matrix4x4& m, const GlyphQuad& g, const Color& c, const WalkState& s) {
        UiQuad q;
        for (std::size_t i = 0; i < 4; ++i) q.corners[i] = ToTarget(m, g.corners[i]);
        // Bitmap pixels land on whole target pixels, so bilinear sampling keeps glyphs sharp.
        const Vector2 snap = glm::round(q.corners[0]) - q.corners[0];
        // All four corners move by the bottom-left corner's shift, so the glyph keeps its size and
        // slant. A corner at (10.3, 5.6) goes to (10, 6), a shift of (-0.3, 0.4) for the whole
        // quad.
        for (Vector2& p : q.corners) p += snap;
        q.uv = CornersOf(g.uv);
        q.SetColor(c);
        Submit(q, s, g.page);
    }

    // Draws what is pending in sort order (stable: submission order within an order).
    void Flush() {
        // This must come before any page texture is fetched below, since building glyphs during
        // the walk may have added bitmaps to the pages.
        atlas.ApplyChanges();
        // The handles are forgotten at every flush. A page is then looked up at its first quad and
        // the handle reused for the following ones.
        pageHandles.assign(static_cast<std::size_t>(atlas.pageCount()), TextureHandle{});
        auto issue = [&](Pending& p) {
            if (p.atlasPage >= 0) {
                TextureHandle& h = pageHandles[static_cast<std::size_t>(p.atlasPage)];
                if (!h) h = backend->Texture(atlas.page(p.atlasPage));
                p.quad.texture = h;
            }
            backend->DrawQuad(p.quad);
            ++quadCount;
        };
        // The queue is already in submission order, so when the orders do not decrease it can be
        // issued as it stands, with the same result as the sort below.
        const bool inOrder = std::is_sorted(pending.begin(), pending.end(), [](const Pending& a, const Pending& b) { return a.order < b.order; });
        if (inOrder) {
            for (Pending& p : pending) issue(p);
        } else {
            // Sorts indices rather than the records, which are large to move about.
            order.resize(pending.size());
            for (std::uint32_t i = 0; i < order.size(); ++i) order[i] = i;
            std::sort(order.begin(), order.end(), [&](std::uint32_t a, std::uint32_t b) {
                const Pending& x = pending[a];
                const Pending& y = pending[b];
                return x.order != y.order ? x.order < y.order : x.seq < y.seq;
            });
            for (std::uint32_t i : order) issue(pending[i]);
        }
        // Keeps the vector's storage for the next frame and leaves the queue empty for DrawLabels,
        // which shares it.
        pending.clear();
    }

    // Graphics ----------------------------------------------------------------------------------
    void DrawImage(const Image& img, const Rect& own, const Matrix4x4& m, const Color& c, const WalkState& s) {
        // Sets the blur for the quads emitted during this call and puts it back to 0 on every way
        // out, including the early returns in the switch. Without that, the next graphic would be
        // blurred as well.
        struct Blurred {
            float& blur;
            Blurred(float& b, float pixels) : blur(b) { blur = pixels; }
            ~Blurred() { blur = 0; }
        } blurred(blur, img.blurPixels());
        const auto& sprite = img.activeSprite();
        TextureHandle tex;
        Rect uv(0, 0, 1, 1);
        const Texture2D* texture = sprite ? sprite->texture().get() : nullptr;
        if (texture && texture->width() > 0 && texture->height() > 0) {
            tex = backend->Texture(*texture);
            const float tw = static_cast<float>(texture->width()), th = static_cast<float>(texture->height());
            const Rect& sr = sprite->rect();
            // The sprite's pixel rectangle becomes fractions of the texture: x = 64 and width 32
            // in a texture 256 wide give u = 0.25 and a width of 0.125.
            uv = Rect(sr.x / tw, sr.y / th, sr.width / tw, sr.height / th);
        } else {
            // An empty texture is treated like a missing sprite from here on: the handle stays
            // empty, uv stays the unit square, and neither the aspect nor the borders are used.
            texture = nullptr;
        }
        const float aspect = texture && sprite->rect().height > 0 ? sprite->rect().width / sprite->rect().height : 0.f;
        const Rect shown = img.preserveAspect && texture ? FitAspect(own, aspect, img.rectTransform().pivot()) : own;
        // Sliced images use the full rectangle `own`, so preserveAspect affects only the simple
        // and filled types. A sliced image without a border is drawn as one plain rectangle.
        switch (img.type) {
            case Image::Type::Sliced:
                if (texture && sprite->border() != Vector4(0)) {
                    DrawSliced(img, *sprite, *texture, own, uv, m, c, tex, s);
                    return;
                }
                EmitRect(m, own, uv, c, tex, s);
                return;
            case Image::Type::Filled: DrawFilled(img, shown, uv, m, c, tex, s); return;
            case Image::Type::Simple: EmitRect(m, shown, uv, c, tex, s); return;
        }
    }

    void DrawSliced(const Image& img, const Sprite& sprite, const Texture2D& texture, const Rect& r, const Rect& uv, const Matrix4x4& m,
                    const Color& c, TextureHandle tex, const WalkState& s) {
        if (r.width <= 0 || r.height <= 0) return;
        const Vector4 b = sprite.border();  // left, bottom, right, top in sprite pixels
        // Sprite pixels per canvas unit, as the image's own pixelsPerUnit() works it out.
        const float ppu = s.referencePixelsPerUnit > 0 ? sprite.pixelsPerUnit() / s.referencePixelsPerUnit : 1.f;
        // Converts the border to canvas units. A border of 20 sprite pixels at 200 pixels per
        // unit, with a reference of 100, gives ppu = 2 and a border 10 units wide.
        Vector4 e = b / (ppu > 0 ? ppu : 1.f);
        // Borders wider than the rectangle shrink together, keeping their proportions.
        if (e.x + e.z > r.width && e.x + e.z > 0) {
            // Left 30 and right 10 in a width of 20 give f = 0.5, so the borders become 15 and 5
            // and the middle column has no width left.
            const float f = r.width / (e.x + e.z);
            e.x *= f, e.z *= f;
        }
        if (e.y + e.w > r.height && e.y + e.w > 0) {
            const float f = r.height / (e.y + e.w);
            e.y *= f, e.w *= f;
        }
        const float tw = static_cast<float>(texture.width()), th = static_cast<float>(texture.height());
        const Rect& sr = sprite.rect();
        const std::array<float, 4> xs{r.xMin(), r.xMin() + e.x, r.xMax() - e.z, r.xMax()};
        const std::array<float, 4> ys{r.yMin(), r.yMin() + e.y, r.yMax() - e.w, r.yMax()};
        // The texture is cut at the unscaled border `b`, not at the shrunk `e`. A border squeezed
        // on screen therefore still shows its whole picture.
        const std::array<float, 4> us{uv.xMin(), (sr.xMin() + b.x) / tw, (sr.xMax() - b.z) / tw, uv.xMax()};
        const std::array<float, 4> vs{uv.yMin(), (sr.yMin() + b.y) / th, (sr.yMax() - b.w) / th, uv.yMax()};
        for (std::size_t y = 0; y < 3; ++y)
            for (std::size_t x = 0; x < 3; ++x) {
                if (x == 1 && y == 1 && !img.fillCenter) continue;
                // Skips strips without area, which arise from a zero border on one side or from
                // borders that use up the whole rectangle.
                if (xs[x + 1] <= xs[x] || ys[y + 1] <= ys[y]) continue;
                EmitRect(m, Rect(xs[x], ys[y], xs[x + 1] - xs[x], ys[y + 1] - ys[y]),
                         Rect(us[x], vs[y], us[x + 1] - us[x], vs[y + 1] - vs[y]), c, tex, s);
            }
    }

    void DrawFilled(const Image& img, const Rect& r, const Rect& uv, const Matrix4x4& m, const Color& c, TextureHandle tex,
                    const WalkState& s) {
        // Values outside 0 to 1 are clamped, so an overfull image is simply full; an amount of 0
        // draws nothing.
        const float amount = std::clamp(img.fillAmount, 0.f, 1.f);
        if (amount <= 0 || r.width <= 0 || r.height <= 0) return;
        auto emit = [&](const Corners& f) { EmitFractions(m, r, uv, f, c, tex, s); };
        const int origin = img.fillOrigin;
        switch (img.fillMethod) {
            case Image::FillMethod::Horizontal: {
                // Origin 1 fills from the right and any other value from the left. An amount of
                // 0.25 covers x from 0.75 to 1 in the first case and from 0 to 0.25 in the second.
                // The texture is cut at the same fractions, so the picture is uncovered, not
                // squeezed.
                const float x0 = origin == 1 ? 1.f - amount : 0.f, x1 = x0 + amount;
                emit({Vector2(x0, 0), Vector2(x1, 0), Vector2(x1, 1), Vector2(x0, 1)});
                return;
            }
            case Image::FillMethod::Vertical: {
                // The same along y: origin 1 fills down from the top, any other value up from the
                // bottom.
                const float y0 = origin == 1 ? 1.f - amount : 0.f, y1 = y0 + amount;
                emit({Vector2(0, y0), Vector2(1, y0), Vector2(1, y1), Vector2(0, y1)});
                return;
            }
            case Image::FillMethod::Radial90: {
                // Origins: bottom-left, top-left, top-right, bottom-right.
                static constexpr std::array<Vector2, 4> kCorners{Vector2(0, 0), Vector2(0, 1), Vector2(1, 1), Vector2(1, 0)};
                // The mask keeps the index within the four entries whatever number the image
                // carries.
                const Vector2 corner = kCorners[static_cast<std::size_t>(origin & 3)];
                // Unit directions from the corner along the two edges that meet there, both
                // pointing into the rectangle.
                const Vector2 ex(corner.x == 0 ? 1.f : -1.f, 0.f), ey(0.f, corner.y == 0 ? 1.f : -1.f);
                // Clockwise starts on the edge that a clockwise quarter turn takes onto the other.
                const bool xTurnsOntoY = Vector2(ex.y, -ex.x) == ey;
                // At the bottom-left corner ex is (1, 0) and ey is (0, 1). A clockwise turn takes
                // ex to (0, -1), which is not ey, so xTurnsOntoY is false: a clockwise fill starts
                // along ey, the left edge, and a counterclockwise one along ex.
                const Vector2 start = img.fillClockwise == xTurnsOntoY ? ex : ey;
                Sweep(corner, start, img.fillClockwise, 1, amount, emit);
                return;
            }
            case Image::FillMethod::Radial180: {
                // Origins: bottom, left, top, right; the sweep turns about that edge's middle.
                static constexpr std::array<Vector2, 4> kCentres{Vector2(0.5f, 0), Vector2(0, 0.5f), Vector2(0.5f, 1), Vector2(1, 0.5f)};
                static constexpr std::array<Vector2, 4> kInward{Vector2(0, 1), Vector2(1, 0), Vector2(0, -1), Vector2(-1, 0)};
                const std::size_t o = static_cast<std::size_t>(origin & 3);
                // For the bottom origin n is (0, 1). A clockwise fill then starts at (-1, 0),
                // towards the left end of the edge, passes up through n and ends towards the
                // right.
                const Vector2 n = kInward[o];
                // A quarter turn from the start reaches the inward direction.
                const Vector2 start = img.fillClockwise ? Vector2(-n.y, n.x) : Vector2(n.y, -n.x);
                Sweep(kCentres[o], start, img.fillClockwise, 2, amount, emit);
                return;
            }
            case Image::FillMethod::Radial360: {
                // Origins: bottom, right, top, left, seen from the centre.
                static constexpr std::array<Vector2, 4> kStarts{Vector2(0, -1), Vector2(1, 0), Vector2(0, 1), Vector2(-1, 0)};
                Sweep(Vector2(0.5f, 0.5f), kStarts[static_cast<std::size_t>(origin & 3)], img.fillClockwise, 4, amount, emit);
                return;
            }
        }
    }

    // A pie from `centre` (fractions of the rectangle) starting along the axis `start`, turning
    // through `quarters` quarter turns in all, `amount` of them shown. Each quarter is the
    // rectangle's part between two axes, its angle measured as if that part were square.
    template <class Emit>
    static void Sweep(const Vector2& centre, const Vector2& start, bool clockwise, int quarters, float amount, Emit&& emit) {
        // A quarter turn in a plane with y up: clockwise takes (0, 1) to (1, 0).
        auto turn = [clockwise](const Vector2& d) { return clockwise ? Vector2(d.y, -d.x) : Vector2(-d.y, d.x); };
        // The distance from the centre to the rectangle's side in direction `d`, as a fraction of
        // the rectangle. From (0.5, 0) it is 0.5 to the left and 1 upwards. `d` lies along an
        // axis, with components 0, 1 or -1, so comparing with 0.5 tells the four directions apart.
        auto reach = [&](const Vector2& d) {
            if (d.x > 0.5f) return 1.f - centre.x;
            if (d.x < -0.5f) return centre.x;
            if (d.y > 0.5f) return 1.f - centre.y;
            return centre.y;
        };
        Vector2 d = start;
        for (int i = 0; i < quarters; ++i) {
            const Vector2 next = turn(d);
            // The share of this quarter that is shown. An amount of 0.6 over four quarters is 2.4
            // quarters: the first two get 1, the third 0.4, and the fourth gets 0 and ends the
            // loop.
            const float f = std::clamp(amount * static_cast<float>(quarters) - static_cast<float>(i), 0.f, 1.f);
            if (f <= 0) break;
            const Vector2 e1 = d * reach(d), e2 = next * reach(next);
            // Places a point of the quarter: p runs from the centre along the starting axis, q
            // along the axis the sweep turns towards, each reaching the side at 1.
            auto at = [&](float p, float q) { return centre + e1 * p + e2 * q; };
            if (f >= 1) {
                emit({at(0, 0), at(1, 0), at(1, 1), at(0, 1)});
            } else {
                // Up to 45 degrees the sweep's edge leaves through the side at p = 1, at height
                // tan(angle): f = 0.4 is 36 degrees and t is about 0.727. Beyond that it leaves
                // through the side at q = 1, at 1 / tan(angle): f = 0.75 is 67.5 degrees and t is
                // about 0.414. Splitting there keeps t between 0 and 1 and stays away from the
                // tangent's growth near 90 degrees.
                const float angle = f * kHalfPi;
                if (angle <= kHalfPi * 0.5f) {
                    const float t = std::tan(angle);
                    emit({at(0, 0), at(1, 0), at(1, t), at(1, t)});  // a triangle
                } else {
                    const float t = 1.f / std::tan(angle);
                    emit({at(0, 0), at(1, 0), at(1, 1), at(t, 1)});
                }
            }
            d = next;
        }
    }

    void DrawRawImage(const RawImage& raw, const Rect& own, const Matrix4x4& m, const Color& c, const WalkState& s) {
        // Without a usable texture the handle stays empty and the rectangle is still emitted in
        // the graphic's colour.
        TextureHandle tex;
        if (raw.texture && raw.texture->width() > 0 && raw.texture->height() > 0) tex = backend->Texture(*raw.texture);
        EmitRect(m, own, raw.uvRect, c, tex, s);
    }

    // Glyph quads of `layout` in the plane its rectangle's upper-left corner `origin` sits in,
    // rendered at `scale` target pixels per unit.
    void BuildGlyphs(const TextLayout& layout, const Vector2& origin, float scale, std::vector<GlyphQuad>& out) {
        out.clear();
        for (const TextGlyph& g : layout.glyphs) {
            if (!g.font || g.fontSize <= 0) continue;
            // The bitmap size is a whole number of pixels and at least 1, so very small scales
            // still ask the atlas for a valid size.
            const int pixels = std::max(1, static_cast<int>(std::lround(static_cast<float>(g.fontSize) * scale)));
            const GlyphEntry& e = atlas.Get(*g.font, g.codePoint, pixels);
            // An entry without a page gives no quad, so there may be fewer quads than glyphs in
            // the layout.
            if (!e.page) continue;
            // Worked out from the rounded size, not from `scale`, so the bitmap's measures convert
            // back to the label's units correctly. Font size 15 at scale 1.5 rounds from 22.5 to
            // 23 pixels, and 23 bitmap pixels are again 15 units.
            const float k = static_cast<float>(pixels) / static_cast<float>(g.fontSize);  // bitmap pixels per unit
            const float baseline = origin.y + g.position.y;
            const float x0 = origin.x + g.position.x + static_cast<float>(e.offset.x) / k;
            const float x1 = x0 + static_cast<float>(e.size.x) / k;
            // offset.y leads up from the baseline to the bitmap's top edge. With k = 1, an offset
            // of 10 and a height of 12, the quad reaches from 10 above the baseline to 2 below it,
            // as for a letter with a descender.
            const float y1 = baseline + static_cast<float>(e.offset.y) / k;
            const float y0 = y1 - static_cast<float>(e.size.y) / k;
            GlyphQuad q;
            q.corners = CornersOf(Rect(x0, y0, x1 - x0, y1 - y0));
            // Shears the quad about the baseline: a corner 10 units above it moves 2 to the right,
            // one 2 units below it moves 0.4 to the left.
            if (g.italic)
                for (Vector2& p : q.corners) p.x += (p.y - baseline) * kItalicSlant;
            q.uv = e.uv;
            q.page = e.pageIndex;
            q.color = g.color;
            out.push_back(q);
        }
    }

    // Whether Submit could take any glyph lying inside `local` (before its snap) in the plane `m`
    // maps from.
    bool MayShow(const Matrix4x4& m, const Rect& local, const WalkState& s) const {
        Corners corners = CornersOf(local);
        for (Vector2& p : corners) p = ToTarget(m, p);
        const Rect tight = BoundsOf(corners);
        // Grown on every side because EmitGlyph shifts each glyph after this test. The answer may
        // be yes for a label that turns out hidden, but must not be no for a glyph that Submit
        // would take.
        const Rect box(tight.x - kSnapSlack, tight.y - kSnapSlack, tight.width + 2 * kSnapSlack, tight.height + 2 * kSnapSlack);
        return Overlaps(box, target) && (!s.clipped || Overlaps(box, s.clip));
    }

    void DrawText(const Text& text, const Rect& own, const Matrix4x4& m, const Color& tint, float alpha, const WalkState& s) {
        // The length of the matrix's x axis, which is the number of target pixels per unit of the
        // label. Unlike m[0][0] alone, it stays right when the label is rotated.
        const float scale = glm::length(Vector2(m[0][0], m[0][1]));
        // Written as a negation so that a NaN scale stops here too.
        if (!(scale > 0)) return;
        TextCache& cache = texts[text.InstanceId()];
        // Marked before the visibility test below, so a label scrolled out of view keeps its quads
        // as long as the walk still reaches it.
        cache.lastDraw = draws;
        if (!cache.Matches(text, own, scale)) {
            cache.Take(text, own, scale);
            // Layout positions count from the rectangle's upper-left corner, which is (xMin, yMax)
            // because y points up.
            BuildGlyphs(text.layout(), Vector2(own.xMin(), own.yMax()), scale, cache.glyphs);
            text.ModifyGlyphQuads(cache.glyphs);
            // Must follow ModifyGlyphQuads, which may move the quads; bounds taken before it could
            // make MayShow pass over a label that is visible.
            cache.glyphBounds = GlyphBounds(cache.glyphs);
        }
        // A label scrolled out of its view is passed over whole, not refused by Submit glyph by glyph.
        if (cache.glyphs.empty() || !MayShow(m, cache.glyphBounds, s)) return;
        for (const GlyphQuad& g : cache.glyphs) {
            // The glyph's colour already holds the label's own colour or a tag's, so only the tint
            // and the combined alpha are applied here. Both can then change from frame to frame
            // without a rebuild of the cached quads.
            const Color c{g.color.r * tint.r, g.color.g * tint.g, g.color.b * tint.b, g.color.a * alpha};
            if (c.a <= 0) continue;
            EmitGlyph(m, g, c, s);
        }
    }

    void DrawGraphic(const Graphic& g, const Rect& own, const Matrix4x4& m, const WalkState& s) {
        const Color& tint = g.tint();
        // Leaves out the graphic's own colour alpha. For text that arrives with each glyph's
        // colour; the other kinds multiply it in below.
        const float alpha = tint.a * g.crossFadeAlpha() * s.alpha;
        const DrawKind kind = KindOf(g);
        if (kind == DrawKind::Text) {
            if (alpha > 0) DrawText(static_cast<const Text&>(g), own, m, tint, alpha, s);
            return;
        }
        const Color c{g.color.r * tint.r, g.color.g * tint.g, g.color.b * tint.b, g.color.a * alpha};
        if (c.a <= 0) return;
        if (kind == DrawKind::Image) DrawImage(static_cast<const Image&>(g), own, m, c, s);
        else if (kind == DrawKind::RawImage) DrawRawImage(static_cast<const RawImage&>(g), own, m, c, s);
    }

    // A Mask's simple sprite image masks the subtree by its alpha.
    void TakeMaskPicture(const GameObject& go, const Rect& own, const Matrix4x4& m, WalkState& s) {
        // Returning early anywhere in this function leaves the subtree with the rectangular clip
        // that Visit has just set, and with the picture of an outer mask if there is one.
        if (own.width <= 0 || own.height <= 0) return;
        for (const auto& c : go.components()) {
            if (!(KindsOf(*c) & kGraphicKind) || !LiveAndEnabled(*c)) continue;
            const auto& g = static_cast<const Graphic&>(*c);
            // The first enabled graphic decides. If it is not an image, no later one is looked
            // for.
            if (KindOf(g) != DrawKind::Image) return;
            const auto& img = static_cast<const Image&>(g);
            const auto& sprite = img.activeSprite();
            if (img.type != Image::Type::Simple || img.preserveAspect || !sprite || !sprite->texture()) return;
            const Texture2D& texture = *sprite->texture();
            // A matrix that flattens the rectangle has no usable inverse, and the mapping from
            // target pixels back to the texture needs one.
            if (texture.width() <= 0 || texture.height() <= 0 || std::abs(glm::determinant(m)) < 1e-12f) return;
            const float tw = static_cast<float>(texture.width()), th = static_cast<float>(texture.height());
            const Rect& sr = sprite->rect();
            const Vector2 uvMin(sr.x / tw, sr.y / th), uvSize(sr.width / tw, sr.height / th);
            const Matrix4x4 toLocal = glm::inverse(m);
            const Vector2 perUnit = uvSize / own.size();
            // l0 is the local position of target pixel (0, 0). lx and ly are the local steps for
            // one pixel to the right and one up; their w = 0 keeps the translation out.
            const Vector2 l0(toLocal * Vector4(0, 0, 0, 1)), lx(toLocal * Vector4(1, 0, 0, 0)), ly(toLocal * Vector4(0, 1, 0, 0));
            s.masked = true;
            s.mask = backend->Texture(texture);
            // For a rectangle at (0, 0) of 200 by 100 showing a whole texture at twice its size,
            // perUnit is (0.005, 0.01) and lx is (0.5, 0). maskX is then (0.0025, 0), and target
            // pixel x = 400, the right edge, reads u = 1.
            s.maskOrigin = uvMin + (l0 - own.position()) * perUnit;
            s.maskX = lx * perUnit;
            s.maskY = ly * perUnit;
            return;
        }
    }

    // The tree -----------------------------------------------------------------------------------
    void Group(const CanvasGroup& group, WalkState& s) { s.alpha = group.ignoreParentGroups ? group.alpha : s.alpha * group.alpha; }

    // A playing shine sweep's band over the object's first image: two quads, each fading from
    // clear at the band's side to the band's colour at its middle, cut to the image's rectangle,
    // masked by the image's picture stretched over that rectangle.
    void DrawShine(const CanvasNode& node, const WalkState& s) {
        const auto* shine = static_cast<const ShineSweep*>(node.FindKind(kShineSweepKind));
        if (!shine || !shine->isPlaying()) return;
        const Image* img = nullptr;
        node.ForEachGraphic([&](const Graphic& g) {
            if (!img && KindOf(g) == DrawKind::Image) img = &static_cast<const Image&>(g);
        });
        if (!img) return;
        const Rect& r = node.own;
        // The band fades with its image: the image's colour, tint and cross fade count as well as
        // the sweep's own alpha and the groups above.
        const float alpha = shine->color.a * img->color.a * img->tint().a * img->crossFadeAlpha() * s.alpha;
        if (r.width <= 0 || r.height <= 0 || alpha <= 0) return;
        TextureHandle picture;
        Rect uv(0, 0, 1, 1);
        const auto& sprite = img->activeSprite();
        if (const Texture2D* texture = sprite ? sprite->texture().get() : nullptr; texture && texture->width() > 0 && texture->height() > 0) {
            picture = backend->Texture(*texture);
            const float tw = static_cast<float>(texture->width()), th = static_cast<float>(texture->height());
            const Rect& sr = sprite->rect();
            uv = Rect(sr.x / tw, sr.y / th, sr.width / tw, sr.height / th);
        }
        const Vector2 band = shine->band();
        const float middle = (band.x + band.y) / 2;
        const Color lit{shine->color.r, shine->color.g, shine->color.b, alpha};
        const Color clear{shine->color.r, shine->color.g, shine->color.b, 0};
        // Each half from `from` (clear) to `to` (lit), as shares of the width.
        auto half = [&](float from, float to) {
            // The right half is given from its outer side to the middle, so `from` may be the
            // larger value. Sorting gives the left and right ends, and clamping cuts them to the
            // image.
            const float a = std::clamp(std::min(from, to), 0.f, 1.f), b = std::clamp(std::max(from, to), 0.f, 1.f);
            // A half wholly outside the image draws nothing. Passing this test also means that
            // `from` and `to` differ, so colourAt does not divide by zero.
            if (b <= a) return;
            auto colourAt = [&](float x) {
                // Measured along the uncut half, so a cut band keeps its slope. For a band from
                // -0.1 to 0.3 the middle is 0.1; the left half is cut at 0, where t = 0.1 / 0.2 =
                // 0.5, and it starts there at half the alpha.
                const float t = (x - from) / (to - from);
                return Color{lit.r, lit.g, lit.b, clear.a + (lit.a - clear.a) * t};
            };
            UiQuad q;
            const Corners local{Vector2(r.x + a * r.width, r.y), Vector2(r.x + b * r.width, r.y),
                                Vector2(r.x + b * r.width, r.yMax()), Vector2(r.x + a * r.width, r.yMax())};
            for (std::size_t i = 0; i < 4; ++i) q.corners[i] = ToTarget(node.world, local[i]);
            const Color ca = colourAt(a), cb = colourAt(b);
            // In corner order: left, right, right, left, so the colour changes only across the
            // width.
            q.colors = {ca, cb, cb, ca};
            if (picture) {
                q.mask = picture;
                q.maskUv = {Vector2(uv.x + a * uv.width, uv.y), Vector2(uv.x + b * uv.width, uv.y),
                            Vector2(uv.x + b * uv.width, uv.yMax()), Vector2(uv.x + a * uv.width, uv.yMax())};
            }
            Submit(q, s, -1);
        };
        // Both halves run from clear to lit and meet at the middle.
        half(band.x, middle);
        half(band.y, middle);
    }

    void Visit(const CanvasNode& node, WalkState& s) {
        s.order = node.sortingOrder;
        s.referencePixelsPerUnit = node.referencePixelsPerUnit;
        // A mask with showMaskGraphic off hides its own graphics and shine, yet still clips its
        // children below.
        if (node.rect && !(node.mask && !node.mask->showMaskGraphic)) {
            node.ForEachGraphic([&](const Graphic& g) { DrawGraphic(g, node.own, node.world, s); });
            DrawShine(node, s);
        }
        // Done after the node's own graphics are drawn, so the new clip and mask apply to the
        // subtree but not to the node itself.
        if (node.Clips()) {
            Corners corners = CornersOf(node.own);
            for (Vector2& p : corners) p = ToTarget(node.world, p);
            const Rect bounds = BoundsOf(corners);
            // Nested clips intersect, so a child cannot show outside an outer clip. The clip is an
            // upright rectangle in target pixels; a rotated node clips by its bounding box.
            s.clip = s.clipped ? Intersect(s.clip, bounds) : bounds;
            s.clipped = true;
            if (node.mask) TakeMaskPicture(node.gameObject, node.own, node.world, s);
        }
    }

    void WalkRoot(Canvas& canvas, const Matrix4x4& toTarget) {
        const Transform* parent = canvas.transform().parent();
        WalkState s;
        // Groups above the canvas fade it too, as Graphic::EffectiveColor reads them.
        s.alpha = parent ? CanvasGroup::EffectiveAlpha(parent->gameObject()) : 1.f;
        walk.Run(canvas, toTarget, s, *this);
    }

    void Prune() {
        if (draws % kPruneEvery != 0) return;
        // An entry last drawn at draw 20 passes the check at 320, where the difference is exactly
        // 300, and is dropped at 384.
        std::erase_if(texts, [&](const auto& entry) { return draws - entry.second.lastDraw > kCacheKeepDraws; });
    }
};

UiRenderer::UiRenderer() : impl_(std::make_unique<Impl>()) {}
// Defined where Impl is a complete type, which destroying it requires.
UiRenderer::~UiRenderer() = default;

// Draw sets the count to 0 and each Flush adds to it, so labels drawn after a Draw are counted
// too.
std::size_t UiRenderer::lastQuadCount() const { return impl_->quadCount; }

void UiRenderer::Draw(World& world, RenderBackend& backend, int width, int height) {
    Impl& I = *impl_;
    ++I.draws;
    I.quadCount = 0;
    I.backend = &backend;
    I.seq = 0;
    // A minimised window may report a size of 0; at least one pixel keeps the target from being
    // empty and the scale below from becoming 0.
    width = std::max(width, 1);
    height = std::max(height, 1);
    I.target = Rect(0, 0, static_cast<float>(width), static_cast<float>(height));

    // Layout and canvas fits as the ray cast sees them.
    CanvasUpdateRegistry::PerformUpdate(world);

    std::size_t count = 0;
    std::size_t enabledIndex = 0;
    Canvas::ForEachActiveCanvas(world, [&](Canvas& canvas) {
        // Counted before the filter, so skipped canvases leave gaps; only the relative order
        // matters.
        ++enabledIndex;
        if (!canvas.isActiveAndEnabled() || !canvas.isRootCanvas()) return;
        // Entries are reused from frame to frame together with their path storage. Only the first
        // `count` belong to this draw, and the sort and the walk stop there.
        if (I.roots.size() <= count) I.roots.emplace_back();
        RootCanvas& r = I.roots[count++];
        r.canvas = &canvas;
        r.order = canvas.sortingOrder;
        r.enabledIndex = enabledIndex;
        r.path.clear();
        // Collected from the canvas upwards and then reversed, so the scene comes first. A path of
        // {0, 2, 1} is the second child of the third root object in scene 0.
        for (const Transform* t = &canvas.transform(); t; t = t->parent()) r.path.push_back(t->GetSiblingIndex());
        r.path.push_back(canvas.gameObject().scene());
        std::reverse(r.path.begin(), r.path.end());
    });
    const auto end = I.roots.begin() + static_cast<std::ptrdiff_t>(count);
    std::sort(I.roots.begin(), end, [](const RootCanvas& a, const RootCanvas& b) {
        if (a.order != b.order) return a.order < b.order;
        // Vectors compare element by element and a prefix comes first, so canvases of equal order
        // follow the hierarchy from top to bottom, with a parent before its descendants.
        if (a.path != b.path) return a.path < b.path;
        return a.enabledIndex < b.enabledIndex;
    });

    // UI world space is the UI screen's pixels; the target may be another size.
    const Matrix4x4 toTarget = glm::scale(Matrix4x4(1.f), Vector3(static_cast<float>(width) / static_cast<float>(Screen::width()),
                                                                  static_cast<float>(height) / static_cast<float>(Screen::height()), 1.f));
    // Walking in this order gives earlier roots the lower sequence numbers, which decides between
    // quads of equal order in Flush.
    for (auto it = I.roots.begin(); it != end; ++it) I.WalkRoot(*it->canvas, toTarget);
    I.Flush();
    I.Prune();
    I.backend = nullptr;
}

void UiRenderer::DrawLabels(RenderBackend& backend, const std::vector<DebugGui::LabelRecord>& labels, int width, int height) {
    Impl& I = *impl_;
    if (labels.empty()) return;
    auto font = FontLibrary::Shared().Default();
    if (!font) return;  // the library has logged why
    ++I.labelDraws;
    I.backend = &backend;
    I.target = Rect(0, 0, static_cast<float>(std::max(width, 1)), static_cast<float>(std::max(height, 1)));
    // Order 0, with no clip and no mask: labels are cut only by the target.
    const WalkState plain;
    const Matrix4x4 identity(1.f);
    for (const DebugGui::LabelRecord& label : labels) {
        const Rect r = DebugGui::ToScreen(label.rect, height);
        // Labels are asked for anew every frame; the same text in a rectangle of the same size is
        // laid out once, and a changed one reuses a stale entry's storage.
        LabelCache* cache = nullptr;
        LabelCache* stale = nullptr;
        for (LabelCache& c : I.labels) {
            if (c.text == label.text && c.size == r.size()) {
                cache = &c;
                break;
            }
            // Only entries unused in this pass and in the previous one may be overwritten. In pass
            // 10 an entry drawn in pass 9 is kept, since a later label may still match it, while
            // one from pass 8 is free.
            if (!stale && c.lastDraw + 1 < I.labelDraws) stale = &c;
        }
        if (!cache) {
            // The list grows only when no entry is free, so its length settles instead of rising
            // with every changed text.
            if (!stale) stale = &I.labels.emplace_back();
            cache = stale;
            cache->text = label.text;
            cache->size = r.size();
            TextSettings settings;
            settings.font = font;
            settings.boldFont = FontLibrary::Shared().Default(FontStyle::Bold);
            settings.fontSize = kLabelFontSize;
            settings.color = Color::White();
            settings.richText = false;
            settings.horizontalOverflow = HorizontalWrapMode::Wrap;
            settings.verticalOverflow = VerticalWrapMode::Overflow;
            settings.alignment = TextAnchor::UpperLeft;
            settings.extents = r.size();
            // Built around the origin and moved into place by `at` below, so a label that only
            // changes position still finds its cached quads.
            I.BuildGlyphs(TextLayout::Generate(label.text, settings), Vector2(0, 0), 1.f, cache->glyphs);
        }
        cache->lastDraw = I.labelDraws;
        const Matrix4x4 at = glm::translate(identity, Vector3(r.xMin(), r.yMax(), 0.f));
        for (const GlyphQuad& g : cache->glyphs) I.EmitGlyph(at, g, g.color, plain);
    }
    I.Flush();
    I.backend = nullptr;
}

void InstallUiPass(RenderPipeline& pipeline) {
    // Both passes share ownership of one renderer, and with it one glyph atlas; it lives as long
    // as either callback is kept.
    auto renderer = std::make_shared<UiRenderer>();
    pipeline.SetOverlayPass([renderer](RenderBackend& backend, int width, int height) {
        // Without a current world the overlay pass does nothing.
        if (World* world = World::Current()) renderer->Draw(*world, backend, width, height);
    });
    pipeline.SetDebugLabelPass(
        [renderer](RenderBackend& backend, const std::vector<DebugGui::LabelRecord>& labels, int width, int height) {
            renderer->DrawLabels(backend, labels, width, height);
        });
}

}  // namespace engine::ui
