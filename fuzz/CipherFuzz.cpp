// Cipher text of the game server's replies and of published level files: arbitrary bytes
// decrypted under a fixed test key, as raw bytes (Util::AESDecrypt2) and as the Base64 text a
// reply body carries (Util::AESDecrypt1), the key doubling as the IV as every caller passes it.
// What decrypts is encrypted back to the very same cipher text, and decrypted text survives
// being encrypted and read again.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "engine/crypto/Bytes.h"
#include "framework/util/UtilCipher.h"
#include "FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool quiet = (fuzz::QuietLog(), true);
    (void)quiet;
    const engine::ByteView key = engine::AsBytes("FuzzTestKey-0001");
    const engine::ByteView input(data, size);

    if (std::optional<engine::Bytes> plain = game::Util::AESDecrypt2(input, key, key)) {
        std::optional<engine::Bytes> again = game::Util::AESEncrypt2(*plain, key, key);
        fuzz::Check(again && engine::Bytes(input.begin(), input.end()) == *again,
                    "decrypted bytes do not encrypt back to their cipher text");
    }

    // The text a reply decrypts to goes out again in a request: encrypted and read back, it is the same.
    if (std::optional<std::string> text = game::Util::AESDecrypt1(fuzz::Text(data, size), key, key)) {
        std::optional<std::string> sent = game::Util::AESEncrypt1(engine::AsBytes(*text), key, key);
        fuzz::Check(sent && game::Util::AESDecrypt1(*sent, key, key) == text, "decrypted text does not survive being sent");
    }
    return 0;
}
