#pragma once
// Children in a row (HorizontalLayoutGroup) or a column (VerticalLayoutGroup), `spacing` apart.
//
// Along the row each child gets its preferred size when there is room (between its minimum and
// preferred sizes when there is not); room left over goes to the flexible children in proportion
// to their flexibility (force expand makes every child at least 1 flexible), or, when none is
// flexible, the row is placed by childAlignment. Across the row each child fills the inner
// height, up to its preferred size unless it is flexible. Without control of the child size a
// child keeps its own size and only moves.
#include <string_view>

#include "engine/ui/LayoutGroup.h"

namespace engine::ui {

class HorizontalOrVerticalLayoutGroup : public LayoutGroup {
public:
    float spacing = 0;
    bool childForceExpandWidth = true;
    bool childForceExpandHeight = true;
    bool childControlWidth = true;
    bool childControlHeight = true;
    bool childScaleWidth = false;
    bool childScaleHeight = false;
    bool reverseArrangement = false;

    template <class T>
    static void DescribeHorizontalOrVertical(Properties<T>& p) {
        using G = HorizontalOrVerticalLayoutGroup;
        DescribeLayoutGroup(p);
        p.Float("spacing", &G::spacing)
            .Bool("childForceExpandWidth", &G::childForceExpandWidth)
            .Bool("childForceExpandHeight", &G::childForceExpandHeight)
            .Bool("childControlWidth", &G::childControlWidth)
            .Bool("childControlHeight", &G::childControlHeight)
            .Bool("childScaleWidth", &G::childScaleWidth)
            .Bool("childScaleHeight", &G::childScaleHeight)
            .Bool("reverseArrangement", &G::reverseArrangement);
    }

protected:
    // Sums the children's sizes on `axis`; `vertical` says which way the children run.
    void CalcAlongAxis(int axis, bool vertical);
    void SetChildrenAlongAxis(int axis, bool vertical);
    void AddSettings(LayoutSignature& out) const override;

private:
    void GetChildSizes(const RectTransform& child, int axis, float& min, float& preferred, float& flexible) const;
};

class HorizontalLayoutGroup : public HorizontalOrVerticalLayoutGroup {
public:
    static constexpr std::string_view kTypeName = "HorizontalLayoutGroup";
    void CalculateLayoutInputHorizontal() override {
        LayoutGroup::CalculateLayoutInputHorizontal();
        CalcAlongAxis(0, false);
    }
    void CalculateLayoutInputVertical() override { CalcAlongAxis(1, false); }
    void SetLayoutHorizontal() override { SetChildrenAlongAxis(0, false); }
    void SetLayoutVertical() override { SetChildrenAlongAxis(1, false); }
    static void Describe(Properties<HorizontalLayoutGroup>& p) { DescribeHorizontalOrVertical(p); }
};

class VerticalLayoutGroup : public HorizontalOrVerticalLayoutGroup {
public:
    static constexpr std::string_view kTypeName = "VerticalLayoutGroup";
    void CalculateLayoutInputHorizontal() override {
        LayoutGroup::CalculateLayoutInputHorizontal();
        CalcAlongAxis(0, true);
    }
    void CalculateLayoutInputVertical() override { CalcAlongAxis(1, true); }
    void SetLayoutHorizontal() override { SetChildrenAlongAxis(0, true); }
    void SetLayoutVertical() override { SetChildrenAlongAxis(1, true); }
    static void Describe(Properties<VerticalLayoutGroup>& p) { DescribeHorizontalOrVertical(p); }
};

}  // namespace engine::ui
