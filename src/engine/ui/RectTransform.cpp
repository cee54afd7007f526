/*
 * Turns anchors, pivot, size delta and anchored position into a rectangle and a local position,
 * and carries changes down to the child rectangles. A setter first takes up any local position
 * written from outside, then stores its value and writes the local position; those that can alter
 * the rectangle also pass it on through OnRectChanged. Comparing the local position with written_
 * tells outside writes from this class's own, and anchorsRule_ suspends that test while an object
 * is being built. The parent's rectangle is worked out afresh on demand, up through its
 * RectTransform parents, unless a caller hands it in.
 */
#include "engine/ui/RectTransform.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Properties.h"
#include "engine/log/Log.h"

namespace engine::ui {

namespace {
// Apart on either axis is enough: such a child changes size with its parent.
bool Stretches(const RectTransform& rt) {
    return rt.anchorMin().x != rt.anchorMax().x || rt.anchorMin().y != rt.anchorMax().y;
}
}  // namespace

RectTransform* RectTransform::parentRect() const { return AsRectTransform(parent()); }

Vector2 RectTransform::AnchorReference(const Rect* pr) const {
    if (!pr) return {0, 0};
    // The pivot picks a point between the anchors. In a parent 200 wide with its left edge at
    // -100, anchors 0 and 1 with pivot 0.5 give 0; both anchors at 0.25 give -50.
    return pr->position() + pr->size() * (anchorMin_ + (anchorMax_ - anchorMin_) * pivot_);
}

void RectTransform::SyncPose() {
    Rect pr;
    SyncPoseIn(ParentRectInto(pr));
}

void RectTransform::SyncPoseIn(const Rect* parentRect) {
    const Vector3 lp = localPosition();
    const Vector2 current(lp.x, lp.y);
    // While the flag is set the anchored position wins over whatever the local position holds. The
    // first sync inside a scene clears it but still applies the anchored position once more.
    if (anchorsRule_) {
        // Reaching a scene ends the build: from now on the pose is read as usual.
        if (gameObject().scene() != 0) anchorsRule_ = false;
    } else if (current != written_) {
        // Solves ApplyLocalPosition backwards: a local x of 30 with the reference at -50 becomes
        // an anchored x of 80.
        anchoredPosition_ = current - AnchorReference(parentRect);
        written_ = current;
        return;
    }
    ApplyLocalPosition(parentRect);
}

void RectTransform::SyncPoseChain() {
    std::vector<RectTransform*> chain;
    for (Transform* t = this; t; t = t->parent())
        if (auto* rt = AsRectTransform(t)) chain.push_back(rt);
    // The chain was gathered from the bottom up, so it is walked in reverse to settle parents
    // first.
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) (*it)->SyncPose();
}

void RectTransform::ApplyLocalPosition(const Rect* parentRect) {
    const Vector2 want = AnchorReference(parentRect) + anchoredPosition_;
    const Vector3 lp = localPosition();
    // Layout owns x and y only; z keeps its value.
    if (want.x != lp.x || want.y != lp.y) SetLocalPosition({want.x, want.y, lp.z});
    written_ = want;
}

// The returned pointer is `out` itself, so the caller's Rect must live as long as the pointer is
// used.
const Rect* RectTransform::ParentRectInto(Rect& out) const {
    const RectTransform* p = parentRect();
    if (!p) return nullptr;
    out = p->rect();
    return &out;
}

void RectTransform::OnRectChanged(const Rect& own, bool sizeChanged) {
    for (const auto& child : children()) {
        if (!child->IsAlive()) continue;
        auto* rt = AsRectTransform(&child->transform());
        if (!rt) continue;
        rt->SyncPoseIn(&own);
        // Every child is placed again, but the walk goes deeper only where the child's own
        // rectangle changes. A child of fixed size keeps its rectangle, so nothing below it has to
        // move.
        if (sizeChanged && Stretches(*rt)) rt->OnRectChanged(rt->RectIn(&own), true);
    }
}

