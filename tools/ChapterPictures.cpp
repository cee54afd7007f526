// The chapters' pictures of a content set. Each chapter stands for a piece of furniture whose
// joints its levels teach; the piece is built of unit cells (a stool, a bench, a table, a chair, a
// cabinet, a bookcase, in turn, larger on each round) and drawn as the level pictures are.
//   - The atlas "TitleIcon": per chapter n (from 1) "n" the piece on a round paper card, "nl" the
//     same greyed and darkened while the chapter is locked, "n_1" a small form a third the side.
//   - In the main set, the template "Map<n>" per chapter: the chapter's map, a paper chart with a
//     trail of stations round the piece. Its children: "Picture" (the chart), "Glow" (inactive)
//     with "outline" (the piece's white halo, with the masked-picture effect and a material
//     carrying the tint "_Tintcolor"), "MainView" (the piece) and "Seals" holding "0" … per entry
//     of the chapter, a red seal stamp on its station with an empty text "explain" below it.
// The chapter table is read when the build runs, so the pictures follow it.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "Canvas.h"
#include "ContentSet.h"
#include "Drawing.h"
#include "Generators.h"

namespace assetgen {

namespace {

using Json = nlohmann::ordered_json;
using glm::vec2;

constexpr int kIcon = 384;          // a chapter's picture
constexpr int kSmall = kIcon / 3;   // its small form
constexpr int kChart = 768;         // the map's chart, shown kMapSide units wide
constexpr int kPiece = 512;         // the map's piece and its halo
constexpr int kSeal = 128;
constexpr float kMapSide = 960;     // the map template's side in canvas units
constexpr float kPieceSide = 560;
const vec2 kPieceAt(0, 60);
constexpr float kSealSide = 110;

Rgba Scale(const Rgba& c, float k) { return {std::min(1.f, c.r * k), std::min(1.f, c.g * k), std::min(1.f, c.b * k), c.a}; }

// The woods the pieces are made of, in turn: oak, walnut, cherry, ash.
CellLook WoodLook(int chapter) {
    static const std::array<Rgba, 4> kWoods{{{0.86f, 0.66f, 0.42f, 1}, {0.58f, 0.40f, 0.26f, 1}, {0.80f, 0.50f, 0.33f, 1}, {0.91f, 0.81f, 0.63f, 1}}};
    const Rgba base = kWoods[static_cast<std::size_t>((chapter - 1) % 4)];
    return {Scale(base, 1.08f), Scale(base, 0.72f), Scale(base, 0.90f), Scale(base, 0.35f), 1.5f, 0.55f};
}

// The chapter's piece: the kind turns with the chapter (the expansion starts two kinds on, so
// the sets' first chapters differ); each later round of the six kinds makes it larger.
Cells Piece(int chapter, int dlc) {
    const int kind = (chapter - 1 + 2 * dlc) % 6;
    const int v = std::min(3, (chapter - 1) / 6 + dlc);
    switch (kind) {
        case 0: {  // stool: a square seat on four legs, rails between them
            const int s = 6 + v, h = 5 + v;
            Cells c(s, h + 1, s);
            c.Box(0, h, 0, s, h + 1, s);
            for (int x : {0, s - 1})
                for (int z : {0, s - 1}) c.Box(x, 0, z, x + 1, h, z + 1);
            c.Box(1, 1, 0, s - 1, 2, 1);
            c.Box(1, 1, s - 1, s - 1, 2, s);
            return c;
        }
        case 1: {  // bench: a long top, legs set in, a stretcher along it
            const int l = 12 + 2 * v, w = 4, h = 5;
            Cells c(l, h + 1, w);
            c.Box(0, h, 0, l, h + 1, w);
            for (int x : {1, l - 2})
                for (int z : {0, w - 1}) c.Box(x, 0, z, x + 1, h, z + 1);
            c.Box(1, 1, 1, l - 1, 2, w - 1);
            return c;
        }
        case 2: {  // table: a top over four legs joined by aprons
            const int l = 10 + v, w = 8, h = 7;
            Cells c(l, h + 1, w);
            c.Box(0, h, 0, l, h + 1, w);
            for (int x : {1, l - 2})
                for (int z : {1, w - 2}) c.Box(x, 0, z, x + 1, h, z + 1);
            c.Box(1, h - 1, 1, l - 1, h, 2);
            c.Box(1, h - 1, w - 2, l - 1, h, w - 1);
            c.Box(1, h - 1, 1, 2, h, w - 1);
            c.Box(l - 2, h - 1, 1, l - 1, h, w - 1);
            return c;
        }
        case 3: {  // chair: a seat, its back legs running up into a railed back (on the far side)
            const int s = 6, h = 5, back = 11 + v;
            Cells c(s, back, s);
            c.Box(0, h, 0, s, h + 1, s);
            for (int x : {0, s - 1})
                for (int z : {0, s - 1}) c.Box(x, 0, z, x + 1, z == 0 ? back : h, z + 1);
            c.Box(1, back - 1, 0, s - 1, back, 1);
            c.Box(1, h + 3, 0, s - 1, h + 4, 1);
            c.Box(1, 1, s - 1, s - 1, 2, s);
            return c;
        }
        case 4: {  // cabinet: a box open to the front with a shelf inside
            const int w = 8 + v, h = 10, d = 5;
            Cells c(w, h, d);
            c.Box(0, 0, 0, w, h, d);
            c.Box(1, 1, 1, w - 1, h - 1, d, 0);
            c.Box(1, h / 2, 1, w - 1, h / 2 + 1, d);
            return c;
        }
        default: {  // bookcase: two sides, a back and four shelves
            const int w = 8 + v, h = 12, d = 4;
            Cells c(w, h, d);
            c.Box(0, 0, 0, 1, h, d);
            c.Box(w - 1, 0, 0, w, h, d);
            c.Box(1, 0, 0, w - 1, h, 1);
            for (int y : {0, 4, 8, h - 1}) c.Box(1, y, 0, w - 1, y + 1, d);
            return c;
        }
    }
}

// The chapter's picture: the piece on a round paper card with a wooden rim.
Canvas ChapterIcon(int chapter, int dlc) {
    Canvas icon(kIcon, kIcon);
    const Window w = Window::Whole(icon);
    const vec2 c(kIcon / 2.f);
    Disc(icon, w, c, kIcon / 2.f - 6, {0.47f, 0.31f, 0.18f, 1});
    Disc(icon, w, c, kIcon / 2.f - 18, {0.96f, 0.91f, 0.80f, 1});
    Disc(icon, w, c, kIcon / 2.f - 28, {0.86f, 0.78f, 0.62f, 1}, kIcon / 2.f - 31);
    DrawCells(icon, w, Piece(chapter, dlc), WoodLook(chapter), 76);
    return icon;
}

Canvas Greyed(const Canvas& from) {
    Canvas out(from.width(), from.height());
    for (int y = 0; y < from.height(); ++y)
        for (int x = 0; x < from.width(); ++x) {
            const Rgba& p = from.at(x, y);
            const float grey = (0.30f * p.r + 0.59f * p.g + 0.11f * p.b) * 0.5f + 0.04f;
            out.at(x, y) = {grey, grey, grey * 1.03f, p.a};
        }
    return out;
}

// A third the side: each pixel the average of a 3 × 3 block, colours weighted by their alpha.
Canvas Small(const Canvas& from) {
    Canvas out(from.width() / 3, from.height() / 3);
    for (int y = 0; y < out.height(); ++y)
        for (int x = 0; x < out.width(); ++x) {
            Rgba sum;
            for (int dy = 0; dy < 3; ++dy)
                for (int dx = 0; dx < 3; ++dx) {
                    const Rgba& p = from.at(3 * x + dx, 3 * y + dy);
                    sum.r += p.r * p.a, sum.g += p.g * p.a, sum.b += p.b * p.a, sum.a += p.a;
                }
            out.at(x, y) = sum.a > 0 ? Rgba{sum.r / sum.a, sum.g / sum.a, sum.b / sum.a, sum.a / 9} : Rgba{};
        }
    return out;
}

bool WriteTitleIcons(const ContentSetTables& set, const std::filesystem::path& root, BundleListing& listing) {
    const int count = static_cast<int>(set.chapters.size());
    if (count == 0) return true;
    // A chapter's three forms side by side; blocks of them in rows, near square overall.
    constexpr int kBlock = 2 * kIcon + kSmall;
    const int perRow = std::max(1, static_cast<int>(std::ceil(std::sqrt(count / 2.0))));
    const int rows = (count + perRow - 1) / perRow;
    Picture8 atlas(perRow * kBlock, rows * kIcon);
    Json sprites = Json::array();
    auto add = [&](const std::string& name, int ox, int oy, int side) {
        sprites.push_back({{"name", name}, {"rect", {ox, atlas.height() - oy - side, side, side}}});
    };
    for (int i = 0; i < count; ++i) {
        const int n = i + 1;
        const int ox = (i % perRow) * kBlock, oy = (i / perRow) * kIcon;
        const Canvas icon = ChapterIcon(n, set.dlc);
        atlas.Put(ox, oy, icon);
        atlas.Put(ox + kIcon, oy, Greyed(icon));
        atlas.Put(ox + 2 * kIcon, oy + kIcon - kSmall, Small(icon));
        add(std::to_string(n), ox, oy, kIcon);
        add(std::to_string(n) + "l", ox + kIcon, oy, kIcon);
        add(std::to_string(n) + "_1", ox + 2 * kIcon, oy + kIcon - kSmall, kSmall);
    }
    const std::string file = "atlases/TitleIcon.png";
    if (!atlas.WritePng(root / set.bundle / file)) return false;
    listing.Add("TitleIcon", "Atlas", file, {{"sprites", sprites}, {"ppu", 100}});
    return true;
}

// The trail from its start (t = 0) to its end (t = 1), in the template's units from its centre
// (y up): from the left, under the piece, up to the right.
vec2 Trail(float t) {
    const float angle = glm::radians(165.f + 210.f * t);
    return vec2(std::cos(angle) * 390.f, 40.f + std::sin(angle) * 380.f);
}

// Where entry j of `count` sits: evenly along the trail.
vec2 StationAt(int j, int count) { return Trail(count <= 1 ? 0.5f : static_cast<float>(j) / static_cast<float>(count - 1)); }

vec2 ChartPixel(vec2 unit) { return vec2(unit.x + kMapSide / 2, kMapSide / 2 - unit.y) * (kChart / kMapSide); }

// A small fixed hash for the paper's mottling.
float Noise(int x, int y) {
    unsigned h = static_cast<unsigned>(x) * 374761393u + static_cast<unsigned>(y) * 668265263u;
    h = (h ^ (h >> 13)) * 1274126177u;
    return static_cast<float>((h ^ (h >> 16)) & 0xffff) / 65535.f;
}

// The chart: old paper with a ruled border and a faint grid, a compass mark, and the trail of
// the chapter's stations, dashed between rings.
Canvas Chart(int count) {
    Canvas chart(kChart, kChart);
    const Window w = Window::Whole(chart);
    const Rgba ink{0.42f, 0.28f, 0.16f, 1};
    for (int y = 0; y < kChart; ++y)
        for (int x = 0; x < kChart; ++x) {
            const float edge = std::min({x, y, kChart - 1 - x, kChart - 1 - y}) / 60.f;
            const float shade = 0.97f - 0.05f * Noise(x / 3, y / 3) - 0.08f * std::max(0.f, 1 - edge);
            chart.at(x, y) = {0.95f * shade, 0.88f * shade, 0.73f * shade, 1};
        }
    for (int g = 48; g < kChart; g += 48) {
        Line(chart, w, vec2(g, 24), vec2(g, kChart - 24), 1, {ink.r, ink.g, ink.b, 0.10f});
        Line(chart, w, vec2(24, g), vec2(kChart - 24, g), 1, {ink.r, ink.g, ink.b, 0.10f});
    }
    for (float inset : {18.f, 26.f}) {
        const float a = inset, b = kChart - inset;
        const float width = inset < 20 ? 3.f : 1.5f;
        Line(chart, w, vec2(a, a), vec2(b, a), width, ink);
        Line(chart, w, vec2(b, a), vec2(b, b), width, ink);
        Line(chart, w, vec2(b, b), vec2(a, b), width, ink);
        Line(chart, w, vec2(a, b), vec2(a, a), width, ink);
    }
    // The compass in the upper left corner.
    const vec2 c(92, 92);
    Disc(chart, w, c, 40, {ink.r, ink.g, ink.b, 0.7f}, 37);
    for (int k = 0; k < 4; ++k) {
        const float a = 1.5707963f * k;
        const vec2 d(std::cos(a), std::sin(a)), s(-d.y, d.x);
        FillPolygon(chart, w, {c + d * 34.f, c + s * 7.f, c - s * 7.f}, k == 3 ? Rgba{0.65f, 0.18f, 0.12f, 1} : ink);
    }
    // The trail: dashes along the curve from station to station, and a ring at each.
    const int steps = 240;
    for (int i = 0; i < steps; i += 2) {
        const float t0 = static_cast<float>(i) / steps, t1 = static_cast<float>(i + 1) / steps;
        Line(chart, w, ChartPixel(Trail(t0)), ChartPixel(Trail(t1)), 3, {ink.r, ink.g, ink.b, 0.55f});
    }
    const float ring = kSealSide / 2 * (kChart / kMapSide) + 4;
    for (int j = 0; j < count; ++j) {
        const vec2 p = ChartPixel(StationAt(j, count));
        Disc(chart, w, p, ring, {0.95f, 0.89f, 0.75f, 1});
        Disc(chart, w, p, ring, ink, ring - 2.5f);
    }
    return chart;
}

// The piece alone on a clear ground, with room round it for its halo.
Canvas PiecePicture(int chapter) {
    Canvas piece(kPiece, kPiece);
    DrawCells(piece, Window::Whole(piece), Piece(chapter, 0), WoodLook(chapter), 72);
    return piece;
}

// The halo: the piece's outline grown and softened, white so that the tint colours it.
Canvas Halo(const Canvas& piece) {
    const int n = kPiece;
    std::vector<float> a(static_cast<std::size_t>(n * n)), b(a.size());
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x) a[static_cast<std::size_t>(y * n + x)] = piece.at(x, y).a;
    // Grow by a square of 2r + 1 (one pass a direction), then blur by a box twice.
    auto pass = [n](const std::vector<float>& from, std::vector<float>& to, int r, bool horizontal, bool grow) {
        for (int y = 0; y < n; ++y)
            for (int x = 0; x < n; ++x) {
                float m = 0, sum = 0;
                for (int k = -r; k <= r; ++k) {
                    const int u = horizontal ? x + k : x, v = horizontal ? y : y + k;
                    const float value = u < 0 || v < 0 || u >= n || v >= n ? 0.f : from[static_cast<std::size_t>(v * n + u)];
                    m = std::max(m, value), sum += value;
                }
                to[static_cast<std::size_t>(y * n + x)] = grow ? m : sum / static_cast<float>(2 * r + 1);
            }
    };
    // Wide enough that a compact piece (the cabinet, a solid box) still shows a rim of glow
    // beyond its edges, not a hairline.
    pass(a, b, 16, true, true);
    pass(b, a, 16, false, true);
    for (int round = 0; round < 2; ++round) {
        pass(a, b, 9, true, false);
        pass(b, a, 9, false, false);
    }
    Canvas halo(n, n);
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x) halo.at(x, y) = {1, 1, 1, std::clamp(a[static_cast<std::size_t>(y * n + x)] * 1.4f, 0.f, 1.f)};
    return halo;
}

