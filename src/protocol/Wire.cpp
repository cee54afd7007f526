/*
 * Turns JSON text into the wire's Base64 cipher text and back. EncipherJson writes the value and
 * hands it to Encipher; DecipherJson runs Decipher first, then parses. Each decoding step has its
 * own fault, and the first one that fails ends the work.
 */
#include "protocol/Wire.h"

#include <algorithm>

#include "engine/crypto/Aes.h"
#include "engine/crypto/Base64.h"
#include "engine/json/JsonText.h"

namespace protocol {

bool IsUsableKey(std::string_view key) {
    // The range test also refuses bytes above 0x7e, whether char is signed or not.
    return key.size() == kKeyLength &&
           std::all_of(key.begin(), key.end(), [](char c) { return c >= 0x20 && c <= 0x7e; });
}

std::string_view WireFaultText(WireFault fault) {
    switch (fault) {
        case WireFault::none: return "deciphered";
        case WireFault::unusableKey: return "the key is not 16 printable ASCII characters";
        case WireFault::notBase64: return "not Base64";
        case WireFault::notCipher: return "not cipher text under this key";
        case WireFault::notJson: return "not JSON";
        case WireFault::notObject: return "not a JSON object";
    }
    // Reached only by a value outside the enumerators; with no default case, compilers can warn
    // when a new fault lacks a text.
    return "unknown fault";
}

std::optional<std::string> Encipher(std::string_view text, std::string_view key) {
    if (!IsUsableKey(key)) return std::nullopt;
    auto cipher = engine::AesCbcEncrypt(engine::AsBytes(text), engine::AsBytes(key), engine::AsBytes(key));
    if (!cipher) return std::nullopt;
    return engine::Base64Encode(*cipher);
}

std::optional<std::string> EncipherJson(const engine::Json& value, std::string_view key) {
    return Encipher(engine::WriteJson(value), key);
}

DecipheredText Decipher(std::string_view base64, std::string_view key) {
    if (!IsUsableKey(key)) return {{}, WireFault::unusableKey};
    auto cipher = engine::Base64Decode(base64);
    if (!cipher) return {{}, WireFault::notBase64};
    auto plain = engine::AesCbcDecrypt(*cipher, engine::AsBytes(key), engine::AsBytes(key));
    // A wrong key usually fails here on the padding, but can pass by chance and then show up as
    // notJson in DecipherJson.
    if (!plain) return {{}, WireFault::notCipher};
    return {engine::ToText(*plain), WireFault::none};
}

DecipheredJson DecipherJson(std::string_view base64, std::string_view key) {
    DecipheredText text = Decipher(base64, key);
    // The fault is passed on unchanged, so callers can tell a bad key or cipher from bad JSON.
    if (!text.ok()) return {nullptr, text.fault};
    std::string why;
    auto json = engine::ParseJsonText(text.text, why);
    // The parser's explanation in why is dropped; callers get only the fault.
    if (!json) return {nullptr, WireFault::notJson};
    if (!json->is_object()) return {nullptr, WireFault::notObject};
    return {std::move(*json), WireFault::none};
}

}  // namespace protocol
