/*
 * Keeps each enabled LineRenderer in its EnabledList, takes over new points, and describes the
 * editable fields by name.
 */
#include "engine/render/LineRenderer.h"

#include "engine/render/EnabledList.h"

namespace engine {

// Removed here as well because the base destructor's virtual calls can no longer reach this
// OnDisable.
LineRenderer::~LineRenderer() { EnabledList<LineRenderer>::Of(*this).Remove(this); }
void LineRenderer::OnEnable() { EnabledList<LineRenderer>::Of(*this).Add(this); }
void LineRenderer::OnDisable() { EnabledList<LineRenderer>::Of(*this).Remove(this); }

void LineRenderer::SetPoints(std::vector<Vector3> points) {
    points_ = std::move(points);
    // Bumped even for identical points; nothing compares them.
    ++version_;
}

void LineRenderer::Describe(Properties<LineRenderer>& p) {
    p.Float("width", &LineRenderer::width)
        .Colour("color", &LineRenderer::color)
        .Bool("smoothWidth", &LineRenderer::smoothWidth)
        .Asset("material", &LineRenderer::material)
        .Asset("texture", &LineRenderer::texture)
        .Ref("drawTransform", &LineRenderer::drawTransform);
}

}  // namespace engine
