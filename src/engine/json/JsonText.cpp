#include "engine/json/JsonText.h"

#include <cmath>
#include <exception>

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

std::optional<Json> ParseJson(std::string_view text, std::string_view context) {
    try {
        return Json::parse(text.begin(), text.end());
    } catch (const std::exception& e) {
        // Number overflow arrives as out_of_range rather than parse_error; both mean "not ours".
        Logf(LogLevel::Warning, "[{}] invalid JSON: {}", context, e.what());
    }
    return std::nullopt;
}

std::string WriteJson(const Json& value) {
    if (HasNonFinite(value)) LogError("[WriteJson] a non-finite number was written as null");
    try {
        return value.dump(-1, ' ', false, Json::error_handler_t::replace);
    } catch (const std::exception& e) {
        // Only allocation can fail here once UTF-8 errors are replaced.
        Logf(LogLevel::Error, "[WriteJson] {}", e.what());
    }
    return "null";
}

}  // namespace engine
