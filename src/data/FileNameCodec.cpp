/*
 * Percent-encodes names byte by byte for use in file names, decodes them again, and tests whether
 * a path stays inside a folder. IsPlainByte is the one alphabet behind both Encode and
 * IsPlainComponent, so a plain component encodes to itself. The functions keep no state.
 */
#include "data/FileNameCodec.h"

#include <filesystem>
#include <system_error>

namespace game::FileName {
namespace {

bool IsPlainByte(unsigned char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-';
}

int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

// Links are resolved for the part of the path that exists, so a file not yet written can be tested
// too; on a filesystem error only the path's text is normalised.
std::filesystem::path Resolved(const std::string& path) {
    std::error_code ec;
    auto resolved = std::filesystem::weakly_canonical(std::filesystem::path(path), ec);
    if (ec) return std::filesystem::path(path).lexically_normal();
    return resolved.lexically_normal();
}

}  // namespace

std::string Encode(std::string_view name) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(name.size());
    for (char ch : name) {
        auto c = static_cast<unsigned char>(ch);
        if (IsPlainByte(c)) {
            out += ch;
        } else {
            out += '%';
            out += kHex[c >> 4];
            out += kHex[c & 0xF];
        }
    }
    return out;
}

std::string Decode(std::string_view component) {
    std::string out;
    out.reserve(component.size());
    for (std::size_t i = 0; i < component.size(); ++i) {
        // Both digits must be present: in "%5F" i + 2 is 2, below the size 3, and gives '_', while
        // "%5" is copied as it stands.
        if (component[i] == '%' && i + 2 < component.size()) {
            int high = HexValue(component[i + 1]);
            int low = HexValue(component[i + 2]);
            if (high >= 0 && low >= 0) {
                out += static_cast<char>((high << 4) | low);
                i += 2;
                continue;
            }
        }
        out += component[i];
    }
    return out;
}

bool IsPlainComponent(std::string_view text) {
    if (text.empty()) return false;
    for (char c : text)
        if (!IsPlainByte(static_cast<unsigned char>(c))) return false;
    return true;
}

bool IsUnder(const std::string& root, const std::string& path) {
    auto base = Resolved(root);
    auto target = Resolved(path);
    auto rel = target.lexically_relative(base);
    // An empty result means the paths have no relative form, such as one absolute and one
    // relative.
    if (rel.empty() || rel == ".") return false;
    return *rel.begin() != "..";
}

}  // namespace game::FileName
