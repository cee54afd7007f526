#pragma once
// Draws the widget tree through the backend's 2D pass.
//
// Root canvases go by sorting order, then by where they stand in the hierarchy (as the UI ray
// cast takes them, so what is drawn on top is what a click hits); inside a canvas an object
// draws after its parent and after its earlier siblings. A nested canvas that overrides sorting
// draws its subtree at its own order. Drawing and the ray cast take the same walk of the tree
// (CanvasWalk), so canvases map their rectangles to pixels exactly as the ray cast reads them: UI
// world space is ui::Screen's pixels, scaled to the target's size when the target is another size.
//
// What draws: enabled Images (simple, sliced by the sprite's border, filled), RawImages (their
// texture's uvRect) and Texts (the label's own layout, glyphs from a glyph atlas, placed as the
// label's ModifyGlyphQuads leaves them), each with its colour × the tint and alpha a Selectable
// cross-faded to × the alpha of the canvas groups above.
// Inactive objects, disabled graphics, a disabled nested canvas's subtree and anything whose
// alpha comes to 0 draw nothing; a Mask's own graphic is hidden unless showMaskGraphic.
// Mask and RectMask2D clip their subtree to their rectangle's screen bounds, intersected with
// any clip above; a Mask whose graphic is a simple sprite image also masks its subtree by the
// sprite's alpha (the innermost such mask only; outer ones still clip by their rectangle).
// Other graphic kinds (a plain Graphic) draw nothing. Italic text is slanted.
//
// Per-frame work is a walk of the active tree and the quads it makes: text glyphs are laid out
// again only when the label's layout inputs (Text::LayoutInputs), rectangle or scale changed; a
// label whose glyphs all lie outside its clip is passed over whole; the scratch lists are kept
// from frame to frame.
#include <cstddef>
#include <memory>
#include <vector>

#include "engine/render/DebugGui.h"
#include "engine/render/RenderBackend.h"

namespace engine {
class World;
class RenderPipeline;
}  // namespace engine

namespace engine::ui {

class UiRenderer {
public:
    UiRenderer();
    ~UiRenderer();
    UiRenderer(const UiRenderer&) = delete;
    UiRenderer& operator=(const UiRenderer&) = delete;

    // Draws every active canvas of `world` inside the backend's current 2D pass.
    void Draw(World& world, RenderBackend& backend, int width, int height);
    // DebugGui's labels as text (white, their rect, top-left origin as DebugGui says).
    void DrawLabels(RenderBackend& backend, const std::vector<DebugGui::LabelRecord>& labels, int width, int height);
    // The quads issued since the last Draw began (labels drawn after it included).
    std::size_t lastQuadCount() const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

// Makes the pipeline draw World::Current()'s canvases over the cameras and DebugGui's labels
// as text; the renderer lives in the pipeline's passes.
void InstallUiPass(RenderPipeline& pipeline);

}  // namespace engine::ui
