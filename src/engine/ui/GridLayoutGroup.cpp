/*
 * Works out how much room a grid of equal cells needs, then sizes and places the children in it.
 * The input passes turn the child count and the constraint into columns and rows. A Flexible grid
 * derives its rows from the rectangle's current width, so the width must be settled before the
 * vertical input pass. The horizontal layout pass only sizes the cells, and the vertical one
 * positions them on both axes.
 */
#include "engine/ui/GridLayoutGroup.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include "engine/ui/RectTransform.h"

namespace engine::ui {

namespace {
// Division rounded up: 7 children at 3 per line need 3 lines. The sum is made in long long so a
// large `a` cannot overflow, and a divisor of zero or less returns `a`.
int CeilDiv(int a, int b) { return b > 0 ? static_cast<int>((static_cast<long long>(a) + b - 1) / b) : a; }

// How many cells of `cell` with `gap` between them fit in `space`.
int CellsThatFit(float space, float cell, float gap) {
    // A step of zero or less never uses up the space, and would break the division below.
    if (cell + gap <= 0) return INT_MAX;
    // One gap is added to the space because n cells have only n - 1 gaps: 320 wide with cells of
    // 100 and gaps of 10 gives 330 / 110 = 3. The small term keeps an exact fit from rounding down
    // to one less.
    const float fit = std::floor((space + gap + 0.001f) / (cell + gap));
    // Cells vanishingly small beside the space fit without limit; no room (or no number) fits one.
    if (!(fit >= 1.f)) return 1;
    // Converting a float beyond the int range is undefined, so it is capped before the cast.
    if (fit >= static_cast<float>(INT_MAX)) return INT_MAX;
    return static_cast<int>(fit);
}
}  // namespace

// Holds each setting this class adds. A new field that affects the layout belongs here too, or the
// signature will not reflect it.
void GridLayoutGroup::AddSettings(LayoutSignature& out) const {
    out.Add(static_cast<int>(startCorner));
    out.Add(static_cast<int>(startAxis));
    out.Add(cellSize.x);
    out.Add(cellSize.y);
    out.Add(spacing.x);
    out.Add(spacing.y);
    out.Add(static_cast<int>(constraint));
    out.Add(constraintCount);
}

void GridLayoutGroup::CalculateLayoutInputHorizontal() {
    LayoutGroup::CalculateLayoutInputHorizontal();
    int minColumns = 1, preferredColumns = 1;
    switch (constraint) {
        case Constraint::FixedColumnCount:
            minColumns = preferredColumns = constraintCountOrOne();
            break;
        case Constraint::FixedRowCount:
            minColumns = preferredColumns = CeilDiv(count(), constraintCountOrOne());
            break;
        case Constraint::Flexible:
            minColumns = 1;
            // Prefers a roughly square grid: 10 children give a root of about 3.16, so 4 columns.
            // The minimum stays at one column.
            preferredColumns = static_cast<int>(std::ceil(std::sqrt(static_cast<float>(count()))));
            break;
    }
    const float pad = static_cast<float>(padding.horizontal());
    // Each column is counted with a gap and the last gap is taken off: 3 columns of 100 with gaps
    // of 10 and padding of 20 need 20 + 330 - 10 = 340.
    SetLayoutInputForAxis(pad + (cellSize.x + spacing.x) * static_cast<float>(minColumns) - spacing.x,
                          pad + (cellSize.x + spacing.x) * static_cast<float>(preferredColumns) - spacing.x, -1, 0);
}

void GridLayoutGroup::CalculateLayoutInputVertical() {
    int rows = 1;
    switch (constraint) {
        case Constraint::FixedColumnCount:
            rows = CeilDiv(count(), constraintCountOrOne());
            break;
        case Constraint::FixedRowCount:
            rows = constraintCountOrOne();
            break;
        case Constraint::Flexible: {
            const float width = rectTransform().rect().width - static_cast<float>(padding.horizontal());
            rows = CeilDiv(count(), CellsThatFit(width, cellSize.x, spacing.x));
            break;
        }
    }
    // The row count is fixed by now, so minimum and preferred height are the same.
    const float space = static_cast<float>(padding.vertical()) + (cellSize.y + spacing.y) * static_cast<float>(rows) - spacing.y;
    SetLayoutInputForAxis(space, space, -1, 1);
}

void GridLayoutGroup::SetLayoutHorizontal() {
    // Sizes only: positions need both axes' sizes and are set in the vertical pass.
    for (const auto& child : rectChildren()) {
        if (!child) continue;
        // Both anchors sit on one point, so the size delta is the cell size itself and does not
        // stretch with the parent.
        child->SetAnchors({0, 1}, {0, 1});
        child->SetSizeDelta(cellSize);
    }
}

void GridLayoutGroup::SetLayoutVertical() {
    const int n = count();
    const Rect r = rectTransform().rect();
    int columns = 1, rows = 1;
    switch (constraint) {
        case Constraint::FixedColumnCount:
            columns = constraintCountOrOne();
            if (n > columns) rows = CeilDiv(n, columns);
            break;
        case Constraint::FixedRowCount:
            rows = constraintCountOrOne();
            if (n > rows) columns = CeilDiv(n, rows);
            break;
        case Constraint::Flexible:
            columns = CellsThatFit(r.width - static_cast<float>(padding.horizontal()), cellSize.x, spacing.x);
            rows = CellsThatFit(r.height - static_cast<float>(padding.vertical()), cellSize.y, spacing.y);
            break;
    }
    // The corner's value splits into right (remainder) and lower (quotient): LowerRight, 3, gives
    // 1 and 1.
    const int cornerX = static_cast<int>(startCorner) % 2;
    const int cornerY = static_cast<int>(startCorner) / 2;
    const bool byRow = startAxis == Axis::Horizontal;
    const int perLine = std::max(1, byRow ? columns : rows);
    int usedColumns, usedRows;
    if (byRow) {
        // Limits the grid to the lines the children fill: 2 children with room for 5 columns use
        // 2, so alignment and mirroring work on the occupied block.
        usedColumns = std::clamp(columns, 1, std::max(1, n));
        usedRows = std::clamp(rows, 1, std::max(1, CeilDiv(n, perLine)));
    } else {
        usedRows = std::clamp(rows, 1, std::max(1, n));
        usedColumns = std::clamp(columns, 1, std::max(1, CeilDiv(n, perLine)));
    }
    const Vector2 required{static_cast<float>(usedColumns) * cellSize.x + static_cast<float>(usedColumns - 1) * spacing.x,
                           static_cast<float>(usedRows) * cellSize.y + static_cast<float>(usedRows - 1) * spacing.y};
    const Vector2 start{GetStartOffset(0, required.x), GetStartOffset(1, required.y)};
    int i = 0;
    for (const auto& child : rectChildren()) {
        // Advances for a destroyed child too, so its cell stays empty and the others keep the
        // places that count() allowed for.
        const int index = i++;
        if (!child) continue;
        // With 3 per line filled by row, index 3 lands at x 0, y 1; from a right corner with 3
        // used columns x becomes 2.
        int x = byRow ? index % perLine : index / perLine;
        int y = byRow ? index / perLine : index % perLine;
        if (cornerX == 1) x = usedColumns - 1 - x;
        if (cornerY == 1) y = usedRows - 1 - y;
        SetChildAlongAxis(*child, 0, start.x + (cellSize.x + spacing.x) * static_cast<float>(x), cellSize.x);
        SetChildAlongAxis(*child, 1, start.y + (cellSize.y + spacing.y) * static_cast<float>(y), cellSize.y);
    }
}

void GridLayoutGroup::Describe(Properties<GridLayoutGroup>& p) {
    DescribeLayoutGroup(p);
    p.Enum("startCorner", &GridLayoutGroup::startCorner)
        .Enum("startAxis", &GridLayoutGroup::startAxis)
        .Vec2("cellSize", &GridLayoutGroup::cellSize)
        .Vec2("spacing", &GridLayoutGroup::spacing)
        .Enum("constraint", &GridLayoutGroup::constraint)
        .Int("constraintCount", &GridLayoutGroup::constraintCount);
}

}  // namespace engine::ui
