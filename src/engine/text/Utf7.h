#pragma once
// UTF-7 as the game's other clients write it (the strict form: the optional direct characters
// such as '!', '"', '#', '{' are Base64-encoded too), so the bytes match theirs exactly.
//
// Directly written: A-Z a-z 0-9 ' ( ) , - . / : ? space tab CR LF. '+' outside a Base64 run
// is "+-". Everything else goes into a run "+<modified Base64 of UTF-16 units>" which is
// always closed with '-'.
#include <string>
#include <string_view>

namespace engine {

std::string Utf7Encode(std::u16string_view text);
// The UTF-8 text is taken as UTF-16 first (invalid bytes become U+FFFD).
std::string Utf7EncodeUtf8(std::string_view utf8);

// Tolerant: a run may end with any non-Base64 byte (kept as a character unless it is '-') or
// the end of the text; leftover bits of a run are dropped; bytes >= 0x80 are taken as
// U+0080..U+00FF.
std::u16string Utf7Decode(std::string_view utf7);
// Unpaired surrogates in the decoded units become U+FFFD.
std::string Utf7DecodeToUtf8(std::string_view utf7);

}  // namespace engine
