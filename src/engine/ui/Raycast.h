#pragma once
// The UI ray cast: every graphic under the screen point, topmost first. Canvases are taken by
// sort order, then in hierarchy order; within a canvas later siblings (and children) are drawn
// later and so lie on top. A graphic is hit when it is active and enabled, a raycast target,
// the point lies within its rectangle and every mask above it, and no canvas group above it
// has blocksRaycasts off. A disabled Canvas hides its whole subtree. The tree is walked as the
// UI renderer walks it (CanvasWalk), so what is hit is what is drawn.
#include <vector>

#include "engine/core/Math.h"
#include "engine/ui/EventData.h"

namespace engine {
class World;
}

namespace engine::ui {

std::vector<RaycastResult> RaycastAll(World& world, const Vector2& screenPoint);
// Of World::Current() (no hit without one).
std::vector<RaycastResult> RaycastAll(const Vector2& screenPoint);

}  // namespace engine::ui
