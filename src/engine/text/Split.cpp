/*
 * Cuts text into views at each separator, scanning from left to right.
 */
#include "engine/text/Split.h"

namespace engine {

std::vector<std::string_view> SplitText(std::string_view text, std::string_view separator) {
    std::vector<std::string_view> pieces;
    // An empty separator would match at `start` without moving it, and the loop would never end.
    if (separator.empty()) return {text};
    std::size_t start = 0;
    while (true) {
        const std::size_t at = text.find(separator, start);
        if (at == std::string_view::npos) {
            pieces.push_back(text.substr(start));
            return pieces;
        }
        pieces.push_back(text.substr(start, at - start));
        start = at + separator.size();
    }
}

}  // namespace engine
