#pragma once
// The transform of a UI object: a rectangle placed against its parent's rectangle.
//
// Each edge of the rectangle is anchored to a fraction of the parent's rectangle (anchorMin,
// anchorMax); sizeDelta is how much larger than the anchored span the rectangle is, and
// anchoredPosition is where its pivot sits relative to the anchors' reference point. With both
// anchors at one point the rectangle has a fixed size; with them apart it stretches with its
// parent.
//
// anchoredPosition is the stored truth and the Transform's localPosition follows it: when the
// parent's rectangle changes, or the object is moved under another parent without keeping its
// world pose, the local position is worked out again. A local position written through the
// plain Transform interface (a tween, SetPosition, a re-parent that keeps the world pose) is
// noticed at the next read and taken as the new anchored position. Objects built outside any
// scene (templates, clones) keep their anchored position until they first reach one.
//
// Coordinates: a canvas lays its tree out so that UI world space is screen pixels (origin at
// the bottom-left, y up), whatever its render mode; a rectangle's world corners are therefore
// screen positions.
#include <array>
#include <string_view>

#include "engine/core/Transform.h"
#include "engine/json/Json.h"
#include "engine/render/Rect.h"

namespace engine {
class GameObject;
template <class T>
class Properties;
}  // namespace engine

namespace engine::ui {

class RectTransform final : public Transform {
public:
    static constexpr std::string_view kTypeName = "RectTransform";
    enum class Axis { Horizontal = 0, Vertical = 1 };
    enum class Edge { Left, Right, Top, Bottom };

    const Vector2& anchorMin() const { return anchorMin_; }
    void SetAnchorMin(const Vector2& v);
    const Vector2& anchorMax() const { return anchorMax_; }
    void SetAnchorMax(const Vector2& v);
    void SetAnchors(const Vector2& min, const Vector2& max);
    const Vector2& pivot() const { return pivot_; }
    void SetPivot(const Vector2& v);
    Vector2 anchoredPosition() const;
    void SetAnchoredPosition(const Vector2& v);
    const Vector2& sizeDelta() const { return sizeDelta_; }
    void SetSizeDelta(const Vector2& v);
    // The lower-left and upper-right corners relative to their anchors.
    Vector2 offsetMin() const;
    void SetOffsetMin(const Vector2& v);
    Vector2 offsetMax() const;
    void SetOffsetMax(const Vector2& v);
    // Fills the parent: anchors at its corners, no offsets.
    void Stretch();

    // The rectangle in local coordinates (the pivot is the origin).
    Rect rect() const;
    // Bottom-left, top-left, top-right, bottom-right.
    std::array<Vector3, 4> GetLocalCorners() const;
    std::array<Vector3, 4> GetWorldCorners() const;
    // The screen-aligned bounds of the world corners, in screen pixels.
    Rect screenRect() const;

    void SetSizeWithCurrentAnchors(Axis axis, float size);
    // Anchors the rectangle to one edge of the parent, `inset` pixels in, `size` across.
    void SetInsetAndSizeFromParentEdge(Edge edge, float inset, float size);

    // The parent's RectTransform, or null when the parent is a plain Transform or absent.
    RectTransform* parentRect() const;

    // Brings the local position in line with the anchored position (and takes up a local
    // position written from outside). Reads through this class do it themselves; the UI's
    // frame passes do it for every active rectangle.
    void SyncPose();
    // The same for every ancestor first, so the world matrix is current.
    void SyncPoseChain();

    // For walks down the tree that already know the parent's rectangle (null: the parent is no
    // RectTransform), which saves working it out again from the root.
    Rect RectIn(const Rect* parentRect) const;
    void SyncPoseIn(const Rect* parentRect);

    static void Describe(Properties<RectTransform>& p);

protected:
    // A tree reaching a scene (attached, activated) takes its poses at once, parents first.
    void OnEnable() override { SyncPose(); }

private:
    // Fills `out` with the parent's rectangle and returns it, or null without a RectTransform parent.
    const Rect* ParentRectInto(Rect& out) const;
    Vector2 AnchorReference(const Rect* parentRect) const;
    void ApplyLocalPosition(const Rect* parentRect);
    // After this rectangle's own size or pivot changed (to `own`): the children follow.
    void OnRectChanged(const Rect& own, bool sizeChanged);

    Vector2 anchorMin_{0.5f, 0.5f};
    Vector2 anchorMax_{0.5f, 0.5f};
    Vector2 pivot_{0.5f, 0.5f};
    Vector2 sizeDelta_{100, 100};
    Vector2 anchoredPosition_{0, 0};
    // The local x, y this class last wrote or took up; anything else was written from outside.
    Vector2 written_{0, 0};
    // Set while the object is outside any scene and its anchored position was given.
    bool anchorsRule_ = false;
};

// The object's RectTransform, putting one in place of a plain Transform when needed (the pose
// and children are kept).
RectTransform& EnsureRectTransform(GameObject& go);
inline RectTransform* AsRectTransform(Transform* t) { return dynamic_cast<RectTransform*>(t); }

// Applies a template's "rect" object ({"anchorMin", "anchorMax", "pivot", "anchoredPosition",
// "sizeDelta"}, each [x, y]) to the object, making its Transform a RectTransform. Keys of the
// wrong kind are skipped with a warning naming `where`; false when `rect` is not an object.
bool ApplyRectJson(GameObject& go, const Json& rect, std::string_view where = {});
// The same with the template loader's key-reader signature.
void ReadRectKey(GameObject& go, const Json& rect, std::string_view where);

// Screen points against rectangles (UI world space is screen space; see above).
// The point where the screen ray through `screenPoint` meets the rectangle's plane, in its local
// coordinates; false when the rectangle is seen edge-on.
bool ScreenPointToLocalPointInRectangle(const RectTransform& rect, const Vector2& screenPoint, Vector2& local);
bool RectangleContainsScreenPoint(const RectTransform& rect, const Vector2& screenPoint);
Vector2 WorldToScreenPoint(const Vector3& world);

}  // namespace engine::ui
