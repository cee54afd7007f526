#pragma once
// The object store that serves published levels and pictures, as both ends see it.
//
// The login reply's "oss" names the store: a host with its port and, optionally, a path
// ("127.0.0.1:8080/oss"). The game makes the store's base address by putting a scheme in front:
// https, except for a loopback host (127.0.0.1, localhost, [::1]), which the local server
// serves over plain http (the HTTP client allows plain http to loopback only). A published
// level's files are the base + kStoreLevels + the row's "path", + ".txt" (the level file) and
// + ".png" (its picture).
//
// The level file is the level record's JSON text, enciphered with AES-128-CBC and PKCS #7
// under the fixed request key (key and IV alike), as raw cipher bytes, not Base64: so it is
// uploaded, kept and downloaded, whatever the session's key.
#include <optional>
#include <string>
#include <string_view>

namespace protocol {

// True for "127.0.0.1", "localhost" and "[::1]", with or without a port and a path after it.
bool IsLoopbackStore(std::string_view oss);
// "http://" + oss for a loopback host, "https://" + oss otherwise; a final "/" is dropped.
std::string StorageBaseUrl(std::string_view oss);
std::string LevelFileUrl(std::string_view base, std::string_view path);     // … + ".txt"
std::string LevelPictureUrl(std::string_view base, std::string_view path);  // … + ".png"

// nullopt only for an unusable key.
std::optional<std::string> EncipherLevelFile(std::string_view text, std::string_view fixedKey);
// nullopt for bytes that are not whole blocks with good padding under the key.
std::optional<std::string> DecipherLevelFile(std::string_view bytes, std::string_view fixedKey);

}  // namespace protocol
