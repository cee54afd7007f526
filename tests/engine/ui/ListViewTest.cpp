/*
 * Checks a scrolling list that shows only the cells in view plus a buffer and reuses their views.
 * A data source supplies sizes and views and counts how many views it made and how often it filled
 * one. The fixture loads it into a list, works out the expected cell positions from the same
 * sizes, and compares them with what the list shows after scrolling, jumping, reloading or losing
 * views. Spacing and padding are set before loading, so that the reload lays the cells out with
 * them. The last test drives the same source by pointer drags on the shared UI fixture.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "engine/core/GameObject.h"
#include "engine/core/ScopedCurrent.h"
#include "engine/core/World.h"
#include "engine/loop/PlayerLoop.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/ListView.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Screen.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Image.h"
#include "support/LogCapture.h"
#include "UiFixture.h"

namespace {

using engine::Ref;
using engine::ui::ListView;
using engine::ui::ListViewCell;
using engine::ui::ListViewDirection;
using engine::ui::RectTransform;
using engine::ui::ScrollRect;

// The expected range and the limit on views both rest on these two lengths; the height is the one
// that matters for a vertical list.
constexpr float kViewWidth = 400;
constexpr float kViewHeight = 600;

// Rows of the given sizes; views are dequeued first and made only when the pool has none.
class Rows : public engine::ui::IListViewDataSource {
public:
    std::vector<float> sizes;
    // Counts the views built from nothing, while filled counts every request for a view. Reuse
    // shows as filled growing while created stays small.
    int created = 0;
    int filled = 0;

    int GetNumberOfCells(ListView&) override { return static_cast<int>(sizes.size()); }
    float GetCellSize(ListView&, int index) override { return sizes[static_cast<std::size_t>(index)]; }
    // A view is named after its index on every fill, whether it is new or reused, so a view that
    // moved to another cell without being filled again still carries the old name.
    Ref<ListViewCell> GetCellView(ListView& list, int index) override {
        ++filled;
        Ref<ListViewCell> cell = list.DequeueCell("row");
        if (!cell) {
            auto go = engine::GameObject::Create("row", list.container());
            cell = go->AddComponent<ListViewCell>();
            // This must be the same string that DequeueCell is asked for above, so that the view
            // can be found again once it is pooled.
            cell->reuseIdentifier = "row";
            ++created;
        }
        cell->gameObject().SetName(fmt::format("Item_{}", index));
        return cell;
    }
};

// Mixed heights, in no simple pattern.
std::vector<float> MixedSizes(int count) {
    // The sequence starts 40, 300, 55, 55, 160, 90. A height depends on its index alone, so a
    // longer list begins with the same sizes as a shorter one, which the reload test relies on.
    // Every run of 15 cells holds each height three times, 129 pixels on average.
    static constexpr float kHeights[] = {40, 90, 160, 55, 300};
    std::vector<float> out;
    for (int i = 0; i < count; ++i) out.push_back(kHeights[(i * 7919 + i / 3) % 5]);
    return out;
}

// A 400 × 600 scroll view under a root canvas with a list on it, in a world of its own.
class ListViewFixture : public ::testing::Test {
protected:
    // The world is already current when this body runs, because the members are initialised first;
    // the objects created here need that.
    ListViewFixture() {
        world.CreateScene("Test");
        engine::ui::Screen::Reset();
        auto canvasGo = engine::GameObject::Create("Canvas");
        canvasGo->AddComponent<engine::ui::Canvas>();
        owner = canvasGo;
        auto scrollGo = engine::GameObject::Create("Scroll", &canvasGo->transform());
        engine::ui::EnsureRectTransform(*scrollGo).SetSizeDelta({kViewWidth, kViewHeight});
        scroll = scrollGo->AddComponent<ScrollRect>();
        // Clamping keeps the content within its ends, so offsets can be compared with 0 and
        // MaxOffset without allowing for overshoot.
        scroll->movementType = ScrollRect::MovementType::Clamped;
        list = scrollGo->AddComponent<ListView>();
    }
    // This runs while the world is still current and the members are alive, so objects waiting for
    // the end of a frame are freed before the fixture is taken apart.
    ~ListViewFixture() override { world.EndOfFrame(); }

    // The direction is set before the reload that lays the cells out, and false starts the list at
    // its beginning.
    void Load(int count, ListViewDirection direction = ListViewDirection::Vertical) {
        rows.sizes = MixedSizes(count);
        list->scrollDirection = direction;
        list->SetDataSource(&rows, *owner);
        list->ReloadData(false);
    }
    bool Vertical() const { return list->scrollDirection == ListViewDirection::Vertical; }
    float PadStart() const { return Vertical() ? list->paddingTop : list->paddingLeft; }
    float PadEnd() const { return Vertical() ? list->paddingBottom : list->paddingRight; }
    float ViewLength() const { return Vertical() ? kViewHeight : kViewWidth; }
    // The list's geometry worked out here, independently of it.
    float Start(int index) const {
        // Summed in the same order as the list, one cell after another.
        double p = PadStart();
        for (int i = 0; i < index; ++i) p += rows.sizes[static_cast<std::size_t>(i)] + list->spacing;
        return static_cast<float>(p);
    }
    // Gives the same values as Start for every cell in one pass; calling Start for each would add
    // up the whole list again and again.
    std::vector<float> Starts() const {
        std::vector<float> out;
        double p = PadStart();
        for (float size : rows.sizes) {
            out.push_back(static_cast<float>(p));
            p += size + list->spacing;
        }
        return out;
    }
    // The spacing lies between cells and not after the last one. Sizes 40 and 300 with spacing 6
    // and padding 12 and 20 give starts 12 and 58 and a length of 58 + 300 + 20 = 378. An empty
    // list is just its padding.
    float Length() const {
        return rows.sizes.empty() ? PadStart() + PadEnd()
                                  : Start(static_cast<int>(rows.sizes.size()) - 1) + rows.sizes.back() + PadEnd();
    }
    // Content shorter than the view cannot scroll, so the result stops at 0.
    float MaxOffset() const { return std::max(0.f, Length() - ViewLength()); }
    // Both results stay -1 when no cell is in view.
    void ExpectedRange(const std::vector<float>& starts, float offset, int& first, int& last) const {
        first = -1;
        last = -1;
        for (int i = 0; i < static_cast<int>(rows.sizes.size()); ++i) {
            const float s = starts[static_cast<std::size_t>(i)], e = s + rows.sizes[static_cast<std::size_t>(i)];
            // Both comparisons are strict, so a cell that merely touches an edge of the view is
            // out. With starts 0, 40, 340, 395, 450 and 610, offset 0 shows cells 0 to 4; at
            // offset 40, cell 0 ends exactly at the edge and drops out while cell 5 comes in.
            if (e > offset && s < offset + ViewLength()) {
                if (first < 0) first = i;
                last = i;
            }
        }
    }

    // The views shown are exactly the cells in view plus the buffer, each in its place.
    void ExpectShowsItsRange() {
        const std::vector<float> starts = Starts();
        int first = 0, last = 0;
        ExpectedRange(starts, list->scrollOffset(), first, last);
        // A fatal check leaves only this helper, so callers in a loop wrap it in
        // ASSERT_NO_FATAL_FAILURE to stop at the first bad frame.
        ASSERT_GE(first, 0);
        EXPECT_EQ(list->GetFirstVisibleCellIndex(), first);
        EXPECT_EQ(list->GetLastVisibleCellIndex(), last);
        const int n = static_cast<int>(rows.sizes.size());
        // The buffer is cut off at both ends of the data, so the first and last cells have fewer
        // neighbours.
        const int from = std::max(0, first - list->bufferCells);
        const int to = std::min(n - 1, last + list->bufferCells);
        const auto cells = list->activeCells();
        // Fatal because the loop below indexes the views by i - from and would run past the end if
        // there were too few.
        ASSERT_EQ(static_cast<int>(cells.size()), to - from + 1);
        for (int i = from; i <= to; ++i) {
            const Ref<ListViewCell>& cell = cells[static_cast<std::size_t>(i - from)];
            SCOPED_TRACE(i);
            ASSERT_TRUE(cell);
            EXPECT_EQ(cell->dataIndex, i);
            EXPECT_EQ(cell->cellIndex, i);
            EXPECT_TRUE(cell->shown());
            EXPECT_TRUE(cell->gameObject().activeSelf());
            EXPECT_EQ(cell->gameObject().name(), fmt::format("Item_{}", i));
            const RectTransform& rt = engine::ui::EnsureRectTransform(cell->gameObject());
            const float size = rows.sizes[static_cast<std::size_t>(i)];
            if (Vertical()) {
                // The container's y axis points up, so cells further down the list have more
                // negative positions.
                EXPECT_FLOAT_EQ(rt.anchoredPosition().y, -starts[static_cast<std::size_t>(i)]);
                EXPECT_FLOAT_EQ(rt.rect().height, size);
                // Across the scroll direction a cell fills the view, less the padding on those two
                // sides.
                EXPECT_FLOAT_EQ(rt.rect().width, kViewWidth - list->paddingLeft - list->paddingRight);
            } else {
                EXPECT_FLOAT_EQ(rt.anchoredPosition().x, starts[static_cast<std::size_t>(i)]);
                EXPECT_FLOAT_EQ(rt.rect().width, size);
                EXPECT_FLOAT_EQ(rt.rect().height, kViewHeight - list->paddingTop - list->paddingBottom);
            }
            EXPECT_EQ(list->GetCellViewAtDataIndex(i), cell);
        }
    }
    // A 600-pixel view over cells of at least 40 pixels shows at most 16 at once.
    int MaxViews() const { return 16 + 2 * list->bufferCells; }

    // The order of the members matters: the world must exist before it is made current and before
    // the loop is built on it.
    engine::World world;
    engine::ScopedCurrent<engine::World> worldCurrent_{&world};
    engine::PlayerLoop loop{world};
    // The data source and the listeners are tied to this object, so they count as long as it
    // lives.
    Ref<engine::GameObject> owner;
    Ref<ScrollRect> scroll;
    Ref<ListView> list;
    Rows rows;
};

TEST_F(ListViewFixture, ScrollingTopToBottomReusesAHandfulOfViews) {
    list->spacing = 6;
    list->paddingTop = 12;
    list->paddingBottom = 20;
    list->paddingLeft = 8;
    Load(1000);
    EXPECT_FLOAT_EQ(list->contentLength(), Length());
    EXPECT_FLOAT_EQ(list->container()->rect().height, Length());
    ExpectShowsItsRange();
    // Through the scroll view's own position, frame by frame, top (1) to bottom (0).
    const float max = MaxOffset();
    // A step of 137 is shorter than the 600-pixel view, so no cell is jumped over between frames
    // and nearly all of them must be filled.
    for (float offset = 0; offset <= max; offset += 137.f) {
        scroll->SetVerticalNormalizedPosition(1.f - offset / max);
        loop.Step(1.f / 60);
        ASSERT_NEAR(list->scrollOffset(), offset, 0.05f);
        ASSERT_NO_FATAL_FAILURE(ExpectShowsItsRange());
        ASSERT_LE(rows.created, MaxViews());
    }
    // The last step of the loop usually stops short of the end, so the bottom is set explicitly.
    scroll->SetVerticalNormalizedPosition(0);
    loop.Step(1.f / 60);
    EXPECT_EQ(list->GetLastVisibleCellIndex(), 999);
    EXPECT_FLOAT_EQ(list->scrollPosition(), 1.f);
    ExpectShowsItsRange();
    EXPECT_LE(rows.created, MaxViews());
    EXPECT_GT(rows.filled, 900);  // every cell was filled on the way, from a few views
    // Every view made is either shown or waiting in the pool.
    EXPECT_EQ(static_cast<int>(list->activeCells().size()) + list->pooledCellCount(), rows.created);
}

TEST_F(ListViewFixture, AFlingGlidesThroughTheListAndStops) {
    Load(1000);
    // A positive vertical velocity moves the content up, toward later cells. The glide covers
    // about 2996 pixels of a list about 129,000 long, so it is the slowing down and not the end of
    // the list that stops it.
    scroll->SetVelocity({0, 6000});
    EXPECT_TRUE(list->IsScrolling());
    EXPECT_GT(list->linearVelocity(), 0.f);
    float previous = list->scrollOffset();
    int frames = 0;
    // The limit on frames turns a list that never comes to rest into a failed check instead of an
    // endless loop.
    while (list->IsScrolling() && frames < 2000) {
        loop.Step(1.f / 60);
        ++frames;
        ASSERT_GE(list->scrollOffset(), previous);
        previous = list->scrollOffset();
        ASSERT_NO_FATAL_FAILURE(ExpectShowsItsRange());
    }
    EXPECT_FALSE(list->IsScrolling());
    // 6000 px/s losing all but 0.135 of its speed each second carries about 6000 / ln(1 / 0.135).
    EXPECT_GT(list->scrollOffset(), 2500.f);
    EXPECT_LE(rows.created, MaxViews());
}

TEST_F(ListViewFixture, JumpToDataIndexClampsToTheLastCellAndTheMaximumScroll) {
    Load(1000);
    const float max = MaxOffset();
    struct Case {
        int index;
        float offset;
    };
    // Cell 999 starts beyond the largest offset, because the last cell is shorter than the view.
    // Index 5000 acts like the last cell and -3 like the first.
    const Case cases[] = {{10, Start(10)}, {0, 0}, {500, Start(500)}, {999, max}, {5000, max}, {-3, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.index);
        list->JumpToDataIndex(c.index);
        EXPECT_FLOAT_EQ(list->scrollOffset(), std::min(c.offset, max));
        ExpectShowsItsRange();
        // Where there is room to scroll, the target becomes the first visible cell. Otherwise the
        // list stops at its end and only the last visible cell is known.
        if (c.offset < max) {
            EXPECT_EQ(list->GetFirstVisibleCellIndex(), std::max(0, c.index));
        } else {
            EXPECT_EQ(list->GetLastVisibleCellIndex(), 999);
            EXPECT_FLOAT_EQ(list->scrollPosition(), 1.f);
        }
    }
    EXPECT_LE(rows.created, MaxViews());
}

TEST_F(ListViewFixture, ReloadKeepsOrResetsThePosition) {
    Load(1000);
    list->JumpToDataIndex(300);
    const float offset = list->scrollOffset();
    // The data changed: more rows and other sizes after the first 300.
    rows.sizes = MixedSizes(1200);
    // The first 300 sizes stay as they were, so cell 300 still starts at the kept offset and must
    // still be the first one visible.
    for (std::size_t i = 300; i < rows.sizes.size(); ++i) rows.sizes[i] = 70;
    const int filledBefore = rows.filled;
    list->ReloadData();
    EXPECT_FLOAT_EQ(list->scrollOffset(), offset);
    EXPECT_EQ(list->GetFirstVisibleCellIndex(), 300);
    EXPECT_EQ(list->numberOfCells(), 1200);
    // Every view in sight was filled again.
    EXPECT_EQ(rows.filled - filledBefore, static_cast<int>(list->activeCells().size()));
    ExpectShowsItsRange();

    list->ReloadDataAt(0.5f);
    EXPECT_FLOAT_EQ(list->scrollPosition(), 0.5f);
    ExpectShowsItsRange();

    list->ReloadData(false);
    EXPECT_EQ(list->scrollOffset(), 0.f);
    EXPECT_EQ(list->GetFirstVisibleCellIndex(), 0);
    ExpectShowsItsRange();

    // Fewer rows than fill the view: a kept position clamps to what can still scroll.
    list->JumpToDataIndex(1100);
    // The three rows left are 40, 300 and 55 pixels high. Nothing can scroll then, so the position
    // must come out as 0 even though the scrollable length it is a fraction of is 0.
    rows.sizes.resize(3);
    ASSERT_LT(Length(), kViewHeight);
    list->ReloadData(true);
    EXPECT_EQ(list->scrollOffset(), 0.f);
    EXPECT_EQ(list->scrollPosition(), 0.f);
    EXPECT_EQ(list->GetLastVisibleCellIndex(), 2);
    EXPECT_LE(rows.created, MaxViews());
}

TEST_F(ListViewFixture, HorizontalListsFollowAMovedContainer) {
    list->spacing = 10;
    list->paddingLeft = 30;
    list->paddingRight = 5;
    list->paddingTop = 4;
    list->paddingBottom = 16;
    Load(200, ListViewDirection::Horizontal);
    // The test sets only the list's direction; the scroll view's two axes must follow from it.
    EXPECT_FALSE(scroll->vertical);
    EXPECT_TRUE(scroll->horizontal);
    EXPECT_FLOAT_EQ(list->container()->rect().width, Length());
    ExpectShowsItsRange();
    // Moved by hand (as a tween on the container would), the list catches up by the end of frame.
    list->container()->SetAnchoredPosition({-2500, 0});
    // The container was moved without telling the list, so the list has to read its offset back
    // from the position: -2500 becomes 2500.
    loop.Step(1.f / 60);
    EXPECT_FLOAT_EQ(list->scrollOffset(), 2500.f);
    ExpectShowsItsRange();
    // And through the scroll view: 0 is the left end, 1 the right end.
    scroll->SetHorizontalNormalizedPosition(1);
    loop.Step(1.f / 60);
    EXPECT_EQ(list->GetLastVisibleCellIndex(), 199);
    ExpectShowsItsRange();
    // No frame runs after the jump, so the container must already have moved when the call
    // returns.
    list->JumpToDataIndex(20);
    EXPECT_FLOAT_EQ(-list->container()->anchoredPosition().x, Start(20));
}

TEST_F(ListViewFixture, VisibilityAndScrollEventsTrackTheShownViews) {
    std::vector<int> shown;
    int hidden = 0;
    std::vector<float> positions;
    // The listeners are added before loading, so the views shown by the first load are counted
    // too.
    list->onCellVisibilityChanged.AddListener(*owner, [&](Ref<ListViewCell> cell, bool visible) {
        ASSERT_TRUE(cell);
        if (visible) {
            shown.push_back(cell->dataIndex);
        } else {
            EXPECT_GE(cell->dataIndex, 0);  // still says what it showed
            ++hidden;
        }
    });
    list->onScrolled.AddListener(*owner, [&](float p) { positions.push_back(p); });
    Load(1000);
    const int first = static_cast<int>(shown.size());
    EXPECT_EQ(first, static_cast<int>(list->activeCells().size()));
    EXPECT_EQ(hidden, 0);
    list->SetScrollPosition(0.25f);
    list->SetScrollPosition(1.f);
    // A reused view counts as hidden once and shown again, so the difference is the number of
    // views on screen at any moment.
    EXPECT_EQ(static_cast<int>(shown.size()) - hidden, static_cast<int>(list->activeCells().size()));
    EXPECT_GT(hidden, 0);
    // One event for each change of position; loading the list raised none.
    ASSERT_EQ(positions.size(), 2u);
    EXPECT_FLOAT_EQ(positions[0], 0.25f);
    EXPECT_FLOAT_EQ(positions[1], 1.f);
}

TEST_F(ListViewFixture, ViewsDestroyedElsewhereAndClearedAreMadeAgain) {
    Load(100);
    const int made = rows.created;
    // Someone destroys a shown view: the next refresh fills its place with a pooled or new one.
    Ref<ListViewCell> victim = list->GetCellViewAtDataIndex(2);
    ASSERT_TRUE(victim);
    engine::Destroy(&victim->gameObject());
    // One pixel of scrolling leaves the range as it was, since cell 0 is 40 high. Cell 2 is
    // therefore filled again only because its view is gone.
    list->SetScrollOffset(1);
    ExpectShowsItsRange();
    EXPECT_TRUE(list->GetCellViewAtDataIndex(2));

    list->ClearAll();
    EXPECT_TRUE(list->activeCells().empty());
    EXPECT_EQ(list->pooledCellCount(), 0);
    loop.Step(1.f / 60);  // the old views are freed at the end of the frame
    list->ReloadData();
    ExpectShowsItsRange();
    // Clearing emptied the pool too, so the reload had no old views to take and must have made new
    // ones.
    EXPECT_GT(rows.created, made);
}

TEST_F(ListViewFixture, ADeadOwnerStopsTheSource) {
    auto sourceOwner = engine::GameObject::Create("Mediator's view");
    rows.sizes = MixedSizes(50);
    // This owner is separate from the list's own objects, so it can die while the list and the
    // source live on.
    list->SetDataSource(&rows, *sourceOwner);
    list->ReloadData(false);
    EXPECT_FALSE(list->activeCells().empty());
    engine::Destroy(sourceOwner);
    const int filled = rows.filled;
    list->ReloadData(false);
    EXPECT_TRUE(list->activeCells().empty());
    EXPECT_EQ(list->numberOfCells(), 0);
    // An unchanged count shows that the source was not asked for a single view after its owner
    // died.
    EXPECT_EQ(rows.filled, filled);
    EXPECT_EQ(list->GetFirstVisibleCellIndex(), -1);
}

// The same list under a finger, through the real input path.
class ListViewDragTest : public ui_test::UiFixture {};

TEST_F(ListViewDragTest, DraggingUpRevealsLaterCellsAndReusesViews) {
    auto go = MakeRect("Scroll", {100, 200, kViewWidth, kViewHeight});
    go->AddComponent<engine::ui::Image>();  // what the pointer hits
    auto scroll = go->AddComponent<ScrollRect>();
    // Without inertia the list moves only while it is dragged, which makes the distance dragged an
    // upper limit for the offset.
    scroll->inertia = false;
    auto list = go->AddComponent<ListView>();
    Rows rows;
    rows.sizes = MixedSizes(1000);
    list->SetDataSource(&rows, *go);
    list->ReloadData(false);
    Frame();
    EXPECT_EQ(list->GetFirstVisibleCellIndex(), 0);

    bool scrolledMidway = false;
    for (int pass = 0; pass < 5; ++pass) {
        // The pointer travels 500 pixels upward and stays inside the view, which spans y 200 to
        // 800.
        script.Drag({300, 250}, {300, 750}, 10);
        while (script.pendingFrames() > 0) {
            Frame();
            // The flag is collected during the drag, because by the time the input has run out it
            // may already be false.
            scrolledMidway = scrolledMidway || list->IsScrolling();
        }
        // One more frame after the scripted input lets the release take effect before the next
        // drag or the final checks.
        Frame();
    }
    EXPECT_TRUE(scrolledMidway);
    EXPECT_FALSE(list->IsScrolling());
    // Five drags of 500 pixels up move the list about 2500 pixels toward its end (less what
    // each drag spends before it is recognised as one).
    EXPECT_GT(list->scrollOffset(), 2000.f);
    EXPECT_LE(list->scrollOffset(), 2500.f);
    EXPECT_GT(list->GetFirstVisibleCellIndex(), 10);
    EXPECT_LE(rows.created, 16 + 2 * list->bufferCells);
    for (const auto& cell : list->activeCells()) EXPECT_TRUE(cell->gameObject().activeInHierarchy());
}

}  // namespace
