#pragma once
// Lines drawn as scene geometry every frame, a constant width in screen pixels whatever their
// distance. The points are read in pairs, each pair one segment (an odd last point is ignored),
// in the space of `drawTransform` (the lines follow it as it moves) or in world space when it is
// empty. The lines show while their own object is active and this component enabled.
//
// smoothWidth extends each segment by half its width at both ends, so that where segments meet
// at an angle the joint is filled and the width looks even along the whole polyline; without it
// every segment ends square at its points.
#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Properties.h"
#include "engine/core/Transform.h"
#include "engine/render/Material.h"
#include "engine/render/Texture2D.h"

namespace engine {

class LineRenderer : public Component {
public:
    static constexpr std::string_view kTypeName = "LineRenderer";

    const std::vector<Vector3>& points() const { return points_; }
    void SetPoints(std::vector<Vector3> points);
    int segmentCount() const { return static_cast<int>(points_.size() / 2); }

    float width = 1.f;  // pixels
    Color color = Color::White();
    std::shared_ptr<Material> material;  // null: unlit, opaque
    std::shared_ptr<Texture2D> texture;  // along each segment u 0..1, across it v 0..1
    bool smoothWidth = false;
    Ref<Transform> drawTransform;

    // Counts point changes (the GPU keeps the segments until it changes).
    std::uint64_t version() const { return version_; }

    static void Describe(Properties<LineRenderer>& p);

    ~LineRenderer() override;

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    std::vector<Vector3> points_;
    std::uint64_t version_ = 0;
};

}  // namespace engine
