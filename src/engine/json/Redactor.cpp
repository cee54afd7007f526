/*
 * Replaces secret values in a JSON tree with a fixed mask, leaving the keys readable. Text is
 * checked for depth, parsed, rebuilt by a recursive walk that tests each object key against the
 * lower-case name list, then printed compactly. The input tree is never changed.
 */
#include "engine/json/Redactor.h"

#include <algorithm>
#include <cctype>

#include "engine/json/JsonText.h"

namespace engine {
namespace {
// Lowering goes byte by byte and keeps the length, so IsSecretKey can use positions in the lowered
// copy on the original key. The unsigned char parameter matters: std::tolower is undefined for
// negative values.
std::string Lower(std::string_view s) {
    std::string out(s);
    std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return out;
}
}  // namespace

const std::vector<std::string>& Redactor::DefaultKeys() {
    static const std::vector<std::string> keys = {
        "token", "key", "idcard", "password", "device", "deviceid", "device_id", "deviceuniqueidentifier",
        "imei", "oaid", "caid", "androidid", "mac", "macaddress", "ip", "ipaddress",
    };
    return keys;
}

Redactor::Redactor(std::vector<std::string> keys) {
    for (auto& k : keys) keys_.push_back(Lower(k));
}

bool Redactor::IsSecretKey(std::string_view key) const {
    std::string lower = Lower(key);
    for (const auto& k : keys_) {
        // The size test comes first because the subtraction is unsigned and would wrap for a key
        // shorter than the name.
        if (lower.size() >= k.size() && lower.compare(lower.size() - k.size(), k.size(), k) == 0) {
            // "ip" and "mac" only as whole words: "zip" or "chip" are not addresses.
            if ((k == "ip" || k == "mac") && lower.size() != k.size() &&
                std::isalpha(static_cast<unsigned char>(key[key.size() - k.size() - 1])) &&
                !std::isupper(static_cast<unsigned char>(key[key.size() - k.size()])))
                continue;
            return true;
        }
    }
    return false;
}

Json Redactor::Redact(const Json& tree) const {
    if (tree.is_object()) {
        Json out = Json::object();
        for (auto it = tree.begin(); it != tree.end(); ++it) {
            // Null stays visible as null, while numbers and booleans become the mask string, so
            // their JSON type changes in the output.
            if (IsSecretKey(it.key()) && !it.value().is_null() && !it.value().is_structured())
                out[it.key()] = std::string(kMask);
            else
                out[it.key()] = Redact(it.value());
        }
        return out;
    }
    if (tree.is_array()) {
        Json out = Json::array();
        for (const auto& v : tree) out.push_back(Redact(v));
        return out;
    }
    return tree;
}

std::string Redactor::RedactText(std::string_view jsonText) const {
    // Nesting past the parser's limit is refused before the walk below could recurse without
    // bound; such a text is not shown either, since it could not be masked.
    if (JsonNestingDepth(jsonText) > kMaxJsonDepth) return "<not shown: nested too deep to mask>";
    std::string why;
    auto tree = ParseJsonText(jsonText, why);
    if (!tree) return std::string(jsonText);
    // The replace handler substitutes invalid UTF-8, where the default handler would throw.
    return Redact(*tree).dump(-1, ' ', false, Json::error_handler_t::replace);
}

}  // namespace engine
