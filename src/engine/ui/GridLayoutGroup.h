#pragma once
// Children in a grid of equal cells, filled row by row (or column by column) from a start corner.
// The number of columns is fixed, the number of rows is fixed, or (Flexible) as many columns fit
// the width. The whole grid is placed in the rectangle by childAlignment.
#include <string_view>

#include "engine/ui/LayoutGroup.h"

namespace engine::ui {

class GridLayoutGroup : public LayoutGroup {
public:
    static constexpr std::string_view kTypeName = "GridLayoutGroup";
    enum class Corner { UpperLeft = 0, UpperRight = 1, LowerLeft = 2, LowerRight = 3 };
    enum class Axis { Horizontal = 0, Vertical = 1 };
    enum class Constraint { Flexible = 0, FixedColumnCount = 1, FixedRowCount = 2 };

    Corner startCorner = Corner::UpperLeft;
    Axis startAxis = Axis::Horizontal;
    Vector2 cellSize{100, 100};
    Vector2 spacing{0, 0};
    Constraint constraint = Constraint::Flexible;
    int constraintCount = 2;

    void CalculateLayoutInputHorizontal() override;
    void CalculateLayoutInputVertical() override;
    void SetLayoutHorizontal() override;
    void SetLayoutVertical() override;

    static void Describe(Properties<GridLayoutGroup>& p);

protected:
    void AddSettings(LayoutSignature& out) const override;

private:
    int count() const { return static_cast<int>(rectChildren().size()); }
    int constraintCountOrOne() const { return constraintCount > 0 ? constraintCount : 1; }
};

}  // namespace engine::ui