Vector2 RectTransform::anchoredPosition() const {
    // A read may have to take up an outside write or refresh the local position, hence the cast.
    const_cast<RectTransform*>(this)->SyncPose();
    return anchoredPosition_;
}

void RectTransform::SetAnchoredPosition(const Vector2& v) {
    Rect pr;
    const Rect* parent = ParentRectInto(pr);
    SyncPoseIn(parent);
    anchoredPosition_ = v;
    // Outside a scene the given position is marked as ruling, so a later local position write does
    // not replace it.
    if (gameObject().scene() == 0) anchorsRule_ = true;
    ApplyLocalPosition(parent);
}

void RectTransform::SetAnchorMin(const Vector2& v) { SetAnchors(v, anchorMax_); }
void RectTransform::SetAnchorMax(const Vector2& v) { SetAnchors(anchorMin_, v); }

void RectTransform::SetAnchors(const Vector2& min, const Vector2& max) {
    if (min == anchorMin_ && max == anchorMax_) return;
    Rect pr;
    const Rect* parent = ParentRectInto(pr);
    // Must come before the anchors change: an outside move has to be measured against the old
    // reference point, or it would turn into a different anchored position.
    SyncPoseIn(parent);
    // Anchors moved together keep the size, and then the children need no resizing.
    const Vector2 before = RectIn(parent).size();
    anchorMin_ = min;
    anchorMax_ = max;
    ApplyLocalPosition(parent);
    const Rect own = RectIn(parent);
    OnRectChanged(own, own.size() != before);
}

void RectTransform::SetPivot(const Vector2& v) {
    if (v == pivot_) return;
    Rect pr;
    const Rect* parent = ParentRectInto(pr);
    SyncPoseIn(parent);
    pivot_ = v;
    ApplyLocalPosition(parent);
    OnRectChanged(RectIn(parent), false);
}

void RectTransform::SetSizeDelta(const Vector2& v) {
    if (v == sizeDelta_) return;
    Rect pr;
    const Rect* parent = ParentRectInto(pr);
    SyncPoseIn(parent);
    sizeDelta_ = v;
    ApplyLocalPosition(parent);
    OnRectChanged(RectIn(parent), true);
}

// With position 10, size delta 100 and pivot 0.5 the offsets are -40 and 60.
Vector2 RectTransform::offsetMin() const { return anchoredPosition() - sizeDelta_ * pivot_; }
Vector2 RectTransform::offsetMax() const { return anchoredPosition() + sizeDelta_ * (Vector2(1, 1) - pivot_); }

void RectTransform::SetOffsetMin(const Vector2& v) {
    const Vector2 shift = v - offsetMin();
    // Moves one corner and holds the other. In the example above, a new minimum of -20 is a shift
    // of 20: position 20 and size delta 80, which leaves the maximum at 60. anchoredPosition_ can
    // be read directly because offsetMin() has just synced it.
    const Vector2 position = anchoredPosition_ + shift * (Vector2(1, 1) - pivot_);
    SetSizeDelta(sizeDelta_ - shift);
    SetAnchoredPosition(position);
}

void RectTransform::SetOffsetMax(const Vector2& v) {
    const Vector2 shift = v - offsetMax();
    const Vector2 position = anchoredPosition_ + shift * pivot_;
    SetSizeDelta(sizeDelta_ + shift);
    SetAnchoredPosition(position);
}

void RectTransform::Stretch() {
    SetAnchors({0, 0}, {1, 1});
    SetSizeDelta({0, 0});
    SetAnchoredPosition({0, 0});
}

Rect RectTransform::rect() const {
    Rect pr;
    return RectIn(ParentRectInto(pr));
}

