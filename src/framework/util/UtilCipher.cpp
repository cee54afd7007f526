/*
 * Wraps the engine's AES-CBC, Base64 and MD5 routines for text and raw bytes. The AES functions
 * ending in 1 carry cipher text as Base64, those ending in 2 as plain bytes, so each encryption
 * pairs with the decryption of the same number. A failed step ends an AES call with nullopt, which
 * callers must test for.
 */
#include "framework/util/UtilCipher.h"

#include <algorithm>
#include <cctype>

#include "engine/crypto/Aes.h"
#include "engine/crypto/Base64.h"
#include "engine/crypto/Md5.h"
#include "engine/text/Utf8.h"
#include "framework/config/BundleVersion.h"

namespace game::Util {

std::string FixedRequestKey() { return BundleVersion::Instance().requestKey; }

std::optional<std::string> AESEncrypt1(engine::ByteView plain, engine::ByteView key, engine::ByteView iv) {
    auto cipher = engine::AesCbcEncrypt(plain, key, iv);
    if (!cipher) return std::nullopt;
    return engine::Base64Encode(*cipher);
}

std::optional<engine::Bytes> AESEncrypt2(engine::ByteView plain, engine::ByteView key, engine::ByteView iv) {
    return engine::AesCbcEncrypt(plain, key, iv);
}

std::optional<std::string> AESDecrypt1(std::string_view base64, engine::ByteView key, engine::ByteView iv) {
    auto cipher = engine::Base64Decode(base64);
    if (!cipher) return std::nullopt;
    auto plain = engine::AesCbcDecrypt(*cipher, key, iv);
    if (!plain) return std::nullopt;
    const std::string_view bytes(reinterpret_cast<const char*>(plain->data()), plain->size());
    std::string text;
    text.reserve(bytes.size());
    // DecodeUtf8 moves pos forward itself. An invalid byte can become the three bytes of U+FFFD,
    // so text may outgrow the reserved size.
    for (std::size_t pos = 0; pos < bytes.size();) engine::AppendUtf8(text, engine::DecodeUtf8(bytes, pos));
    return text;
}

std::optional<engine::Bytes> AESDecrypt2(engine::ByteView cipher, engine::ByteView key, engine::ByteView iv) {
    return engine::AesCbcDecrypt(cipher, key, iv);
}

std::string GetMD5HashFromString(std::string_view text) {
    std::string hex = engine::Md5Hex(text);
    // Taking unsigned char keeps toupper's argument in its permitted range.
    std::transform(hex.begin(), hex.end(), hex.begin(), [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return hex;
}

// The hex stays lower case, so it never equals a GetMD5HashFromString result that contains
// letters.
std::string ComputeHash(engine::ByteView bytes) {
    if (bytes.empty()) return {};
    return engine::Md5Hex(bytes);
}

}  // namespace game::Util
