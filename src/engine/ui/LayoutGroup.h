#pragma once
// The base of layout groups: components that size and place their children (the active child
// rectangles that do not ignore layout, in sibling order) inside their own rectangle less the
// padding. A group is itself a layout element: its sizes are what its children need.
#include <stdexcept>
#include <string_view>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Properties.h"
#include "engine/font/TextAnchor.h"
#include "engine/json/JsonNumber.h"
#include "engine/ui/LayoutInterfaces.h"
#include "engine/ui/LayoutRebuilder.h"

namespace engine::ui {

class RectTransform;

// Pixels kept free inside each edge.
struct RectOffset {
    int left = 0, right = 0, top = 0, bottom = 0;
    int horizontal() const { return left + right; }
    int vertical() const { return top + bottom; }
    bool operator==(const RectOffset&) const = default;
};
// Templates write padding as {"left", "right", "top", "bottom"} (missing edges are 0) or as
// [left, right, top, bottom].
inline void to_json(Json& j, const RectOffset& r) {
    j = Json{{"left", r.left}, {"right", r.right}, {"top", r.top}, {"bottom", r.bottom}};
}
inline void from_json(const Json& j, RectOffset& r) {
    // An edge no int holds (1e20, 2.5) is refused like one that is no number at all.
    auto edge = [](const Json& v) {
        int n = 0;
        if (!JsonNumberFits(v, n)) throw std::invalid_argument("a padding edge is not a whole number of pixels");
        return n;
    };
    auto named = [&](const char* key) {
        auto it = j.find(key);
        return it == j.end() ? 0 : edge(*it);
    };
    RectOffset out;
    if (j.is_array()) {
        if (j.size() != 4) throw std::invalid_argument("padding needs four numbers");
        out = {edge(j[0]), edge(j[1]), edge(j[2]), edge(j[3])};
    } else if (j.is_object()) {
        out = {named("left"), named("right"), named("top"), named("bottom")};
    } else {
        throw std::invalid_argument("padding is an object or a list");
    }
    r = out;
}

class LayoutGroup : public Component, public ILayoutElement, public ILayoutGroup, public ILayoutWatch {
public:
    static constexpr std::string_view kTypeName = "LayoutGroup";

    RectOffset padding;
    TextAnchor childAlignment = TextAnchor::UpperLeft;

    RectTransform& rectTransform() const;
    // Marks the layout for rebuild (after changing a setting).
    void SetDirty();

    void CalculateLayoutInputHorizontal() override;
    float GetMinWidth() const override { return totalMin_[0]; }
    float GetPreferredWidth() const override { return totalPreferred_[0]; }
    float GetFlexibleWidth() const override { return totalFlexible_[0]; }
    float GetMinHeight() const override { return totalMin_[1]; }
    float GetPreferredHeight() const override { return totalPreferred_[1]; }
    float GetFlexibleHeight() const override { return totalFlexible_[1]; }

    void ComputeLayoutSignature(LayoutSignature& out) const override;

    template <class T>
    static void DescribeLayoutGroup(Properties<T>& p) {
        p.Data("padding", &LayoutGroup::padding).Enum("childAlignment", &LayoutGroup::childAlignment);
    }

protected:
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;

    // The settings of the subclass, for the signature.
    virtual void AddSettings(LayoutSignature& out) const = 0;

    const std::vector<Ref<RectTransform>>& rectChildren() const { return rectChildren_; }
    float totalMinSize(int axis) const { return totalMin_[axis]; }
    float totalPreferredSize(int axis) const { return totalPreferred_[axis]; }
    float totalFlexibleSize(int axis) const { return totalFlexible_[axis]; }
    void SetLayoutInputForAxis(float min, float preferred, float flexible, int axis);
    // 0, 0.5 or 1 along the axis, from childAlignment.
    float GetAlignmentOnAxis(int axis) const;
    // Where content of that size starts, from the top or left edge, given padding and alignment.
    float GetStartOffset(int axis, float requiredSpaceWithoutPadding) const;
    // Places a child at `pos` from the top (or left) edge along the axis, `size` across; the
    // child is anchored at the top-left corner.
    void SetChildAlongAxis(RectTransform& child, int axis, float pos, float size, float scale = 1.f) const;
    // The same keeping the child's own size.
    void SetChildPositionAlongAxis(RectTransform& child, int axis, float pos, float scale = 1.f) const;

private:
    std::vector<Ref<RectTransform>> rectChildren_;
    float totalMin_[2] = {0, 0};
    float totalPreferred_[2] = {0, 0};
    float totalFlexible_[2] = {0, 0};
};

// The active child rectangles that take part in a layout, in sibling order.
std::vector<Ref<RectTransform>> LayoutChildren(const RectTransform& parent);

}  // namespace engine::ui
