#pragma once
// QR codes: a text drawn as a black-and-white picture, and a picture (a share card, a camera
// frame) read back to its text. Texts are UTF-8 and are encoded with the UTF-8 character set.
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/render/Texture2D.h"

namespace engine {

// The symbol drawn at the requested size: the modules scaled by the largest whole factor that
// fits the symbol plus its quiet zone, centred, everything else white. Top row first.
struct QrImage {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> luminance;  // 0 dark, 255 light; width * height entries

    bool IsDark(int x, int y) const { return luminance[static_cast<std::size_t>(y) * width + x] == 0; }
};

// `marginModules` is the quiet zone on every side, in modules. nullopt (logged) for a text the
// symbol cannot hold, or a size too small for the symbol and its quiet zone.
std::optional<QrImage> QrEncode(std::string_view text, int width, int height, int marginModules);

// The same picture as an RGBA32 texture, upright (the symbol's top row is the texture's top
// row); null where QrEncode gives nullopt.
std::shared_ptr<Texture2D> QrEncodeTexture(std::string_view text, int width, int height, int marginModules);

enum class PixelRowOrder { TopFirst, BottomFirst };

// The text of the first QR code found in the picture, or nullopt when there is none (not
// logged: a camera frame without a code is the usual case while scanning).
std::optional<std::string> QrDecode(const Texture2D& picture);
// Raw RGBA bytes, 4 per pixel; a buffer of another size than width * height * 4 is refused
// (logged).
std::optional<std::string> QrDecodeRgba(std::span<const std::uint8_t> rgba, int width, int height,
                                        PixelRowOrder order = PixelRowOrder::TopFirst);

}  // namespace engine
