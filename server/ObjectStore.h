#pragma once
// The object store: the published levels' files and the pictures of the shop, served by plain
// GETs under kStorePrefix as they were stored (a level file is kept enciphered, as uploaded).
// Every path is made here from an id the server made; a GET is answered only for a path of one
// of these forms, so nothing a client names can reach anything else.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "server/Database.h"

namespace server {

// Where the store hangs from the server's host; the login reply's "oss" is host:port + this.
inline constexpr std::string_view kStorePrefix = "/oss";

std::string LevelStoreName(std::int64_t level);                 // a level row's "path": "17"
std::string LevelFilePath(std::int64_t level);                  // "level/17.txt"
std::string LevelPicturePath(std::int64_t level);               // "level/17.png"
std::string GoodsPicturePath(std::int64_t goods, int picture);  // "goods/3-0.png"; 0 the thumbnail
// One of the forms above, ids in plain decimal (no sign, no leading zero).
bool IsStorePath(std::string_view path);

inline constexpr std::string_view kLevelFileType = "application/octet-stream";
inline constexpr std::string_view kPictureType = "image/png";

struct StoredFile {
    std::string type;
    std::string bytes;
};
void PutFile(Connection& c, std::string_view path, std::string_view type, std::string_view bytes);
void DropFile(Connection& c, std::string_view path);
std::optional<StoredFile> GetFile(Connection& c, std::string_view path);

// A PNG's signature, a header of a picture from 1 to 4096 pixels a side, and the end chunk.
bool LooksLikePng(std::string_view bytes);

}  // namespace server
