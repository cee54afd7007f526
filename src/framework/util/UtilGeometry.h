#pragma once
// The vector and plane computations of `Util` that the carving and assembly core uses.
#include <array>
#include <span>

#include "engine/core/Math.h"
#include "engine/render/Rect.h"

namespace engine {
class Transform;
}

namespace game::Util {

// True when the angle between p1 - pf and p1 - p2 is at most `range` degrees; a zero-length
// side counts as angle 0.
bool GetPointIsInLine(const engine::Vector3& pf, const engine::Vector3& p1, const engine::Vector3& p2,
                      float range = 1.f);
// Every component differs by strictly less than the tolerance.
bool IsEquals(const engine::Vector3& a, const engine::Vector3& b, float tolerance = 0.0003f);
// A vector of length 0.00001 or less gives zero.
engine::Vector3 SetVectorLength(const engine::Vector3& v, float length);
float SignedDistancePlanePoint(const engine::Vector3& planeNormal, const engine::Vector3& planePoint,
                               const engine::Vector3& point);
engine::Vector3 ProjectPointOnPlane(const engine::Vector3& planeNormal, const engine::Vector3& planePoint,
                                    const engine::Vector3& point);
// The centre of the points' axis-aligned bounding box; no points logs an error and gives zero.
engine::Vector3 GetCenterOfGravity(std::span<const engine::Vector3> points);
// True when a component is neither 0 nor 1 nor -1: the normal of a diagonal cut face.
bool NormalIsCut(const engine::Vector3& normal);
// The 8 world-space corners of a box of `center` and `size` in the transform's space, in the
// order (+,-,+), (-,-,+), (-,-,-), (+,-,-), (+,+,+), (-,+,+), (-,+,-), (+,+,-).
std::array<engine::Vector3, 8> GetBoxColliderVertexPositions(const engine::Transform& transform,
                                                             const engine::Vector3& center,
                                                             const engine::Vector3& size);
// The anchored position on a canvas of a point the camera sees at `viewportPoint` (0..1 on x
// and y): offset + canvas size x (viewport - 0.5).
engine::Vector2 ViewportToAnchoredPosition(const engine::Vector3& viewportPoint, const engine::Rect& canvasRect,
                                           const engine::Vector2& offset = {0, 0});

}  // namespace game::Util
