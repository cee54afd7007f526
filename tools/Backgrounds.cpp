// The carving pages' backgrounds, one set per time of day, each with one picture per result
// state (0 while carving, 1 won, 2 lost with needed cells removed, 3 lost otherwise): a soft
// vertical gradient that the result page fades in behind the block.
#include <array>
#include <string>

#include "Canvas.h"
#include "Generators.h"

namespace assetgen {

namespace {

constexpr int kSize = 64;

struct Sky {
    const char* name;
    Rgba top, bottom;
};

constexpr std::array<Sky, 3> kSkies{{
    {"day", {0.80f, 0.88f, 0.95f, 1}, {0.96f, 0.92f, 0.84f, 1}},
    {"dusk", {0.55f, 0.42f, 0.55f, 1}, {0.96f, 0.66f, 0.42f, 1}},
    {"night", {0.07f, 0.09f, 0.18f, 1}, {0.20f, 0.22f, 0.32f, 1}},
}};

// The tint each result state lays over the sky.
constexpr std::array<Rgba, 4> kTints{{{0, 0, 0, 0}, {0.95f, 0.80f, 0.35f, 1}, {0.80f, 0.30f, 0.25f, 1}, {0.45f, 0.45f, 0.48f, 1}}};

}  // namespace

bool GenerateBackgrounds(const std::filesystem::path& bundleDir, BundleListing& listing) {
    for (const Sky& sky : kSkies)
        for (std::size_t state = 0; state < kTints.size(); ++state) {
            Canvas canvas(kSize, kSize);
            for (int y = 0; y < kSize; ++y) {
                const float t = static_cast<float>(y) / static_cast<float>(kSize - 1);
                const Rgba base{sky.top.r + (sky.bottom.r - sky.top.r) * t, sky.top.g + (sky.bottom.g - sky.top.g) * t,
                                sky.top.b + (sky.bottom.b - sky.top.b) * t, 1};
                const Rgba pixel = Over(base, kTints[state], kTints[state].a * 0.35f);
                for (int x = 0; x < kSize; ++x) canvas.at(x, y) = pixel;
            }
            const std::string name = std::string("bg/") + sky.name + "_" + std::to_string(state);
            const std::string file = name + ".png";
            if (!canvas.WritePng(bundleDir / file, false)) return false;
            listing.Add(name, "Texture2D", file);
        }
    return true;
}

}  // namespace assetgen
