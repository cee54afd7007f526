#pragma once
// Text in and out of engine::Json. Parsing never throws: damaged saves, server replies and
// content files all arrive here, and a bad one must cost a log line, not the session. Writing
// is the one compact writer of the program; fingerprints are taken over its bytes.
#include <optional>
#include <string>
#include <string_view>

#include "engine/json/Json.h"

namespace engine {

// Arrays and objects nested deeper than this are refused: everything that walks a tree (record
// copies, the redactor, templates) may then recurse without a guard.
inline constexpr int kMaxJsonDepth = 256;

// nullopt (and a warning "[context] invalid JSON: ...") when `text` is not one JSON value, or
// when it nests deeper than kMaxJsonDepth.
std::optional<Json> ParseJson(std::string_view text, std::string_view context);

// The same for callers that write their own log line: nullopt with `why` saying what is wrong.
std::optional<Json> ParseJsonText(std::string_view text, std::string& why);

// How deep the text's arrays and objects nest (brackets inside strings do not count); the
// scan stops at kMaxJsonDepth + 1.
int JsonNestingDepth(std::string_view text);

// Compact, insertion-ordered, no ASCII escaping beyond what JSON needs. Invalid UTF-8 in
// strings and keys is replaced by U+FFFD; NaN and infinities are refused (logged as an error
// and written as null) because no reader could give them back.
std::string WriteJson(const Json& value);

}  // namespace engine
