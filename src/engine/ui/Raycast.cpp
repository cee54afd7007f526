#include "engine/ui/Raycast.h"

#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/CanvasUpdate.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Mask.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiKinds.h"

namespace engine::ui {

namespace {

struct WalkState {
    int sortingOrder = 0;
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
                const float t = -origin.z / dir.z;
                local_ = {origin.x + t * dir.x, origin.y + t * dir.y};
            }
        }
        return valid_ && r.Contains(local_);
    }

private:
    const Matrix4x4& world_;
    Vector2 screen_;
    Vector2 local_{0, 0};
    bool done_ = false;
    bool valid_ = false;
};

class Walker {
public:
    Walker(const Vector2& point, std::vector<RaycastResult>& hits) : point_(point), hits_(hits) {}

    void WalkRoot(Canvas& canvas) {
        Transform& t = canvas.transform();
        const Matrix4x4 parentWorld = t.parent() ? t.parent()->localToWorldMatrix() : Matrix4x4(1.f);
        WalkState state;
        state.sortingOrder = canvas.sortingOrder;
        const RectTransform* parentRect = AsRectTransform(t.parent());
        Rect pr;
        if (parentRect) pr = parentRect->rect();
        Walk(canvas.gameObject(), parentWorld, parentRect ? &pr : nullptr, state, true);
    }

private:
    // Every object walked is active in the hierarchy, so components need only be enabled.
    void Walk(GameObject& go, const Matrix4x4& parentWorld, const Rect* parentRect, WalkState state, bool isRoot) {
        Transform& t = go.transform();
        RectTransform* rt = AsRectTransform(&t);
        Rect own;
        if (rt) {
            rt->SyncPoseIn(parentRect);
            own = rt->RectIn(parentRect);
        }
        const Matrix4x4 world = parentWorld * math::TRS(t.localPosition(), t.localRotation(), t.localScale());
        LocalPoint local(world, point_);

        const auto& comps = go.components();
        kinds_.resize(comps.size());
        unsigned present = 0;
        bool hasEnabledGraphic = false;
        for (std::size_t i = 0; i < comps.size(); ++i) {
            const unsigned k = KindsOf(*comps[i]);
            kinds_[i] = k;
            present |= k;
            if ((k & kGraphicKind) && LiveAndEnabled(*comps[i])) hasEnabledGraphic = true;
        }
        if (present & (kCanvasKind | kCanvasGroupKind | kMaskKind | kRectMask2DKind)) {
            for (std::size_t i = 0; i < comps.size(); ++i) {
                const auto& c = comps[i];
                const unsigned k = kinds_[i];
                if ((k & kCanvasKind) && c->IsAlive() && !isRoot) {
                    auto* canvas = static_cast<Canvas*>(c.get());
                    if (!canvas->enabled()) return;
                    if (canvas->overrideSorting) state.sortingOrder = canvas->sortingOrder;
                }
                if (!LiveAndEnabled(*c)) continue;
                if (k & kCanvasGroupKind) {
                    auto* group = static_cast<CanvasGroup*>(c.get());
                    state.blocks = (group->ignoreParentGroups || state.blocks) && group->blocksRaycasts;
                } else if (k & kMaskKind) {
                    if (rt && hasEnabledGraphic && !local.Inside(own)) state.clipped = true;
                } else if (k & kRectMask2DKind) {
                    if (rt && !local.Inside(own)) state.clipped = true;
                }
            }
        }
        if (hasEnabledGraphic) {
            for (std::size_t i = 0; i < comps.size(); ++i) {
                const auto& c = comps[i];
                if (!(kinds_[i] & kGraphicKind) || !LiveAndEnabled(*c)) continue;
                auto* g = static_cast<Graphic*>(c.get());
                const int depth = nextDepth_++;
                if (!g->raycastTarget || !state.blocks || state.clipped || !rt) continue;
                if (!local.Inside(own) || !g->IsRaycastLocationValid(point_)) continue;
                RaycastResult hit;
                hit.gameObject = Ref<GameObject>(&go);
                hit.graphic = Ref<Graphic>(g);
                hit.sortingOrder = state.sortingOrder;
                hit.depth = depth;
                hit.screenPosition = point_;
                hits_.push_back(std::move(hit));
            }
        }
        const Rect* childParent = rt ? &own : nullptr;
        for (const auto& child : t.children())
            if (child->IsAlive() && child->activeSelf()) Walk(*child, world, childParent, state, false);
    }

    Vector2 point_;
    std::vector<RaycastResult>& hits_;
    std::vector<unsigned> kinds_;  // of the components of the object being walked
    int nextDepth_ = 0;
};

// Where an object stands in the whole hierarchy, for ordering canvases of equal sort order.
std::vector<int> HierarchyPath(const GameObject& go) {
    std::vector<int> path;
    for (const Transform* t = &go.transform(); t; t = t->parent()) path.push_back(t->GetSiblingIndex());
    path.push_back(go.scene());
    std::reverse(path.begin(), path.end());
    return path;
}

}  // namespace

std::vector<RaycastResult> RaycastAll(const Vector2& screenPoint) {
    CanvasUpdateRegistry::PerformUpdate();
    struct Root {
        Ref<Canvas> canvas;
        std::vector<int> path;
    };
    std::vector<Root> roots;
    Canvas::ForEachActiveCanvas([&](Canvas& c) {
        if (c.isActiveAndEnabled() && c.isRootCanvas()) roots.push_back({Ref<Canvas>(&c), HierarchyPath(c.gameObject())});
    });
    std::stable_sort(roots.begin(), roots.end(), [](const Root& a, const Root& b) {
        if (a.canvas->sortingOrder != b.canvas->sortingOrder) return a.canvas->sortingOrder < b.canvas->sortingOrder;
        return a.path < b.path;
    });
    std::vector<RaycastResult> hits;
    Walker walker(screenPoint, hits);
    for (auto& r : roots) walker.WalkRoot(*r.canvas);
    std::stable_sort(hits.begin(), hits.end(), [](const RaycastResult& a, const RaycastResult& b) {
        if (a.sortingOrder != b.sortingOrder) return a.sortingOrder > b.sortingOrder;
        return a.depth > b.depth;
    });
    return hits;
}

}  // namespace engine::ui
