/*
 * Checks the label component against widths measured separately with FreeType and against layouts
 * generated afresh. The tests mostly write the label's public fields directly and then ask for a
 * width, a line count or a layout, so the label itself has to notice what changed; where a fitter
 * must react, a forced canvas update comes between the write and the check. The fixture gives each
 * test a current world with one canvas and one label, and its helpers derive expected numbers from
 * the label's present font size.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <tuple>
#include <vector>

#include "LabelChanges.h"
#include "engine/anim/IColorTarget.h"
#include "engine/core/GameObject.h"
#include "engine/core/Registry.h"
#include "engine/core/ScopedCurrent.h"
#include "engine/core/World.h"
#include "engine/font/FreeTypeReference.h"
#include "engine/loop/PlayerLoop.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/ContentSizeFitter.h"
#include "engine/ui/LayoutUtility.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Screen.h"
#include "engine/ui/Text.h"
#include "engine/ui/TextTarget.h"
#include "support/LogCapture.h"

namespace {

using engine::Ref;
using engine::Vector2;
using engine::ui::Text;
using ui_test::LabelChange;
using ui_test::LabelInputChanges;
using ui_test::ResetLabelInputs;

// A root canvas in a world of its own, with one label of a fixed size under it.
class TextFixture : public ::testing::Test {
protected:
    // Members are initialised before this body runs, so the world is already current when the
    // scene and the objects are created. The 2000 unit width leaves the short test strings
    // unwrapped until a test narrows the rectangle.
    TextFixture() {
        world.CreateScene("Test");
        engine::ui::Screen::Reset();
        auto canvasGo = engine::GameObject::Create("Canvas");
        canvasGo->AddComponent<engine::ui::Canvas>();
        canvas = canvasGo;
        auto labelGo = engine::GameObject::Create("Label", &canvasGo->transform());
        label = labelGo->AddComponent<Text>();
        label->fontSize = 37;
        Rect().SetSizeDelta({2000, 600});
    }
    // The body runs before any member is destroyed, so the world is still current while the frame
    // is closed.
    ~TextFixture() override { world.EndOfFrame(); }

    engine::ui::RectTransform& Rect() { return label->rectTransform(); }
    // Measures the string exactly as given, markup included, at the font size the label has at the
    // time of the call. The result is narrowed to float to allow exact comparison with
    // preferredWidth.
    float RefWidth(std::string_view s, float spacing = 0) const {
        return static_cast<float>(noto.MeasureText(s, label->fontSize).Pixels(spacing));
    }
    // The height of one line before lineSpacing is applied; a test that sets lineSpacing
    // multiplies by it. Only the font is taken from the settings, so an empty size will do.
    float LineHeight() const { return label->GetGenerationSettings({}).font->Metrics(label->fontSize).lineHeight; }

    engine::World world;
    engine::ScopedCurrent<engine::World> worldCurrent_{&world};
    engine::PlayerLoop loop{world};
    Ref<engine::GameObject> canvas;
    Ref<Text> label;
    font_test::FreeTypeReference noto{font_test::kNotoRegular, font_test::kNotoScFace};
};

TEST_F(TextFixture, PreferredWidthIsTheFaceAdvancesPlusLetterSpacing) {
    ASSERT_TRUE(noto.ok());
    for (const char* s : {"Joinery AV To", "榫卯结构"}) {
        for (float spacing : {0.f, 2.5f}) {
            SCOPED_TRACE(testing::Message() << s << " spacing " << spacing);
            label->text = s;
            label->letterSpacing = spacing;
            EXPECT_EQ(label->preferredWidth(), RefWidth(s, spacing));
            // Spacing follows every letter, the last one too: 13 code points at 2.5 add 32.5, and
            // the four Chinese characters add 10 although they take 12 bytes in UTF-8.
            EXPECT_FLOAT_EQ(label->preferredWidth() - RefWidth(s), engine::CodePointCount(s) * spacing);
            // The layout sees what the label reports.
            EXPECT_EQ(engine::ui::LayoutUtility::GetPreferredWidth(Rect()), label->preferredWidth());
        }
    }
}

TEST_F(TextFixture, LineCountFollowsTheRectangleWidth) {
    label->text = "Joinery AV To";
    label->lineSpacing = 1.2f;
    const float preferred = label->preferredWidth();
    // The exact preferred width is the boundary: it must still hold the text on one line, while
    // one unit less, below, breaks it into two.
    Rect().SetSizeDelta({preferred, 600});
    EXPECT_EQ(label->GetLineCount(), 1);
    EXPECT_FLOAT_EQ(label->preferredHeight(), LineHeight() * 1.2f);
    Rect().SetSizeDelta({preferred - 1, 600});
    EXPECT_EQ(label->GetLineCount(), 2);
    EXPECT_FLOAT_EQ(label->preferredHeight(), 2 * LineHeight() * 1.2f);
    EXPECT_FLOAT_EQ(engine::ui::LayoutUtility::GetPreferredHeight(Rect()), label->preferredHeight());
    // Wrapping does not change what the text would like to be.
    EXPECT_EQ(label->preferredWidth(), preferred);
    // Overflow keeps one line at any width.
    label->horizontalOverflow = engine::HorizontalWrapMode::Overflow;
    EXPECT_EQ(label->GetLineCount(), 1);
    // A direct write is seen at the next question.
    label->horizontalOverflow = engine::HorizontalWrapMode::Wrap;
    label->text = "Joinery\nAV\nTo";
    EXPECT_EQ(label->GetLineCount(), 3);
}

TEST_F(TextFixture, AFitterFollowsTextWrittenDirectly) {
    using engine::ui::ContentSizeFitter;
    auto fitter = label->gameObject().AddComponent<ContentSizeFitter>();
    fitter->verticalFit = ContentSizeFitter::FitMode::PreferredSize;
    // A height of 10 fits no line at font size 37, so the check below passes only if the fitter
    // has resized the rectangle.
    Rect().SetSizeDelta({300, 10});
    label->text = "Oak";
    engine::ui::Canvas::ForceUpdateCanvases();
    EXPECT_FLOAT_EQ(Rect().rect().height, LineHeight());
    // A plain field write, no setter: the next canvas update notices and the fitter re-sizes.
    label->text = "Mortise and tenon, dovetail and finger joints";
    engine::ui::Canvas::ForceUpdateCanvases();
    const int lines = label->GetLineCount();
    EXPECT_GT(lines, 1);
    EXPECT_FLOAT_EQ(Rect().rect().height, lines * LineHeight());
    // Width too, when asked: one line as wide as the text.
    fitter->horizontalFit = ContentSizeFitter::FitMode::PreferredSize;
    // The height depends on the width here: only once the rectangle has been widened does the text
    // return to one line, and the height with it.
    engine::ui::Canvas::ForceUpdateCanvases();
    EXPECT_FLOAT_EQ(Rect().rect().width, RefWidth(label->text));
    EXPECT_EQ(label->GetLineCount(), 1);
    EXPECT_FLOAT_EQ(Rect().rect().height, LineHeight());
}

TEST_F(TextFixture, RichTextTagsCountOnlyWhenOff) {
    label->text = "<color=#FF0000>榫卯</color><b>AV</b>";
    label->supportRichText = true;
    const float on = label->preferredWidth();
    label->supportRichText = false;
    EXPECT_EQ(label->preferredWidth(), RefWidth(label->text));
    EXPECT_LT(on, label->preferredWidth());
    // The markup colours its letters; the rest takes the label's colour, driven as a colour target.
    label->supportRichText = true;
    engine::IColorTarget& target = *label;
    target.SetColor({0, 0, 1, 1});
    const auto& glyphs = label->layout().glyphs;
    // The glyphs are the two Chinese characters, A and V; tags leave none behind. Index 0
    // therefore lies inside the colour tag and index 3 inside the bold one, and the assertion
    // guards that indexing.
    ASSERT_EQ(glyphs.size(), 4u);
    EXPECT_EQ(glyphs[0].color, engine::Color(1, 0, 0, 1));
    EXPECT_EQ(glyphs[3].color, engine::Color(0, 0, 1, 1));
    EXPECT_TRUE(glyphs[3].bold);
}

// What a layout says, to compare two of them.
struct LayoutPrint {
    // The order must match the emplace_back in PrintOf: swapping the two ints, line and font size,
    // or the two bools, bold and italic, would still compile.
    std::vector<std::tuple<char32_t, int, Vector2, float, int, bool, bool, const engine::Font*, engine::Color>> glyphs;
    float preferredWidth = 0, preferredHeight = 0;
    int lineCount = 0, visibleLineCount = 0;
    bool operator==(const LayoutPrint&) const = default;
};

LayoutPrint PrintOf(const engine::TextLayout& layout) {
    LayoutPrint p{{}, layout.preferredWidth, layout.preferredHeight, layout.lineCount, layout.visibleLineCount};
    for (const auto& g : layout.glyphs)
        p.glyphs.emplace_back(g.codePoint, g.line, g.position, g.advance, g.fontSize, g.bold, g.italic, g.font, g.color);
    return p;
}

// The label lays out again when any one input changed, and only then: a change left out of the
// cache's comparison would keep answering the old layout.
TEST_F(TextFixture, EveryFieldAndTheRectangleReachTheCachedLayout) {
    // The font library is shared by the whole process, so the alias is registered once, and one
    // that already exists is accepted.
    static const bool aliased = engine::FontLibrary::Shared().Has("TextTestAlias") ||
                                engine::FontLibrary::Shared().Register("TextTestAlias", engine::FontLibrary::DefaultRegular());
    ASSERT_TRUE(aliased);
    std::vector<LabelChange> cases = LabelInputChanges("TextTestAlias");
    cases.push_back({"rectangle", [](Text& t) { t.rectTransform().SetSizeDelta({900, 100}); }});
    for (const LabelChange& c : cases) {
        SCOPED_TRACE(c.name);
        ResetLabelInputs(*label, "Joinery joins <b>wood</b>\nOak and elm", 37);
        Rect().SetSizeDelta({300, 100});  // wraps "Joinery joins wood" and cuts the lines that do not fit
        // Asking before the change fills the cache with the old inputs, which is the layout a
        // missed comparison would return again.
        const LayoutPrint before = PrintOf(label->layout());
        // The starting layout has to be both wrapped and cut, or a change to an overflow mode
        // could leave it as it was and prove nothing.
        ASSERT_GT(before.lineCount, 2);
        ASSERT_LT(before.visibleLineCount, before.lineCount);
        c.change(*label);
        const LayoutPrint after = PrintOf(label->layout());
        EXPECT_FALSE(after == before);
        // Being different is not enough: the new layout must equal one generated from the same
        // text and settings without the label's cache.
        EXPECT_TRUE(after == PrintOf(engine::TextLayout::Generate(label->text, label->GetGenerationSettings(Rect().rect().size()))));
    }
}

TEST_F(TextFixture, InputFieldsWriteThroughTheTextTarget) {
    engine::ui::ITextTarget* target = dynamic_cast<engine::ui::ITextTarget*>(label.get());
    ASSERT_NE(target, nullptr);
    const auto before = label->version();
    target->SetText("Oak");
    EXPECT_EQ(target->GetText(), "Oak");
    EXPECT_EQ(label->text, "Oak");
    EXPECT_GT(label->version(), before);
    EXPECT_EQ(label->preferredWidth(), RefWidth("Oak"));
}

TEST_F(TextFixture, UnknownFontNamesWarnOnceAndUseTheDefault) {
    label->text = "Oak";
    label->font = "NoSuchFont";
    {
        // Both measurements fall inside the guard, and the second has a new text, so the label is
        // measured again under the unknown name; the count must stay at one.
        testing_support::ExpectLog guard(engine::LogLevel::Warning, "no font named \"NoSuchFont\"", 1);
        EXPECT_EQ(label->preferredWidth(), RefWidth("Oak"));
        label->text = "Elm";
        EXPECT_EQ(label->preferredWidth(), RefWidth("Elm"));
        EXPECT_EQ(guard.count(), 1);
    }
}

TEST_F(TextFixture, TemplatesSetEveryField) {
    engine::Registry registry;
    engine::ui::RegisterTextTypes(registry);
    const engine::ComponentType* type = registry.FindComponent("Text");
    ASSERT_NE(type, nullptr);
    const engine::Json props = engine::Json::parse(R"({
        "text": "榫卯", "font": "Default", "fontSize": 30, "fontStyle": 1, "alignment": 4,
        "lineSpacing": 1.5, "letterSpacing": 2.0, "supportRichText": false,
        "horizontalOverflow": 1, "verticalOverflow": 1, "resizeTextForBestFit": true,
        "color": "#FF000080", "raycastTarget": false})");
    for (const auto& [name, value] : props.items()) {
        SCOPED_TRACE(name);
        const engine::PropertyInfo* prop = type->FindProperty(name);
        ASSERT_NE(prop, nullptr);
        EXPECT_TRUE(prop->read(*label, value));
    }
    EXPECT_EQ(label->text, "榫卯");
    EXPECT_EQ(label->fontSize, 30);
    EXPECT_EQ(label->fontStyle, engine::FontStyle::Bold);
    EXPECT_EQ(label->alignment, engine::TextAnchor::MiddleCenter);
    EXPECT_EQ(label->lineSpacing, 1.5f);
    EXPECT_EQ(label->letterSpacing, 2.f);
    EXPECT_FALSE(label->supportRichText);
    EXPECT_EQ(label->horizontalOverflow, engine::HorizontalWrapMode::Overflow);
    EXPECT_EQ(label->verticalOverflow, engine::VerticalWrapMode::Overflow);
    EXPECT_TRUE(label->resizeTextForBestFit);
    EXPECT_FALSE(label->raycastTarget);
    // Compared as bytes, because alpha 0x80 is 128/255, which a float cannot hold exactly. The
    // extra parentheses keep the macro from splitting its arguments at the commas in the braces.
    EXPECT_EQ(engine::ToColor32(label->color), (engine::Color32{255, 0, 0, 128}));
    // Bold measures with the bold face.
    font_test::FreeTypeReference bold{font_test::kNotoBold, font_test::kNotoScFace};
    // The fixture's reference was built from the regular face, hence a second one. The width is
    // that of size 30 even with best fit on.
    EXPECT_EQ(label->preferredWidth(), static_cast<float>(bold.MeasureText("榫卯", 30).Pixels(2.f)));
}

}  // namespace