// A seal stamp: a red disc with a carved frame and a tenon in it.
Canvas Seal() {
    Canvas seal(kSeal, kSeal);
    const Window w = Window::Whole(seal);
    const vec2 c(kSeal / 2.f);
    const Rgba red{0.74f, 0.15f, 0.11f, 1}, carved{0.97f, 0.90f, 0.80f, 1};
    Disc(seal, w, c, 60, red, 55);
    Disc(seal, w, c, 50, red);
    const float s = 26;
    Line(seal, w, c + vec2(-s, -s), c + vec2(s, -s), 5, carved);
    Line(seal, w, c + vec2(s, -s), c + vec2(s, s), 5, carved);
    Line(seal, w, c + vec2(s, s), c + vec2(-s, s), 5, carved);
    Line(seal, w, c + vec2(-s, s), c + vec2(-s, -s), 5, carved);
    FillPolygon(seal, w, {c + vec2(-8, -s), c + vec2(8, -s), c + vec2(8, 10), c + vec2(-8, 10)}, carved);
    FillPolygon(seal, w, {c + vec2(-s, 10), c + vec2(s, 10), c + vec2(s, 15), c + vec2(-s, 15)}, carved);
    return seal;
}

Json Rect(vec2 size, vec2 at) {
    return {{"anchorMin", {0.5, 0.5}}, {"anchorMax", {0.5, 0.5}}, {"sizeDelta", {size.x, size.y}},
            {"anchoredPosition", {at.x, at.y}}, {"pivot", {0.5, 0.5}}};
}

