/*
 * Small vector, plane and box computations that keep no state and depend only on their arguments.
 * The plane functions build on each other: ProjectPointOnPlane measures with
 * SignedDistancePlanePoint and steps back along the normal with SetVectorLength.
 */
#include "framework/util/UtilGeometry.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Transform.h"
#include "engine/log/Log.h"

namespace game::Util {

using engine::Vector3;

bool GetPointIsInLine(const Vector3& pf, const Vector3& p1, const Vector3& p2, float range) {
    const Vector3 u = p1 - pf;
    const Vector3 v = p1 - p2;
    const float denominator = std::sqrt(glm::dot(u, u) * glm::dot(v, v));
    float angle = 0.f;
    // Rounding can push the quotient just past 1, where acos gives NaN and the comparison below
    // would fail for points exactly in line; the clamp prevents that.
    if (denominator >= 1e-15f) angle = std::acos(std::clamp(glm::dot(u, v) / denominator, -1.f, 1.f)) * 57.29578f;
    return angle <= range;
}

bool IsEquals(const Vector3& a, const Vector3& b, float tolerance) {
    return std::fabs(a.x - b.x) < tolerance && std::fabs(a.y - b.y) < tolerance && std::fabs(a.z - b.z) < tolerance;
}

Vector3 SetVectorLength(const Vector3& v, float length) {
    const float magnitude = glm::length(v);
    if (magnitude <= 0.00001f) return {0, 0, 0};
    // A negative length turns the vector round, which ProjectPointOnPlane relies on.
    return v / magnitude * length;
}

float SignedDistancePlanePoint(const Vector3& planeNormal, const Vector3& planePoint, const Vector3& point) {
    return glm::dot(planeNormal, point - planePoint);
}

Vector3 ProjectPointOnPlane(const Vector3& planeNormal, const Vector3& planePoint, const Vector3& point) {
    // The normal must have length 1, as the dot product grows with it. Normal (0, 1, 0) through
    // the origin and point (2, 3, 4) give -3, so the result is (2, 0, 4).
    const float distance = -SignedDistancePlanePoint(planeNormal, planePoint, point);
    return point + SetVectorLength(planeNormal, distance);
}

Vector3 GetCenterOfGravity(std::span<const Vector3> points) {
    if (points.empty()) {
        engine::LogError("[Util.GetCenterOfGravity] no points");
        return {0, 0, 0};
    }
    // Starting from a point, not from zero, keeps the origin out of the box.
    Vector3 lo = points[0], hi = points[0];
    for (const Vector3& p : points) {
        lo = glm::min(lo, p);
        hi = glm::max(hi, p);
    }
    return (lo + hi) * 0.5f;
}

bool NormalIsCut(const Vector3& normal) {
    for (int i = 0; i < 3; ++i) {
        const float c = normal[i];
        if (c != 0.f && c != 1.f && c != -1.f) return true;
    }
    return false;
}

std::array<Vector3, 8> GetBoxColliderVertexPositions(const engine::Transform& transform, const Vector3& center,
                                                     const Vector3& size) {
    // Corners i and i + 4 differ only in the sign of y.
    static constexpr float kSigns[8][3] = {{+1, -1, +1}, {-1, -1, +1}, {-1, -1, -1}, {+1, -1, -1},
                                           {+1, +1, +1}, {-1, +1, +1}, {-1, +1, -1}, {+1, +1, -1}};
    std::array<Vector3, 8> corners;
    for (std::size_t i = 0; i < corners.size(); ++i) {
        const Vector3 sign(kSigns[i][0], kSigns[i][1], kSigns[i][2]);
        corners[i] = transform.TransformPoint(center + sign * size * 0.5f);
    }
    return corners;
}

engine::Vector2 ViewportToAnchoredPosition(const Vector3& viewportPoint, const engine::Rect& canvasRect,
                                           const engine::Vector2& offset) {
    return {offset.x + canvasRect.width * (viewportPoint.x - 0.5f), offset.y + canvasRect.height * (viewportPoint.y - 0.5f)};
}

}  // namespace game::Util
