#pragma once
// A word filter over a list of banned words, one per line: a text is masked with one "*" per
// character of every listed word found in it, scanning from the left, the first listed word that
// matches at a position winning. Characters are Unicode code points. The list is kept for the
// rest of the run (the app context's) once loaded.
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace game {

class FilterSensitiveWords {
public:
    struct State {
        std::vector<std::string> sensitiveWordsArray;
        // First code point → the words beginning with it, in list order, carriage returns trimmed.
        std::unordered_map<char32_t, std::vector<std::u32string>> keyDict;
    };

    // Loads the list from the text (lines split at line feeds, empty lines dropped). An empty
    // text keeps the list loaded before.
    static void Initialize(std::string_view text);
    // Masks every listed word in `text`; true when any was found. `matchedWord` is the last word
    // masked (empty when none). Without a list, or for an empty text, false and nothing changes.
    static bool IsContainSensitiveWords(std::string& text, std::string& matchedWord);

    static State& state();
};

}  // namespace game
