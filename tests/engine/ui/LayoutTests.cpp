// Automatic layout: where groups put their children, what fitters make of their sizes, and when
// rebuilds happen.
#include <functional>

#include "UiFixture.h"
#include "engine/ui/ContentSizeFitter.h"
#include "engine/ui/GridLayoutGroup.h"
#include "engine/ui/HorizontalOrVerticalLayoutGroup.h"
#include "engine/ui/LayoutElement.h"
#include "engine/ui/LayoutRebuilder.h"
#include "engine/ui/LayoutUtility.h"

namespace ui_test {
namespace {

using engine::Rect;
using engine::ui::ContentSizeFitter;
using engine::ui::GridLayoutGroup;
using engine::ui::HorizontalLayoutGroup;
using engine::ui::LayoutElement;
using engine::ui::VerticalLayoutGroup;

// A child's place inside its group, measured from the group's top-left corner.
struct Box {
    // The value top grows downward, whereas y in the screen rects grows upward, so a child lower
    // in the group has the larger top.
    float x, top, w, h;
};

// A test starts with a bare group, adds the layout component it needs, fills the group, lets a
// frame or a forced rebuild run, and then reads the resulting places back through BoxOf.
class LayoutTest : public UiFixture {
public:
    // A 600 × 400 panel at the screen's bottom-left.
    LayoutTest() : group(MakeRect("Group", Rect(0, 0, 600, 400))) {}

    // The rect starts at 10 × 10, a size none of the expected boxes has, so a group that leaves
    // the child alone is noticed. The sizes under test come from the LayoutElement; -1 is passed
    // where a test gives no minimum.
    Ref<engine::GameObject> Child(const std::string& name, Vector2 preferred, Vector2 min = {-1, -1}) {
        auto go = MakeRect(name, RectOf(group), Rect(0, 0, 10, 10));
        auto e = go->AddComponent<LayoutElement>();
        e->preferredWidth = preferred.x;
        e->preferredHeight = preferred.y;
        e->minWidth = min.x;
        e->minHeight = min.y;
        return go;
    }
    // A child that only has its own size.
    Ref<engine::GameObject> Sized(const std::string& name, Vector2 size) {
        return MakeRect(name, RectOf(group), Rect(0, 0, size.x, size.y));
    }
    // Subtracting the two top edges turns upward y into downward top: in a group whose top edge is
    // at 400, a child whose top edge is at 370 gets top 30. The child is looked up by name, so
    // names must be unique within the group.
    Box BoxOf(const std::string& name) {
        const Rect g = RectOf(group).screenRect();
        const Rect c = engine::ui::AsRectTransform(RectOf(group).Find(name))->screenRect();
        return {c.x - g.x, g.yMax() - c.yMax(), c.width, c.height};
    }

