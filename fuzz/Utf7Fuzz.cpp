// UTF-7, the encoding of the game's local text files (the save and the player-made levels): the
// decoder DataMgr reads every such file through (Utf7DecodeToUtf8) on any bytes, and the encoder
// the files are written with on what came out. Whatever is decoded is written and read back
// unchanged, and what the encoder writes is plain ASCII.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/text/Utf7.h"
#include "engine/text/Utf8.h"
#include "FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool quiet = (fuzz::QuietLog(), true);
    (void)quiet;
    const std::string_view input = fuzz::Text(data, size);
    auto ascii = [](const std::string& s) {
        return std::all_of(s.begin(), s.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
    };

    const std::u16string units = engine::Utf7Decode(input);
    const std::string encodedUnits = engine::Utf7Encode(units);
    fuzz::Check(ascii(encodedUnits), "the encoder wrote a byte outside ASCII");
    fuzz::Check(engine::Utf7Decode(encodedUnits) == units, "decoded text does not survive being written");

    const std::string text = engine::Utf7DecodeToUtf8(input);
    const std::string encodedText = engine::Utf7EncodeUtf8(text);
    fuzz::Check(ascii(encodedText), "the encoder wrote a byte outside ASCII");
    fuzz::Check(engine::Utf7DecodeToUtf8(encodedText) == text, "decoded UTF-8 text does not survive being written");

    // The input as the UTF-8 text a record holds: written, it reads back with only its malformed
    // bytes replaced.
    fuzz::Check(engine::Utf7DecodeToUtf8(engine::Utf7EncodeUtf8(input)) == engine::Utf16ToUtf8(engine::Utf8ToUtf16(input)),
                "UTF-8 text written as UTF-7 reads back changed");
    return 0;
}
