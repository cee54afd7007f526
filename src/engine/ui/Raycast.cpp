/*
 * Collects the graphics under a screen point and returns them topmost first. RaycastAll brings
 * layout up to date, puts the active root canvases in drawing order and runs one CanvasWalk over
 * each, with one HitVisitor for all of them. The visitor's depth counter runs on from canvas to
 * canvas, so the walks must follow the drawing order for depths to be comparable. HitState carries
 * what the groups and masks above have decided, and LocalPoint tests the point against a node's
 * rectangle.
 */
#include "engine/ui/Raycast.h"

#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/CanvasUpdate.h"
#include "engine/ui/CanvasWalk.h"
#include "engine/ui/Graphic.h"

namespace engine::ui {

namespace {

// What a subtree inherits on the way down.
struct HitState {
    bool blocks = true;
    bool clipped = false;
};

// The screen point in the node's local plane, worked out once per node when first needed.
class LocalPoint {
public:
    LocalPoint(const Matrix4x4& world, const Vector2& screen) : world_(world), screen_(screen) {}
    bool Inside(const Rect& r) {
        if (!done_) {
            done_ = true;
            const Matrix4x4 toLocal = glm::inverse(world_);
            const Vector4 origin = toLocal * Vector4(screen_.x, screen_.y, 0.f, 1.f);
            const Vector4 dir = toLocal * Vector4(0.f, 0.f, 1.f, 0.f);
            valid_ = std::abs(dir.z) >= 1e-6f;
            if (valid_) {
                // The ray runs along z and t is where it meets local z = 0: for an unrotated plane
                // at z = 5, origin.z is -5, dir.z is 1 and t is 5. An edge-on plane leaves valid_
                // false and counts as a miss.
                const float t = -origin.z / dir.z;
                local_ = {origin.x + t * dir.x, origin.y + t * dir.y};
            }
        }
        return valid_ && r.Contains(local_);
    }

private:
    // Held by reference, so the matrix must outlive this object.
    const Matrix4x4& world_;
    Vector2 screen_;
    Vector2 local_{0, 0};
    bool done_ = false;
    bool valid_ = false;
};

class HitVisitor {
public:
    HitVisitor(const Vector2& point, std::vector<RaycastResult>& hits) : point_(point), hits_(hits) {}

    // Ignoring the parents drops only the inherited answer; the group's own blocksRaycasts still
    // counts.
    void Group(const CanvasGroup& group, HitState& s) { s.blocks = (group.ignoreParentGroups || s.blocks) && group.blocksRaycasts; }

    void Visit(const CanvasNode& node, HitState& s) {
        LocalPoint local(node.world, point_);
        // Tested before the node's graphics, so a mask's own graphic is clipped too.
        if (node.Clips() && !local.Inside(node.own)) s.clipped = true;
        node.ForEachGraphic([&](Graphic& g) {
            // Every enabled graphic takes a depth, hit or not, so that depth follows the drawing order.
            const int depth = nextDepth_++;
            if (!g.raycastTarget || !s.blocks || s.clipped || !node.rect) return;
            if (!local.Inside(node.own) || !g.IsRaycastLocationValid(point_)) return;
            RaycastResult hit;
            hit.gameObject = Ref<GameObject>(&node.gameObject);
            hit.graphic = Ref<Graphic>(&g);
            hit.sortingOrder = node.sortingOrder;
            hit.depth = depth;
            hit.screenPosition = point_;
            hits_.push_back(std::move(hit));
        });
    }

private:
    Vector2 point_;
    std::vector<RaycastResult>& hits_;
    int nextDepth_ = 0;
};

// Where an object stands in the whole hierarchy, for ordering canvases of equal sort order.
std::vector<int> HierarchyPath(const GameObject& go) {
    std::vector<int> path;
    for (const Transform* t = &go.transform(); t; t = t->parent()) path.push_back(t->GetSiblingIndex());
    // The scene goes in last and so comes first after the reversal. Paths compare element by
    // element, and a parent's path is a prefix of its child's: {1, 0} sorts before {1, 0, 2}.
    path.push_back(go.scene());
    std::reverse(path.begin(), path.end());
    return path;
}

}  // namespace

std::vector<RaycastResult> RaycastAll(const Vector2& screenPoint) {
    World* world = World::Current();
    return world ? RaycastAll(*world, screenPoint) : std::vector<RaycastResult>{};
}

std::vector<RaycastResult> RaycastAll(World& world, const Vector2& screenPoint) {
    CanvasUpdateRegistry::PerformUpdate(world);
    struct Root {
        Ref<Canvas> canvas;
        std::vector<int> path;
    };
    std::vector<Root> roots;
    Canvas::ForEachActiveCanvas(world, [&](Canvas& c) {
        if (c.isActiveAndEnabled() && c.isRootCanvas()) roots.push_back({Ref<Canvas>(&c), HierarchyPath(c.gameObject())});
    });
    std::stable_sort(roots.begin(), roots.end(), [](const Root& a, const Root& b) {
        if (a.canvas->sortingOrder != b.canvas->sortingOrder) return a.canvas->sortingOrder < b.canvas->sortingOrder;
        return a.path < b.path;
    });
    std::vector<RaycastResult> hits;
    HitVisitor visitor(screenPoint, hits);
    CanvasWalk walk;
    for (auto& r : roots) walk.Run(*r.canvas, Matrix4x4(1.f), HitState{}, visitor);
    // The reverse of the drawing order. Each graphic has its own depth, so no two hits tie.
    std::stable_sort(hits.begin(), hits.end(), [](const RaycastResult& a, const RaycastResult& b) {
        if (a.sortingOrder != b.sortingOrder) return a.sortingOrder > b.sortingOrder;
        return a.depth > b.depth;
    });
    return hits;
}

}  // namespace engine::ui
