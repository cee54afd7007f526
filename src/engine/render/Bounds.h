#pragma once
// An axis-aligned box by centre and half-size, as meshes report their extent and culling tests it.
#include <algorithm>

#include "engine/core/Math.h"

namespace engine {

struct Bounds {
    Vector3 center{0, 0, 0};
    Vector3 extents{0, 0, 0};

    constexpr Bounds() = default;
    Bounds(const Vector3& center_, const Vector3& size) : center(center_), extents(size * 0.5f) {}
    bool operator==(const Bounds&) const = default;

    Vector3 size() const { return extents * 2.f; }
    Vector3 min() const { return center - extents; }
    Vector3 max() const { return center + extents; }
    void SetMinMax(const Vector3& lo, const Vector3& hi) {
        center = (lo + hi) * 0.5f;
        extents = (hi - lo) * 0.5f;
    }
    // Faces count as inside.
    bool Contains(const Vector3& p) const {
        Vector3 lo = min(), hi = max();
        return p.x >= lo.x && p.x <= hi.x && p.y >= lo.y && p.y <= hi.y && p.z >= lo.z && p.z <= hi.z;
    }

    // The box around this box carried through `m` (rotated boxes grow to stay axis-aligned).
    Bounds Transformed(const Matrix4x4& m) const {
        Bounds out;
        out.center = Vector3(m * Vector4(center, 1.f));
        for (int row = 0; row < 3; ++row)
            out.extents[row] = std::abs(m[0][row]) * extents.x + std::abs(m[1][row]) * extents.y +
                               std::abs(m[2][row]) * extents.z;
        return out;
    }
};

}  // namespace engine
