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
#include <string_view>
#include <vector>

#include "engine/core/Component.h"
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
    // The sort order pointer hits and drawing use: the root's, or this one's when it overrides.
    int effectiveSortingOrder() const;
    // The root's scale from canvas units to screen pixels.
    float effectiveScaleFactor() const;
    // The screen area the canvas covers, in pixels.
    Rect pixelRect() const;
    RectTransform& rectTransform() const;

    // Every enabled canvas, in the order they were enabled.
    static std::vector<Ref<Canvas>> ActiveCanvases();
    // Fits every enabled root canvas to the current screen (a no-op for those already fitted).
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
    void FitToScreen();
    float appliedScale_ = 0;  // the scale factor the rectangle was last fitted with
};

// The nearest enabled canvas at or above the object, or null.
Canvas* CanvasOf(const GameObject& go);

}  // namespace engine::ui
