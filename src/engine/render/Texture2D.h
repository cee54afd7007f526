#pragma once
// A picture in memory: pixels the program can make, read, decode and encode without a GPU.
// Row 0 is the BOTTOM row (texture coordinates grow upward), so GetPixel(0, 0) is the
// bottom-left pixel and GetPixels32() starts with the bottom row. Image files store the top
// row first; LoadImage and the encoders turn the rows over.
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "engine/core/Math.h"
#include "engine/core/Object.h"

namespace engine {

// Channel layouts, as the bytes are kept (ARGB32: A, R, G, B). Alpha8 keeps only coverage and
// reads as white with that alpha; RGB24 reads as opaque.
enum class TextureFormat { Alpha8, ARGB32, RGB24, RGBA32 };
enum class FilterMode { Point, Bilinear, Trilinear };
enum class TextureWrapMode { Repeat, Clamp, Mirror, MirrorOnce };

class Texture2D : public Object {
public:
    static constexpr std::string_view kAssetKind = "Texture2D";
    // Larger sides are refused: a picture this program makes or decodes never needs more, and a
    // damaged size must not become a huge allocation.
    static constexpr int kMaxSize = 16384;

    // Every pixel starts as (0, 0, 0, 0) in the format's reading.
    explicit Texture2D(int width = 0, int height = 0, TextureFormat format = TextureFormat::RGBA32);

    int width() const { return width_; }
    int height() const { return height_; }
    TextureFormat format() const { return format_; }

    // Reads clamp the coordinates to the picture; writes outside it are ignored.
    Color GetPixel(int x, int y) const;
    void SetPixel(int x, int y, const Color& color);
    Color32 GetPixel32(int x, int y) const;
    void SetPixel32(int x, int y, Color32 color);
    // Row-major, bottom row first, width * height entries.
    std::vector<Color32> GetPixels32() const;
    // Refused (logged, false) unless the count is width * height.
    bool SetPixels32(std::span<const Color32> pixels);

    // Sampled between pixel centres at texture coordinates (0,0) bottom-left .. (1,1) top-right;
    // coordinates beyond the edge follow wrapMode.
    Color GetPixelBilinear(float u, float v) const;

    // New size (and format), contents cleared. Refused (logged, false) for a size out of range.
    bool Reinitialize(int width, int height);
    bool Reinitialize(int width, int height, TextureFormat format);
    bool Resize(int width, int height) { return Reinitialize(width, height); }
    bool Resize(int width, int height, TextureFormat format) { return Reinitialize(width, height, format); }

    // Marks the pixels as changed for the GPU copy; each call bumps version().
    void Apply() { ++version_; }
    std::uint64_t version() const { return version_; }

    // Replaces size and pixels with a decoded PNG or JPEG (RGBA32 if the file has alpha, else
    // RGB24), and applies. A file that does not decode is logged and changes nothing.
    bool LoadImage(std::span<const std::uint8_t> bytes);
    // The size and channel count a PNG or JPEG file declares, read from its header without
    // decoding it, so a caller can refuse a picture too large for its use first; none for bytes
    // that are no such file.
    struct ImageHeader {
        int width = 0;
        int height = 0;
        int channels = 0;
    };
    static std::optional<ImageHeader> ReadImageHeader(std::span<const std::uint8_t> bytes);
    // Empty (and logged) for an empty picture. JPEG drops alpha; quality is 1..100.
    std::vector<std::uint8_t> EncodeToPNG() const;
    std::vector<std::uint8_t> EncodeToJPG(int quality = 75) const;

    FilterMode filterMode = FilterMode::Bilinear;
    TextureWrapMode wrapMode = TextureWrapMode::Repeat;

private:
    static int BytesPerPixel(TextureFormat format);
    Color32 Read(int x, int y) const;
    void Write(int x, int y, Color32 c);
    // Pixels as 3 or 4 channels, top row first, as image files want them.
    std::vector<std::uint8_t> FileOrderPixels(int channels) const;

    int width_ = 0;
    int height_ = 0;
    TextureFormat format_ = TextureFormat::RGBA32;
    std::vector<std::uint8_t> data_;
    std::uint64_t version_ = 0;
};

}  // namespace engine
