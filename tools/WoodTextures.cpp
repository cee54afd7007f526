// Procedural wood: for each species a base colour, a tangent-space normal map and a roughness
// map, all tiling seamlessly (the carved cells sample small windows of them).
//
// The pattern is a plank cut along the trunk: growth rings run along v as bands across u, bent by
// low-frequency noise; a fine fibre noise stretched along v gives the grain; late wood (the dark
// edge of each ring) is harder and smoother, so it reads darker, slightly raised and glossier.
#include <algorithm>
#include <array>
#include <cmath>
#include <string>

#include <stb_perlin.h>

#include "Canvas.h"
#include "Generators.h"

namespace assetgen {

namespace {

constexpr int kSize = 256;

struct Species {
    const char* name;
    Rgba early;   // the light, soft part of a ring
    Rgba late;    // the dark, dense edge of a ring
    int rings;    // across one tile (whole, so the tile wraps)
    float bend;   // how far the rings wander
    float grain;  // strength of the fibre noise
    float roughness;
    int seed;
};

// Indexed as the levels name their wood (the material index): "<index>_basecolor" and so on.
// The order is a design choice of this table; tools/README.md lists it.
constexpr std::array<Species, 9> kSpecies{{
    {"oak", {0.76f, 0.60f, 0.42f, 1}, {0.55f, 0.39f, 0.24f, 1}, 7, 0.10f, 0.35f, 0.62f, 11},
    {"walnut", {0.45f, 0.31f, 0.21f, 1}, {0.26f, 0.17f, 0.11f, 1}, 9, 0.14f, 0.30f, 0.55f, 23},
    {"pine", {0.90f, 0.78f, 0.56f, 1}, {0.74f, 0.55f, 0.32f, 1}, 5, 0.08f, 0.20f, 0.70f, 37},
    {"rosewood", {0.55f, 0.26f, 0.18f, 1}, {0.33f, 0.13f, 0.09f, 1}, 11, 0.18f, 0.40f, 0.45f, 41},
    {"maple", {0.93f, 0.84f, 0.68f, 1}, {0.82f, 0.70f, 0.52f, 1}, 6, 0.06f, 0.15f, 0.58f, 53},
    {"ebony", {0.20f, 0.16f, 0.14f, 1}, {0.09f, 0.07f, 0.06f, 1}, 13, 0.12f, 0.25f, 0.35f, 67},
    {"cherry", {0.72f, 0.42f, 0.28f, 1}, {0.53f, 0.27f, 0.16f, 1}, 8, 0.11f, 0.25f, 0.50f, 71},
    {"ash", {0.86f, 0.80f, 0.68f, 1}, {0.66f, 0.58f, 0.46f, 1}, 6, 0.09f, 0.30f, 0.66f, 83},
    {"teak", {0.68f, 0.50f, 0.28f, 1}, {0.50f, 0.34f, 0.17f, 1}, 8, 0.13f, 0.35f, 0.52f, 97},
}};

// Tiling fractal noise over the unit square: every octave's frequency is a power of two, and
// the noise wraps at exactly that many cells.
float TiledFbm(float u, float v, int baseU, int baseV, int octaves, int seed) {
    float sum = 0, amplitude = 1, norm = 0;
    int fu = baseU, fv = baseV;
    for (int o = 0; o < octaves && fu <= 256 && fv <= 256; ++o) {
        sum += amplitude * stb_perlin_noise3_seed(u * fu, v * fv, seed * 0.37f, fu, fv, 0, seed + o);
        norm += amplitude;
        amplitude *= 0.5f;
        fu *= 2;
        fv *= 2;
    }
    return sum / norm;
}

Rgba Lerp(const Rgba& a, const Rgba& b, float t) {
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, 1};
}

}  // namespace

bool GenerateWoodTextures(const std::filesystem::path& bundleDir, BundleListing& listing) {
    for (std::size_t index = 0; index < kSpecies.size(); ++index) {
        const Species& s = kSpecies[index];
        // "Lateness" 0..1 across each ring and the fibre noise, per pixel; the maps follow from them.
        std::vector<float> late(kSize * kSize), fibre(kSize * kSize);
        for (int y = 0; y < kSize; ++y)
            for (int x = 0; x < kSize; ++x) {
                const float u = (x + 0.5f) / kSize, v = (y + 0.5f) / kSize;
                const float wander = TiledFbm(u, v, 2, 1, 4, s.seed);
                float ring = (u + s.bend * wander) * s.rings;
                ring -= std::floor(ring);
                // Early wood grows wide and pale; the ring darkens sharply toward its end.
                const float l = std::pow(ring, 3.f);
                const float f = TiledFbm(u, v, 64, 4, 3, s.seed + 100);
                late[y * kSize + x] = std::clamp(l, 0.f, 1.f);
                fibre[y * kSize + x] = f;
            }
        auto at = [&](const std::vector<float>& m, int x, int y) {
            return m[((y + kSize) % kSize) * kSize + (x + kSize) % kSize];
        };

        Canvas color(kSize, kSize), normal(kSize, kSize), rough(kSize, kSize);
        for (int y = 0; y < kSize; ++y)
            for (int x = 0; x < kSize; ++x) {
                const float l = at(late, x, y), f = at(fibre, x, y);
                Rgba c = Lerp(s.early, s.late, std::clamp(l * 0.85f + f * s.grain * 2.f, 0.f, 1.f));
                const float shade = 1 + f * 0.15f;
                color.at(x, y) = {c.r * shade, c.g * shade, c.b * shade, 1};

                // Height: late wood stands a little proud, fibres add fine relief.
                auto height = [&](int px, int py) { return at(late, px, py) * 0.6f + at(fibre, px, py) * 0.4f; };
                const float dx = (height(x + 1, y) - height(x - 1, y)) * 2.f;
                const float dy = (height(x, y + 1) - height(x, y - 1)) * 2.f;
                const float len = std::sqrt(dx * dx + dy * dy + 1);
                // Rows run downward in the file, while the map's green axis points up the texture.
                normal.at(x, y) = {(-dx / len) * 0.5f + 0.5f, (dy / len) * 0.5f + 0.5f, (1 / len) * 0.5f + 0.5f, 1};

                const float r = std::clamp(s.roughness - l * 0.15f + f * 0.05f, 0.f, 1.f);
                rough.at(x, y) = {r, r, r, 1};
            }

        const std::string stem = std::string("textures/wood/") + s.name;
        const std::string key = std::to_string(index);
        struct Map {
            const Canvas& canvas;
            const char* suffix;
        };
        for (const Map& m : {Map{color, "basecolor"}, Map{normal, "normal"}, Map{rough, "roughness"}}) {
            const std::string file = stem + "_" + m.suffix + ".png";
            if (!m.canvas.WritePng(bundleDir / file, false)) return false;
            listing.Add(key + "_" + m.suffix, "Texture2D", file);
        }
    }
    return true;
}

}  // namespace assetgen
