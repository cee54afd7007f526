#pragma once
// The one walk down a canvas's tree that drawing and pointer hits both take, so that what is
// drawn and what is hit cannot drift apart: the same objects in the same order (an object after
// its parent and its earlier siblings), the same rectangles and world matrices, the same sort
// orders, the same canvas groups and the same masks. Inactive objects are not walked, nor is the
// subtree of a disabled nested canvas.
//
// Every object walked is active in the hierarchy, so its components need only be enabled. The
// walk lays each rectangle out in its parent's as it goes (RectTransform::SyncPoseIn), so the
// world matrices it hands out are current even before the transforms are.
//
// A visitor carries a State of its own (what a subtree inherits: an alpha, a clip) and provides
//   void Group(const CanvasGroup&, State&)    each enabled canvas group on the object, in
//                                             component order, before Visit;
//   void Visit(const CanvasNode&, State&)     the object itself; the state it leaves is what the
//                                             object's children inherit.
#include <cstddef>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Math.h"
#include "engine/core/Transform.h"
#include "engine/render/Rect.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Mask.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiKinds.h"

namespace engine::ui {

// One object as the walk reaches it. Valid only during the visit.
class CanvasNode {
public:
    GameObject& gameObject;
    // Null for an object without a rectangle: it neither draws nor takes hits, but its children
    // are walked.
    RectTransform* rect;
    Rect own;                 // its rectangle in its local plane (with a rectangle)
    const Matrix4x4& world;   // its local plane to the walk's space
    int sortingOrder;         // the order it draws and is hit in
    float referencePixelsPerUnit;  // of the nearest canvas
    // What clips the object's subtree to its rectangle: an enabled Mask counts only on an object
    // with a rectangle and an enabled graphic, an enabled RectMask2D on one with a rectangle.
    const Mask* mask;
    bool rectMask;

    bool Clips() const { return mask || rectMask; }

    // Calls visit(Graphic&) for each enabled graphic on the object, in component order.
    template <class Visit>
    void ForEachGraphic(Visit&& visit) const {
        const auto& comps = gameObject.components();
        for (std::size_t i = 0; i < comps.size(); ++i)
            if ((kinds_[i] & kGraphicKind) && LiveAndEnabled(*comps[i])) visit(static_cast<Graphic&>(*comps[i]));
    }

    // The first enabled component of one of the UiKinds on the object, or null.
    const Component* FindKind(UiKind kind) const {
        const auto& comps = gameObject.components();
        for (std::size_t i = 0; i < comps.size(); ++i)
            if ((kinds_[i] & kind) && LiveAndEnabled(*comps[i])) return comps[i].get();
        return nullptr;
    }

private:
    friend class CanvasWalk;
    CanvasNode(GameObject& go, RectTransform* rt, const Rect& r, const Matrix4x4& m, int order, float ppu, const Mask* mk, bool rm,
               const unsigned* kinds)
        : gameObject(go), rect(rt), own(r), world(m), sortingOrder(order), referencePixelsPerUnit(ppu), mask(mk), rectMask(rm),
          kinds_(kinds) {}
    const unsigned* kinds_;  // KindsOf each component
};

// Keeps its scratch between walks, so a walk made every frame need not allocate.
class CanvasWalk {
public:
    // Walks the root canvas `root` and its subtree; `space` maps UI world space (the screen's
    // pixels) to the visitor's.
    template <class State, class Visitor>
    void Run(Canvas& root, const Matrix4x4& space, const State& state, Visitor& visitor) {
        Transform& t = root.transform();
        const Matrix4x4 parentWorld = t.parent() ? t.parent()->localToWorldMatrix() : Matrix4x4(1.f);
        const RectTransform* parentRect = AsRectTransform(t.parent());
        Rect pr;
        if (parentRect) pr = parentRect->rect();
        const Inherited in{root.sortingOrder, root.referencePixelsPerUnit};
        Walk(root.gameObject(), space * parentWorld, parentRect ? &pr : nullptr, in, state, visitor, true);
    }

private:
    // What the walk itself carries down.
    struct Inherited {
        int sortingOrder;
        float referencePixelsPerUnit;
    };

    template <class State, class Visitor>
    void Walk(GameObject& go, const Matrix4x4& parentWorld, const Rect* parentRect, Inherited in, State state, Visitor& visitor,
              bool isRoot) {
        Transform& t = go.transform();
        RectTransform* rt = AsRectTransform(&t);
        Rect own;
        if (rt) {
            rt->SyncPoseIn(parentRect);
            own = rt->RectIn(parentRect);
        }
        const Matrix4x4 world = parentWorld * math::TRS(t.localPosition(), t.localRotation(), t.localScale());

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
        const Mask* mask = nullptr;
        bool rectMask = false;
        if (present & (kCanvasKind | kCanvasGroupKind | kMaskKind | kRectMask2DKind)) {
            for (std::size_t i = 0; i < comps.size(); ++i) {
                const auto& c = comps[i];
                const unsigned k = kinds_[i];
                if ((k & kCanvasKind) && c->IsAlive()) {
                    const auto* canvas = static_cast<const Canvas*>(c.get());
                    if (!isRoot) {
                        if (!canvas->enabled()) return;
                        if (canvas->overrideSorting) in.sortingOrder = canvas->sortingOrder;
                    }
                    in.referencePixelsPerUnit = canvas->referencePixelsPerUnit;
                }
                if (!LiveAndEnabled(*c)) continue;
                if (k & kCanvasGroupKind) visitor.Group(static_cast<const CanvasGroup&>(*c), state);
                else if (k & kMaskKind) mask = static_cast<const Mask*>(c.get());
                else if (k & kRectMask2DKind) rectMask = true;
            }
        }
        // The node reads the kinds scratch, which the children's walks reuse: it lives only through
        // the visit.
        const CanvasNode node(go, rt, own, world, in.sortingOrder, in.referencePixelsPerUnit, rt && hasEnabledGraphic ? mask : nullptr,
                              rt && rectMask, kinds_.data());
        visitor.Visit(node, state);

        const Rect* childParent = rt ? &own : nullptr;
        for (const auto& child : t.children())
            if (child->IsAlive() && child->activeSelf()) Walk(*child, world, childParent, in, state, visitor, false);
    }

    std::vector<unsigned> kinds_;  // of the components of the object being walked
};

}  // namespace engine::ui
