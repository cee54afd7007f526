/*
 * Shows a long list through a small set of reused cell views. ReloadData asks the data source for
 * the count and sizes, turns them into start and end edges, sets the container's length and then
 * scrolls. Scrolling leads through OnContainerMoved to RefreshVisible, which pools views outside
 * the range and asks the source for the missing ones. The refreshing_ flag is set while source and
 * visibility callbacks run, so calls they make back into the list can't restart that work halfway.
 * Nothing is shown until a first reload has set configured_.
 */
#include "engine/ui/ListView.h"

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/core/Registry.h"
#include "engine/log/Log.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScrollRect.h"

namespace engine::ui {

namespace {

// A template because ListView::Shown is private and can't be named out here; the callers inside
// the class supply the type.
bool ByIndex(const auto& shown, int index) { return shown.index < index; }

}  // namespace

ScrollRect* ListView::GetScrollRect() const {
    if (scrollRect) return scrollRect.get();
    return gameObject().GetComponent<ScrollRect>().get();
}

RectTransform* ListView::container() const {
    ScrollRect* sr = GetScrollRect();
    return sr && sr->content ? sr->content.get() : nullptr;
}

// Stores the source without asking it anything. The sizes and views of the previous source stay
// until ReloadData, so call that next.
void ListView::SetDataSource(IListViewDataSource* source, OwnerToken owner) {
    source_ = source;
    sourceOwner_ = std::move(owner);
}

// Setup ---------------------------------------------------------------------------------------

void ListView::Awake() { EnsureContainer(); }

void ListView::OnEnable() { EnsureContainer(); }

// The listener has to come off before listenedTo_ is reset, since that Ref is the way back to the
// event. EnsureContainer subscribes again on the next enable.
void ListView::OnDisable() {
    if (listenedTo_) listenedTo_->onValueChanged.RemoveListener(scrollListener_);
    listenedTo_.reset();
    scrollListener_ = 0;
}

void ListView::OnDestroy() {
    // The views are children of the container and go with it; only the bookkeeping stays here.
    shown_.clear();
    pool_.clear();
}

bool ListView::EnsureContainer() {
    ScrollRect* sr = GetScrollRect();
    if (!sr) return false;
    if (!sr->content) {
        auto go = GameObject::Create("Container", &sr->viewRect());
        sr->content = Ref<RectTransform>(&EnsureRectTransform(*go));
    }
    // Subscribes while the list is enabled, and moves the subscription when scrollRect has been
    // pointed at another ScrollRect since the last call.
    if (isActiveAndEnabled() && listenedTo_.get() != sr) {
        if (listenedTo_) listenedTo_->onValueChanged.RemoveListener(scrollListener_);
        listenedTo_ = Ref<ScrollRect>(sr);
        scrollListener_ = sr->onValueChanged.AddListener(OwnerToken(*this), [this](Vector2) { OnContainerMoved(); });
    }
    return true;
}

void ListView::ConfigureContainer() {
    ScrollRect* sr = GetScrollRect();
    RectTransform* c = container();
    if (!sr || !c) return;
    // Read before the anchors and pivot change, because the anchored position is measured from
    // them; it is written back below. The first time, the container's existing position is ignored
    // and the list starts at 0.
    const float offset = configured_ ? scrollOffset() : 0.f;
    if (vertical()) {
        c->SetAnchors({0, 1}, {1, 1});
        c->SetPivot({0.5f, 1});
        c->SetAnchoredPosition({0, offset});
    } else {
        c->SetAnchors({0, 0}, {0, 1});
        c->SetPivot({0, 0.5f});
        c->SetAnchoredPosition({-offset, 0});
    }
    // Only the first time: the game turns a list's scrolling off and on through the ScrollRect.
    if (!configured_) {
        sr->vertical = vertical();
        sr->horizontal = !vertical();
    }
    configured_ = true;
}

// Sizes ---------------------------------------------------------------------------------------

void ListView::QuerySizes() {
    // Rebuilds the three parallel arrays that the range search and cell placement rely on. With
    // paddingTop 20, spacing 10 and sizes 100 and 50, the starts are 20 and 130 and the ends 120
    // and 180.
    sizes_.clear();
    starts_.clear();
    ends_.clear();
    if (!hasDataSource()) return;
    const int count = std::max(0, source_->GetNumberOfCells(*this));
    sizes_.reserve(static_cast<std::size_t>(count));
    // The owner is tested before each question, as a callback may end its life; the list then has
    // as many cells as were answered. Negative sizes count as 0.
    for (int i = 0; i < count && hasDataSource(); ++i) sizes_.push_back(std::max(0.f, source_->GetCellSize(*this, i)));
    // Summed in double, so rounding errors grow far more slowly than in float over a long list.
    double position = vertical() ? paddingTop : paddingLeft;
    starts_.reserve(sizes_.size());
    ends_.reserve(sizes_.size());
    for (float size : sizes_) {
        starts_.push_back(position);
        ends_.push_back(position + size);
        position += size + spacing;
    }
}

float ListView::GetCellSize(int index) const {
    if (index < 0 || index >= numberOfCells()) {
        LogError(fmt::format("[ListView.GetCellSize] index {} is outside the {} cells", index, numberOfCells()));
        return 0;
    }
    return sizes_[static_cast<std::size_t>(index)];
}

float ListView::GetCellOffset(int index) const {
    if (index < 0 || index >= numberOfCells()) {
        LogError(fmt::format("[ListView.GetCellOffset] index {} is outside the {} cells", index, numberOfCells()));
        return 0;
    }
    return static_cast<float>(starts_[static_cast<std::size_t>(index)]);
}

float ListView::contentLength() const {
    const float start = vertical() ? paddingTop : paddingLeft;
    const float end = vertical() ? paddingBottom : paddingRight;
    // The last end carries no trailing spacing, so the closing padding follows it directly: ends
    // of 120 and 180 with paddingBottom 5 give 185. An empty list is as long as its two paddings.
    return ends_.empty() ? start + end : static_cast<float>(ends_.back()) + end;
}

float ListView::viewLength() const {
    ScrollRect* sr = GetScrollRect();
    if (!sr) return 0;
    const Vector2 size = sr->viewRect().rect().size();
    return vertical() ? size.y : size.x;
}

// Zero when the content is shorter than the view, which pins such a list to its start.
float ListView::maxScrollOffset() const { return std::max(0.f, contentLength() - viewLength()); }

void ListView::ApplyContainerLength() {
    RectTransform* c = container();
    if (!c) return;
    const float length = contentLength();
    c->SetSizeDelta(vertical() ? Vector2(0, length) : Vector2(length, 0));
}

// Scroll position -----------------------------------------------------------------------------

float ListView::scrollOffset() const {
    // Scrolling toward the end moves a vertical container up, so y grows, and a horizontal one
    // left, so x falls and is negated. The result can lie outside 0..maxScrollOffset() if
    // something else moved the container there.
    RectTransform* c = container();
    if (!c) return 0;
    const Vector2 p = c->anchoredPosition();
    return vertical() ? p.y : -p.x;
}

void ListView::SetScrollOffset(float pixels) {
    RectTransform* c = container();
    if (!c) return;
    const float offset = std::clamp(pixels, 0.f, maxScrollOffset());
    Vector2 p = c->anchoredPosition();
    if (vertical())
        p.y = offset;
    else
        p.x = -offset;
    c->SetAnchoredPosition(p);
    // Ends any glide, which would otherwise carry the list away from the position just set. The
    // direct call below updates the views without waiting for the ScrollRect's event.
    if (ScrollRect* sr = GetScrollRect()) sr->StopMovement();
    OnContainerMoved();
}

float ListView::scrollPosition() const {
    const float max = maxScrollOffset();
    return max > 0 ? std::clamp(scrollOffset() / max, 0.f, 1.f) : 0.f;
}

void ListView::SetScrollPosition(float normalized) { SetScrollOffset(std::clamp(normalized, 0.f, 1.f) * maxScrollOffset()); }

void ListView::JumpToDataIndex(int index) {
    if (sizes_.empty()) return;
    index = std::clamp(index, 0, numberOfCells() - 1);
    // The first cell brings the list to its very start, padding included.
    SetScrollOffset(index == 0 ? 0.f : static_cast<float>(starts_[static_cast<std::size_t>(index)]));
}

float ListView::linearVelocity() const {
    ScrollRect* sr = GetScrollRect();
    if (!sr) return 0;
    // The same sign rule as scrollOffset(), so a positive speed means a growing offset on both
    // axes.
    return vertical() ? sr->velocity().y : -sr->velocity().x;
}

bool ListView::IsScrolling() const {
    ScrollRect* sr = GetScrollRect();
    return sr && (sr->isDragging() || linearVelocity() != 0);
}

// Reloading -----------------------------------------------------------------------------------

void ListView::ReloadData(bool keepPosition) {
    // RefreshVisible looks at the request flag at its end, after refreshing_ is cleared.
    if (refreshing_) {
        // Asked from inside a data source or visibility callback: done once they return.
        reloadRequested_ = true;
        return;
    }
    // Has to be read before the container is configured and the sizes are replaced. Before the
    // first load there is no meaningful position to keep.
    const float offset = keepPosition && configured_ ? scrollOffset() : 0.f;
    if (!EnsureContainer()) {
        LogError("[ListView.ReloadData] no ScrollRect on the list's object");
        return;
    }
    ConfigureContainer();
    // Pooling the shown views first lets the source dequeue the same views again, and makes
    // RefreshVisible ask for each cell in range anew, which is what refills them.
    RecycleAll();
    refreshing_ = true;
    QuerySizes();
    refreshing_ = false;
    ApplyContainerLength();
    // Clamps the old offset to the new length and, through OnContainerMoved, fills the views in
    // range.
    SetScrollOffset(offset);
}

void ListView::ReloadDataAt(float normalizedPosition) {
    // The reload must come first, because a normalized position turns into pixels through the new
    // content length. The cells at the start are therefore filled before the list scrolls on.
    ReloadData(false);
    SetScrollPosition(normalizedPosition);
}

void ListView::Resize(bool keepPosition) {
    // A call from inside a source or visibility callback is dropped, not postponed as in
    // ReloadData.
    if (refreshing_ || !EnsureContainer()) return;
    const float offset = keepPosition && configured_ ? scrollOffset() : 0.f;
    ConfigureContainer();
    refreshing_ = true;
    QuerySizes();
    refreshing_ = false;
    ApplyContainerLength();
    // Views whose index no longer exists are skipped here; the refresh started by SetScrollOffset
    // pools them.
    for (const Shown& s : shown_)
        if (s.cell && s.index < numberOfCells()) PlaceCell(EnsureRectTransform(s.cell->gameObject()), s.index);
    SetScrollOffset(offset);
}

void ListView::RefreshActiveCellViews() {
    // activeCells() returns a copy, so a cell's refresh may change the list's views during the
    // loop; views destroyed meanwhile are skipped.
    for (const Ref<ListViewCell>& cell : activeCells())
        if (cell) cell->RefreshCellView();
}

// The sizes and edges stay, so numberOfCells() and the content length are unchanged.
void ListView::ClearAll() {
    for (const Shown& s : shown_)
        if (s.cell) Destroy(&s.cell->gameObject());
    for (const Ref<ListViewCell>& cell : pool_)
        if (cell) Destroy(&cell->gameObject());
    shown_.clear();
    pool_.clear();
}

// Views ---------------------------------------------------------------------------------------

Ref<ListViewCell> ListView::DequeueCell(std::string_view reuseIdentifier) {
    // Pooled views can be destroyed from outside, so dead entries go first and the loop below can
    // dereference freely.
    std::erase_if(pool_, [](const Ref<ListViewCell>& c) { return !c; });
    for (auto it = pool_.begin(); it != pool_.end(); ++it) {
        if ((*it)->reuseIdentifier != reuseIdentifier) continue;
        Ref<ListViewCell> cell = *it;
        // Taken out of the pool before activation, so code that runs on activation can't be handed
        // the same view again.
        pool_.erase(it);
        cell->gameObject().SetActive(true);
        return cell;
    }
    return {};
}

int ListView::pooledCellCount() const {
    return static_cast<int>(std::count_if(pool_.begin(), pool_.end(), [](const Ref<ListViewCell>& c) { return static_cast<bool>(c); }));
}

std::vector<Ref<ListViewCell>> ListView::activeCells() const {
    std::vector<Ref<ListViewCell>> out;
    for (const Shown& s : shown_)
        if (s.cell) out.push_back(s.cell);
    return out;
}

Ref<ListViewCell> ListView::GetCellViewAtDataIndex(int index) const {
    // The binary search depends on shown_ staying sorted by index. A cell that exists but has no
    // view gives an empty Ref.
    auto it = std::lower_bound(shown_.begin(), shown_.end(), index, ByIndex<Shown>);
    return it != shown_.end() && it->index == index ? it->cell : Ref<ListViewCell>();
}

// With starts 20 and 130, ends 120 and 180, offset 120 and a view of 50, both results are 1: the
// cell ending exactly at 120 is out. If the view fits inside a gap, as with offset 122 and a view
// of 5, first is 1 and last is 0, which the callers read as nothing in view.
void ListView::VisibleRange(float offset, int& first, int& last) const {
    // The first cell ending past the view's start, the last one starting before its end.
    first = static_cast<int>(std::upper_bound(ends_.begin(), ends_.end(), static_cast<double>(offset)) - ends_.begin());
    last = static_cast<int>(std::lower_bound(starts_.begin(), starts_.end(), static_cast<double>(offset) + viewLength()) -
                            starts_.begin()) - 1;
}

int ListView::GetFirstVisibleCellIndex() const {
    int first = 0, last = -1;
    VisibleRange(scrollOffset(), first, last);
    return first <= last ? first : -1;
}

int ListView::GetLastVisibleCellIndex() const {
    int first = 0, last = -1;
    VisibleRange(scrollOffset(), first, last);
    return first <= last ? last : -1;
}

void ListView::PlaceCell(RectTransform& rt, int index) const {
    const auto i = static_cast<std::size_t>(index);
    const float start = static_cast<float>(starts_[i]);
    if (vertical()) {
        rt.SetAnchors({0, 1}, {1, 1});
        rt.SetPivot({0.5f, 1});
        // The anchors stretch the cell across the container, so the cross-axis size delta is what
        // the padding takes away. Padding of 30 left and 10 right gives -40, and the centre moves
        // 10 to the right. The start is negated because y points up.
        rt.SetSizeDelta({-(paddingLeft + paddingRight), sizes_[i]});
        rt.SetAnchoredPosition({(paddingLeft - paddingRight) * 0.5f, -start});
    } else {
        rt.SetAnchors({0, 0}, {0, 1});
        rt.SetPivot({0, 0.5f});
        rt.SetSizeDelta({sizes_[i], -(paddingTop + paddingBottom)});
        // With y pointing up, a larger top padding moves the centre down: top 30 and bottom 10
        // give -10.
        rt.SetAnchoredPosition({start, (paddingBottom - paddingTop) * 0.5f});
    }
}

void ListView::Recycle(const Ref<ListViewCell>& cell) {
    // Listeners run while the view still has its indices and is still active, so they can tell
    // which cell is leaving.
    onCellVisibilityChanged.Invoke(cell, false);
    if (!cell) return;  // a listener destroyed it
    cell->shown_ = false;
    cell->cellIndex = -1;
    cell->dataIndex = -1;
    cell->gameObject().SetActive(false);
    pool_.push_back(cell);
}

void ListView::RecycleAll() {
    std::vector<Shown> shown;
    // Emptied before the callbacks run, so listeners see no shown cells and can't disturb the
    // loop.
    shown.swap(shown_);
    refreshing_ = true;
    for (const Shown& s : shown)
        if (s.cell) Recycle(s.cell);
    refreshing_ = false;
}

void ListView::RefreshVisible() {
    if (refreshing_ || !configured_) return;
    RectTransform* c = container();
    if (!c) return;
    refreshing_ = true;
    lastViewLength_ = viewLength();
    // This empty range stays when there is no source or no cell, and then the loop below pools
    // whatever is shown.
    int first = 0, last = -1;
    if (hasDataSource() && !sizes_.empty()) {
        VisibleRange(scrollOffset(), first, last);
        const int buffer = std::max(0, bufferCells);
        // Widening also turns an empty range in a gap into its neighbours: first 1 and last 0 with
        // a buffer of 1 become 0 and 1 in a list of two cells.
        first = std::max(0, first - buffer);
        last = std::min(numberOfCells() - 1, last + buffer);
    }
    // Out of range (or destroyed by someone else): back to the pool.
    for (std::size_t i = 0; i < shown_.size();) {
        // A copy, because the entry is erased before Recycle uses the cell; the listeners Recycle
        // calls then find shown_ already without it.
        const Shown s = shown_[i];
        if (s.cell && s.index >= first && s.index <= last) {
            ++i;
            continue;
        }
        shown_.erase(shown_.begin() + static_cast<std::ptrdiff_t>(i));
        if (s.cell) Recycle(s.cell);
    }
    // Only indices without a view are requested, so cells that stay in range are not refilled. The
    // source is tested each time round, as its owner may die during a callback.
    for (int index = first; index <= last && hasDataSource(); ++index) {
        auto it = std::lower_bound(shown_.begin(), shown_.end(), index, ByIndex<Shown>);
        if (it != shown_.end() && it->index == index) continue;
        Ref<ListViewCell> cell = source_->GetCellView(*this, index);
        if (!cell) {
            LogError(fmt::format("[ListView.RefreshVisible] the data source gave no cell view for index {}", index));
            continue;
        }
        // The source may have handed out a view it took from the pool by hand.
        std::erase_if(pool_, [&](const Ref<ListViewCell>& p) { return !p || p == cell; });
        GameObject& go = cell->gameObject();
        if (go.transform().parent() != c) go.transform().SetParent(c, false);
        if (!go.activeSelf()) go.SetActive(true);
        cell->cellIndex = index;
        cell->dataIndex = index;
        cell->shown_ = true;
        PlaceCell(EnsureRectTransform(go), index);
        // Searched again because filling and activating the view ran outside code that may have
        // changed shown_ and invalidated the earlier iterator.
        it = std::lower_bound(shown_.begin(), shown_.end(), index, ByIndex<Shown>);
        shown_.insert(it, Shown{index, cell});
        onCellVisibilityChanged.Invoke(cell, true);
    }
    refreshing_ = false;
    // The flag is cleared before reloading, so that a request made during the new load counts as a
    // new one.
    if (reloadRequested_) {
        reloadRequested_ = false;
        ReloadData(true);
    }
}

void ListView::OnContainerMoved() {
    // The views are brought up to date first, so onScrolled listeners find the cells of the new
    // position.
    RefreshVisible();
    const float offset = scrollOffset();
    if (offset != lastOffset_) {
        // Stored before the event, so a listener that scrolls the list again is compared with the
        // current offset.
        lastOffset_ = offset;
        onScrolled.Invoke(scrollPosition());
    }
}

void ListView::LateUpdate() {
    if (!configured_) return;
    // Catches what arrives without a value-change event: a container moved directly, or a viewport
    // that changed its length and so shows more or fewer cells.
    if (scrollOffset() != lastOffset_ || viewLength() != lastViewLength_) OnContainerMoved();
}

// Registration --------------------------------------------------------------------------------

void ListView::Describe(Properties<ListView>& p) {
    // The data source has no row here, so code has to supply it through SetDataSource.
    p.Enum("scrollDirection", &ListView::scrollDirection)
        .Float("spacing", &ListView::spacing)
        .Float("paddingLeft", &ListView::paddingLeft)
        .Float("paddingRight", &ListView::paddingRight)
        .Float("paddingTop", &ListView::paddingTop)
        .Float("paddingBottom", &ListView::paddingBottom)
        .Int("bufferCells", &ListView::bufferCells)
        .Ref("scrollRect", &ListView::scrollRect);
}

void RegisterListViewTypes(Registry& registry) {
    registry.RegisterComponent<ListViewCell>();
    registry.RegisterComponent<ListView>();
}

}  // namespace engine::ui