Json Node(const std::string& name, vec2 size, vec2 at, Json components, Json children = Json::array(), bool active = true) {
    Json node = {{"name", name}, {"active", active}, {"layer", "UI"}, {"rect", Rect(size, at)}};
    node["components"] = std::move(components);
    node["children"] = std::move(children);
    return node;
}

Json ImageOf(const std::string& sprite, bool raycast) {
    return {{"type", "Image"}, {"props", {{"sprite", sprite}, {"raycastTarget", raycast}}}};
}

Json MapTemplate(const std::string& bundle, int chapter, int count, const std::string& glowMaterial) {
    const std::string maps = bundle + ":maps/Map" + std::to_string(chapter);
    Json outlineImage = ImageOf(maps + "_glow", false);
    outlineImage["props"]["material"] = glowMaterial;
    Json outline = Node("outline", vec2(kPieceSide), vec2(0), {outlineImage, {{"type", "ImagePropetyMask"}, {"props", {{"_Tintcolor", "#FFD98AFF"}}}}});
    Json seals = Json::array();
    for (int j = 0; j < count; ++j) {
        Json explain = Node("explain", vec2(220, 56), vec2(0, -kSealSide / 2 - 26),
                            {{{"type", "Text"},
                              {"props", {{"text", ""}, {"fontSize", 26}, {"alignment", 4}, {"color", "#6B2A1A"}, {"raycastTarget", false}}}}});
        seals.push_back(Node(std::to_string(j), vec2(kSealSide), StationAt(j, count), {ImageOf(bundle + ":maps/seal", false)}, {explain}));
    }
    Json children = Json::array();
    children.push_back(Node("Picture", vec2(kMapSide), vec2(0), {ImageOf(maps + "_chart", false)}));
    children.push_back(Node("Glow", vec2(kPieceSide), kPieceAt, Json::array(), {outline}, false));
    // It takes presses: the map makes it the chapter-complete entry's button.
    children.push_back(Node("MainView", vec2(kPieceSide), kPieceAt, {ImageOf(maps + "_piece", true)}));
    children.push_back(Node("Seals", vec2(kMapSide), vec2(0), Json::array(), seals));
    return Node("Map" + std::to_string(chapter), vec2(kMapSide), vec2(0), Json::array(), children);
}

