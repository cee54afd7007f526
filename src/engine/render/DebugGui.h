#pragma once
// An immediate-mode debug overlay: code calls Label each frame it wants a label shown; the render
// pipeline draws the frame's labels over everything and then forgets them. Rectangles are in GUI
// coordinates, as immediate-mode GUI code writes them: pixels from the screen's top-left corner,
// y growing downward.
//
// The pipeline draws each label as a dark box; text needs the font module, which sits beside
// render rather than below it, so a module above both can draw the text instead
// (RenderPipeline::SetDebugLabelPass).
#include <string>
#include <vector>

#include "engine/render/Rect.h"

namespace engine {

class DebugGui {
public:
    struct LabelRecord {
        Rect rect;  // GUI coordinates (top-left origin)
        std::string text;
    };

    static void Label(const Rect& rect, std::string text);
    static const std::vector<LabelRecord>& labels();
    static void Clear();

    // The rectangle in screen pixels from the bottom-left corner (y up), on a screen that tall.
    static Rect ToScreen(const Rect& guiRect, int screenHeight) {
        return Rect(guiRect.x, static_cast<float>(screenHeight) - guiRect.y - guiRect.height, guiRect.width, guiRect.height);
    }
};

}  // namespace engine
