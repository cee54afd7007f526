/*
 * Loads a word list from a text file, tells whether a text contains one of the words, and checks
 * UTF-8 text while counting its code points. The listed words and the searched text go through the
 * same ASCII folding, so a plain substring search ignores case; bytes above ASCII pass unchanged.
 */
#include "server/Words.h"

#include <fstream>

namespace server {
namespace {

std::string Folded(std::string_view text) {
    std::string out(text);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return out;
}

std::string_view Trimmed(std::string_view line) {
    while (!line.empty() && (line.back() == '\r' || line.back() == ' ' || line.back() == '\t')) line.remove_suffix(1);
    while (!line.empty() && (line.front() == ' ' || line.front() == '\t')) line.remove_prefix(1);
    return line;
}

}  // namespace

BannedWords::BannedWords(std::vector<std::string> words) {
    // An empty word is dropped because searching for it matches at position 0, which would make
    // Holds true for every text.
    for (auto& word : words)
        if (!word.empty()) words_.push_back(Folded(word));
}

std::optional<BannedWords> BannedWords::Load(const std::string& path, std::string& why) {
    std::ifstream in(path);
    if (!in) {
        why = "cannot read the banned words " + path;
        return std::nullopt;
    }
    std::vector<std::string> words;
    std::string line;
    while (std::getline(in, line)) {
        std::string_view word = Trimmed(line);
        if (word.empty() || word.front() == '#') continue;
        words.emplace_back(word);
    }
    return BannedWords(std::move(words));
}

bool BannedWords::Holds(std::string_view text) const {
    const std::string folded = Folded(text);
    for (const std::string& word : words_)
        if (folded.find(word) != std::string::npos) return true;
    return false;
}

std::optional<std::size_t> PrintableLength(std::string_view text) {
    std::size_t count = 0;
    for (std::size_t i = 0; i < text.size();) {
        const auto lead = static_cast<unsigned char>(text[i]);
        std::size_t n = lead < 0x80 ? 1 : (lead >> 5) == 0x6 ? 2 : (lead >> 4) == 0xe ? 3 : (lead >> 3) == 0x1e ? 4 : 0;
        // Tested before the continuation bytes are read, so a sequence cut short by the end of the
        // text gives nullopt and not a read past it.
        if (n == 0 || i + n > text.size()) return std::nullopt;
        // The mask clears the length bits of the lead byte. For 0xC3 0xA9, n is 2, 0xC3 & 0x1f is
        // 3, and 3 << 6 | 0x29 gives 0xE9.
        char32_t cp = n == 1 ? lead : lead & (0x7f >> n);
        for (std::size_t k = 1; k < n; ++k) {
            const auto cont = static_cast<unsigned char>(text[i + k]);
            if ((cont >> 6) != 0x2) return std::nullopt;
            cp = cp << 6 | (cont & 0x3f);
        }
        // Overlong forms, surrogates and what lies beyond Unicode are not text.
        static constexpr char32_t kLeast[] = {0, 0, 0x80, 0x800, 0x10000};
        if (cp < kLeast[n] || (cp >= 0xd800 && cp <= 0xdfff) || cp > 0x10ffff) return std::nullopt;
        if (cp < 0x20 || cp == 0x7f || (cp >= 0x80 && cp < 0xa0)) return std::nullopt;
        i += n;
        ++count;
    }
    return count;
}

}  // namespace server
