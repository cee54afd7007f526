#pragma once
// A shadow stand-in: the shadow casters' meshes flattened onto this object's plane (through its
// position, facing its up axis) along the main directional light, drawn in one flat colour. Each
// pixel is darkened once however many casters overlap (where the target has a stencil buffer).
// Casters are the mesh renderers with castShadows on the layers of `casterMask` that lie above the
// plane; the renderers on this object itself never cast onto it. Without a directional light the
// shadow falls straight down the plane's normal.
#include <string_view>

#include "engine/core/Component.h"
#include "engine/core/Properties.h"

namespace engine {

class ProjectedShadow : public Component {
public:
    static constexpr std::string_view kTypeName = "ProjectedShadow";

    Color shadowColor{0, 0, 0, 0.5f};
    int casterMask = ~0;
    float lift = 0.002f;  // above the plane, so the shadow wins the depth test against it

    // The matrix that carries a world point onto the plane along the light, then `lift` up.
    Matrix4x4 FlattenMatrix(const Vector3& lightDirection) const;

    static void Describe(Properties<ProjectedShadow>& p) {
        p.Colour("shadowColor", &ProjectedShadow::shadowColor).Int("casterMask", &ProjectedShadow::casterMask).Float("lift", &ProjectedShadow::lift);
    }

    ~ProjectedShadow() override;

protected:
    void OnEnable() override;
    void OnDisable() override;
};

}  // namespace engine
