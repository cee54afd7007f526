#pragma once
// Text cut at a separator. The pieces view the original text, so it must outlive them.
#include <string_view>
#include <vector>

namespace engine {

// Every piece between separators, empty ones included: "a,,b" gives a, "", b; "" gives one
// empty piece. An empty separator gives the whole text as one piece.
std::vector<std::string_view> SplitText(std::string_view text, std::string_view separator);
inline std::vector<std::string_view> SplitText(std::string_view text, char separator) {
    return SplitText(text, std::string_view(&separator, 1));
}

}  // namespace engine
