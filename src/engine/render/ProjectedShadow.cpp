#include "engine/render/ProjectedShadow.h"

#include <cmath>

#include "engine/core/Transform.h"
#include "engine/render/EnabledList.h"

namespace engine {

ProjectedShadow::~ProjectedShadow() { EnabledList<ProjectedShadow>::Of(*this).Remove(this); }
void ProjectedShadow::OnEnable() { EnabledList<ProjectedShadow>::Of(*this).Add(this); }
void ProjectedShadow::OnDisable() { EnabledList<ProjectedShadow>::Of(*this).Remove(this); }

Matrix4x4 ProjectedShadow::FlattenMatrix(const Vector3& lightDirection) const {
    const Vector3 n = glm::normalize(transform().up());
    const Vector3 p0 = transform().position() + n * lift;
    const float d = -glm::dot(n, p0);
    Vector3 l = glm::length(lightDirection) > 0 ? glm::normalize(lightDirection) : -n;
    float nl = glm::dot(n, l);
    // A light grazing or below the plane would throw the shadow to infinity: clamp its slope.
    if (nl > -0.1f) {
        l = glm::normalize(l - n * (nl + 0.1f));
        nl = glm::dot(n, l);
    }
    // x' = x - l (n·x + d) / (n·l): moves each point along l until it meets the plane.
    Matrix4x4 m(1.f);
    for (int col = 0; col < 4; ++col) {
        float coeff = col < 3 ? n[col] : d;
        for (int row = 0; row < 3; ++row) m[col][row] -= l[row] * coeff / nl;
    }
    return m;
}

}  // namespace engine
