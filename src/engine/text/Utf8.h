#pragma once
// UTF-8 is the program's text encoding; UTF-16 appears where lengths and positions must match
// the game's own counting (names, input limits, UTF-7). Nothing here fails: a byte that does
// not start a well-formed sequence (overlong forms, surrogates and values past U+10FFFF are
// not well-formed) decodes as U+FFFD and consumes that one byte only, so decoding always
// advances and never reads past the end.
#include <cstddef>
#include <iterator>
#include <string>
#include <string_view>

namespace engine {

inline constexpr char32_t kReplacementChar = U'\uFFFD';

// Decodes the code point at `pos` and moves `pos` past it. `pos` must be < text.size().
char32_t DecodeUtf8(std::string_view text, std::size_t& pos);

// Code points that are surrogates or past U+10FFFF are written as U+FFFD.
void AppendUtf8(std::string& out, char32_t codePoint);
std::string EncodeUtf8(char32_t codePoint);

// Unpaired surrogates become U+FFFD in either direction.
std::u16string Utf8ToUtf16(std::string_view text);
std::string Utf16ToUtf8(std::u16string_view text);

std::size_t CodePointCount(std::string_view text);
// The length in UTF-16 code units: a code point outside the BMP counts 2.
std::size_t Utf16Length(std::string_view text);

// The longest prefix that fits the limit and ends on a code point boundary.
std::string_view TruncateUtf8Bytes(std::string_view text, std::size_t maxBytes);
std::string_view TruncateUtf16Units(std::string_view text, std::size_t maxUnits);

// for (char32_t c : Utf8CodePoints(text)) ...
class Utf8CodePoints {
public:
    explicit Utf8CodePoints(std::string_view text) : text_(text) {}

    class Iterator {
    public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = char32_t;
        using difference_type = std::ptrdiff_t;
        using pointer = void;
        using reference = char32_t;

        Iterator() = default;
        Iterator(std::string_view text, std::size_t pos) : text_(text), pos_(pos) { Load(); }
        char32_t operator*() const { return current_; }
        // Byte offset of the current code point.
        std::size_t offset() const { return pos_; }
        Iterator& operator++() {
            pos_ = next_;
            Load();
            return *this;
        }
        Iterator operator++(int) {
            Iterator old = *this;
            ++*this;
            return old;
        }
        bool operator==(const Iterator& o) const { return pos_ == o.pos_; }

    private:
        void Load() {
            next_ = pos_;
            if (pos_ < text_.size()) current_ = DecodeUtf8(text_, next_);
        }
        std::string_view text_;
        std::size_t pos_ = 0;
        std::size_t next_ = 0;
        char32_t current_ = 0;
    };

    Iterator begin() const { return {text_, 0}; }
    Iterator end() const { return {text_, text_.size()}; }

private:
    std::string_view text_;
};

}  // namespace engine
