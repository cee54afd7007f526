#pragma once
// The game server's wire. A request is an HTTP POST of a form with the one field "json", whose
// value is the Base64 text (standard alphabet, padded) of AES-128-CBC with PKCS #7 padding over
// the JSON text's UTF-8 bytes; the 16 characters of the key, as bytes, are both the AES key and
// the IV. The header "token" names the session. A reply carries the header "errcode"; with a
// code of kind 0 its body is the reply's JSON enciphered the same way under the same key.
//
// These functions only transform text: the game's transport and the server both call them.
#include <optional>
#include <string>
#include <string_view>

#include "engine/json/Json.h"

namespace protocol {

inline constexpr std::string_view kBodyField = "json";
inline constexpr std::string_view kTokenHeader = "token";
inline constexpr std::string_view kErrcodeHeader = "errcode";
inline constexpr std::size_t kKeyLength = 16;

// Exactly 16 printable ASCII characters: what the wire can use as key and IV.
bool IsUsableKey(std::string_view key);

// Why a text did not decipher. Never says anything of the key or the text.
enum class WireFault {
    none,
    unusableKey,  // the key is not 16 printable ASCII characters
    notBase64,    // not the standard alphabet with correct padding
    notCipher,    // not whole blocks, or the padding is wrong: damaged, or another key
    notJson,      // deciphered, but not one JSON value (invalid UTF-8 included)
    notObject,    // JSON, but not an object
};
std::string_view WireFaultText(WireFault fault);

// Text → the Base64 cipher text (a request's "json" field value, or a reply's body).
// nullopt only for an unusable key.
std::optional<std::string> Encipher(std::string_view text, std::string_view key);
// The one JSON writer's text of `value`, enciphered.
std::optional<std::string> EncipherJson(const engine::Json& value, std::string_view key);

struct DecipheredText {
    std::string text;
    WireFault fault = WireFault::none;
    bool ok() const { return fault == WireFault::none; }
};
DecipheredText Decipher(std::string_view base64, std::string_view key);

// Deciphered and parsed; a body or a reply is always a JSON object.
struct DecipheredJson {
    engine::Json json;
    WireFault fault = WireFault::none;
    bool ok() const { return fault == WireFault::none; }
};
DecipheredJson DecipherJson(std::string_view base64, std::string_view key);

}  // namespace protocol
