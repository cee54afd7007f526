#pragma once
// A label: UTF-8 text laid out by the font module in the object's rectangle. It reports the
// measures layouts and game code read (preferred width and height, line count) and offers the
// laid-out glyphs to the renderer.
//
// The fields may be written directly; the layout is computed when first asked for after any of
// them (or the rectangle's size) changed. Writing through SetText also marks the layout that
// depends on this label's size; direct writes are noticed at the next canvas update.
//
// preferredWidth is the widest line of the text broken only at '\n'; preferredHeight is the
// height of the text wrapped at the rectangle's width (or unwrapped with Overflow). Best fit is
// carried for templates but never shrinks the text. Letter spacing is extra pixels after every
// character, so it widens the preferred width by one spacing per character.
#include <array>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "engine/font/FontLibrary.h"
#include "engine/font/TextLayout.h"
#include "engine/render/Rect.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/LayoutInterfaces.h"
#include "engine/ui/LayoutRebuilder.h"
#include "engine/ui/TextTarget.h"

namespace engine {
class Registry;
}

namespace engine::ui {

// One glyph as the UI renderer draws it, in the label's rectangle's local coordinates (y up):
// corners bottom-left, bottom-right, top-right, top-left; the part of a glyph atlas page that
// fills it; its colour before the tint.
struct GlyphQuad {
    std::array<Vector2, 4> corners{};
    Rect uv;
    int page = 0;
    Color color;
};

class Text : public Graphic, public ILayoutElement, public ILayoutWatch, public ITextTarget {
public:
    static constexpr std::string_view kTypeName = "Text";

    std::string text;
    std::string font{FontLibrary::kDefaultName};  // a name in the FontLibrary
    int fontSize = 14;
    FontStyle fontStyle = FontStyle::Normal;
    engine::TextAnchor alignment = engine::TextAnchor::UpperLeft;
    float lineSpacing = 1.f;
    float letterSpacing = 0.f;
    bool supportRichText = true;
    HorizontalWrapMode horizontalOverflow = HorizontalWrapMode::Wrap;
    VerticalWrapMode verticalOverflow = VerticalWrapMode::Truncate;
    bool resizeTextForBestFit = false;

    // ITextTarget (an input field shows its text here)
    std::string_view GetText() const override { return text; }
    void SetText(std::string value) override;

    float preferredWidth() const { return layout().preferredWidth; }
    float preferredHeight() const { return layout().preferredHeight; }
    // Lines as wrapped at the rectangle's width, drawn or not.
    int GetLineCount() const { return layout().lineCount; }
    // The layout at the rectangle's current size (positions from its upper-left corner).
    const TextLayout& layout() const;
    // The settings this label lays out with in a rectangle of `extents`.
    TextSettings GetGenerationSettings(const Vector2& extents) const;

    // What the layout is made from besides the rectangle's size: the label's own fields, as
    // one record, so that every cache of something built from a layout (this label's, the
    // renderer's glyph quads) notices the same changes. Compared in place, so an unchanged label
    // costs no copy; taken field by field, so a changed one reuses the strings' storage and
    // seldom allocates.
    struct LayoutInputs {
        std::string text;
        std::string font;
        int fontSize = 0;
        FontStyle fontStyle = FontStyle::Normal;
        engine::TextAnchor alignment = engine::TextAnchor::UpperLeft;
        float lineSpacing = 0;
        float letterSpacing = 0;
        bool supportRichText = false;
        HorizontalWrapMode horizontalOverflow = HorizontalWrapMode::Wrap;
        VerticalWrapMode verticalOverflow = VerticalWrapMode::Truncate;
        Color color;  // the glyphs' colour where no tag sets one

        bool Matches(const Text& t) const;
        void Take(const Text& t);
    };

    // The renderer hands a label the glyph quads it built from the layout, in layout order, to
    // move before they are drawn (a label that draws its text another way overrides this). It is
    // asked again only when the quads are rebuilt, after the text, a setting or the rectangle
    // changed, so what it does must depend on nothing else.
    virtual void ModifyGlyphQuads(std::span<GlyphQuad>) const {}

    // ILayoutElement: the label asks for its text's size and never flexes.
    float GetPreferredWidth() const override { return preferredWidth(); }
    float GetPreferredHeight() const override { return preferredHeight(); }
    // ILayoutWatch
    void ComputeLayoutSignature(LayoutSignature& out) const override;

    static void Describe(Properties<Text>& p);

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    void ResolveFonts() const;

    mutable LayoutInputs cachedInputs_;
    mutable Vector2 cachedExtents_{0, 0};
    mutable bool cached_ = false;
    mutable TextLayout cachedLayout_;
    // Resolved once per font name, so an unknown name warns once rather than every frame.
    mutable std::string resolvedName_;
    mutable bool resolved_ = false;
    mutable std::shared_ptr<Font> regularFont_;
    mutable std::shared_ptr<Font> boldFont_;
};

void RegisterTextTypes(Registry& registry);

}  // namespace engine::ui
