#include "Canvas.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>

#include <stb_image_write.h>

namespace assetgen {

Rgba Over(const Rgba& bottom, const Rgba& top, float alpha) {
    const float a = std::clamp(top.a * alpha, 0.f, 1.f);
    const float outA = a + bottom.a * (1 - a);
    if (outA <= 0) return {};
    auto mix = [&](float t, float b) { return (t * a + b * bottom.a * (1 - a)) / outA; };
    return {mix(top.r, bottom.r), mix(top.g, bottom.g), mix(top.b, bottom.b), outA};
}

Canvas::Canvas(int width, int height, Rgba fill)
    : width_(width), height_(height), pixels_(static_cast<std::size_t>(width) * height, fill) {}

bool Canvas::WritePng(const std::filesystem::path& file, bool alpha) const {
    const int channels = alpha ? 4 : 3;
    std::vector<std::uint8_t> bytes;
    bytes.reserve(pixels_.size() * channels);
    auto byte = [](float v) { return static_cast<std::uint8_t>(std::lround(std::clamp(v, 0.f, 1.f) * 255.f)); };
    for (const Rgba& p : pixels_) {
        bytes.push_back(byte(p.r));
        bytes.push_back(byte(p.g));
        bytes.push_back(byte(p.b));
        if (alpha) bytes.push_back(byte(p.a));
    }
    std::error_code ec;
    std::filesystem::create_directories(file.parent_path(), ec);
    if (!stbi_write_png(file.string().c_str(), width_, height_, channels, bytes.data(), width_ * channels)) {
        std::fprintf(stderr, "joinery_assetgen: cannot write %s\n", file.string().c_str());
        return false;
    }
    return true;
}

}  // namespace assetgen
