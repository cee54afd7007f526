/*
 * Turns a text into a black-and-white QR picture or texture, and reads the text of a QR code found
 * in a picture, with ZXing doing the symbol work. Encoding gets one entry per module, scales the
 * modules by a whole factor and centres them; the texture form copies that picture with its rows
 * turned over. Both decoding entry points end in one RGBA path, where the row order is handled by
 * start pointer and stride. Failures come back as nullopt or null, and standard exceptions from
 * ZXing are caught here.
 */
#include "engine/qr/QrCode.h"

#include <ZXing/BarcodeFormat.h>
#include <ZXing/BitMatrix.h>
#include <ZXing/CharacterSet.h>
#include <ZXing/DecodeHints.h>
#include <ZXing/ImageView.h>
#include <ZXing/MultiFormatWriter.h>
#include <ZXing/ReadBarcode.h>
#include <ZXing/Result.h>
#include <ZXing/TextUtfEncoding.h>

#include <algorithm>
#include <exception>

#include "engine/log/Log.h"

namespace engine {
namespace {

// The bare symbol, one entry per module. The writer's own scaling counts its quiet zone in
// pixels, not modules, so the scaling is done here where the quiet zone is a whole module.
std::optional<ZXing::BitMatrix> EncodeModules(std::string_view text) {
    // The writer reports a text it cannot encode by throwing, which becomes nullopt here so that
    // callers have one failure to test for.
    try {
        ZXing::MultiFormatWriter writer(ZXing::BarcodeFormat::QRCode);
        writer.setEncoding(ZXing::CharacterSet::UTF8);
        writer.setMargin(0);
        return writer.encode(ZXing::TextUtfEncoding::FromUtf8(std::string(text)), 0, 0);
    } catch (const std::exception& e) {
        Logf(LogLevel::Warning, "[QrEncode] cannot encode a text of {} bytes: {}", text.size(), e.what());
        return std::nullopt;
    }
}

std::optional<std::string> Decode(const ZXing::ImageView& view) {
    ZXing::DecodeHints hints;
    hints.setFormats(ZXing::BarcodeFormat::QRCode);
    // Trying harder and trying rotations cost time per picture, but find codes that are small or
    // turned on their side in a camera frame.
    hints.setTryHarder(true);
    hints.setTryRotate(true);
    try {
        ZXing::Result result = ZXing::ReadBarcode(view, hints);
        // Finding no code is an ordinary result rather than an exception, so it leaves without a
        // log line.
        if (!result.isValid()) return std::nullopt;
        return result.text();
    } catch (const std::exception& e) {
        Logf(LogLevel::Warning, "[QrDecode] reader failed: {}", e.what());
        return std::nullopt;
    }
}

}  // namespace

std::optional<QrImage> QrEncode(std::string_view text, int width, int height, int marginModules) {
    // A margin of 0 is allowed. The upper limit is the texture's own, so a picture made here also
    // fits the texture QrEncodeTexture builds from it.
    if (width <= 0 || height <= 0 || width > Texture2D::kMaxSize || height > Texture2D::kMaxSize || marginModules < 0) {
        Logf(LogLevel::Warning, "[QrEncode] bad size {} x {} or margin {}", width, height, marginModules);
        return std::nullopt;
    }
    auto modules = EncodeModules(text);
    if (!modules) return std::nullopt;
    const int codeWidth = modules->width();
    const int codeHeight = modules->height();
    // Whole-number division rounds down, so modules stay equally wide. A 21-module symbol with
    // margin 4 in 256 × 256 gives 256 / 29 = 8; in 28 × 28 it gives 0, which is refused below.
    const int scale = std::min(width / (codeWidth + 2 * marginModules), height / (codeHeight + 2 * marginModules));
    if (scale < 1) {
        Logf(LogLevel::Warning, "[QrEncode] {} x {} cannot hold a symbol of {} modules with its quiet zone", width,
             height, codeWidth);
        return std::nullopt;
    }
    // The pixels left over are split between both sides: 256 - 21 * 8 = 88 gives left = 44, at
    // least the 4 * 8 = 32 the quiet zone needs.
    const int left = (width - codeWidth * scale) / 2;
    const int top = (height - codeHeight * scale) / 2;

    QrImage image;
    image.width = width;
    image.height = height;
    // Starting all white means that the quiet zone and the light modules need no drawing. The cast
    // comes before the product so that it is computed in size_t.
    image.luminance.assign(static_cast<std::size_t>(width) * height, 255);
    for (int my = 0; my < codeHeight; ++my) {
        for (int mx = 0; mx < codeWidth; ++mx) {
            if (!modules->get(mx, my)) continue;
            for (int py = 0; py < scale; ++py) {
                // Each dark module becomes a scale × scale square, filled row by row. With scale 8
                // and left and top 44, module (2, 0) covers columns 60 to 67 of rows 44 to 51.
                auto row = image.luminance.begin() + static_cast<std::ptrdiff_t>(top + my * scale + py) * width;
                std::fill_n(row + left + mx * scale, scale, std::uint8_t{0});
            }
        }
    }
    return image;
}

std::shared_ptr<Texture2D> QrEncodeTexture(std::string_view text, int width, int height, int marginModules) {
    auto image = QrEncode(text, width, height, marginModules);
    if (!image) return nullptr;
    std::vector<Color32> pixels(image->luminance.size());
    for (int y = 0; y < height; ++y) {
        // Texture rows count from the bottom.
        const std::size_t source = static_cast<std::size_t>(height - 1 - y) * width;
        const std::size_t target = static_cast<std::size_t>(y) * width;
        for (int x = 0; x < width; ++x) {
            const std::uint8_t v = image->luminance[source + x];
            pixels[target + x] = Color32{v, v, v, 255};
        }
    }
    auto texture = std::make_shared<Texture2D>(width, height, TextureFormat::RGBA32);
    texture->SetPixels32(pixels);
    texture->Apply();
    return texture;
}

std::optional<std::string> QrDecode(const Texture2D& picture) {
    // An empty picture leaves quietly here; passed on, it would be logged as a bad buffer.
    if (picture.width() <= 0 || picture.height() <= 0) return std::nullopt;
    const std::vector<Color32> pixels = picture.GetPixels32();
    std::vector<std::uint8_t> rgba;
    rgba.reserve(pixels.size() * 4);
    // The channels are written out one by one in the order the RGBX reader expects, whatever the
    // layout of Color32.
    for (const Color32& c : pixels) rgba.insert(rgba.end(), {c.r, c.g, c.b, c.a});
    return QrDecodeRgba(rgba, picture.width(), picture.height(), PixelRowOrder::BottomFirst);
}

std::optional<std::string> QrDecodeRgba(std::span<const std::uint8_t> rgba, int width, int height,
                                        PixelRowOrder order) {
    // The signs are tested before the cast, and the exact size keeps the row pointer and the
    // reader inside the buffer.
    if (width <= 0 || height <= 0 || rgba.size() != static_cast<std::size_t>(width) * height * 4) {
        Logf(LogLevel::Warning, "[QrDecodeRgba] {} bytes do not make a {} x {} RGBA picture", rgba.size(), width,
             height);
        return std::nullopt;
    }
    const int rowStride = width * 4;
    if (order == PixelRowOrder::TopFirst)
        return Decode(ZXing::ImageView(rgba.data(), width, height, ZXing::ImageFormat::RGBX, rowStride));
    // Walk the rows upward from the last one so the reader sees the picture upright.
    const std::uint8_t* topRow = rgba.data() + static_cast<std::size_t>(height - 1) * rowStride;
    // With 3 rows of 2 pixels the stride is 8: the reader starts at byte 16 and steps by -8 to
    // bytes 8 and 0.
    return Decode(ZXing::ImageView(topRow, width, height, ZXing::ImageFormat::RGBX, -rowStride));
}

}  // namespace engine