    // GroupsPlaceTheirChildren replaces this object after every case, so the helpers read it
    // afresh instead of keeping a reference to an earlier one.
    Ref<engine::GameObject> group;
};

// Each case builds a group on the empty panel, one frame lays it out, and only the children listed
// in expected are compared, by name.
TEST_F(LayoutTest, GroupsPlaceTheirChildren) {
    struct Case {
        const char* name;
        std::function<void(LayoutTest&)> build;
        std::vector<std::pair<std::string, Box>> expected;
    };
    // The padding order is left, right, top, bottom: x is 10, the width is 600 - 10 - 20 = 570,
    // and the first top is 30. The following tops add a height and the spacing: 30 + 50 + 5 = 85,
    // then 85 + 80 + 5 = 170.
    auto vertical = [](LayoutTest& t, bool expandHeight) {
        auto g = t.group->AddComponent<VerticalLayoutGroup>();
        g->padding = {10, 20, 30, 40};
        g->spacing = 5;
        g->childForceExpandHeight = expandHeight;
        t.Child("A", {100, 50});
        t.Child("B", {200, 80});
        t.Child("C", {50, 30});
    };
    // With height expansion the second case has 400 - 30 - 40 = 330 inside the padding. The
    // children and two gaps use 160 + 10, so 160 is left and each child grows by 160 / 3. B
    // therefore moves down by one such share and C by two.
    const std::vector<Case> cases = {
        {"vertical: preferred heights from the top, widths expanded",
         [&](LayoutTest& t) { vertical(t, false); },
         {{"A", {10, 30, 570, 50}}, {"B", {10, 85, 570, 80}}, {"C", {10, 170, 570, 30}}}},
        {"vertical: the room left is shared by the force-expanded children",
         [&](LayoutTest& t) { vertical(t, true); },
         {{"A", {10, 30, 570, 50 + 160.f / 3}}, {"B", {10, 85 + 160.f / 3, 570, 80 + 160.f / 3}},
          {"C", {10, 170 + 320.f / 3, 570, 30 + 160.f / 3}}}},
        {"horizontal: own sizes, centred as a block",
         [](LayoutTest& t) {
             // The block is 100 + 10 + 150 = 260 wide, so it starts at (600 - 260) / 2 = 170 and B
             // follows at 280. Vertically each child is centred by itself: (400 - 50) / 2 = 175
             // and (400 - 100) / 2 = 150.
             auto g = t.group->AddComponent<HorizontalLayoutGroup>();
             // These children have no LayoutElement, so the group must not control their sizes if
             // their own rects are to count.
             g->childControlWidth = g->childControlHeight = false;
             g->childForceExpandWidth = g->childForceExpandHeight = false;
             g->childAlignment = engine::TextAnchor::MiddleCenter;
             g->spacing = 10;
             t.Sized("A", {100, 50});
             t.Sized("B", {150, 100});
         },
         {{"A", {170, 175, 100, 50}}, {"B", {280, 150, 150, 100}}}},
        {"horizontal: short of room, between minimum and preferred",
         [](LayoutTest& t) {
             // The minimums add up to 100 and the preferred widths to 400, so a width of 300 lies
             // two thirds of the way between them. Each child gets 50 + 2/3 × 150 = 150.
             RectOf(t.group).SetSizeDelta({300, 400});
             auto g = t.group->AddComponent<HorizontalLayoutGroup>();
             g->childForceExpandWidth = g->childForceExpandHeight = false;
             t.Child("A", {200, 40}, {50, -1});
             t.Child("B", {200, 40}, {50, -1});
         },
         {{"A", {0, 0, 150, 40}}, {"B", {150, 0, 150, 40}}}},
        {"horizontal: flexible children take the surplus by their share",
         [](LayoutTest& t) {
             // The preferred widths use 300 of 600. The other 300 is split 1 : 3, which gives A
             // 100 + 75 and B 100 + 225, while C has no flexible width and stays at 100.
             auto g = t.group->AddComponent<HorizontalLayoutGroup>();
             g->childForceExpandWidth = g->childForceExpandHeight = false;
             t.Child("A", {100, 40})->GetComponent<LayoutElement>()->flexibleWidth = 1;
             t.Child("B", {100, 40})->GetComponent<LayoutElement>()->flexibleWidth = 3;
             t.Child("C", {100, 40});
         },
         {{"A", {0, 0, 175, 40}}, {"B", {175, 0, 325, 40}}, {"C", {500, 0, 100, 40}}}},
        {"vertical: inactive and ignoring children are left out",
         [](LayoutTest& t) {
             // C starts at 50, directly below A, so the hidden child takes up no room. Width
             // expansion is left on, which is why both rows are 600 wide.
             auto g = t.group->AddComponent<VerticalLayoutGroup>();
             g->childForceExpandHeight = false;
             t.Child("A", {100, 50});
             t.Child("hidden", {100, 70})->SetActive(false);
             auto free = t.Sized("free", {30, 30});
             free->AddComponent<LayoutElement>()->ignore = true;
             // The ignoring child must stay where it is put here: its upper edge is at 300 + 30 =
             // 330, which is 70 below the group's top.
             RectOf(free).SetAnchoredPosition({500, 300});
             t.Child("C", {100, 60});
         },
         {{"A", {0, 0, 600, 50}}, {"C", {0, 50, 600, 60}}, {"free", {500, 70, 30, 30}}}},
        {"grid: two columns from the top-left, padding and spacing",
         [](LayoutTest& t) {
             // The second column starts at 5 + 100 + 10 = 115, and the rows start at 7, 7 + 80 +
             // 20 = 107 and 207. The cell size replaces the children's own 1 × 1.
             auto g = t.group->AddComponent<GridLayoutGroup>();
             g->cellSize = {100, 80};
             g->spacing = {10, 20};
             g->padding = {5, 0, 7, 0};
             g->constraint = GridLayoutGroup::Constraint::FixedColumnCount;
             g->constraintCount = 2;
             for (int i = 0; i < 5; ++i) t.Sized("c" + std::to_string(i), {1, 1});
         },
         {{"c0", {5, 7, 100, 80}}, {"c1", {115, 7, 100, 80}}, {"c2", {5, 107, 100, 80}}, {"c3", {115, 107, 100, 80}},
          {"c4", {5, 207, 100, 80}}}},
        {"grid: as many columns as fit, filled from the lower right",
         [](LayoutTest& t) {
             // Cell size and spacing keep their defaults, which give 100 × 100 cells without gaps,
             // so 600 / 100 = 6 fit in a row. The start corner makes later rows stack upward, so
             // c6 is above c0.
             auto g = t.group->AddComponent<GridLayoutGroup>();
             g->startCorner = GridLayoutGroup::Corner::LowerRight;
             g->childAlignment = engine::TextAnchor::LowerRight;
             for (int i = 0; i < 8; ++i) t.Sized("c" + std::to_string(i), {1, 1});
         },
         // Six columns fit; the second row holds two, numbered from the right.
         {{"c0", {500, 300, 100, 100}}, {"c5", {0, 300, 100, 100}}, {"c6", {500, 200, 100, 100}},
          {"c7", {400, 200, 100, 100}}}},
        {"grid: cells too small to count all fit in the first row",
         [](LayoutTest& t) {
             // Dividing 600 by this width gives about 6e42, more than a float or an int can hold,
             // so the column count cannot be a plain conversion of the quotient.
             auto g = t.group->AddComponent<GridLayoutGroup>();
             g->cellSize = {1e-40f, 50};
             for (int i = 0; i < 3; ++i) t.Sized("c" + std::to_string(i), {1, 1});
         },
         {{"c0", {0, 0, 0, 50}}, {"c2", {0, 0, 0, 50}}}},
        {"grid: fixed rows fill column by column",
         [](LayoutTest& t) {
             // Three rows fill downward first: c2 ends the first column at top 200, and c3 opens
             // the second one at x 100.
             auto g = t.group->AddComponent<GridLayoutGroup>();
             g->startAxis = GridLayoutGroup::Axis::Vertical;
             g->constraint = GridLayoutGroup::Constraint::FixedRowCount;
             g->constraintCount = 3;
             for (int i = 0; i < 4; ++i) t.Sized("c" + std::to_string(i), {1, 1});
         },
         {{"c0", {0, 0, 100, 100}}, {"c2", {0, 200, 100, 100}}, {"c3", {100, 0, 100, 100}}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.build(*this);
        Frame();
        for (const auto& [name, want] : c.expected) {
            SCOPED_TRACE(name);
            const Box got = BoxOf(name);
            EXPECT_NEAR(got.x, want.x, 0.01f);
            EXPECT_NEAR(got.top, want.top, 0.01f);
            EXPECT_NEAR(got.w, want.w, 0.01f);
            EXPECT_NEAR(got.h, want.h, 0.01f);
        }
        // Immediate destruction leaves no trace of this case's layout component or children when
        // the next case builds on a new group of the original size.
        engine::DestroyImmediate(group);
        group = MakeRect("Group", Rect(0, 0, 600, 400));
    }
}

TEST_F(LayoutTest, ForceRebuildLayoutImmediatePlacesChildrenWithoutAFrame) {
    auto g = group->AddComponent<VerticalLayoutGroup>();
    g->childForceExpandHeight = false;
    Child("A", {100, 50});
    Child("B", {100, 60});
    // No frame runs in this test, so both the placing of B below A and the preferred height of 50
    // + 60 must be ready when this call returns.
    engine::ui::LayoutRebuilder::ForceRebuildLayoutImmediate(RectOf(group));
    EXPECT_NEAR(BoxOf("B").top, 50, 0.01f);
    EXPECT_NEAR(engine::ui::LayoutUtility::GetPreferredHeight(RectOf(group)), 110, 0.01f);
}

// A list's content: a column sized to its children by a fitter, following them as they come,
// go, hide and change their sizes, at the next frame.
TEST_F(LayoutTest, AContentSizeFitterFollowsItsChildren) {
    // The height is top padding, children with gaps, and bottom padding: 5 + 100 + 10 + 150 + 5 =
    // 270.
    auto g = group->AddComponent<VerticalLayoutGroup>();
    g->childForceExpandHeight = false;
    g->spacing = 10;
    g->padding = {0, 0, 5, 5};
    auto fitter = group->AddComponent<ContentSizeFitter>();
    fitter->verticalFit = ContentSizeFitter::FitMode::PreferredSize;
    auto a = Child("A", {100, 100});
    Child("B", {100, 150});
    Frame();
    EXPECT_NEAR(RectOf(group).rect().height, 270, 0.01f);
    EXPECT_NEAR(RectOf(group).rect().width, 600, 0.01f);  // horizontally unconstrained

    // The new child adds its 50 and one more gap, 330 in all, and starts at 5 + 100 + 10 + 150 +
    // 10 = 275.
    Child("C", {100, 50});
    Frame();
    EXPECT_NEAR(RectOf(group).rect().height, 330, 0.01f);
    EXPECT_NEAR(BoxOf("C").top, 275, 0.01f);

    // Hiding A takes away its 100 and its gap as well, leaving 220.
    a->SetActive(false);
    Frame();
    EXPECT_NEAR(RectOf(group).rect().height, 220, 0.01f);

    // B shrinks from 150 to 10, so the height falls by 140 to 80. Only the element's field is
    // written, and the next frame must still pick it up.
    RectOf(group).Find("B")->gameObject().GetComponent<LayoutElement>()->preferredHeight = 10;
    Frame();
    EXPECT_NEAR(RectOf(group).rect().height, 80, 0.01f);

    // With B alone there is no gap left: 5 + 10 + 5 = 20.
    engine::Destroy(Ref<engine::GameObject>(&RectOf(group).Find("C")->gameObject()));
    Frame();
    EXPECT_NEAR(RectOf(group).rect().height, 20, 0.01f);
}

TEST_F(LayoutTest, AFitterWithoutAGroupSizesToTheObjectsOwnElements) {
    auto e = group->AddComponent<LayoutElement>();
    e->minWidth = 123;
    e->preferredWidth = 200;
    e->preferredHeight = 77;
    auto fitter = group->AddComponent<ContentSizeFitter>();
    // Each axis follows its own mode: the width takes the minimum of 123 although 200 is
    // preferred, and the height takes the preferred 77.
    fitter->horizontalFit = ContentSizeFitter::FitMode::MinSize;
    fitter->verticalFit = ContentSizeFitter::FitMode::PreferredSize;
    Frame();
    EXPECT_NEAR(RectOf(group).rect().width, 123, 0.01f);
    EXPECT_NEAR(RectOf(group).rect().height, 77, 0.01f);
}

// Nested groups: a row of columns, where the row's sizes come from the columns' children.
TEST_F(LayoutTest, NestedGroupsSizeBottomUpAndPlaceTopDown) {
    // A column is as wide as its widest item, 150, and 3 × 30 = 90 high. The row needs those sizes
    // before it can place the right column at 150 + 20 = 170.
    auto row = group->AddComponent<HorizontalLayoutGroup>();
    row->childForceExpandWidth = row->childForceExpandHeight = false;
    row->spacing = 20;
    auto fitter = group->AddComponent<ContentSizeFitter>();
    fitter->horizontalFit = ContentSizeFitter::FitMode::PreferredSize;
    for (const char* name : {"left", "right"}) {
        auto column = MakeRect(name, RectOf(group), Rect(0, 0, 10, 10));
        auto v = column->AddComponent<VerticalLayoutGroup>();
        v->childForceExpandHeight = v->childForceExpandWidth = false;
        for (int i = 0; i < 3; ++i) {
            auto item = MakeRect(std::string(name) + std::to_string(i), RectOf(column), Rect(0, 0, 1, 1));
            auto e = item->AddComponent<LayoutElement>();
            // The widths are 50, 100 and 150, so only the last item decides the column's width.
            e->preferredWidth = 50.f * static_cast<float>(i + 1);
            e->preferredHeight = 30;
        }
    }
    Frame();
    EXPECT_NEAR(RectOf(group).rect().width, 150 + 20 + 150, 0.01f);
    EXPECT_NEAR(BoxOf("right").x, 170, 0.01f);
    EXPECT_NEAR(BoxOf("right").h, 90, 0.01f);
    // The path reaches an item two levels down. It is third in its column, so its upper edge lies
    // 2 × 30 = 60 below the panel's top at 400.
    const Rect item = engine::ui::AsRectTransform(RectOf(group).Find("right/right2"))->screenRect();
    EXPECT_NEAR(item.x, 170, 0.01f);
    EXPECT_NEAR(item.width, 150, 0.01f);
    EXPECT_NEAR(item.yMax(), 400 - 60, 0.01f);
}

}  // namespace
}  // namespace ui_test