bool WriteMaps(const ContentSetTables& set, const std::filesystem::path& root, BundleListing& listing) {
    const std::filesystem::path dir = root / set.bundle;
    if (!Seal().WritePng(dir / "maps/seal.png")) return false;
    listing.Add("maps/seal", "Sprite", "maps/seal.png", {{"ppu", 100}});
    const std::string material = "materials/MapGlow";
    // A UI material whose tint the map's glow fades; the effect pushes it each frame.
    if (!WriteJsonFile(dir / (material + ".json"),
                       {{"name", "MapGlow"}, {"shader", "UI"}, {"colors", {{"_Color", {1, 1, 1, 1}}, {"_Tintcolor", {1.0, 0.85, 0.54, 1.0}}}}}, 2))
        return false;
    listing.Add(material, "Material", material + ".json");
    for (std::size_t i = 0; i < set.chapters.size(); ++i) {
        const int n = static_cast<int>(i) + 1;
        const int count = static_cast<int>(set.chapters[i].size());
        const std::string name = "maps/Map" + std::to_string(n);
        const Canvas piece = PiecePicture(n);
        if (!Chart(count).WritePng(dir / (name + "_chart.png"), false) || !piece.WritePng(dir / (name + "_piece.png")) ||
            !Halo(piece).WritePng(dir / (name + "_glow.png")))
            return false;
        for (const char* part : {"_chart", "_piece", "_glow"}) listing.Add(name + part, "Sprite", name + part + ".png", {{"ppu", 100}});
        const std::string file = "templates/Map" + std::to_string(n) + ".json";
        if (!WriteJsonFile(dir / file, MapTemplate(set.bundle, n, count, set.bundle + ":" + material), 2)) return false;
        listing.Add("Map" + std::to_string(n), "Template", file);
    }
    return true;
}

}  // namespace

bool GenerateChapterPictures(const ContentSetTables& set, const std::filesystem::path& root, BundleListing& listing) {
    if (!WriteTitleIcons(set, root, listing)) return false;
    return set.dlc != 0 || WriteMaps(set, root, listing);
}

}  // namespace assetgen
