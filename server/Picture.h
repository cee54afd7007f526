#pragma once
// Small pictures the server makes itself for the seeded world (levels and products): PNG files
// of 8-bit RGB, written without compression, so no picture of anyone else is needed.
#include <cstdint>
#include <functional>
#include <string>

namespace server {

struct Rgb {
    std::uint8_t r = 0, g = 0, b = 0;
};

// The PNG bytes of a `width` × `height` picture whose pixel at (x, y) — y down — is `pixel`.
std::string MakePng(int width, int height, const std::function<Rgb(int x, int y)>& pixel);

// A board of wood-like stripes in the hue of `seed`, with a joint drawn across it: the seeded
// levels' pictures.
std::string WoodPicture(int width, int height, std::uint32_t seed);

}  // namespace server
