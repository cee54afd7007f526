#pragma once
// The banned words of the content-safety stand-in and of the server's own checks of names: a
// list of our own, one word a line in a data file, read at start. A text holds a word when the
// word appears in it, ASCII letters compared without case.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace server {

class BannedWords {
public:
    BannedWords() = default;
    explicit BannedWords(std::vector<std::string> words);
    // The words of a file; nullopt with `why` when it cannot be read.
    static std::optional<BannedWords> Load(const std::string& path, std::string& why);
    bool Holds(std::string_view text) const;
    std::size_t size() const { return words_.size(); }

private:
    std::vector<std::string> words_;  // ASCII letters in lower case
};

// The code points of a valid UTF-8 text that holds no control character; nullopt otherwise.
std::optional<std::size_t> PrintableLength(std::string_view text);

}  // namespace server
