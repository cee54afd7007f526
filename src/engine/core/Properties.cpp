/*
 * Converts between JSON and the field types used by the property table. Vectors, quaternions and
 * colour arrays pass through ReadFloats and Floats as arrays of numbers. Their readers gather into
 * locals first, so a refused value leaves the field as it was.
 */
#include "engine/core/Properties.h"

#include <charconv>

#include "engine/json/JsonNumber.h"

namespace engine {

namespace {
// N is deduced from the caller's array, so a float[3] accepts exactly three numbers and refuses
// [1, 2].
template <std::size_t N>
bool ReadFloats(const Json& j, float (&out)[N]) {
    if (!j.is_array() || j.size() != N) return false;
    float v[N];
    for (std::size_t i = 0; i < N; ++i)
        if (!JsonNumberFits(j[i], v[i])) return false;
    for (std::size_t i = 0; i < N; ++i) out[i] = v[i];
    return true;
}

// "#FF8000" gives bytes 255, 128, 0 and keeps the preset alpha 255, so out becomes about (1,
// 0.502, 0, 1).
bool ParseHexColor(std::string_view s, Color& out) {
    if (s.size() != 7 && s.size() != 9) return false;
    if (s[0] != '#') return false;
    unsigned char bytes[4] = {0, 0, 0, 255};
    const std::size_t count = (s.size() - 1) / 2;
    for (std::size_t i = 0; i < count; ++i) {
        const char* first = s.data() + 1 + 2 * i;
        unsigned value = 0;
        auto [ptr, ec] = std::from_chars(first, first + 2, value, 16);
        // from_chars succeeds on "1G" after reading just the 1, so the end pointer must be checked
        // as well.
        if (ec != std::errc() || ptr != first + 2) return false;
        bytes[i] = static_cast<unsigned char>(value);
    }
    out = ToColor(Color32{bytes[0], bytes[1], bytes[2], bytes[3]});
    return true;
}

Json Floats(std::initializer_list<float> values) {
    Json j = Json::array();
    for (float v : values) j.push_back(static_cast<double>(v));
    return j;
}
}  // namespace

bool ReadJsonValue(const Json& j, bool& out) {
    if (!j.is_boolean()) return false;
    out = j.get<bool>();
    return true;
}

// An integer that does not fit (1e20, 2.5) is the wrong kind of value for an int field, as a
// string is: the caller's "wrong type" refusal covers both. 3.0 is 3.
bool ReadJsonValue(const Json& j, int& out) { return JsonNumberFits(j, out); }

bool ReadJsonValue(const Json& j, float& out) { return JsonNumberFits(j, out); }

bool ReadJsonValue(const Json& j, std::string& out) {
    if (!j.is_string()) return false;
    out = j.get<std::string>();
    return true;
}

bool ReadJsonValue(const Json& j, Vector2& out) {
    float v[2];
    if (!ReadFloats(j, v)) return false;
    out = {v[0], v[1]};
    return true;
}

bool ReadJsonValue(const Json& j, Vector3& out) {
    float v[3];
    if (!ReadFloats(j, v)) return false;
    out = {v[0], v[1], v[2]};
    return true;
}

bool ReadJsonValue(const Json& j, Vector4& out) {
    float v[4];
    if (!ReadFloats(j, v)) return false;
    out = {v[0], v[1], v[2], v[3]};
    return true;
}

bool ReadJsonValue(const Json& j, Quaternion& out) {
    float v[4];
    if (!ReadFloats(j, v)) return false;
    // The JSON order is x, y, z, w but the constructor takes w first: [0, 0, 0, 1] becomes
    // Quaternion(1, 0, 0, 0), the identity.
    out = Quaternion(v[3], v[0], v[1], v[2]);
    return true;
}

bool ReadJsonValue(const Json& j, Color& out) {
    if (j.is_string()) return ParseHexColor(j.get_ref<const std::string&>(), out);
    if (j.is_array() && j.size() == 3) {
        float v[3];
        if (!ReadFloats(j, v)) return false;
        out = {v[0], v[1], v[2], 1.f};
        return true;
    }
    // Other kinds of JSON also arrive here, and ReadFloats refuses whatever is not an array of
    // four numbers.
    float v[4];
    if (!ReadFloats(j, v)) return false;
    out = {v[0], v[1], v[2], v[3]};
    return true;
}

Json WriteJsonValue(bool v) { return Json(v); }
Json WriteJsonValue(int v) { return Json(v); }
// Widening float to double is exact, so the stored number still holds the field's precise value.
Json WriteJsonValue(float v) { return Json(static_cast<double>(v)); }
Json WriteJsonValue(const std::string& v) { return Json(v); }
Json WriteJsonValue(const Vector2& v) { return Floats({v.x, v.y}); }
Json WriteJsonValue(const Vector3& v) { return Floats({v.x, v.y, v.z}); }
Json WriteJsonValue(const Vector4& v) { return Floats({v.x, v.y, v.z, v.w}); }
Json WriteJsonValue(const Quaternion& v) { return Floats({v.x, v.y, v.z, v.w}); }
// Written as floats even if read from hex, since bytes would round the components and clamp those
// outside 0..1.
Json WriteJsonValue(const Color& v) { return Floats({v.r, v.g, v.b, v.a}); }

}  // namespace engine
