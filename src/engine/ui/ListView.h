#pragma once
// A recycling list on a ScrollRect: a data source says how many cells there are, how long each
// is along the scroll axis, and fills a cell view for an index; the list keeps views only for the
// cells in view plus `bufferCells` on either side. Views that scroll out are deactivated into a
// pool, from which the data source takes them back with DequeueCell(reuseIdentifier) before it
// makes new ones, so scrolling through any number of cells makes only a screenful of views.
//
// The list owns the layout of its container (the ScrollRect's content, made "Container" under
// the viewport when there is none): the container is anchored to the viewport's start edge (top
// for a vertical list, left for a horizontal one) and as long as the cells, their spacing and
// the padding; each cell fills the container's width (or height) inside the padding. Cell
// positions are prefix sums of the sizes, so the range in view is found by binary search.
//
// Positions along the scroll axis: the scroll offset is in pixels from the start (0 with the
// first cell's edge at the viewport's start) up to the container's length minus the view's;
// scrollPosition is the same normalized to 0..1 (0 at the start, also when nothing scrolls).
// The container may be moved by anything (a drag, a tween): the list follows at the ScrollRect's
// value change and at each LateUpdate.
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "engine/core/Properties.h"
#include "engine/ui/UiEvent.h"

namespace engine {
class Registry;
}  // namespace engine

namespace engine::ui {

class ListView;
class RectTransform;
class ScrollRect;

// The view of one cell; game cell views derive from it.
class ListViewCell : public Component {
public:
    static constexpr std::string_view kTypeName = "ListViewCell";

    std::string reuseIdentifier;
    // The index the cell shows while it is in a list; -1 while pooled. (The list does not loop,
    // so the cell's and the data's index are the same.)
    int cellIndex = -1;
    int dataIndex = -1;
    bool shown() const { return shown_; }

    // Called for the cells in view by ListView::RefreshActiveCellViews.
    virtual void RefreshCellView() {}

    static void Describe(Properties<ListViewCell>& p) { DescribeCell(p); }
    // The rows every cell view has; derived cell views call it from their own Describe.
    template <class T>
    static void DescribeCell(Properties<T>& p) {
        p.String("reuseIdentifier", &ListViewCell::reuseIdentifier);
    }

private:
    friend class ListView;
    bool shown_ = false;
};

class IListViewDataSource {
public:
    virtual ~IListViewDataSource() = default;
    virtual int GetNumberOfCells(ListView& listView) = 0;
    // Pixels along the scroll axis.
    virtual float GetCellSize(ListView& listView, int dataIndex) = 0;
    // A filled view: one from listView.DequeueCell(...) or a new one (the list places it in its
    // container).
    virtual Ref<ListViewCell> GetCellView(ListView& listView, int dataIndex) = 0;
};

enum class ListViewDirection { Vertical = 0, Horizontal = 1 };

class ListView : public Component {
public:
    static constexpr std::string_view kTypeName = "ListView";

    ListViewDirection scrollDirection = ListViewDirection::Vertical;
    float spacing = 0;
    float paddingLeft = 0, paddingRight = 0, paddingTop = 0, paddingBottom = 0;
    int bufferCells = 1;       // views kept past each end of the view
    Ref<ScrollRect> scrollRect;  // the one on this object when unset

    // A cell came into view (true, after it was filled) or went out of it (false, before it is
    // pooled).
    UiEvent<Ref<ListViewCell>, bool> onCellVisibilityChanged;
    // The container moved; the argument is the new scrollPosition (0..1).
    UiEvent<float> onScrolled;

    // The source is asked only while its owner lives.
    void SetDataSource(IListViewDataSource* source, OwnerToken owner);
    bool hasDataSource() const { return source_ && sourceOwner_.alive(); }

    // Asks the source again for the count and sizes and refills every view in sight. With
    // keepPosition the scroll offset stays (clamped to the new length); without, the list
    // starts at its first cell.
    void ReloadData(bool keepPosition = true);
    // The same, scrolled to a normalized position.
    void ReloadDataAt(float normalizedPosition);
    // Asks for the sizes again and moves the views in sight without refilling them.
    void Resize(bool keepPosition = true);
    void RefreshActiveCellViews();
    // Destroys every view, shown and pooled; the next reload fills the list from new ones.
    void ClearAll();

    // A pooled view with that identifier, activated; empty when there is none.
    Ref<ListViewCell> DequeueCell(std::string_view reuseIdentifier);

    int numberOfCells() const { return static_cast<int>(sizes_.size()); }
    float GetCellSize(int index) const;
    float GetCellOffset(int index) const;  // of the cell's start edge from the container's start
    float contentLength() const;
    float viewLength() const;
    float maxScrollOffset() const;

    float scrollOffset() const;
    void SetScrollOffset(float pixels);
    float scrollPosition() const;
    void SetScrollPosition(float normalized);
    // Scrolls so the cell's start edge is at the view's start, as far as the list can scroll;
    // indices past the end go to the last cell.
    void JumpToDataIndex(int index);

    // Cells at least partly in view; -1 when none.
    int GetFirstVisibleCellIndex() const;
    int GetLastVisibleCellIndex() const;
    Ref<ListViewCell> GetCellViewAtDataIndex(int index) const;
    std::vector<Ref<ListViewCell>> activeCells() const;
    int pooledCellCount() const;

    // Speed along the scroll axis in pixels per second, positive toward the list's end.
    float linearVelocity() const;
    // While a finger drags the list or it still glides.
    bool IsScrolling() const;

    RectTransform* container() const;
    ScrollRect* GetScrollRect() const;

    static void Describe(Properties<ListView>& p);

protected:
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void LateUpdate() override;
    void OnDestroy() override;

private:
    struct Shown {
        int index = 0;
        Ref<ListViewCell> cell;
    };
    bool vertical() const { return scrollDirection == ListViewDirection::Vertical; }
    bool EnsureContainer();
    void ConfigureContainer();
    void QuerySizes();
    void ApplyContainerLength();
    void PlaceCell(RectTransform& rt, int index) const;
    void Recycle(const Ref<ListViewCell>& cell);
    void RecycleAll();
    // Brings the shown views in line with the range in view.
    void RefreshVisible();
    void VisibleRange(float offset, int& first, int& last) const;
    void OnContainerMoved();

    IListViewDataSource* source_ = nullptr;
    OwnerToken sourceOwner_;
    std::vector<float> sizes_;
    std::vector<double> starts_;  // each cell's start edge
    std::vector<double> ends_;    // each cell's end edge
    std::vector<Shown> shown_;    // sorted by index
    std::vector<Ref<ListViewCell>> pool_;
    UiEvent<Vector2>::ListenerId scrollListener_ = 0;
    Ref<ScrollRect> listenedTo_;
    bool configured_ = false;
    bool refreshing_ = false;
    bool reloadRequested_ = false;
    float lastOffset_ = 0;
    float lastViewLength_ = -1;
};

void RegisterListViewTypes(Registry& registry);

}  // namespace engine::ui