Rect RectTransform::RectIn(const Rect* parentRect) const {
    const Vector2 parentSize = parentRect ? parentRect->size() : Vector2(0, 0);
    // A parent 400 wide, anchors 0 and 1 and a size delta of -40 give a width of 360; with pivot
    // 0.5 the rectangle starts at x = -180. Without a parent rectangle the size delta is the whole
    // size.
    const Vector2 size = parentSize * (anchorMax_ - anchorMin_) + sizeDelta_;
    return {-pivot_.x * size.x, -pivot_.y * size.y, size.x, size.y};
}

std::array<Vector3, 4> RectTransform::GetLocalCorners() const {
    const Rect r = rect();
    return {Vector3(r.xMin(), r.yMin(), 0), Vector3(r.xMin(), r.yMax(), 0), Vector3(r.xMax(), r.yMax(), 0),
            Vector3(r.xMax(), r.yMin(), 0)};
}

std::array<Vector3, 4> RectTransform::GetWorldCorners() const {
    // The world matrix depends on every ancestor's local position, so syncing this object alone
    // would not do.
    const_cast<RectTransform*>(this)->SyncPoseChain();
    const Matrix4x4 m = localToWorldMatrix();
    std::array<Vector3, 4> corners = GetLocalCorners();
    for (auto& c : corners) c = Vector3(m * Vector4(c, 1.f));
    return corners;
}

Rect RectTransform::screenRect() const {
    const auto corners = GetWorldCorners();
    float x0 = corners[0].x, x1 = x0, y0 = corners[0].y, y1 = y0;
    // Rotation or a negative scale can put any corner at an extreme, so all four are compared.
    for (const auto& c : corners) {
        x0 = std::min(x0, c.x);
        x1 = std::max(x1, c.x);
        y0 = std::min(y0, c.y);
        y1 = std::max(y1, c.y);
    }
    return {x0, y0, x1 - x0, y1 - y0};
}

void RectTransform::SetSizeWithCurrentAnchors(Axis axis, float size) {
    const int i = static_cast<int>(axis);
    const RectTransform* p = parentRect();
    const float parentSize = p ? p->rect().size()[i] : 0.f;
    Vector2 delta = sizeDelta_;
    // The size formula of RectIn solved for the delta: for a width of 250 in a parent 400 wide
    // with anchors 0 and 0.5, the delta is 250 - 200 = 50.
    delta[i] = size - parentSize * (anchorMax_[i] - anchorMin_[i]);
    SetSizeDelta(delta);
}

void RectTransform::SetInsetAndSizeFromParentEdge(Edge edge, float inset, float size) {
    const int i = edge == Edge::Top || edge == Edge::Bottom ? 1 : 0;
    const bool farEdge = edge == Edge::Top || edge == Edge::Right;
    const float anchor = farEdge ? 1.f : 0.f;
    Vector2 min = anchorMin_, max = anchorMax_;
    // With both anchors on the edge the size delta on this axis equals the size. The other axis
    // keeps its anchors.
    min[i] = max[i] = anchor;
    SetAnchors(min, max);
    Vector2 delta = sizeDelta_;
    delta[i] = size;
    SetSizeDelta(delta);
    Vector2 position = anchoredPosition();
    // Places the pivot so that the near side lies `inset` from the edge: for the right edge, inset
    // 10, size 50 and pivot 0.5 give -35, and the right side ends at -10.
    position[i] = farEdge ? -inset - size * (1.f - pivot_[i]) : inset + size * pivot_[i];
    SetAnchoredPosition(position);
}

