/*
 * Reads the server's table of error codes into a lookup from code to message key and integer kind,
 * along with the "maxRedo" number. Parsing is strict: the first bad entry rejects the whole table
 * and puts the reason in `why`, which is left alone on success. Lookups are lenient and answer an
 * unknown code with fixed fallback values.
 */
#include "protocol/ErrorTable.h"

#include <charconv>
#include <limits>

#include <fmt/format.h>

#include "engine/json/JsonText.h"

namespace protocol {
namespace {

// This key sits among the error codes in the same object, so it cannot serve as a code itself.
constexpr std::string_view kMaxRedoKey = "maxRedo";

// Accepts an integer or its decimal text: "12" gives 12 and "-3" gives -3, while "12a", "+5", ""
// and the number 1.5 give nothing.
std::optional<int> IntOf(const engine::Json& value) {
    if (value.is_number_integer()) {
        // Read as 64 bits first, so that 3000000000 is refused rather than cut down to an int.
        const auto n = value.get<std::int64_t>();
        if (n < std::numeric_limits<int>::min() || n > std::numeric_limits<int>::max()) return std::nullopt;
        return static_cast<int>(n);
    }
    if (value.is_string()) {
        const std::string& text = value.get_ref<const std::string&>();
        int n = 0;
        // from_chars stops at the first character that does not fit, so `end` must reach the end
        // of the text; for "12a" it stops at the "a".
        auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), n);
        if (error == std::errc() && end == text.data() + text.size() && !text.empty()) return n;
    }
    return std::nullopt;
}

}  // namespace

std::optional<ErrorTable> ErrorTable::Parse(const engine::Json& table, std::string& why) {
    if (!table.is_object()) {
        why = fmt::format("the table is a JSON {}, not an object", table.type_name());
        return std::nullopt;
    }
    ErrorTable out;
    bool haveMaxRedo = false;
    for (const auto& [code, entry] : table.items()) {
        if (code == kMaxRedoKey) {
            // The type test comes before IntOf, so "maxRedo" given as text is refused, although an
            // entry's "type" may be text.
            auto n = entry.is_number_integer() ? IntOf(entry) : std::nullopt;
            if (!n) {
                why = "\"maxRedo\" is not an integer";
                return std::nullopt;
            }
            out.maxRedo_ = *n;
            haveMaxRedo = true;
            continue;
        }
        if (!entry.is_object()) {
            why = fmt::format("the entry \"{}\" is not an object", code);
            return std::nullopt;
        }
        auto msg = entry.find("msg");
        auto type = entry.find("type");
        if (msg == entry.end() || !msg->is_string()) {
            why = fmt::format("the entry \"{}\" has no text \"msg\"", code);
            return std::nullopt;
        }
        auto kind = type == entry.end() ? std::nullopt : IntOf(*type);
        if (!kind) {
            why = fmt::format("the entry \"{}\" has no integer \"type\"", code);
            return std::nullopt;
        }
        out.entries_[code] = Entry{msg->get<std::string>(), *kind};
    }
    // Checked after the loop because the key may come at any position among the codes.
    if (!haveMaxRedo) {
        why = "\"maxRedo\" is missing";
        return std::nullopt;
    }
    return out;
}

std::optional<ErrorTable> ErrorTable::ParseText(std::string_view text, std::string& why) {
    std::string parseWhy;
    auto json = engine::ParseJsonText(text, parseWhy);
    if (!json) {
        why = "not JSON: " + parseWhy;
        return std::nullopt;
    }
    return Parse(*json, why);
}

bool ErrorTable::Contains(std::string_view code) const { return entries_.find(code) != entries_.end(); }

// A caller that must tell an unknown code from an entry that has the fallback kind needs Contains.
int ErrorTable::KindOf(std::string_view code) const {
    auto it = entries_.find(code);
    return it == entries_.end() ? kUnknownKind : it->second.kind;
}

std::string ErrorTable::MessageKeyOf(std::string_view code) const {
    auto it = entries_.find(code);
    return it == entries_.end() ? std::string(kUnknownMessageKey) : it->second.messageKey;
}

}  // namespace protocol
