#pragma once
// The roles a component can play in automatic layout. Components take them on beside Component;
// the layout passes find them by dynamic_cast among an object's enabled components.
//
// A rebuild runs four passes over a layout root: the horizontal inputs bottom-up (children before
// parents, since a parent's preferred size sums its children's), the horizontal sizes and
// positions top-down (a parent's size decides its children's), then the same two for the
// vertical axis, so that heights may depend on widths (wrapped text).
namespace engine::ui {

// Reports the sizes it would like. A value below zero means "no opinion" and lets a component
// of lower priority on the same object answer.
class ILayoutElement {
public:
    virtual ~ILayoutElement() = default;
    // Called before the sizes below are read for that axis, so they can be computed once.
    virtual void CalculateLayoutInputHorizontal() {}
    virtual void CalculateLayoutInputVertical() {}
    virtual float GetMinWidth() const { return 0; }
    virtual float GetPreferredWidth() const { return 0; }
    virtual float GetFlexibleWidth() const { return -1; }
    virtual float GetMinHeight() const { return 0; }
    virtual float GetPreferredHeight() const { return 0; }
    virtual float GetFlexibleHeight() const { return -1; }
    virtual int GetLayoutPriority() const { return 0; }
};

// Sets sizes and positions of rectangles.
class ILayoutController {
public:
    virtual ~ILayoutController() = default;
    virtual void SetLayoutHorizontal() = 0;
    virtual void SetLayoutVertical() = 0;
};

// Drives its children; a parent with one makes its children part of its layout.
class ILayoutGroup : public ILayoutController {};

// Drives its own rectangle; runs before the groups on the same object.
class ILayoutSelfController : public ILayoutController {};

// An element a parent's layout group leaves alone.
class ILayoutIgnorer {
public:
    virtual ~ILayoutIgnorer() = default;
    virtual bool ignoreLayout() const = 0;
};

}  // namespace engine::ui
