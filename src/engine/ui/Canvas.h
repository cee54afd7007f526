#pragma once
// The root of a UI tree. A root canvas (one with no enabled canvas above it) takes the whole
// screen: its rectangle is the screen size divided by the scale factor (from a CanvasScaler on
// the same object, else scaleFactor), scaled back up so that its world space is screen pixels.
// A nested canvas is laid out like any rectangle; with overrideSorting it draws, and takes
// pointer hits, in its own sort order.
//
// Screen space camera: the canvas fills its camera's view. Cameras here have no projection of
// their own for the UI yet, so such a canvas is laid out and hit-tested exactly like an overlay
// one (a camera filling the screen, the case the game uses); the camera is kept for rendering.
#include <cstddef>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/World.h"
#include "engine/render/Rect.h"

namespace engine {
template <class T>
class Properties;
}

namespace engine::ui {

class RectTransform;

enum class RenderMode { ScreenSpaceOverlay = 0, ScreenSpaceCamera = 1 };

class Canvas : public Component {
public:
    static constexpr std::string_view kTypeName = "Canvas";

    RenderMode renderMode = RenderMode::ScreenSpaceOverlay;
    Ref<Component> worldCamera;  // the camera of a screen space camera canvas
    float planeDistance = 100.f;
    int sortingOrder = 0;
    bool overrideSorting = false;  // nested canvases only: use sortingOrder instead of the parent's
    bool pixelPerfect = false;
    float referencePixelsPerUnit = 100.f;
    // The scale of a root canvas without a CanvasScaler.
    float scaleFactor = 1.f;

    bool isRootCanvas() const;
    // The topmost enabled canvas at or above this one.
    Canvas* rootCanvas();
    // The root's scale from canvas units to screen pixels.
    float effectiveScaleFactor() const;
    // The screen area the canvas covers, in pixels.
    Rect pixelRect() const;
    RectTransform& rectTransform() const;

    // The lists are per world; the overloads without one are of World::Current() (no canvas
    // without one).
    // Every enabled canvas, in the order they were enabled: a copy, for a caller that keeps it.
    static std::vector<Ref<Canvas>> ActiveCanvases();
    // Calls visit(Canvas&) for every enabled canvas, in the order they were enabled, without
    // copying the list, so per-frame walks need not allocate. The visitor may enable, disable or
    // destroy canvases (and walk them again): a canvas enabled during the walk is not visited,
    // one disabled or destroyed before the walk reaches it is skipped.
    template <class Visit>
    static void ForEachActiveCanvas(World& world, Visit&& visit);
    template <class Visit>
    static void ForEachActiveCanvas(Visit&& visit);
    // Fits every enabled root canvas to the current screen (a no-op for those already fitted).
    static void FitRootCanvases(World& world);
    static void FitRootCanvases();
    // Brings every canvas up to date (layout included); the UI's own pass calls it.
    static void ForceUpdateCanvases();

    static void Describe(Properties<Canvas>& p);

protected:
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void LateUpdate() override;

private:
    // A walk reads the list by index. While any walk runs, a canvas disabled leaves an empty
    // slot instead of closing the gap, so no walk skips or repeats an entry; the slots are
    // dropped once no walk runs.
    static const std::vector<Ref<Canvas>>& BeginWalk(World& world);
    static void EndWalk(World& world);

    void FitToScreen();
    float appliedScale_ = 0;  // the scale factor the rectangle was last fitted with
};

template <class Visit>
void Canvas::ForEachActiveCanvas(World& world, Visit&& visit) {
    struct Walk {
        World& world;
        const std::vector<Ref<Canvas>>& list = BeginWalk(world);
        ~Walk() { EndWalk(world); }
    } walk{world};
    // Entries appended during the walk lie past `n`; the list may reallocate, so index it anew.
    for (std::size_t i = 0, n = walk.list.size(); i < n; ++i)
        if (Canvas* c = walk.list[i].get()) visit(*c);
}

template <class Visit>
void Canvas::ForEachActiveCanvas(Visit&& visit) {
    if (World* world = World::Current()) ForEachActiveCanvas(*world, std::forward<Visit>(visit));
}

// The nearest enabled canvas at or above the object, or null.
Canvas* CanvasOf(const GameObject& go);

}  // namespace engine::ui
