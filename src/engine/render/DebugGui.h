#pragma once
// An immediate-mode debug overlay: code calls Label each frame it wants a label shown; the render
// pipeline draws the frame's labels over everything and then forgets them, and the app context
// forgets them when a frame begins, so a frame nobody draws leaves none behind. The labels are kept
// per world: Label and labels() are those of World::Current(), and the pipeline draws those of
// the world it renders. Rectangles are in GUI
// coordinates, as immediate-mode GUI code writes them: pixels from the screen's top-left corner,
// y growing downward.
//
// The pipeline draws each label as a dark box; text needs the font module, which sits beside
// render rather than below it, so a module above both can draw the text instead
// (RenderPipeline::SetDebugLabelPass).
//
// Lines work the same way: Line asks for one world-space segment in the next frame; every camera
// of its world draws the frame's lines unlit, one pixel wide, after its opaque queues.
#include <string>
#include <vector>

#include "engine/core/Math.h"
#include "engine/render/Rect.h"

namespace engine {

class World;

class DebugGui {
public:
    struct LabelRecord {
        Rect rect;  // GUI coordinates (top-left origin)
        std::string text;
    };

    // Without a current world the label is dropped, with a log line.
    static void Label(const Rect& rect, std::string text);
    static const std::vector<LabelRecord>& labels();  // empty without a current world
    static void Clear();
    static std::vector<LabelRecord>& LabelsOf(World& world);

    struct LineRecord {
        Vector3 points[2];  // world space
        Color color;
    };
    // Without a current world the line is dropped (silently: callers draw every frame).
    static void Line(const Vector3& from, const Vector3& to, const Color& color);
    static std::vector<LineRecord>& LinesOf(World& world);

    // The rectangle in screen pixels from the bottom-left corner (y up), on a screen that tall.
    static Rect ToScreen(const Rect& guiRect, int screenHeight) {
        return Rect(guiRect.x, static_cast<float>(screenHeight) - guiRect.y - guiRect.height, guiRect.width, guiRect.height);
    }
};

}  // namespace engine
