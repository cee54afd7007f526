#include "framework/util/UtilText.h"

#include "engine/text/Split.h"
#include "engine/text/Unicode.h"
#include "engine/text/Utf8.h"

namespace game::Util {
namespace {

constexpr std::string_view kEmDash = "\u2014";

}  // namespace

int CharacterWidth(char32_t c) {
    // Two UTF-16 units, each a "character" of width 2 for the limits as they were written.
    if (c > 0xFFFF) return 4;
    if ((c >= U'A' && c <= U'Z') || (c >= U'a' && c <= U'z')) return 1;
    return engine::IsNumber(c) ? 1 : 2;
}

int GetStringSize(std::string_view text) {
    int width = 0;
    for (char32_t c : engine::Utf8CodePoints(text)) width += CharacterWidth(c);
    return width;
}

std::string CutString(std::string_view text, int limit) {
    std::string out;
    int width = 0;
    std::size_t pos = 0;
    while (pos < text.size()) {
        char32_t c = engine::DecodeUtf8(text, pos);
        width += CharacterWidth(c);
        if (width > limit) break;
        // Decoding refuses overlong forms, so encoding again gives the very bytes that were read.
        engine::AppendUtf8(out, c);
    }
    return out;
}

std::string NumberToChinese(std::string_view text) {
    static constexpr std::string_view kNumerals[] = {"零", "一", "二", "三", "四", "五", "六", "七", "八", "九"};
    if (text.size() != 1 || text[0] < '0' || text[0] > '9') return {};
    return std::string(kNumerals[text[0] - '0']);
}

std::string SetText(ITextMeasurer& widget, std::string_view text, float maxWidth) {
    std::vector<std::string_view> pieces = engine::SplitText(text, " ");
    std::string line;
    std::string result;
    for (std::size_t i = 0; i < pieces.size();) {
        std::size_t before = line.size();
        line.append(pieces[i]);
        line.push_back(' ');
        // A word that alone is wider than the line stays where it is: the next word overflows
        // and breaks after it, so it ends up on a line of its own.
        if (before > 0 && widget.PreferredWidth(line) > maxWidth) {
            line.resize(before);
            result.append(line);
            result.push_back('\n');
            line.clear();
            continue;  // the same word starts the next line
        }
        ++i;
    }
    if (!line.empty()) result.append(line);
    widget.SetText(result);
    return result;
}

void TextLeftAndRightAlignment(ITextMeasurer& widget, std::string_view text, float maxWidth) {
    std::vector<std::string_view> parts = engine::SplitText(text, kEmDash);
    // The author follows a doubled dash, so it is the third part; without one there is no
    // author line and the whole text is wrapped as it stands.
    if (parts.size() < 3) {
        SetText(widget, text, maxWidth);
        return;
    }
    std::string wrapped = SetText(widget, parts[0], maxWidth);
    std::string author = std::string(kEmDash) + std::string(kEmDash) + std::string(parts[2]);
    std::string padded = author;
    float lastWidth = widget.PreferredWidth(author);
    while (true) {
        padded.insert(padded.begin(), ' ');
        float width = widget.PreferredWidth(padded);
        // A measurer that gives spaces no width would never reach the maximum.
        if (width >= maxWidth || width <= lastWidth) break;
        lastWidth = width;
    }
    padded.erase(padded.begin());  // the last space took the line to the maximum
    widget.SetText(wrapped + "\n" + padded);
}

}  // namespace game::Util
