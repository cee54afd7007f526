#include "engine/core/Math.h"

#include <glm/gtc/matrix_transform.hpp>

#include <algorithm>
#include <cmath>
#include <limits>

namespace engine {

Color Color::Lerp(const Color& a, const Color& b, float t) {
    t = math::Clamp01(t);
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}

Color32 ToColor32(const Color& c) {
    auto byte = [](float v) { return static_cast<unsigned char>(std::lround(math::Clamp01(v) * 255.f)); };
    return {byte(c.r), byte(c.g), byte(c.b), byte(c.a)};
}

Color ToColor(const Color32& c) {
    return {c.r / 255.f, c.g / 255.f, c.b / 255.f, c.a / 255.f};
}

namespace math {

namespace {
// Angles in degrees folded into [0, 360); a value that rounds up to 360 in float reads 0.
float Wrap360(double degrees) {
    double r = std::fmod(degrees, 360.0);
    if (r < 0) r += 360.0;
    float f = static_cast<float>(r);
    return f >= 360.f ? 0.f : f;
}
}  // namespace

Quaternion Identity() { return Quaternion(1, 0, 0, 0); }

Quaternion Euler(const Vector3& degrees) {
    // Z first, then X, then Y: the rightmost factor is applied first.
    return AngleAxis(degrees.y, Up()) * AngleAxis(degrees.x, Right()) * AngleAxis(degrees.z, Forward());
}

Vector3 ToEuler(const Quaternion& q) {
    // Work in double: the decomposition near the poles amplifies the float noise of q.
    double w = q.w, x = q.x, y = q.y, z = q.z;
    const double n = std::sqrt(w * w + x * x + y * y + z * z);
    if (n == 0) return {0, 0, 0};
    w /= n, x /= n, y /= n, z /= n;
    // R = Ry(b) * Rx(a) * Rz(c): m12 = -sin(a), (m02, m22) = cos(a) (sin b, cos b),
    // (m10, m11) = cos(a) (sin c, cos c).
    const double m12 = 2 * (y * z - w * x);
    const double m02 = 2 * (x * z + w * y);
    const double m22 = 1 - 2 * (x * x + y * y);
    const double m10 = 2 * (x * y + w * z);
    const double m11 = 1 - 2 * (x * x + z * z);
    const double cosA = std::sqrt(m02 * m02 + m22 * m22);
    const double a = std::atan2(-m12, cosA);
    double b, c;
    if (cosA > 1e-5) {
        b = std::atan2(m02, m22);
        c = std::atan2(m10, m11);
    } else {
        // Looking straight up or down: Y and Z turn about the same axis, so Z carries none of it.
        const double m00 = 1 - 2 * (y * y + z * z);
        const double m20 = 2 * (x * z - w * y);
        b = std::atan2(-m20, m00);
        c = 0;
    }
    constexpr double kToDeg = 57.29577951308232;
    return {Wrap360(a * kToDeg), Wrap360(b * kToDeg), Wrap360(c * kToDeg)};
}

Quaternion AngleAxis(float degrees, const Vector3& axis) {
    const float len = glm::length(axis);
    if (len < 1e-12f) return Identity();
    return glm::angleAxis(degrees * kDeg2Rad, axis / len);
}

Quaternion FromToRotation(const Vector3& from, const Vector3& to) {
    const float lf = glm::length(from), lt = glm::length(to);
    if (lf < 1e-12f || lt < 1e-12f) return Identity();
    const Vector3 u = from / lf, v = to / lt;
    const float d = glm::dot(u, v);
    if (d >= 1.f - 1e-6f) return Identity();
    if (d <= -1.f + 1e-6f) {
        // Opposite: half a turn about any axis perpendicular to `from`.
        Vector3 axis = glm::cross(Right(), u);
        if (glm::dot(axis, axis) < 1e-6f) axis = glm::cross(Up(), u);
        return glm::angleAxis(glm::pi<float>(), glm::normalize(axis));
    }
    const Vector3 c = glm::cross(u, v);
    return glm::normalize(Quaternion(1.f + d, c.x, c.y, c.z));
}

Quaternion LookRotation(const Vector3& forward, const Vector3& up) {
    const float lf = glm::length(forward);
    if (lf < 1e-12f) return Identity();
    const Vector3 f = forward / lf;
    Vector3 right = glm::cross(up, f);
    const float lr = glm::length(right);
    if (lr < 1e-6f) return FromToRotation(Forward(), f);  // up parallel to forward
    right /= lr;
    const Vector3 u = glm::cross(f, right);
    return glm::normalize(glm::quat_cast(glm::mat3(right, u, f)));
}

Quaternion Slerp(const Quaternion& a, const Quaternion& b, float t) {
    return glm::normalize(glm::slerp(a, b, Clamp01(t)));
}

float Angle(const Quaternion& a, const Quaternion& b) {
    const float d = std::min(std::abs(glm::dot(a, b)), 1.f);
    return d > 1.f - 1e-6f ? 0.f : std::acos(d) * 2.f * kRad2Deg;
}

Vector3 Rotate(const Quaternion& q, const Vector3& v) { return q * v; }

Matrix4x4 TRS(const Vector3& t, const Quaternion& r, const Vector3& s) {
    return glm::scale(glm::translate(Matrix4x4(1.f), t) * glm::mat4_cast(r), s);
}

float Lerp(float a, float b, float t) { return a + (b - a) * Clamp01(t); }
float LerpUnclamped(float a, float b, float t) { return a + (b - a) * t; }
float Clamp01(float v) { return v < 0.f ? 0.f : (v > 1.f ? 1.f : v); }

bool Approximately(float a, float b) {
    return std::abs(b - a) < std::max(1e-6f * std::max(std::abs(a), std::abs(b)),
                                      std::numeric_limits<float>::denorm_min() * 8.f);
}

float Repeat(float t, float length) {
    if (length == 0.f) return 0.f;
    return std::clamp(t - std::floor(t / length) * length, 0.f, length);
}

float DeltaAngle(float current, float target) {
    float delta = Repeat(target - current, 360.f);
    if (delta > 180.f) delta -= 360.f;
    return delta;
}

}  // namespace math
}  // namespace engine
