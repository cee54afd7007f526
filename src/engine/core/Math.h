#pragma once
// Vectors, quaternions and colours, and the one geometric convention of the engine:
// left-handed, Y up, Z forward. Euler angles are in degrees and are applied Z first, then X,
// then Y (so q = qY * qX * qZ). The quaternion arithmetic is glm's; only the reading of the axes
// is left-handed: rotating +90 about Y takes forward (0,0,1) to right (1,0,0), and +90 about X
// takes up (0,1,0) to forward (0,0,1).
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include <string>

namespace engine {

using Vector2 = glm::vec2;
using Vector3 = glm::vec3;
using Vector4 = glm::vec4;
using Vector2Int = glm::ivec2;
using Vector3Int = glm::ivec3;
using Quaternion = glm::quat;  // glm stores (w, x, y, z); construct with Quaternion(w, x, y, z)
using Matrix4x4 = glm::mat4;

struct Color {
    float r = 0, g = 0, b = 0, a = 1;
    constexpr Color() = default;
    constexpr Color(float r_, float g_, float b_, float a_ = 1.f) : r(r_), g(g_), b(b_), a(a_) {}
    bool operator==(const Color&) const = default;
    static constexpr Color White() { return {1, 1, 1, 1}; }
    static constexpr Color Black() { return {0, 0, 0, 1}; }
    static constexpr Color Clear() { return {0, 0, 0, 0}; }
    static Color Lerp(const Color& a, const Color& b, float t);
};

// Bytes 0..255 as in "#RRGGBBAA".
struct Color32 {
    unsigned char r = 0, g = 0, b = 0, a = 255;
    bool operator==(const Color32&) const = default;
};
Color32 ToColor32(const Color& c);
Color ToColor(const Color32& c);

namespace math {
constexpr float kDeg2Rad = 0.017453292519943295f;
constexpr float kRad2Deg = 57.29577951308232f;

inline Vector3 Right() { return {1, 0, 0}; }
inline Vector3 Up() { return {0, 1, 0}; }
inline Vector3 Forward() { return {0, 0, 1}; }

Quaternion Identity();
// Degrees, Z then X then Y.
Quaternion Euler(const Vector3& degrees);
// Angles in [0, 360), as an editor shows them.
Vector3 ToEuler(const Quaternion& q);
Quaternion AngleAxis(float degrees, const Vector3& axis);
Quaternion FromToRotation(const Vector3& from, const Vector3& to);
Quaternion LookRotation(const Vector3& forward, const Vector3& up = Up());
Quaternion Slerp(const Quaternion& a, const Quaternion& b, float t);
float Angle(const Quaternion& a, const Quaternion& b);  // degrees
Vector3 Rotate(const Quaternion& q, const Vector3& v);
Matrix4x4 TRS(const Vector3& t, const Quaternion& r, const Vector3& s);

float Lerp(float a, float b, float t);
float LerpUnclamped(float a, float b, float t);
float Clamp01(float v);
bool Approximately(float a, float b);
float Repeat(float t, float length);
float DeltaAngle(float current, float target);  // shortest signed difference in degrees
}  // namespace math

}  // namespace engine
