// The pictures of the official levels, all in one atlas "SubIcon" of the content set's bundle,
// five a level, each drawn from the finished part (the committed level record's block size and
// first plan, <assets root>/<bundle>/levelconfig/<level>.json: the cells the plan keeps, seen from
// above at an angle):
//   "s<level>"   the part in wood, for the level's cell on its chapter map;
//   "s<level>a"  the same, warmer and marked with a gold star, once the level holds a star;
//   "s<level>s"  the same greyed and darkened, while the level is locked;
//   "s<level>b"  the blueprint of the carving page: white lines on blueprint blue;
//   "s<level>_c" the paper cover that hides the blueprint until it is bought.
#include <algorithm>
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

constexpr int kSide = 256;  // each sprite is square
constexpr int kPerLevel = 5;

const Rgba kPaper{0.13f, 0.30f, 0.55f, 1};
const Rgba kGrid{0.22f, 0.40f, 0.66f, 1};
const Rgba kInk{0.94f, 0.97f, 1, 1};

bool ReadBlock(const std::filesystem::path& file, Cells& block) {
    const Json record = ReadJsonFile(file);
    // Looked up without operator[]: on a const value it must not be asked for a missing key.
    const Json* size = nullptr;
    if (auto config = record.is_object() ? record.find("Config") : record.end(); config != record.end() && config->is_object())
        if (auto found = config->find("Subsection"); found != config->end()) size = &*found;
    if (!size || !size->is_array() || size->size() != 3 || !record.contains("WinDetail") || !record["WinDetail"].is_array() ||
        record["WinDetail"].empty() || !record["WinDetail"][0].is_object())
        return false;
    for (const Json& n : *size)
        if (!n.is_number_integer() || n.get<int>() < 1 || n.get<int>() > 16) return false;
    block = Cells((*size)[0].get<int>(), (*size)[1].get<int>(), (*size)[2].get<int>());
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

void DrawBlueprint(Canvas& canvas, const Window& w, const Cells& b) {
    Fill(canvas, w, kPaper);
    for (int g = 16; g < kSide; g += 16) {
        Line(canvas, w, vec2(g, 0), vec2(g, kSide), 1, kGrid);
        Line(canvas, w, vec2(0, g), vec2(kSide, g), 1, kGrid);
    }
    DrawCells(canvas, w, b, {{0.55f, 0.72f, 0.92f, 1}, {0.30f, 0.50f, 0.78f, 1}, {0.40f, 0.60f, 0.86f, 1}, kInk}, 24);
}

// The part in wood on a clear ground.
void DrawPart(Canvas& canvas, const Window& w, const Cells& b) {
    Fill(canvas, w, Rgba{});
    DrawCells(canvas, w, b, {{0.91f, 0.76f, 0.54f, 1}, {0.66f, 0.47f, 0.29f, 1}, {0.79f, 0.60f, 0.39f, 1}, {0.36f, 0.23f, 0.12f, 1}}, 20);
}

// A five-pointed star as the convex pieces it is made of: a triangle a point and the pentagon
// between them.
void Star(Canvas& canvas, const Window& w, vec2 c, float outer, const Rgba& colour) {
    const float inner = outer * 0.40f;
    std::vector<vec2> pentagon;
    for (int i = 0; i < 5; ++i) {
        const float tip = -1.5707963f + 1.2566371f * i, side = tip + 0.6283185f;
        const vec2 a = c + inner * vec2(std::cos(tip - 0.6283185f), std::sin(tip - 0.6283185f));
        const vec2 b = c + inner * vec2(std::cos(side), std::sin(side));
        FillPolygon(canvas, w, {a, c + outer * vec2(std::cos(tip), std::sin(tip)), b}, colour);
        pentagon.push_back(b);
    }
    FillPolygon(canvas, w, pentagon, colour);
}

// The starred form: the part's colours warmed, a gold star in its upper right corner.
Canvas Warm(const Canvas& part) {
    Canvas out(kSide, kSide);
    for (int y = 0; y < kSide; ++y)
        for (int x = 0; x < kSide; ++x) {
            const Rgba p = part.at(x, y);
            out.at(x, y) = {std::min(1.f, p.r * 1.05f + 0.04f), p.g * 0.97f, p.b * 0.78f, p.a};
        }
    const Window w = Window::Whole(out);
    Disc(out, w, vec2(kSide - 40, 40), 31, {0.45f, 0.28f, 0.08f, 0.9f});
    Star(out, w, vec2(kSide - 40, 41), 27, {1.f, 0.80f, 0.22f, 1});
    return out;
}

// The locked form: grey, darkened.
Canvas Grey(const Canvas& part) {
    Canvas out(kSide, kSide);
    for (int y = 0; y < kSide; ++y)
        for (int x = 0; x < kSide; ++x) {
            const Rgba p = part.at(x, y);
            const float grey = (0.30f * p.r + 0.59f * p.g + 0.11f * p.b) * 0.55f + 0.05f;
            out.at(x, y) = {grey, grey, grey * 1.02f, p.a};
        }
    return out;
}

// Folded paper with a padlock.
void DrawCover(Canvas& canvas, const Window& w) {
    const Rgba paper{0.86f, 0.80f, 0.68f, 1}, fold{0.76f, 0.69f, 0.56f, 1}, metal{0.42f, 0.36f, 0.30f, 1};
    Fill(canvas, w, paper);
    FillPolygon(canvas, w, {vec2(kSide - 64, 0), vec2(kSide, 0), vec2(kSide, 64)}, fold);
    const vec2 c(kSide / 2.f, kSide / 2.f + 16);
    FillPolygon(canvas, w, {c + vec2(-44, -8), c + vec2(44, -8), c + vec2(44, 56), c + vec2(-44, 56)}, metal);
    for (int i = 0; i < 24; ++i) {
        const float a0 = 3.14159265f * i / 24, a1 = 3.14159265f * (i + 1) / 24;
        Line(canvas, w, c + vec2(std::cos(a0) * 30, -8 - std::sin(a0) * 40), c + vec2(std::cos(a1) * 30, -8 - std::sin(a1) * 40),
             10, metal);
    }
    FillPolygon(canvas, w, {c + vec2(-6, 14), c + vec2(6, 14), c + vec2(6, 38), c + vec2(-6, 38)}, paper);
}

}  // namespace

