/*
 * Masks the listed words of a text with asterisks. Initialize splits the list into lines and
 * groups the words by code point; IsContainSensitiveWords decodes a text to code points, tries
 * only the group of the code point it stands on, and encodes the text back if something was
 * masked. Both work on the one State that state() hands out, so the list has to be loaded before a
 * text is checked.
 */
#include "framework/util/FilterSensitiveWords.h"

#include "engine/app/AppContext.h"
#include "engine/text/Utf8.h"

namespace game {

namespace {

std::u32string Decode(std::string_view text) {
    std::u32string out;
    for (std::size_t pos = 0; pos < text.size();) out.push_back(engine::DecodeUtf8(text, pos));
    return out;
}

std::string Encode(std::u32string_view text) {
    std::string out;
    for (char32_t c : text) engine::AppendUtf8(out, c);
    return out;
}

std::string_view TrimCarriageReturns(std::string_view word) {
    while (!word.empty() && word.front() == '\r') word.remove_prefix(1);
    while (!word.empty() && word.back() == '\r') word.remove_suffix(1);
    return word;
}

}  // namespace

// The list belongs to the current app context. With no context it falls back to one state for the
// process, so a list loaded before there is a context is not seen once there is one.
FilterSensitiveWords::State& FilterSensitiveWords::state() {
    if (auto* context = engine::AppContext::Current()) return context->Service<State>();
    static State processState;
    return processState;
}

void FilterSensitiveWords::Initialize(std::string_view text) {
    if (text.empty()) return;
    State& s = state();
    s.sensitiveWordsArray.clear();
    s.keyDict.clear();
    std::size_t start = 0;
    while (start <= text.size()) {
        std::size_t end = text.find('\n', start);
        // The last line needs no line feed: end becomes the text's size, start then moves past it,
        // and the loop ends.
        if (end == std::string_view::npos) end = text.size();
        if (end > start) s.sensitiveWordsArray.emplace_back(text.substr(start, end - start));
        start = end + 1;
    }
    for (const std::string& word : s.sensitiveWordsArray) {
        std::size_t pos = 0;
        const char32_t key = engine::DecodeUtf8(word, pos);
        // A line of carriage returns alone would match nothing in a text, yet an empty word
        // "matches" anywhere without moving the scan on; it is left out.
        std::u32string trimmed = Decode(TrimCarriageReturns(word));
        if (trimmed.empty()) continue;
        s.keyDict[key].push_back(std::move(trimmed));
    }
}

bool FilterSensitiveWords::IsContainSensitiveWords(std::string& text, std::string& matchedWord) {
    matchedWord.clear();
    const State& s = state();
    if (s.sensitiveWordsArray.empty() || text.empty()) return false;
    const std::u32string source = Decode(text);
    std::u32string masked;
    masked.reserve(source.size());
    bool any = false;
    std::size_t i = 0;
    while (i < source.size()) {
        auto it = s.keyDict.find(source[i]);
        const std::u32string* match = nullptr;
        if (it != s.keyDict.end())
            for (const std::u32string& word : it->second)
                if (source.compare(i, word.size(), word) == 0 && i + word.size() <= source.size()) {
                    match = &word;
                    break;
                }
        if (!match) {
            masked.push_back(source[i]);
            ++i;
            continue;
        }
        // With "bc" listed, "abcd" becomes "a**d". The scan goes on behind the match, so masked
        // words never overlap.
        masked.append(match->size(), U'*');
        matchedWord = Encode(*match);
        any = true;
        i += match->size();
    }
    if (any) text = Encode(masked);
    return any;
}

}  // namespace game
