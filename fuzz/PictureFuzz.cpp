// A picture from outside: a downloaded level picture or shop picture, or a picture file of the
// local-file manager, read by the image loader's decode (Download::DecodePicture), which checks
// the size the file declares before it decodes anything. What it takes is within the sides it
// allows, and survives being stored as PNG and read again (the creation page caches pictures so).
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

#include "engine/render/Texture2D.h"
#include "framework/util/Download.h"
#include "FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool quiet = (fuzz::QuietLog(), true);
    (void)quiet;
    std::string why;
    auto picture = game::Download::DecodePicture(std::span<const std::uint8_t>(data, size), why);
    if (!picture) {
        fuzz::Check(!why.empty(), "a refused picture gives no reason");
        return 0;
    }
    const int side = game::Download::kMaxPictureSide;
    fuzz::Check(picture->width() >= 1 && picture->height() >= 1 && picture->width() <= side && picture->height() <= side,
                "a picture past the allowed sides was decoded");
    const auto png = picture->EncodeToPNG();
    auto again = game::Download::DecodePicture(png, why);
    fuzz::Check(again && again->width() == picture->width() && again->height() == picture->height(),
                "a decoded picture does not read back from its PNG");
    fuzz::Check(again->GetPixels32() == picture->GetPixels32(), "a decoded picture's pixels change through PNG");
    return 0;
}
