#pragma once
// The value, text and JSON helpers of `MethodExtend`: the 4-decimal rounding on which the
// carving core's comparisons and piece names rest, the comma-joined vector texts, small text
// functions, the safe getters through which every server reply and table is read, and the
// material settings of each rendering mode.
#include <algorithm>
#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Math.h"
#include "engine/json/Json.h"
#include "engine/render/Material.h"
#include "engine/text/Format.h"

namespace engine {
class Transform;
}

namespace game {

// The engine's modes (Opaque 0, Cutout 1, Fade 2, Transparent 3) and its one table of what a
// material gets for each (engine::SetupMaterialWithBlendMode).
using RenderingMode = engine::RenderingMode;

}  // namespace game

namespace game::MethodExtend {

// Numbers and vectors ---------------------------------------------------------------------------

// The float is first read as a decimal of 7 significant digits (so 0.3f counts as exactly 0.3,
// and 1.23455f, stored just below the half, still rounds up), then rounded to `digits`
// decimals with halves away from zero, then taken back to the nearest float. A zero result is
// +0. NaN, infinities and digits outside 0..28 are logged as errors and return the value.
float Round(float value, int digits = 4);

engine::Vector3 FixedVector3(const engine::Vector3& v);
engine::Vector3 FixedVector3(const engine::Vector3& v, int digits);
// Round the transform's local (FixedLocalVector3) or world (FixedVector3) position in place.
void FixedLocalVector3(engine::Transform& transform);
void FixedVector3(engine::Transform& transform);

// Exactly three numbers; any other count logs "ToVector3 list count is:<n>" and gives zero.
engine::Vector3 ToVector3(std::span<const double> list);
// The first three comma-separated numbers; fewer, or a piece that is no number, logs an error
// and gives zero.
engine::Vector3 ToVector3(std::string_view text);
std::optional<std::string> ToStringVector3(std::span<const double> list);
// World Euler angles / world position rounded to 4 decimals; a null transform logs
// "ToVector3 is null:" and gives nullopt.
std::optional<std::string> ToStringAngle(const engine::Transform* transform);
std::optional<std::string> ToStringPosition(const engine::Transform* transform);
std::string ToStringColor(const engine::Color& colour);
// Each Euler angle in 0..360, rounded to 1 decimal ("90,0,359.5").
std::string GetEulerString(const engine::Quaternion& rotation);
// The empty text is the empty list; a piece that is no number logs an error and gives the
// empty list.
std::vector<double> ToDoubleArray(std::string_view text);
engine::Vector2 ToVector2(const engine::Vector3& v);
// A text that is no decimal integer in int's range logs an error and gives 0.
int ToInt(std::string_view text);

// Texts ----------------------------------------------------------------------------------------

template <class... Args>
std::string Format(std::string_view format, const Args&... args) {
    return engine::Format(format, args...);
}
// Index and count in UTF-16 units, as the game counts characters; a range outside the text
// logs an error and gives the text unchanged.
std::string Replace(std::string_view text, int index, int count, std::string_view insertion);
// Occurrences without overlap, from the left; an empty part occurs 0 times.
int SubstringCount(std::string_view text, std::string_view part);

// "key: value; " for each entry, in the map's own order.
template <class Map>
std::string GetItemString(const Map& map) {
    std::string out;
    for (const auto& [key, value] : map) {
        out += key;
        out += ": ";
        out += value;
        out += "; ";
    }
    return out;
}

// Same count, and every element of the first found in the second (duplicates are not matched
// one to one).
template <class A, class B>
bool ListEquals(const A& first, const B& second) {
    if (std::size(first) != std::size(second)) return false;
    for (const auto& item : first)
        if (std::find(std::begin(second), std::end(second), item) == std::end(second)) return false;
    return true;
}

// JSON -----------------------------------------------------------------------------------------
// A null pointer or a JSON null is "none". None of these throws: an object of the wrong kind, a
// member of the wrong kind or a text that does not parse counts as absent, with a warning that
// names the key (never the value, which may be a secret).
//
// A member's text is a string member's own text or a number's decimal digits.

// A string value is parsed as JSON first; none logs "JSON is null" and gives false.
bool Contains(const engine::Json* value, std::string_view key);
bool Contains(const engine::Json& value, std::string_view key);
// The member itself, or null when the object is none or lacks the key.
const engine::Json* Get(const engine::Json* object, std::string_view key);
const engine::Json* Get(const engine::Json& object, std::string_view key);
// The member; a string member is parsed as JSON and the parsed value given.
std::optional<engine::Json> TryGet(const engine::Json* object, std::string_view key);
std::optional<engine::Json> TryGet(const engine::Json& object, std::string_view key);
// The member's text read as a decimal integer; 0 when absent.
int TryGetInt(const engine::Json* object, std::string_view key);
int TryGetInt(const engine::Json& object, std::string_view key);
std::optional<std::string> TryGetString(const engine::Json* object, std::string_view key);
std::optional<std::string> TryGetString(const engine::Json& object, std::string_view key);
// The variable takes the member (as it is / as an integer / as text) when present, else keeps
// its value.
void TrySetJsonData(const engine::Json* object, std::string_view key, engine::Json& variable);
void TrySetJsonData(const engine::Json& object, std::string_view key, engine::Json& variable);
void TrySetInt(const engine::Json* object, std::string_view key, int& variable);
void TrySetInt(const engine::Json& object, std::string_view key, int& variable);
void TrySetString(const engine::Json* object, std::string_view key, std::string& variable);
void TrySetString(const engine::Json& object, std::string_view key, std::string& variable);

}  // namespace game::MethodExtend
