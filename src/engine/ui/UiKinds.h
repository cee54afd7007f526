#pragma once
// Which UI roles a component's class plays, worked out once per class. The frame passes (ray
// casts, layout, canvas groups) ask this of every component they walk past; a dynamic_cast that
// fails across the widget classes' many bases costs far more than this look-up, and most of the
// components walked past are not what the pass looks for.

namespace engine {
class Component;
}

namespace engine::ui {

enum UiKind : unsigned {
    kGraphicKind = 1u << 0,
    kCanvasKind = 1u << 1,
    kCanvasGroupKind = 1u << 2,
    kMaskKind = 1u << 3,
    kRectMask2DKind = 1u << 4,
    kLayoutElementKind = 1u << 5,     // ILayoutElement
    kLayoutControllerKind = 1u << 6,  // ILayoutController
    kLayoutSelfControllerKind = 1u << 7,
    kLayoutGroupKind = 1u << 8,
    kLayoutIgnorerKind = 1u << 9,
    kLayoutElementComponentKind = 1u << 10,  // the LayoutElement component itself
    kShineSweepKind = 1u << 11,
};

unsigned KindsOf(const Component& c);

// Alive and enabled; the caller knows the object is active.
bool LiveAndEnabled(const Component& c);

}  // namespace engine::ui