bool GenerateBlueprints(const ContentSetTables& set, const std::filesystem::path& recordsRoot,
                        const std::filesystem::path& root, BundleListing& listing) {
    if (set.levels.empty()) return true;
    const int count = static_cast<int>(set.levels.size()) * kPerLevel;
    // Near square, so that a set of many levels stays within a texture's largest side.
    const int columns = static_cast<int>(std::ceil(std::sqrt(static_cast<double>(count))));
    const int rows = (count + columns - 1) / columns;
    // Drawn a sprite at a time and kept at 8 bits: a set of many levels makes a large atlas.
    Picture8 atlas(columns * kSide, rows * kSide);
    Json sprites = Json::array();
    static const char* const kSuffixes[kPerLevel] = {"", "a", "s", "b", "_c"};
    for (std::size_t l = 0; l < set.levels.size(); ++l) {
        const int level = set.levels[l];
        Cells block;
        const auto record = recordsRoot / set.bundle / "levelconfig" / (std::to_string(level) + ".json");
        if (!ReadBlock(record, block)) {
            std::fprintf(stderr, "joinery_assetgen: %s: no block size or plan to draw\n", record.string().c_str());
            return false;
        }
        Canvas part(kSide, kSide), blueprint(kSide, kSide), cover(kSide, kSide);
        DrawPart(part, Window::Whole(part), block);
        DrawBlueprint(blueprint, Window::Whole(blueprint), block);
        DrawCover(cover, Window::Whole(cover));
        const Canvas forms[kPerLevel] = {part, Warm(part), Grey(part), blueprint, cover};
        for (int kind = 0; kind < kPerLevel; ++kind) {
            const int i = static_cast<int>(l) * kPerLevel + kind;
            const int x = (i % columns) * kSide, y = (i / columns) * kSide;
            atlas.Put(x, y, forms[kind]);
            // Sprite rectangles count from the picture's bottom row.
            sprites.push_back({{"name", "s" + std::to_string(level) + kSuffixes[kind]}, {"rect", {x, atlas.height() - y - kSide, kSide, kSide}}});
        }
    }
    const std::string file = "atlases/SubIcon.png";
    if (!atlas.WritePng(root / set.bundle / file)) return false;
    // 40 pixels a unit: a blueprint shows 640 units wide on the 1080-wide reference canvas.
    listing.Add("SubIcon", "Atlas", file, {{"sprites", sprites}, {"ppu", 40}});
    return true;
}

}  // namespace assetgen
