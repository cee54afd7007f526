/*
 * Builds the names under which files are stored, checks names that come from outside, and moves
 * the files in and out of one table. The path makers and IsStorePath describe the same forms from
 * two sides, so a new kind of path has to be added to both. The functions that touch the table
 * take the path as given and bind it as a parameter; checking its form is left to their callers.
 */
#include "server/ObjectStore.h"


namespace server {
namespace {

// Eighteen digits at most keeps the number within a signed 64-bit integer. Refusing a leading zero
// gives each id a single spelling, and also refuses "0" itself.
bool IsId(std::string_view digits) {
    if (digits.empty() || digits.size() > 18 || digits.front() == '0') return false;
    for (char c : digits)
        if (c < '0' || c > '9') return false;
    return true;
}

// The bytes go through unsigned char first: where char is signed, 0x89 would otherwise widen to a
// negative number and spoil the higher bits. The caller makes sure that at + 3 is inside the text.
std::uint32_t BigEndian(std::string_view bytes, std::size_t at) {
    return static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[at])) << 24 |
           static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[at + 1])) << 16 |
           static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[at + 2])) << 8 |
           static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[at + 3]));
}

}  // namespace

std::string LevelStoreName(std::int64_t level) { return std::to_string(level); }
std::string LevelFilePath(std::int64_t level) { return "level/" + LevelStoreName(level) + ".txt"; }
std::string LevelPicturePath(std::int64_t level) { return "level/" + LevelStoreName(level) + ".png"; }
std::string GoodsPicturePath(std::int64_t goods, int picture) {
    return "goods/" + std::to_string(goods) + "-" + std::to_string(picture) + ".png";
}

bool IsStorePath(std::string_view path) {
    if (path.starts_with("level/")) {
        path.remove_prefix(6);
        if (path.size() < 5 || !(path.ends_with(".txt") || path.ends_with(".png"))) return false;
        return IsId(path.substr(0, path.size() - 4));
    }
    if (path.starts_with("goods/")) {
        path.remove_prefix(6);
        if (!path.ends_with(".png")) return false;
        path.remove_suffix(4);
        // "3-0.png" has become "3-0" here and splits into "3" and "0". With a second dash, as in
        // "3-1-2", the picture part is "1-2", which IsId refuses.
        const auto dash = path.find('-');
        if (dash == std::string_view::npos) return false;
        const std::string_view picture = path.substr(dash + 1);
        // Picture 0 needs its own test because IsId takes no zero.
        return IsId(path.substr(0, dash)) && (picture == "0" || IsId(picture));
    }
    return false;
}

void PutFile(Connection& c, std::string_view path, std::string_view type, std::string_view bytes) {
    c.Prepare("INSERT OR REPLACE INTO store_files (path, type, bytes) VALUES (?, ?, ?)", path, type, Blob{bytes}).Run();
}

void DropFile(Connection& c, std::string_view path) { c.Prepare("DELETE FROM store_files WHERE path = ?", path).Run(); }

std::optional<StoredFile> GetFile(Connection& c, std::string_view path) {
    auto q = c.Prepare("SELECT type, bytes FROM store_files WHERE path = ?", path);
    if (!q.Next()) return std::nullopt;
    return StoredFile{q.Text(0), q.Bytes(1)};
}

bool LooksLikePng(std::string_view bytes) {
    static constexpr std::string_view kSignature("\x89PNG\r\n\x1a\n", 8);
    // The length is given because the text begins with zero bytes, at which a plain literal would
    // end.
    static constexpr std::string_view kEnd("\0\0\0\0IEND\xae\x42\x60\x82", 12);
    // Signature, the header chunk (length, type, 13 bytes, CRC), the end chunk.
    if (bytes.size() < 8 + 25 + 12 || !bytes.starts_with(kSignature) || !bytes.ends_with(kEnd)) return false;
    // The size test above covers these fixed offsets: the header's length at 8, its type at 12,
    // the width at 16 and the height at 20.
    if (BigEndian(bytes, 8) != 13 || bytes.substr(12, 4) != "IHDR") return false;
    const std::uint32_t width = BigEndian(bytes, 16), height = BigEndian(bytes, 20);
    return width >= 1 && width <= 4096 && height >= 1 && height <= 4096;
}

}  // namespace server
