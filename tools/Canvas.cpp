/*
 * Blends straight-alpha float colours and turns pictures into PNG files. Both picture classes
 * write through one helper, which takes tightly packed 8-bit rows. A Canvas keeps its floats until
 * written, while a Picture8 rounds a canvas to bytes as it is put in.
 */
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
    // With no coverage at all, mix would divide by zero.
    if (outA <= 0) return {};
    // Dividing by outA keeps the result straight: white at half coverage over opaque black gives
    // 0.5 grey, but over a clear ground stays white with alpha 0.5.
    auto mix = [&](float t, float b) { return (t * a + b * bottom.a * (1 - a)) / outA; };
    return {mix(top.r, bottom.r), mix(top.g, bottom.g), mix(top.b, bottom.b), outA};
}

Canvas::Canvas(int width, int height, Rgba fill)
    : width_(width), height_(height), pixels_(static_cast<std::size_t>(width) * height, fill) {}

namespace {

// Clamping first keeps overbright values from wrapping; 0.5 becomes 128.
std::uint8_t Byte(float v) { return static_cast<std::uint8_t>(std::lround(std::clamp(v, 0.f, 1.f) * 255.f)); }

bool WriteBytes(const std::filesystem::path& file, int width, int height, int channels, const std::vector<std::uint8_t>& bytes) {
    std::error_code ec;
    // The error is left unread, since a missing directory makes the write below fail and report.
    std::filesystem::create_directories(file.parent_path(), ec);
    if (!stbi_write_png(file.string().c_str(), width, height, channels, bytes.data(), width * channels)) {
        std::fprintf(stderr, "joinery_assetgen: cannot write %s\n", file.string().c_str());
        return false;
    }
    return true;
}

}  // namespace

bool Canvas::WritePng(const std::filesystem::path& file, bool alpha) const {
    const int channels = alpha ? 4 : 3;
    std::vector<std::uint8_t> bytes;
    bytes.reserve(pixels_.size() * channels);
    for (const Rgba& p : pixels_) {
        bytes.push_back(Byte(p.r));
        bytes.push_back(Byte(p.g));
        bytes.push_back(Byte(p.b));
        // Without alpha the colours go out unblended, so clear pixels keep their stored colour.
        if (alpha) bytes.push_back(Byte(p.a));
    }
    return WriteBytes(file, width_, height_, channels, bytes);
}

Picture8::Picture8(int width, int height)
    : width_(width), height_(height), rgba_(static_cast<std::size_t>(width) * height * 4, 0) {}

void Picture8::Put(int x, int y, const Canvas& canvas) {
    for (int row = 0; row < canvas.height(); ++row)
        for (int column = 0; column < canvas.width(); ++column) {
            const Rgba& p = canvas.at(column, row);
            // The canvas must fit inside, as nothing is clipped: a column past the right edge
            // lands in the next row.
            std::uint8_t* out = &rgba_[(static_cast<std::size_t>(y + row) * width_ + static_cast<std::size_t>(x + column)) * 4];
            out[0] = Byte(p.r), out[1] = Byte(p.g), out[2] = Byte(p.b), out[3] = Byte(p.a);
        }
}

bool Picture8::WritePng(const std::filesystem::path& file) const { return WriteBytes(file, width_, height_, 4, rgba_); }

}  // namespace assetgen
