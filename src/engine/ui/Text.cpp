/*
 * Supplies a text label's layout and keeps it cached until something it was made from changes.
 * layout compares the current fields and rectangle size with the recorded ones and, on a
 * difference, resolves the fonts, generates a new layout and records the inputs again. Because the
 * comparison reads the fields themselves, direct writes are noticed as well as SetText.
 * ComputeLayoutSignature separately condenses the fields that matter to the surrounding layout.
 */
#include "engine/ui/Text.h"

#include <cstdint>
#include <functional>

#include "engine/core/Properties.h"
#include "engine/core/Registry.h"
#include "engine/ui/RectTransform.h"

namespace engine::ui {

void Text::SetText(std::string value) {
    if (value == text) return;
    text = std::move(value);
    // A new string changes both what is drawn and how much room it asks for, so both are marked.
    SetVerticesDirty();
    SetLayoutDirty();
}

void Text::ResolveFonts() const {
    // The fonts are looked up again only when the name changes; resolved_ covers the first call,
    // before any name has been recorded.
    if (resolved_ && resolvedName_ == font) return;
    resolved_ = true;
    resolvedName_ = font;
    regularFont_ = FontLibrary::Shared().Get(font, FontStyle::Normal);
    // The library has already warned about an unknown name; do not warn twice.
    boldFont_ = FontLibrary::Shared().Has(font) ? FontLibrary::Shared().Get(font, FontStyle::Bold)
                                                : FontLibrary::Shared().Default(FontStyle::Bold);
}

TextSettings Text::GetGenerationSettings(const Vector2& extents) const {
    // Must come before the font pointers are copied, or the settings would carry the fonts of the
    // previous name.
    ResolveFonts();
    TextSettings s;
    s.font = regularFont_;
    s.boldFont = boldFont_;
    s.fontSize = fontSize;
    s.fontStyle = fontStyle;
    s.color = color;
    s.lineSpacing = lineSpacing;
    s.letterSpacing = letterSpacing;
    s.richText = supportRichText;
    s.horizontalOverflow = horizontalOverflow;
    s.verticalOverflow = verticalOverflow;
    s.alignment = alignment;
    s.extents = extents;
    return s;
}

namespace {
// The one list of the fields a layout is made from, each paired with its copy in the record;
// stops at the first visit that answers false.
template <class Inputs, class Visit>
bool EachLayoutInput(Inputs& in, const Text& t, Visit&& visit) {
    // A field that affects the generated layout must be listed here; otherwise changing it would
    // leave the old layout in the cache. The && chain ends a comparison at the first difference.
    return visit(in.text, t.text) && visit(in.font, t.font) && visit(in.fontSize, t.fontSize) && visit(in.fontStyle, t.fontStyle) &&
           visit(in.alignment, t.alignment) && visit(in.lineSpacing, t.lineSpacing) && visit(in.letterSpacing, t.letterSpacing) &&
           visit(in.supportRichText, t.supportRichText) && visit(in.horizontalOverflow, t.horizontalOverflow) &&
           visit(in.verticalOverflow, t.verticalOverflow) && visit(in.color, t.color);
}
}  // namespace

bool Text::LayoutInputs::Matches(const Text& t) const {
    return EachLayoutInput(*this, t, [](const auto& mine, const auto& theirs) { return mine == theirs; });
}

void Text::LayoutInputs::Take(const Text& t) {
    EachLayoutInput(*this, t, [](auto& mine, const auto& theirs) {
        mine = theirs;
        // Answering true keeps the chain going, so every field is copied.
        return true;
    });
}

// Asked for many times a frame (layouts, the renderer), so a label that has not changed is
// answered from the cache without copying anything.
const TextLayout& Text::layout() const {
    const Vector2 size = rectTransform().rect().size();
    // The size is checked apart from the fields because it comes from the rectangle, not from this
    // component. cached_ forces the first generation, when there is nothing to compare with.
    if (!cached_ || size != cachedExtents_ || !cachedInputs_.Matches(*this)) {
        cachedLayout_ = TextLayout::Generate(text, GetGenerationSettings(size));
        cachedInputs_.Take(*this);
        cachedExtents_ = size;
        cached_ = true;
    }
    // A reference to the cache itself: a later call that finds a change overwrites what it refers
    // to.
    return cachedLayout_;
}

// Alignment and color are left out although the cached layout depends on them, so changing only
// those regenerates the text without altering the signature.
void Text::ComputeLayoutSignature(LayoutSignature& out) const {
    const std::size_t h = std::hash<std::string>{}(text);
    out.Add(static_cast<int>(h & 0xFFFFFFFFu));
    // The hash goes in as two 32-bit halves. Widening it before the shift keeps the shift valid
    // where size_t has only 32 bits; the upper half is then 0.
    out.Add(static_cast<int>((static_cast<std::uint64_t>(h) >> 32) & 0xFFFFFFFFu));
    out.Add(static_cast<int>(std::hash<std::string>{}(font) & 0x7FFFFFFF));
    out.Add(fontSize);
    out.Add(static_cast<int>(fontStyle));
    out.Add(lineSpacing);
    out.Add(letterSpacing);
    out.Add(supportRichText);
    out.Add(static_cast<int>(horizontalOverflow));
    out.Add(static_cast<int>(verticalOverflow));
}

void Text::OnEnable() {
    Graphic::OnEnable();
    WatchLayout(*this);
}

void Text::OnDisable() {
    // Undoes OnEnable in reverse order, ending the watch before the base class shuts down.
    UnwatchLayout(*this);
    Graphic::OnDisable();
}

void Text::Describe(Properties<Text>& p) {
    DescribeGraphic(p);
    p.String("text", &Text::text)
        .String("font", &Text::font)
        .Int("fontSize", &Text::fontSize)
        .Enum("fontStyle", &Text::fontStyle)
        .Enum("alignment", &Text::alignment)
        .Float("lineSpacing", &Text::lineSpacing)
        .Float("letterSpacing", &Text::letterSpacing)
        .Bool("supportRichText", &Text::supportRichText)
        .Enum("horizontalOverflow", &Text::horizontalOverflow)
        .Enum("verticalOverflow", &Text::verticalOverflow)
        .Bool("resizeTextForBestFit", &Text::resizeTextForBestFit);
}

void RegisterTextTypes(Registry& registry) { registry.RegisterComponent<Text>(); }

}  // namespace engine::ui
