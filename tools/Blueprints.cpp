// The blueprints of the official levels: for each level of a recipe, a drawing of the finished
// part ("s<level>b", white lines on blueprint blue: the cells its first plan keeps, seen from
// above at an angle) and the paper cover that hides it until it is bought ("s<level>_c"), all in
// one atlas "SubIcon" of the recipe's bundle. The drawing is read from the committed level record
// (<assets root>/<bundle>/levelconfig/<level>.json): its block size and its first plan's names.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "Canvas.h"
#include "Generators.h"

namespace assetgen {

namespace {

using Json = nlohmann::ordered_json;
using glm::vec2;

constexpr int kSide = 256;     // each sprite is square
constexpr int kColumns = 4;    // sprites per row of the atlas
constexpr int kSamples = 3;    // per axis, for the edges' anti-aliasing

const Rgba kPaper{0.13f, 0.30f, 0.55f, 1};
const Rgba kGrid{0.22f, 0.40f, 0.66f, 1};
const Rgba kInk{0.94f, 0.97f, 1, 1};

// Fraction of the pixel's samples inside the convex polygon (either winding).
float Coverage(int px, int py, const std::vector<vec2>& poly) {
    int inside = 0;
    for (int sy = 0; sy < kSamples; ++sy)
        for (int sx = 0; sx < kSamples; ++sx) {
            const vec2 p(px + (sx + 0.5f) / kSamples, py + (sy + 0.5f) / kSamples);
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

void FillPolygon(Canvas& canvas, int ox, int oy, const std::vector<vec2>& poly, const Rgba& color) {
    vec2 lo(1e9f), hi(-1e9f);
    for (const vec2& p : poly) lo = glm::min(lo, p), hi = glm::max(hi, p);
    for (int y = std::max(0, static_cast<int>(lo.y)); y < std::min(kSide, static_cast<int>(hi.y) + 1); ++y)
        for (int x = std::max(0, static_cast<int>(lo.x)); x < std::min(kSide, static_cast<int>(hi.x) + 1); ++x)
            if (const float c = Coverage(x, y, poly); c > 0) canvas.at(ox + x, oy + y) = Over(canvas.at(ox + x, oy + y), color, c);
}

// A line of the given width as a thin quad.
void Line(Canvas& canvas, int ox, int oy, vec2 a, vec2 b, float width, const Rgba& color) {
    const vec2 d = b - a;
    const float length = glm::length(d);
    if (length < 1e-3f) return;
    const vec2 n = vec2(-d.y, d.x) / length * (width / 2);
    FillPolygon(canvas, ox, oy, {a + n, b + n, b - n, a - n}, color);
}

struct Block {
    int nx = 0, ny = 0, nz = 0;
    // Per cell (x fastest, then y, then z): 0 removed, 1 cut (a piece of it stays), 2 whole.
    std::vector<int> kept;
    int At(int x, int y, int z) const {
        if (x < 0 || y < 0 || z < 0 || x >= nx || y >= ny || z >= nz) return 0;
        return kept[static_cast<std::size_t>(x + nx * (y + ny * z))];
    }
};

bool ReadBlock(const std::filesystem::path& file, Block& block) {
    std::ifstream in(file);
    const Json record = Json::parse(in, nullptr, false);
    const Json* size = record.is_object() && record.contains("Config") ? &record["Config"]["Subsection"] : nullptr;
    if (!size || !size->is_array() || size->size() != 3 || !record.contains("WinDetail") || record["WinDetail"].empty()) return false;
    block.nx = (*size)[0].get<int>(), block.ny = (*size)[1].get<int>(), block.nz = (*size)[2].get<int>();
    block.kept.assign(static_cast<std::size_t>(block.nx * block.ny * block.nz), 0);
    for (const Json& name : record["WinDetail"][0].value("ObjIndex", Json::array())) {
        if (!name.is_string()) continue;
        const std::string text = name.get<std::string>();
        const int number = std::atoi(text.c_str());
        if (number < 1 || number > static_cast<int>(block.kept.size())) continue;
        int& k = block.kept[static_cast<std::size_t>(number - 1)];
        k = std::max(k, text.find('_') == std::string::npos ? 2 : 1);
    }
    return true;
}

// The block seen from above at an angle: x to the right and down, z to the left and down, y up.
void DrawBlueprint(Canvas& canvas, int ox, int oy, const Block& b) {
    for (int y = 0; y < kSide; ++y)
        for (int x = 0; x < kSide; ++x) canvas.at(ox + x, oy + y) = kPaper;
    for (int g = 16; g < kSide; g += 16) {
        Line(canvas, ox, oy, vec2(g, 0), vec2(g, kSide), 1, kGrid);
        Line(canvas, ox, oy, vec2(0, g), vec2(kSide, g), 1, kGrid);
    }
    // Fit the projected box of the whole block into the picture with a margin.
    auto flat = [](float x, float y, float z) { return vec2((x - z) * 0.87f, (x + z) * 0.5f - y); };
    vec2 lo(1e9f), hi(-1e9f);
    for (int c = 0; c < 8; ++c) {
        const vec2 p = flat(c & 1 ? static_cast<float>(b.nx) : 0.f, c & 2 ? static_cast<float>(b.ny) : 0.f,
                            c & 4 ? static_cast<float>(b.nz) : 0.f);
        lo = glm::min(lo, p), hi = glm::max(hi, p);
    }
    const float unit = (kSide - 48) / std::max(hi.x - lo.x, hi.y - lo.y);
    const vec2 origin = vec2(kSide / 2.f) - (lo + hi) / 2.f * unit;
    auto project = [&](float x, float y, float z) { return origin + flat(x, y, z) * unit; };
    const Rgba top{0.55f, 0.72f, 0.92f, 1}, left{0.30f, 0.50f, 0.78f, 1}, right{0.40f, 0.60f, 0.86f, 1};
    // Back to front: far cells first, lower cells first.
    for (int z = 0; z < b.nz; ++z)
        for (int x = 0; x < b.nx; ++x)
            for (int y = 0; y < b.ny; ++y) {
                const int k = b.At(x, y, z);
                if (!k) continue;
                const float alpha = k == 2 ? 1.f : 0.55f;
                const float fx = static_cast<float>(x), fy = static_cast<float>(y), fz = static_cast<float>(z);
                if (!b.At(x, y + 1, z)) {
                    const std::vector<vec2> face = {project(fx, fy + 1, fz), project(fx + 1, fy + 1, fz),
                                                    project(fx + 1, fy + 1, fz + 1), project(fx, fy + 1, fz + 1)};
                    FillPolygon(canvas, ox, oy, face, {top.r, top.g, top.b, alpha});
                    for (std::size_t i = 0; i < face.size(); ++i) Line(canvas, ox, oy, face[i], face[(i + 1) % face.size()], 1.5f, kInk);
                }
                if (!b.At(x, y, z + 1)) {
                    const std::vector<vec2> face = {project(fx, fy, fz + 1), project(fx + 1, fy, fz + 1),
                                                    project(fx + 1, fy + 1, fz + 1), project(fx, fy + 1, fz + 1)};
                    FillPolygon(canvas, ox, oy, face, {left.r, left.g, left.b, alpha});
                    for (std::size_t i = 0; i < face.size(); ++i) Line(canvas, ox, oy, face[i], face[(i + 1) % face.size()], 1.5f, kInk);
                }
                if (!b.At(x + 1, y, z)) {
                    const std::vector<vec2> face = {project(fx + 1, fy, fz), project(fx + 1, fy, fz + 1),
                                                    project(fx + 1, fy + 1, fz + 1), project(fx + 1, fy + 1, fz)};
                    FillPolygon(canvas, ox, oy, face, {right.r, right.g, right.b, alpha});
                    for (std::size_t i = 0; i < face.size(); ++i) Line(canvas, ox, oy, face[i], face[(i + 1) % face.size()], 1.5f, kInk);
                }
            }
}

// Folded paper with a padlock.
void DrawCover(Canvas& canvas, int ox, int oy) {
    const Rgba paper{0.86f, 0.80f, 0.68f, 1}, fold{0.76f, 0.69f, 0.56f, 1}, metal{0.42f, 0.36f, 0.30f, 1};
    for (int y = 0; y < kSide; ++y)
        for (int x = 0; x < kSide; ++x) canvas.at(ox + x, oy + y) = paper;
    FillPolygon(canvas, ox, oy, {vec2(kSide - 64, 0), vec2(kSide, 0), vec2(kSide, 64)}, fold);
    const vec2 c(kSide / 2.f, kSide / 2.f + 16);
    FillPolygon(canvas, ox, oy, {c + vec2(-44, -8), c + vec2(44, -8), c + vec2(44, 56), c + vec2(-44, 56)}, metal);
    for (int i = 0; i < 24; ++i) {
        const float a0 = 3.14159265f * i / 24, a1 = 3.14159265f * (i + 1) / 24;
        Line(canvas, ox, oy, c + vec2(std::cos(a0) * 30, -8 - std::sin(a0) * 40), c + vec2(std::cos(a1) * 30, -8 - std::sin(a1) * 40),
             10, metal);
    }
    FillPolygon(canvas, ox, oy, {c + vec2(-6, 14), c + vec2(6, 14), c + vec2(6, 38), c + vec2(-6, 38)}, paper);
}

}  // namespace

bool GenerateBlueprints(const std::filesystem::path& recipeFile, const std::filesystem::path& recordsRoot,
                        const std::filesystem::path& root, BundleListing& listing) {
    std::ifstream in(recipeFile);
    const Json recipe = Json::parse(in, nullptr, false);
    if (recipe.is_discarded() || !recipe.is_object() || !recipe.contains("bundle")) return false;
    const std::string bundle = recipe["bundle"];
    std::vector<int> levels;
    for (const Json& level : recipe.value("levels", Json::array()))
        if (level.is_number_integer()) levels.push_back(level.get<int>());
    if (levels.empty()) return true;
    const int count = static_cast<int>(levels.size()) * 2;
    const int rows = (count + kColumns - 1) / kColumns;
    Canvas atlas(kColumns * kSide, rows * kSide, Rgba{});
    Json sprites = Json::array();
    for (int i = 0; i < count; ++i) {
        const int level = levels[static_cast<std::size_t>(i / 2)];
        const int ox = (i % kColumns) * kSide, oy = (i / kColumns) * kSide;
        if (i % 2 == 0) {
            Block block;
            const auto record = recordsRoot / bundle / "levelconfig" / (std::to_string(level) + ".json");
            if (!ReadBlock(record, block)) {
                std::fprintf(stderr, "joinery_assetgen: %s: no block size or plan to draw\n", record.string().c_str());
                return false;
            }
            DrawBlueprint(atlas, ox, oy, block);
        } else {
            DrawCover(atlas, ox, oy);
        }
        // Sprite rectangles count from the picture's bottom row.
        const int bottom = atlas.height() - oy - kSide;
        sprites.push_back({{"name", "s" + std::to_string(level) + (i % 2 == 0 ? "b" : "_c")}, {"rect", {ox, bottom, kSide, kSide}}});
    }
    const std::string file = "atlases/SubIcon.png";
    if (!atlas.WritePng(root / bundle / file)) return false;
    // 40 pixels a unit: a blueprint shows 640 units wide on the 1080-wide reference canvas.
    listing.Add("SubIcon", "Atlas", file, {{"sprites", sprites}, {"ppu", 40}});
    return true;
}

}  // namespace assetgen
