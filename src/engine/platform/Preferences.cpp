/*
 * Keeps typed values in one in-memory JSON object and mirrors it to prefs.json. Construction
 * settles the paths and loads the file, letting in only what IsStorable accepts, so the getters
 * can convert without a range check of their own. They look up through Find and fall back to the
 * caller's default when the key is absent or holds another kind. Setters and deletions change the
 * object first, then rewrite the whole file through Write, whose result Save hands back.
 */
#include "engine/platform/Preferences.h"

#include <cmath>
#include <filesystem>
#include <limits>

#include "engine/json/JsonText.h"
#include "engine/log/Log.h"
#include "engine/platform/Paths.h"

namespace engine {
namespace {

// The filter Load applies: an int, a float or a string passes, while booleans, null, arrays and
// objects reach the last test and fail. 2147483647 is kept as an int, 2147483648 is not.
bool IsStorable(const Json& v) {
    if (v.is_number_integer()) {
        // Unsigned and signed 64-bit values both land here; only those an int holds are kept.
        if (v.is_number_unsigned())
            return v.get<std::uint64_t>() <= static_cast<std::uint64_t>(std::numeric_limits<int>::max());
        // Compared in 64 bits: narrowing to int first would make every value look in range.
        auto i = v.get<std::int64_t>();
        return i >= std::numeric_limits<int>::min() && i <= std::numeric_limits<int>::max();
    }
    if (v.is_number_float()) {
        double d = v.get<double>();
        // Keeps GetFloat's narrowing within range; 1e39, for instance, is a finite double that no
        // float can hold.
        return std::isfinite(d) && std::fabs(d) <= static_cast<double>(std::numeric_limits<float>::max());
    }
    return v.is_string();
}

// Expects a value IsStorable has let in, since whatever is not a number is called a string.
std::string_view KindName(const Json& v) {
    if (v.is_number_integer()) return "an int";
    if (v.is_number_float()) return "a float";
    return "a string";
}

}  // namespace

Preferences::Preferences(std::string folder)
    : folder_(folder.empty() ? Paths::ConfigDir() : std::move(folder)), path_(folder_ + "/prefs.json") {
    Load();
}

// A missing, unparsable or non-object file leaves an empty store, not an error. The file stays as
// it is until the next successful Write replaces it.
void Preferences::Load() {
    values_ = Json::object();
    auto text = ReadTextFile(path_);
    if (!text) return;
    std::string why;
    std::optional<Json> read = ParseJsonText(*text, why);
    Json parsed = read ? std::move(*read) : Json();
    if (!read || !parsed.is_object()) {
        LogWarning(fmt::format("[Preferences.Load] '{}' is not a preference file; starting empty", path_));
        return;
    }
    int dropped = 0;
    for (auto& [key, value] : parsed.items()) {
        if (IsStorable(value)) values_[key] = value;
        else ++dropped;
    }
    if (dropped > 0)
        LogWarning(fmt::format("[Preferences.Load] dropped {} unreadable entries from '{}'", dropped, path_));
}

// Creates the folder first because AtomicWriteFile needs it to exist. After a failure the change
// is still in memory, so the next write tries it again.
bool Preferences::Write() {
    std::error_code ec;
    std::filesystem::create_directories(folder_, ec);
    if (ec) {
        LogError(fmt::format("[Preferences.Write] cannot create '{}': {}", folder_, ec.message()));
        return false;
    }
    // Invalid UTF-8 in a stored string must not make the whole store unwritable.
    return AtomicWriteFile(path_, values_.dump(-1, ' ', false, Json::error_handler_t::replace));
}

// The pointer leads into values_, so use it before the store changes again.
const Json* Preferences::Find(std::string_view key) const {
    auto it = values_.find(key);
    return it == values_.end() ? nullptr : &*it;
}

int Preferences::GetInt(std::string_view key, int defaultValue) const {
    const Json* v = Find(key);
    if (!v) return defaultValue;
    if (!v->is_number_integer()) {
        LogWarning(fmt::format("[Preferences.GetInt] '{}' holds {}", key, KindName(*v)));
        return defaultValue;
    }
    return v->get<int>();
}

void Preferences::SetInt(std::string_view key, int value) {
    values_[std::string(key)] = value;
    Write();
}

float Preferences::GetFloat(std::string_view key, float defaultValue) const {
    const Json* v = Find(key);
    if (!v) return defaultValue;
    // The kind must match exactly: a 3 in the file is an int and yields the default here, while
    // 3.0 is read.
    if (!v->is_number_float()) {
        LogWarning(fmt::format("[Preferences.GetFloat] '{}' holds {}", key, KindName(*v)));
        return defaultValue;
    }
    return static_cast<float>(v->get<double>());
}

void Preferences::SetFloat(std::string_view key, float value) {
    if (!std::isfinite(value)) {
        LogWarning(fmt::format("[Preferences.SetFloat] '{}': a non-finite value cannot be stored", key));
        return;
    }
    // Widened exactly to double: the JSON writer prints a double that reads back to the same
    // bits, and always with a fraction or exponent, so the value stays a float on reload.
    values_[std::string(key)] = static_cast<double>(value);
    Write();
}

std::string Preferences::GetString(std::string_view key, std::string_view defaultValue) const {
    const Json* v = Find(key);
    if (!v) return std::string(defaultValue);
    if (!v->is_string()) {
        LogWarning(fmt::format("[Preferences.GetString] '{}' holds {}", key, KindName(*v)));
        return std::string(defaultValue);
    }
    return v->get<std::string>();
}

void Preferences::SetString(std::string_view key, std::string_view value) {
    values_[std::string(key)] = std::string(value);
    Write();
}

bool Preferences::HasKey(std::string_view key) const { return Find(key) != nullptr; }

void Preferences::DeleteKey(std::string_view key) {
    // Deleting an absent key costs no disk write.
    if (values_.erase(std::string(key)) > 0) Write();
}

void Preferences::DeleteAll() {
    values_ = Json::object();
    Write();
}

bool Preferences::Save() { return Write(); }

}  // namespace engine
