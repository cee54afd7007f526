// Flat UI pictures at the sizes a 1080 × 1920 reference canvas shows them: a rounded panel and
// button faces (nine-sliced, with their borders in the listing), a circle, and icons built from
// signed-distance primitives, and the chapter wall's name plaques and veil. Neutral shapes are
// white so the UI can tint them; the coin, the filled star, the plaques and the veil carry their
// own colours.
#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "Canvas.h"
#include "Generators.h"

namespace assetgen {

namespace {

using glm::vec2;
// Signed distance in pixels from a pixel centre (x right, y down), negative inside.
using Sdf = std::function<float(vec2)>;

constexpr float kPi = 3.14159265358979f;
const Rgba kWhite{1, 1, 1, 1};

float RoundedBox(vec2 p, vec2 centre, vec2 half, float radius) {
    const vec2 q = glm::abs(p - centre) - half + radius;
    return glm::length(glm::max(q, vec2(0))) + std::min(std::max(q.x, q.y), 0.f) - radius;
}
float Circle(vec2 p, vec2 centre, float radius) { return glm::length(p - centre) - radius; }
float Capsule(vec2 p, vec2 a, vec2 b, float thickness) {
    const vec2 pa = p - a, ba = b - a;
    const float h = std::clamp(glm::dot(pa, ba) / glm::dot(ba, ba), 0.f, 1.f);
    return glm::length(pa - ba * h) - thickness * 0.5f;
}
float Polygon(vec2 p, const std::vector<vec2>& v) {
    float d = glm::dot(p - v[0], p - v[0]);
    bool inside = false;
    for (std::size_t i = 0, j = v.size() - 1; i < v.size(); j = i++) {
        const vec2 e = v[j] - v[i], w = p - v[i];
        const vec2 b = w - e * std::clamp(glm::dot(w, e) / glm::dot(e, e), 0.f, 1.f);
        d = std::min(d, glm::dot(b, b));
        if ((v[i].y > p.y) != (v[j].y > p.y) && p.x < (v[j].x - v[i].x) * (p.y - v[i].y) / (v[j].y - v[i].y) + v[i].x)
            inside = !inside;
    }
    return (inside ? -1.f : 1.f) * std::sqrt(d);
}
std::vector<vec2> Star(vec2 centre, float outer, float inner) {
    std::vector<vec2> v;
    for (int i = 0; i < 10; ++i) {
        const float angle = -kPi / 2 + i * kPi / 5;  // first point straight up
        const float r = i % 2 ? inner : outer;
        v.push_back(centre + vec2(std::cos(angle), std::sin(angle)) * r);
    }
    return v;
}

// Lays the shape on the canvas with a one-pixel anti-aliased edge.
void Fill(Canvas& canvas, const Rgba& color, const Sdf& sdf) {
    for (int y = 0; y < canvas.height(); ++y)
        for (int x = 0; x < canvas.width(); ++x) {
            const float coverage = std::clamp(0.5f - sdf(vec2(x + 0.5f, y + 0.5f)), 0.f, 1.f);
            if (coverage > 0) canvas.at(x, y) = Over(canvas.at(x, y), color, coverage);
        }
}

Rgba Shade(const Rgba& c, float f) { return {c.r * f, c.g * f, c.b * f, c.a}; }

struct Picture {
    std::string name;
    int width, height;
    std::function<void(Canvas&)> draw;
    int border = 0;  // nine-slice border on every side, 0 for none
};

std::vector<Picture> Pictures() {
    const Rgba buttonFace{0.95f, 0.66f, 0.33f, 1};
    const Rgba gold{1.f, 0.80f, 0.22f, 1};
    auto button = [=](bool pressed) {
        return [=](Canvas& c) {
            // A darker lip under the face; pressing sinks the face onto it.
            const float lip = pressed ? 3.f : 10.f;
            const Rgba face = pressed ? Shade(buttonFace, 0.88f) : buttonFace;
            Fill(c, Shade(face, 0.72f), [](vec2 p) { return RoundedBox(p, {64, 64}, {62, 62}, 36); });
            Fill(c, face, [=](vec2 p) { return RoundedBox(p, {64, 64 - lip / 2}, {62, 62 - lip / 2}, 36); });
        };
    };
    // The game's mark: the tenon of a light oak rail sliding into the mortise of a walnut post,
    // on a round wooden seal.
    auto logo = [](Canvas& c) {
        const Rgba seal{0.93f, 0.86f, 0.74f, 1}, ring{0.55f, 0.36f, 0.20f, 1};
        const Rgba walnut{0.42f, 0.27f, 0.16f, 1}, oak{0.86f, 0.68f, 0.42f, 1};
        Fill(c, ring, [](vec2 p) { return Circle(p, {256, 256}, 250); });
        Fill(c, seal, [](vec2 p) { return Circle(p, {256, 256}, 232); });
        // The post with the shaded right face of its grain, and the dark mouth of its mortise.
        Fill(c, walnut, [](vec2 p) { return RoundedBox(p, {300, 256}, {70, 170}, 10); });
        Fill(c, Shade(walnut, 0.78f), [](vec2 p) { return RoundedBox(p, {352, 256}, {18, 170}, 4); });
        Fill(c, Shade(walnut, 0.45f), [](vec2 p) { return RoundedBox(p, {296, 256}, {44, 36}, 3); });
        // The rail and its tenon, half-way in.
        Fill(c, oak, [](vec2 p) {
            return std::min(RoundedBox(p, {150, 256}, {84, 62}, 8), RoundedBox(p, {262, 256}, {44, 30}, 3));
        });
        Fill(c, Shade(oak, 0.84f), [](vec2 p) { return RoundedBox(p, {150, 306}, {84, 12}, 6); });
    };
    // The chapter wall's name plaques, one drawn at random under each chapter's title: a plain
    // plank with two dowels, a rail with a tenon at each end, and a plank whose ends flare like
    // dovetails. Light oak on a darker edge, so a dark title reads on them.
    const Rgba oak{0.90f, 0.76f, 0.54f, 1}, oakEdge{0.62f, 0.44f, 0.27f, 1};
    auto plaque = [=](const std::function<float(vec2)>& shape) {
        return [=](Canvas& c) {
            Fill(c, oakEdge, shape);
            Fill(c, oak, [=](vec2 p) { return shape(p) + 4.f; });
        };
    };
    auto dowels = [=](Canvas& c) {
        for (float x : {28.f, 292.f}) Fill(c, oakEdge, [=](vec2 p) { return Circle(p, {x, 48}, 7); });
    };
    auto styles = std::vector<std::function<void(Canvas&)>>{
        [=](Canvas& c) {
            plaque([](vec2 p) { return RoundedBox(p, {160, 48}, {156, 40}, 18); })(c);
            dowels(c);
        },
        plaque([](vec2 p) {
            return std::min(RoundedBox(p, {160, 48}, {128, 42}, 8), RoundedBox(p, {160, 48}, {156, 20}, 5));
        }),
        plaque([](vec2 p) {
            return Polygon(p, {{4, 10}, {44, 26}, {276, 26}, {316, 10}, {316, 86}, {276, 70}, {44, 70}, {4, 86}});
        }),
    };
    return {
        {"logo", 512, 512, logo},
        {"style_0", 320, 96, styles[0]},
        {"style_1", 320, 96, styles[1]},
        {"style_2", 320, 96, styles[2]},
        // A dark walnut veil over what is not open yet, in a solid rim; it keeps its own colour, so
        // a widget tinted white still shows it.
        {"plank_shade", 128, 128,
         [](Canvas& c) {
             const Rgba walnut{0.20f, 0.13f, 0.08f, 1};
             Fill(c, walnut, [](vec2 p) { return std::abs(RoundedBox(p, {64, 64}, {60, 60}, 30)) - 2.5f; });
             Fill(c, {walnut.r, walnut.g, walnut.b, 0.88f}, [](vec2 p) { return RoundedBox(p, {64, 64}, {58, 58}, 28); });
         },
         40},
        {"panel_rounded", 128, 128,
         [](Canvas& c) { Fill(c, kWhite, [](vec2 p) { return RoundedBox(p, {64, 64}, {62, 62}, 32); }); }, 40},
        {"btn_normal", 128, 128, button(false), 44},
        {"btn_pressed", 128, 128, button(true), 44},
        {"circle", 128, 128, [](Canvas& c) { Fill(c, kWhite, [](vec2 p) { return Circle(p, {64, 64}, 62); }); }},
        {"icon_back", 96, 96,
         [](Canvas& c) {
             Fill(c, kWhite, [](vec2 p) {
                 return std::min({Capsule(p, {26, 48}, {72, 48}, 12), Capsule(p, {26, 48}, {46, 28}, 12),
                                  Capsule(p, {26, 48}, {46, 68}, 12)});
             });
         }},
        {"icon_close", 96, 96,
         [](Canvas& c) {
             Fill(c, kWhite, [](vec2 p) {
                 return std::min(Capsule(p, {28, 28}, {68, 68}, 12), Capsule(p, {68, 28}, {28, 68}, 12));
             });
         }},
        {"icon_star", 96, 96,
         [=](Canvas& c) {
             const auto star = Star({48, 51}, 44, 18);
             Fill(c, gold, [&](vec2 p) { return Polygon(p, star); });
         }},
        {"icon_star_empty", 96, 96,
         [](Canvas& c) {
             const auto star = Star({48, 51}, 41, 17);
             Fill(c, kWhite, [&](vec2 p) { return std::abs(Polygon(p, star)) - 3.f; });
         }},
        {"icon_lock", 96, 96,
         [](Canvas& c) {
             Fill(c, kWhite, [](vec2 p) {
                 const float shackle = std::max(std::abs(Circle(p, {48, 40}, 17)) - 4.f, p.y - 46);
                 const float body = RoundedBox(p, {48, 62}, {28, 21}, 6);
                 const float keyhole = std::min(Circle(p, {48, 58}, 5), RoundedBox(p, {48, 66}, {2.5f, 7}, 1));
                 return std::min(shackle, std::max(body, -keyhole));
             });
         }},
        {"icon_coin", 96, 96,
         [=](Canvas& c) {
             Fill(c, Shade(gold, 0.80f), [](vec2 p) { return Circle(p, {48, 48}, 44); });
             Fill(c, gold, [](vec2 p) { return Circle(p, {48, 46}, 40); });
             Fill(c, Shade(gold, 0.85f), [](vec2 p) { return std::abs(Circle(p, {48, 46}, 30)) - 2.5f; });
             const auto star = Star({48, 47}, 16, 7);
             Fill(c, Shade(gold, 0.85f), [&](vec2 p) { return Polygon(p, star); });
         }},
        {"icon_gear", 96, 96,
         [](Canvas& c) {
             Fill(c, kWhite, [](vec2 p) {
                 const vec2 d = p - vec2(48, 48);
                 const float angle = std::atan2(d.y, d.x);
                 // Eight flat-topped teeth: the outline's radius steps between 32 and 42.
                 const float tooth = std::clamp(std::cos(angle * 8) * 3.f, -1.f, 1.f) * 0.5f + 0.5f;
                 const float outline = glm::length(d) - (32 + 10 * tooth);
                 return std::max(outline, -Circle(p, {48, 48}, 12));
             });
         }},
    };
}

}  // namespace

bool GenerateUiShapes(const std::filesystem::path& bundleDir, BundleListing& listing) {
    for (const Picture& picture : Pictures()) {
        Canvas canvas(picture.width, picture.height);
        picture.draw(canvas);
        const std::string file = "ui/" + picture.name + ".png";
        if (!canvas.WritePng(bundleDir / file)) return false;
        nlohmann::ordered_json extra = {{"ppu", 100}};
        if (picture.border > 0)
            extra["border"] = {picture.border, picture.border, picture.border, picture.border};
        listing.Add("ui/" + picture.name, "Sprite", file, extra);
    }
    return true;
}

}  // namespace assetgen
