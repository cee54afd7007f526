#pragma once
// An RGBA picture of floats in 0..1, rows from the top (as image files store them).
#include <cstdint>
#include <filesystem>
#include <vector>

namespace assetgen {

struct Rgba {
    float r = 0, g = 0, b = 0, a = 0;
};

// Straight-alpha "over": `top` with coverage `alpha` laid on `bottom`.
Rgba Over(const Rgba& bottom, const Rgba& top, float alpha);

class Canvas {
public:
    Canvas(int width, int height, Rgba fill = {});
    int width() const { return width_; }
    int height() const { return height_; }
    Rgba& at(int x, int y) { return pixels_[static_cast<std::size_t>(y) * width_ + x]; }
    const Rgba& at(int x, int y) const { return pixels_[static_cast<std::size_t>(y) * width_ + x]; }

    // 8-bit RGBA (or RGB without alpha) PNG; false after a line on stderr.
    bool WritePng(const std::filesystem::path& file, bool alpha = true) const;

private:
    int width_, height_;
    std::vector<Rgba> pixels_;
};

// A large picture kept at 8 bits a channel (an atlas of many sprites), filled a canvas at a time.
class Picture8 {
public:
    Picture8(int width, int height);
    int width() const { return width_; }
    int height() const { return height_; }
    // The canvas's pixels with its top-left at (x, y), rows from the top.
    void Put(int x, int y, const Canvas& canvas);
    bool WritePng(const std::filesystem::path& file) const;

private:
    int width_, height_;
    std::vector<std::uint8_t> rgba_;
};

}  // namespace assetgen
