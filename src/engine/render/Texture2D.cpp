/*
 * Keeps pixels as one tightly packed byte array, bottom row first. Read and Write translate
 * between the channel layouts, and pixel access, sampling and encoding all go through them; they
 * check no bounds, so their callers clamp, reject or loop within the size first. Files are decoded
 * and encoded by stb, with the rows turned over on the way. Setting pixels or reinitializing
 * leaves version() alone: a caller signals the change with Apply, which LoadImage calls itself.
 */
#include "engine/render/Texture2D.h"

#include <stb_image.h>
#include <stb_image_write.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>

#include "engine/log/Log.h"

namespace engine {
namespace {

// Zero sides pass, as an empty picture is allowed; LoadImage refuses them with a test of its own.
bool SizeInRange(int width, int height) {
    return width >= 0 && height >= 0 && width <= Texture2D::kMaxSize && height <= Texture2D::kMaxSize;
}

// A texel index for one axis of a bilinear tap, as the wrap mode places it.
int WrapIndex(std::int64_t i, int n, TextureWrapMode mode) {
    const std::int64_t size = n;
    switch (mode) {
        // The remainder keeps the sign of i, so size is added before a second one: with 4 texels,
        // -1 stays -1, then becomes 3.
        case TextureWrapMode::Repeat: return static_cast<int>((i % size + size) % size);
        case TextureWrapMode::Mirror: {
            // The pattern repeats every 2 * size texels: with 4 texels, index 4 gives m = 4 and
            // texel 3, index 5 gives texel 2, and index -1 gives m = 7 and texel 0.
            std::int64_t m = (i % (2 * size) + 2 * size) % (2 * size);
            return static_cast<int>(m < size ? m : 2 * size - 1 - m);
        }
        case TextureWrapMode::MirrorOnce:
            // Reflects about the lower edge only, so -1 reads texel 0 and -3 reads texel 2;
            // further out on either side the last texel repeats.
            if (i < 0) i = -i - 1;
            return static_cast<int>(std::min<std::int64_t>(i, size - 1));
        case TextureWrapMode::Clamp: break;
    }
    return static_cast<int>(std::clamp<std::int64_t>(i, 0, size - 1));
}

// stb keeps just the latest reason, so this has to be called straight after the call that failed.
std::string_view DecodeFailure() {
    const char* reason = stbi_failure_reason();
    return reason && *reason ? reason : "damaged data";
}

// The write callback for stb, which may deliver one image in several pieces, so each is appended
// to the vector passed as context.
void AppendBytes(void* context, void* data, int size) {
    auto* out = static_cast<std::vector<std::uint8_t>*>(context);
    auto* bytes = static_cast<const std::uint8_t*>(data);
    out->insert(out->end(), bytes, bytes + size);
}

}  // namespace

int Texture2D::BytesPerPixel(TextureFormat format) {
    switch (format) {
        case TextureFormat::Alpha8: return 1;
        case TextureFormat::RGB24: return 3;
        case TextureFormat::ARGB32:
        case TextureFormat::RGBA32: return 4;
    }
    return 4;
}

// A refused size leaves the picture 0x0, but the format is still kept for a later Reinitialize
// that names none.
Texture2D::Texture2D(int width, int height, TextureFormat format) {
    if (!Reinitialize(width, height, format)) format_ = format;
}

bool Texture2D::Reinitialize(int width, int height) { return Reinitialize(width, height, format_); }

bool Texture2D::Reinitialize(int width, int height, TextureFormat format) {
    if (!SizeInRange(width, height)) {
        LogError(fmt::format("[Texture2D.Reinitialize] '{}': size {}x{} is out of range", name(), width, height));
        return false;
    }
    width_ = width;
    height_ = height;
    format_ = format;
    // Zeroed bytes do not read as clear in every format: Read gives (255, 255, 255, 0) for Alpha8
    // and (0, 0, 0, 255) for RGB24.
    data_.assign(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * BytesPerPixel(format), 0);
    return true;
}

// x and y must lie inside the picture. Rows have no padding, so in an RGB24 picture 4 wide, pixel
// (1, 2) starts at byte (2 * 4 + 1) * 3 = 27.
Color32 Texture2D::Read(int x, int y) const {
    const std::uint8_t* p = data_.data() + (static_cast<std::size_t>(y) * width_ + x) * BytesPerPixel(format_);
    switch (format_) {
        case TextureFormat::Alpha8: return {255, 255, 255, p[0]};
        case TextureFormat::RGB24: return {p[0], p[1], p[2], 255};
        case TextureFormat::ARGB32: return {p[1], p[2], p[3], p[0]};
        case TextureFormat::RGBA32: break;
    }
    return {p[0], p[1], p[2], p[3]};
}

// Has the same precondition as Read. Channels the format cannot hold are lost: Alpha8 drops the
// colour, RGB24 the alpha.
void Texture2D::Write(int x, int y, Color32 c) {
    std::uint8_t* p = data_.data() + (static_cast<std::size_t>(y) * width_ + x) * BytesPerPixel(format_);
    switch (format_) {
        case TextureFormat::Alpha8: p[0] = c.a; return;
        case TextureFormat::RGB24:
            p[0] = c.r, p[1] = c.g, p[2] = c.b;
            return;
        case TextureFormat::ARGB32:
            p[0] = c.a, p[1] = c.r, p[2] = c.g, p[3] = c.b;
            return;
        case TextureFormat::RGBA32: break;
    }
    p[0] = c.r, p[1] = c.g, p[2] = c.b, p[3] = c.a;
}

Color32 Texture2D::GetPixel32(int x, int y) const {
    // An empty picture has no texel to clamp to: the upper bound would be -1, below the lower one,
    // which std::clamp does not allow.
    if (width_ == 0 || height_ == 0) return {0, 0, 0, 0};
    return Read(std::clamp(x, 0, width_ - 1), std::clamp(y, 0, height_ - 1));
}

void Texture2D::SetPixel32(int x, int y, Color32 color) {
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
    Write(x, y, color);
}

Color Texture2D::GetPixel(int x, int y) const { return ToColor(GetPixel32(x, y)); }

void Texture2D::SetPixel(int x, int y, const Color& color) { SetPixel32(x, y, ToColor32(color)); }

std::vector<Color32> Texture2D::GetPixels32() const {
    std::vector<Color32> out;
    out.reserve(static_cast<std::size_t>(width_) * height_);
    for (int y = 0; y < height_; ++y)
        for (int x = 0; x < width_; ++x) out.push_back(Read(x, y));
    return out;
}

bool Texture2D::SetPixels32(std::span<const Color32> pixels) {
    // Checked before the first write, so a wrong count leaves the pixels untouched.
    if (pixels.size() != static_cast<std::size_t>(width_) * height_) {
        LogError(fmt::format("[Texture2D.SetPixels32] '{}': {} pixels given for {}x{}", name(), pixels.size(), width_,
                             height_));
        return false;
    }
    std::size_t i = 0;
    for (int y = 0; y < height_; ++y)
        for (int x = 0; x < width_; ++x) Write(x, y, pixels[i++]);
    return true;
}

// Blends four texels whatever filterMode says; only wrapMode is consulted.
Color Texture2D::GetPixelBilinear(float u, float v) const {
    if (width_ == 0 || height_ == 0) return Color::Clear();
    // Bounded so that a wild coordinate cannot overflow the texel arithmetic.
    auto texel = [](float t, int n) {
        // Taking off 0.5 puts whole numbers on texel centres: with 4 texels, 0.5 becomes 1.5,
        // halfway between texels 1 and 2. A non-finite coordinate reads at position 0.
        double p = std::isfinite(t) ? static_cast<double>(t) * n - 0.5 : 0.0;
        return std::clamp(p, -1e12, 1e12);
    };
    double px = texel(u, width_), py = texel(v, height_);
    // Floor rather than a plain cast, so the weights stay within 0 .. 1 below zero: u = 0 gives px
    // = -0.5, x0 = -1 and tx = 0.5, which under Repeat mixes the last column equally with the
    // first.
    double fx0 = std::floor(px), fy0 = std::floor(py);
    auto x0 = static_cast<std::int64_t>(fx0), y0 = static_cast<std::int64_t>(fy0);
    auto tx = static_cast<float>(px - fx0), ty = static_cast<float>(py - fy0);
    int xa = WrapIndex(x0, width_, wrapMode), xb = WrapIndex(x0 + 1, width_, wrapMode);
    int ya = WrapIndex(y0, height_, wrapMode), yb = WrapIndex(y0 + 1, height_, wrapMode);
    Color bottom = Color::Lerp(ToColor(Read(xa, ya)), ToColor(Read(xb, ya)), tx);
    Color top = Color::Lerp(ToColor(Read(xa, yb)), ToColor(Read(xb, yb)), tx);
    return Color::Lerp(bottom, top, ty);
}

std::optional<Texture2D::ImageHeader> Texture2D::ReadImageHeader(std::span<const std::uint8_t> bytes) {
    // stb takes the length as an int, so a longer buffer is refused rather than narrowed.
    if (bytes.empty() || bytes.size() > static_cast<std::size_t>(INT_MAX)) return std::nullopt;
    ImageHeader header;
    if (!stbi_info_from_memory(bytes.data(), static_cast<int>(bytes.size()), &header.width, &header.height,
                               &header.channels))
        return std::nullopt;
    return header;
}

bool Texture2D::LoadImage(std::span<const std::uint8_t> bytes) {
    if (bytes.empty() || bytes.size() > static_cast<std::size_t>(INT_MAX)) {
        LogWarning(fmt::format("[Texture2D.LoadImage] '{}': {} bytes is not an image", name(), bytes.size()));
        return false;
    }
    const int length = static_cast<int>(bytes.size());
    int w = 0, h = 0, fileChannels = 0;
    // The header is read first so that an oversized picture is refused before the full decode
    // allocates memory for it.
    if (!stbi_info_from_memory(bytes.data(), length, &w, &h, &fileChannels)) {
        LogWarning(fmt::format("[Texture2D.LoadImage] '{}': cannot decode: {}", name(), DecodeFailure()));
        return false;
    }
    if (w <= 0 || h <= 0 || !SizeInRange(w, h)) {
        LogWarning(fmt::format("[Texture2D.LoadImage] '{}': image size {}x{} is out of range", name(), w, h));
        return false;
    }
    // Two channels mean grey with alpha and four mean RGB with alpha. stb is asked for 4 or 3
    // channels to match, so a plain grey file is widened to RGB24.
    const bool hasAlpha = fileChannels == 2 || fileChannels == 4;
    const int channels = hasAlpha ? 4 : 3;
    int dw = 0, dh = 0, unused = 0;
    stbi_uc* pixels = stbi_load_from_memory(bytes.data(), length, &dw, &dh, &unused, channels);
    if (!pixels) {
        LogWarning(fmt::format("[Texture2D.LoadImage] '{}': cannot decode: {}", name(), DecodeFailure()));
        return false;
    }
    width_ = dw;
    height_ = dh;
    format_ = hasAlpha ? TextureFormat::RGBA32 : TextureFormat::RGB24;
    const std::size_t rowBytes = static_cast<std::size_t>(dw) * channels;
    data_.resize(rowBytes * dh);
    // File row y lands in row dh - 1 - y: of three rows, the file's first goes to row 2.
    for (int y = 0; y < dh; ++y)
        std::memcpy(data_.data() + static_cast<std::size_t>(dh - 1 - y) * rowBytes, pixels + y * rowBytes, rowBytes);
    stbi_image_free(pixels);
    Apply();
    return true;
}

std::vector<std::uint8_t> Texture2D::FileOrderPixels(int channels) const {
    std::vector<std::uint8_t> out;
    out.reserve(static_cast<std::size_t>(width_) * height_ * channels);
    for (int y = height_ - 1; y >= 0; --y) {
        for (int x = 0; x < width_; ++x) {
            Color32 c = Read(x, y);
            out.insert(out.end(), {c.r, c.g, c.b});
            if (channels == 4) out.push_back(c.a);
        }
    }
    return out;
}

std::vector<std::uint8_t> Texture2D::EncodeToPNG() const {
    std::vector<std::uint8_t> out;
    if (width_ == 0 || height_ == 0) {
        LogWarning(fmt::format("[Texture2D.EncodeToPNG] '{}' is empty", name()));
        return out;
    }
    // Alpha8 and ARGB32 are both written as RGBA, so an Alpha8 picture becomes white with its
    // coverage in the alpha channel.
    const int channels = format_ == TextureFormat::RGB24 ? 3 : 4;
    auto pixels = FileOrderPixels(channels);
    if (!stbi_write_png_to_func(AppendBytes, &out, width_, height_, channels, pixels.data(), width_ * channels)) {
        LogError(fmt::format("[Texture2D.EncodeToPNG] '{}': the encoder failed", name()));
        // Part of the file may have been appended before the failure; clearing it lets callers
        // take empty as the sign of failure.
        out.clear();
    }
    return out;
}

std::vector<std::uint8_t> Texture2D::EncodeToJPG(int quality) const {
    std::vector<std::uint8_t> out;
    if (width_ == 0 || height_ == 0) {
        LogWarning(fmt::format("[Texture2D.EncodeToJPG] '{}' is empty", name()));
        return out;
    }
    // Without the alpha channel an Alpha8 picture comes out entirely white, since Read gives white
    // for its colour.
    auto pixels = FileOrderPixels(3);
    if (!stbi_write_jpg_to_func(AppendBytes, &out, width_, height_, 3, pixels.data(), std::clamp(quality, 1, 100))) {
        LogError(fmt::format("[Texture2D.EncodeToJPG] '{}': the encoder failed", name()));
        out.clear();
    }
    return out;
}

}  // namespace engine
