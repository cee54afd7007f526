#pragma once
// The cipher and digest functions of `Util`: the bodies of game-server requests and replies,
// published level files, request signatures and level fingerprints. Every caller passes the
// key bytes again as the IV, so a key must be 16 bytes.
#include <optional>
#include <string>
#include <string_view>

#include "engine/crypto/Bytes.h"

namespace game::Util {

// The fixed request key: the session starts with it and published level files always use it.
// It comes from the build configuration (`BundleVersion.requestKey`, by default the game's own
// 16 characters). Never write it to a log.
std::string FixedRequestKey();

// AES-128-CBC with PKCS #7 padding. A key or IV that is not 16 bytes, cipher text that is not
// whole blocks, bad padding (a wrong key, usually) and malformed Base64 give nullopt with a
// warning that never shows the key.
std::optional<std::string> AESEncrypt1(engine::ByteView plain, engine::ByteView key, engine::ByteView iv);
std::optional<engine::Bytes> AESEncrypt2(engine::ByteView plain, engine::ByteView key, engine::ByteView iv);
// Invalid UTF-8 in the plain bytes reads as U+FFFD, as a UTF-8 decoder gives it.
std::optional<std::string> AESDecrypt1(std::string_view base64, engine::ByteView key, engine::ByteView iv);
std::optional<engine::Bytes> AESDecrypt2(engine::ByteView cipher, engine::ByteView key, engine::ByteView iv);

// MD5 of the text's UTF-8 bytes as 32 upper-case hex digits (the empty text has a digest too).
std::string GetMD5HashFromString(std::string_view text);
// MD5 as 32 lower-case hex digits; no bytes give the empty text, not the digest of nothing.
std::string ComputeHash(engine::ByteView bytes);

}  // namespace game::Util
