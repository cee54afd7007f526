#pragma once
// A label's layout inputs set to one baseline, and a change of each of them: every cache built
// from a label (its own layout, the renderer's glyph quads) must notice every one of them.
#include <functional>
#include <string>
#include <vector>

#include "engine/font/FontLibrary.h"
#include "engine/ui/Text.h"

namespace ui_test {

struct LabelChange {
    const char* name;
    std::function<void(engine::ui::Text&)> change;
};

// The baseline: `text` (which holds "joins") at `fontSize`, every other input at its usual value.
inline void ResetLabelInputs(engine::ui::Text& t, std::string text, int fontSize) {
    t.text = std::move(text);
    t.font = std::string(engine::FontLibrary::kDefaultName);
    t.fontSize = fontSize;
    t.fontStyle = engine::FontStyle::Normal;
    t.alignment = engine::TextAnchor::UpperLeft;
    t.lineSpacing = 1;
    t.letterSpacing = 0;
    t.supportRichText = true;
    t.horizontalOverflow = engine::HorizontalWrapMode::Wrap;
    t.verticalOverflow = engine::VerticalWrapMode::Truncate;
    t.color = {1, 1, 1, 1};
}

// One change per input field; `otherFont` is a registered font name other than the default.
inline std::vector<LabelChange> LabelInputChanges(std::string otherFont) {
    using engine::ui::Text;
    return {
        {"text of the same length", [](Text& t) { t.text.replace(t.text.find("joins"), 5, "joint"); }},
        {"font", [otherFont](Text& t) { t.font = otherFont; }},
        {"font size", [](Text& t) { t.fontSize -= 4; }},
        {"font style", [](Text& t) { t.fontStyle = engine::FontStyle::Italic; }},
        {"alignment", [](Text& t) { t.alignment = engine::TextAnchor::LowerRight; }},
        {"line spacing", [](Text& t) { t.lineSpacing = 0.5f; }},
        {"letter spacing", [](Text& t) { t.letterSpacing += 2.f; }},
        {"rich text", [](Text& t) { t.supportRichText = false; }},
        {"horizontal overflow", [](Text& t) { t.horizontalOverflow = engine::HorizontalWrapMode::Overflow; }},
        {"vertical overflow", [](Text& t) { t.verticalOverflow = engine::VerticalWrapMode::Overflow; }},
        {"colour", [](Text& t) { t.color = {0, 1, 0, 1}; }},
    };
}

}  // namespace ui_test