void RectTransform::Describe(Properties<RectTransform>& p) {
    using RT = RectTransform;
    // Writes go through the setters, so a property set by name also updates the local position and
    // the children.
    p.Accessor<Vector2>("anchorMin", PropKind::Vector2, [](const RT& r) { return r.anchorMin(); },
                        [](RT& r, const Vector2& v) { r.SetAnchorMin(v); })
        .Accessor<Vector2>("anchorMax", PropKind::Vector2, [](const RT& r) { return r.anchorMax(); },
                           [](RT& r, const Vector2& v) { r.SetAnchorMax(v); })
        .Accessor<Vector2>("pivot", PropKind::Vector2, [](const RT& r) { return r.pivot(); },
                           [](RT& r, const Vector2& v) { r.SetPivot(v); })
        .Accessor<Vector2>("sizeDelta", PropKind::Vector2, [](const RT& r) { return r.sizeDelta(); },
                           [](RT& r, const Vector2& v) { r.SetSizeDelta(v); })
        .Accessor<Vector2>("anchoredPosition", PropKind::Vector2, [](const RT& r) { return r.anchoredPosition(); },
                           [](RT& r, const Vector2& v) { r.SetAnchoredPosition(v); });
}

RectTransform& EnsureRectTransform(GameObject& go) {
    if (auto* rt = AsRectTransform(&go.transform())) return *rt;
    go.AddComponent<RectTransform>();
    // Fetched again because the new component has taken the place of the plain Transform.
    return static_cast<RectTransform&>(go.transform());
}

bool ApplyRectJson(GameObject& go, const Json& rect, std::string_view where) {
    if (!rect.is_object()) {
        LogWarning(fmt::format("[RectTransform.ApplyRectJson] {}: \"rect\" is not an object; ignored", where));
        return false;
    }
    // Done before any key is read, so an empty object still gets a RectTransform.
    RectTransform& rt = EnsureRectTransform(go);
    // Anchors and pivot first: the position is measured against them.
    static constexpr std::string_view kOrder[] = {"anchorMin", "anchorMax", "pivot", "sizeDelta",
                                                  "anchoredPosition"};
    for (std::string_view key : kOrder) {
        auto it = rect.find(key);
        if (it == rect.end()) continue;
        Vector2 v;
        if (!ReadJsonValue(*it, v)) {
            LogWarning(fmt::format("[RectTransform.ApplyRectJson] {}: \"{}\" is not [x, y]; ignored", where, key));
            continue;
        }
        if (key == "anchorMin")
            rt.SetAnchorMin(v);
        else if (key == "anchorMax")
            rt.SetAnchorMax(v);
        else if (key == "pivot")
            rt.SetPivot(v);
        else if (key == "sizeDelta")
            rt.SetSizeDelta(v);
        else
            rt.SetAnchoredPosition(v);
    }
    for (auto it = rect.begin(); it != rect.end(); ++it)
        if (std::find(std::begin(kOrder), std::end(kOrder), it.key()) == std::end(kOrder))
            LogWarning(fmt::format("[RectTransform.ApplyRectJson] {}: unknown key \"{}\"; ignored", where, it.key()));
    return true;
}

void ReadRectKey(GameObject& go, const Json& rect, std::string_view where) { ApplyRectJson(go, rect, where); }

bool ScreenPointToLocalPointInRectangle(const RectTransform& rect, const Vector2& screenPoint, Vector2& local) {
    const_cast<RectTransform&>(rect).SyncPoseChain();
    const Matrix4x4 toLocal = rect.worldToLocalMatrix();
    const Vector4 origin = toLocal * Vector4(screenPoint.x, screenPoint.y, 0.f, 1.f);
    const Vector4 dir = toLocal * Vector4(0.f, 0.f, 1.f, 0.f);
    // The ray runs along the plane and never meets it at one point; `local` is left untouched.
    if (std::abs(dir.z) < 1e-6f) return false;
    const float t = -origin.z / dir.z;
    local = {origin.x + t * dir.x, origin.y + t * dir.y};
    return true;
}

bool RectangleContainsScreenPoint(const RectTransform& rect, const Vector2& screenPoint) {
    Vector2 local;
    // The first call also syncs the ancestors, so the rectangle is tested only after that.
    return ScreenPointToLocalPointInRectangle(rect, screenPoint, local) && rect.rect().Contains(local);
}

Vector2 WorldToScreenPoint(const Vector3& world) { return {world.x, world.y}; }

}  // namespace engine::ui
