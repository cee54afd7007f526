/*
 * Builds PNG files in memory, from a function that gives the colour of each pixel. MakePng
 * collects the rows as raw bytes, Stored wraps them as a zlib stream, and Chunk frames each part
 * with its length and checksum. WoodPicture only supplies such a function, computed from the size
 * and the seed alone, so the same arguments give the same picture.
 */
#include "server/Picture.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace server {
namespace {

// The table is built once, on the first call. Because the value is inverted on entry and on
// return, an earlier result passed as `crc` continues that checksum over further bytes.
std::uint32_t Crc32(std::string_view bytes, std::uint32_t crc = 0) {
    static const auto table = [] {
        std::array<std::uint32_t, 256> t{};
        for (std::uint32_t n = 0; n < 256; ++n) {
            std::uint32_t c = n;
            for (int k = 0; k < 8; ++k) c = c & 1 ? 0xedb88320u ^ (c >> 1) : c >> 1;
            t[n] = c;
        }
        return t;
    }();
    crc = ~crc;
    for (unsigned char b : bytes) crc = table[(crc ^ b) & 0xff] ^ (crc >> 8);
    return ~crc;
}

void PutBigEndian(std::string& out, std::uint32_t v) {
    out.push_back(static_cast<char>(v >> 24));
    out.push_back(static_cast<char>(v >> 16));
    out.push_back(static_cast<char>(v >> 8));
    out.push_back(static_cast<char>(v));
}

// The length counts the data alone, while the checksum covers the type and the data. That is why
// the two are joined before Crc32 runs.
void Chunk(std::string& png, std::string_view type, std::string_view data) {
    PutBigEndian(png, static_cast<std::uint32_t>(data.size()));
    std::string typed(type);
    typed += data;
    png += typed;
    PutBigEndian(png, Crc32(typed));
}

// A zlib stream of stored (uncompressed) deflate blocks.
std::string Stored(std::string_view raw) {
    std::string out("\x78\x01", 2);
    // The Adler-32 sums that end a zlib stream: `a` adds up the bytes from 1, `b` adds up the
    // values of `a`. They are taken over the raw bytes, not over the block headers.
    std::uint32_t a = 1, b = 0;
    for (unsigned char c : raw) {
        a = (a + c) % 65521;
        b = (b + a) % 65521;
    }
    std::size_t at = 0;
    // A stored block holds at most 65535 bytes, as its length has 16 bits: 70000 bytes become a
    // block of 65535 and a last one of 4465. Testing at the end lets empty input still produce the
    // final block a stream needs.
    do {
        const std::size_t n = std::min<std::size_t>(65535, raw.size() - at);
        const bool last = at + n == raw.size();
        out.push_back(last ? 1 : 0);
        // The length goes low byte first, then its complement in the same order, unlike the
        // big-endian numbers elsewhere in a PNG.
        out.push_back(static_cast<char>(n & 0xff));
        out.push_back(static_cast<char>(n >> 8));
        out.push_back(static_cast<char>(~n & 0xff));
        out.push_back(static_cast<char>((~n >> 8) & 0xff));
        out.append(raw.substr(at, n));
        at += n;
    } while (at < raw.size());
    PutBigEndian(out, b << 16 | a);
    return out;
}

// Converting a double outside the range of the byte would be undefined, so the value is limited
// first; the fraction is dropped.
std::uint8_t Clamp(double v) { return static_cast<std::uint8_t>(std::clamp(v, 0.0, 255.0)); }

}  // namespace

std::string MakePng(int width, int height, const std::function<Rgb(int x, int y)>& pixel) {
    std::string raw;
    raw.reserve(static_cast<std::size_t>(height) * (1 + 3 * static_cast<std::size_t>(width)));
    for (int y = 0; y < height; ++y) {
        raw.push_back('\0');  // no filter
        for (int x = 0; x < width; ++x) {
            const Rgb p = pixel(x, y);
            raw.push_back(static_cast<char>(p.r));
            raw.push_back(static_cast<char>(p.g));
            raw.push_back(static_cast<char>(p.b));
        }
    }
    std::string header;
    PutBigEndian(header, static_cast<std::uint32_t>(width));
    PutBigEndian(header, static_cast<std::uint32_t>(height));
    header += std::string("\x08\x02\x00\x00\x00", 5);  // 8 bits, RGB, deflate, adaptive, no interlace
    std::string png("\x89PNG\r\n\x1a\n", 8);
    Chunk(png, "IHDR", header);
    Chunk(png, "IDAT", Stored(raw));
    Chunk(png, "IEND", "");
    return png;
}

std::string WoodPicture(int width, int height, std::uint32_t seed) {
    // Warm browns that differ by the seed; stripes bent by a slow wave, like grain.
    const double hue = static_cast<double>(seed % 7) / 7.0;
    // Seed 0 gives the base colour 150, 100, 70; seed 6 gives about 201, 126, 53.
    const double baseR = 150 + 60 * hue, baseG = 100 + 30 * hue, baseB = 50 + 20 * (1 - hue);
    const double waves = 2.0 + static_cast<double>(seed % 3);
    return MakePng(width, height, [&](int x, int y) {
        const double u = static_cast<double>(x) / width, v = static_cast<double>(y) / height;
        // Down the height the sine makes nine full turns. The inner sine shifts them along the
        // width, which bends the stripes.
        const double grain = std::sin((v * 18 + std::sin(u * waves * 3.14159) * 0.8) * 3.14159);
        double shade = 0.85 + 0.15 * grain;
        // The joint: a darker tenon across the middle of the board.
        const bool tenon = std::abs(v - 0.5) < 0.12 && u > 0.3 && u < 0.7;
        // The edge is a thin band around the tenon's upper and lower border. Its inner half also
        // counts as tenon, so both factors apply there: 0.7 × 0.45 = 0.315.
        const bool edge = std::abs(std::abs(v - 0.5) - 0.12) < 0.015 && u > 0.3 && u < 0.7;
        if (tenon) shade *= 0.7;
        if (edge) shade *= 0.45;
        return Rgb{Clamp(baseR * shade), Clamp(baseG * shade), Clamp(baseB * shade)};
    });
}

}  // namespace server
