/*
 * Guards the JSON library on both sides. Incoming text passes a cheap bracket scan before the real
 * parser, whose exceptions become nullopt and a reason; ParseJson only adds the log line. Outgoing
 * trees are searched for non-finite numbers first, because dump writes those as null without a
 * word.
 */
#include "engine/json/JsonText.h"

#include <algorithm>
#include <cmath>
#include <exception>

#include <fmt/format.h>

#include "engine/log/Log.h"

namespace engine {
namespace {

bool HasNonFinite(const Json& v) {
    switch (v.type()) {
        case Json::value_t::number_float: return !std::isfinite(v.get_ref<const Json::number_float_t&>());
        case Json::value_t::array:
        case Json::value_t::object:
            for (const auto& child : v)
                if (HasNonFinite(child)) return true;
            return false;
        default: return false;
    }
}

}  // namespace

int JsonNestingDepth(std::string_view text) {
    int depth = 0, deepest = 0;
    bool inString = false, escaped = false;
    for (char c : text) {
        if (inString) {
            // The character after a backslash is skipped, so an escaped quote does not end the
            // string and brackets behind it stay uncounted.
            if (escaped) escaped = false;
            else if (c == '\\') escaped = true;
            else if (c == '"') inString = false;
            continue;
        }
        if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            deepest = std::max(deepest, ++depth);
            // The 257th open level ends the scan with 257, however long the remaining text is.
            if (deepest > kMaxJsonDepth) return deepest;
        } else if (c == ']' || c == '}') {
            // Stray closers can take the depth below zero; the parser then refuses such text.
            --depth;
        }
    }
    return deepest;
}

std::optional<Json> ParseJsonText(std::string_view text, std::string& why) {
    // Checked before parsing, so no tree deeper than the limit is ever built.
    if (JsonNestingDepth(text) > kMaxJsonDepth) {
        why = fmt::format("nested deeper than {} levels", kMaxJsonDepth);
        return std::nullopt;
    }
    try {
        return Json::parse(text.begin(), text.end());
    } catch (const std::exception& e) {
        // Number overflow arrives as out_of_range rather than parse_error; both mean "not ours".
        why = e.what();
    }
    return std::nullopt;
}

std::optional<Json> ParseJson(std::string_view text, std::string_view context) {
    std::string why;
    auto parsed = ParseJsonText(text, why);
    if (!parsed) Logf(LogLevel::Warning, "[{}] invalid JSON: {}", context, why);
    return parsed;
}

std::string WriteJson(const Json& value) {
    if (HasNonFinite(value)) LogError("[WriteJson] a non-finite number was written as null");
    try {
        return value.dump(-1, ' ', false, Json::error_handler_t::replace);
    } catch (const std::exception& e) {
        // Only allocation can fail here once UTF-8 errors are replaced.
        Logf(LogLevel::Error, "[WriteJson] {}", e.what());
    }
    // Still a valid JSON value, so callers get parseable text even after a failure.
    return "null";
}

}  // namespace engine
